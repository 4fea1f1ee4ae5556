// The test build's first lines, ahead of the page's start.js: what the browser tests and the
// benchmark ask of the page's share of the start. Never shipped.
//   ?decoder=canvas  the page has no image decoder (WebCodecs) either, as in browsers without one:
//                    the worker is given no picture and decodes the program's own on a canvas
//   ?decoder=worker  the page has no image decoder, the worker has: the worker is given no picture
//                    and decodes the program's own with its image decoder, as where the page's
//                    decoding failed or its picture is not the program's
//   window.twilkStartMarks  when the page reached its steps of the start (start.js run, its
//                    decoding of the picture, its compiling of the program, page.js run), in
//                    milliseconds since 1970 as the worker's marks are; page_hooks.js puts them with
//                    those
(() => {
  'use strict';
  const marks = window.twilkStartMarks = {};
  function mark(name) {
    if (!(name in marks)) marks[name] = performance.timeOrigin + performance.now();
  }
  mark('startRun');  // start.js itself comes next in this file
  if (['canvas', 'worker'].includes(new URLSearchParams(location.search).get('decoder'))) delete window.ImageDecoder;
  if (window.ImageDecoder) {
    const decode = ImageDecoder.prototype.decode;
    ImageDecoder.prototype.decode = function(...args) {
      mark('decodeStart');
      return decode.apply(this, args).then((result) => {
        mark('decoded');
        mark('decoded by the image decoder');
        return result;
      });
    };
  }
  const compileStreaming = self.WebAssembly && WebAssembly.compileStreaming;
  if (compileStreaming) {
    WebAssembly.compileStreaming = (...args) => compileStreaming.apply(WebAssembly, args).then((module) => {
      mark('pageCompiled');
      return module;
    });
  }
})();
