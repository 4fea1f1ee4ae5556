// The test build's worker: what the browser tests and the benchmark ask of the program, built in
// ahead of the page's own worker.js and never shipped.
//   ?fail=picture  the program's picture reaches the decoder cut short, so that it will not decode
//   ?fail=face     the font is asked for at an address where there is none
//   a 'bench-clock' message: that many bare clock reads in the worker, timed there
(() => {
'use strict';

const fail = new URLSearchParams(self.location.search).get('fail');
let loaded = null;

const createProgram = createTwilk;
// eslint-disable-next-line no-global-assign
createTwilk = (...args) => {
  loaded = createProgram(...args).then((module) => {
    if (fail === 'picture') {
      const length = module._twilk_web_picture_length;
      module._twilk_web_picture_length = () => Math.min(64, length());
    }
    return module;
  });
  return loaded;
};

if (fail === 'face') {
  const RealFontFace = self.FontFace;
  self.FontFace = function(family, source, descriptors) {
    return new RealFontFace(family, 'url(no-such-font.ttf)', descriptors);
  };
}

self.addEventListener('message', (event) => {
  if (event.data.type !== 'bench-clock' || !loaded) return;
  loaded.then((module) => {
    const start = performance.now();
    module._twilk_web_clock_reads(event.data.count);
    postMessage({type: 'bench-clock', count: event.data.count, milliseconds: performance.now() - start});
  });
});
})();
