// The test build's worker: what the browser tests and the benchmark ask of the program, built in
// ahead of the page's own worker.js and never shipped.
//   ?fail=picture  the program's picture reaches the decoder cut short, so that it will not decode
//   ?fail=face     the font is asked for at an address where there is none
//   ?fail=memory   the program's memory cannot be had, as the engine says when it will not give it
//   ?decoder=canvas  the worker has no image decoder (WebCodecs), as in browsers without one, and
//                  decodes the picture on a canvas
//   a 'bench-clock' message: that many reads of Date.now() in the worker, bare (route 'bare') or
//                  through the program's own clock (route 'program': WebClock::Read from
//                  WebAssembly), timed there
//   a 'bench-marks' message: when the worker reached each step of its start (and which decoder
//                  decoded the picture), answered once the first frame is posted; the page's
//                  hook keeps it on the page's clock as window.twilk.workerMarks
(() => {
'use strict';

const fail = new URLSearchParams(self.location.search).get('fail');
let loaded = null;

// The steps of the start, in milliseconds since 1970 (performance.timeOrigin + performance.now()),
// which the page turns into its own clock.
const marks = {workerCreated: performance.timeOrigin};
function mark(name) {
  if (!(name in marks)) marks[name] = performance.timeOrigin + performance.now();
}
mark('scriptRun');

const createProgram = createTwilk;
// eslint-disable-next-line no-global-assign
createTwilk = (...args) => {
  mark('programAskedFor');
  loaded = createProgram(...args).then((module) => {
    mark('programReady');
    if (fail === 'picture') {
      const length = module._twilk_web_picture_length;
      module._twilk_web_picture_length = () => Math.min(64, length());
    }
    const open = module._twilk_web_open;
    module._twilk_web_open = () => {
      mark('openStart');
      return open();
    };
    return module;
  });
  return loaded;
};

if (fail === 'memory') {
  const refuse = () => Promise.reject(new RangeError('WebAssembly.instantiate(): Out of memory: Cannot allocate Wasm memory for new instance'));
  WebAssembly.instantiate = refuse;
  WebAssembly.instantiateStreaming = refuse;
}

if (fail === 'face') {
  const RealFontFace = self.FontFace;
  self.FontFace = function(family, source, descriptors) {
    return new RealFontFace(family, 'url(no-such-font.ttf)', descriptors);
  };
}

// What the worker fetched (the program, the picture, the font): when each answer was complete.
function markFetches() {
  for (const entry of performance.getEntriesByType('resource')) {
    const name = entry.name.split('/').pop().split('?')[0];
    marks[name + ' fetched'] = performance.timeOrigin + entry.responseEnd;
  }
}

const realAddFont = self.fonts.add.bind(self.fonts);
self.fonts.add = (face) => {
  mark('fontLoaded');
  return realAddFont(face);
};

// The picture's decoding: the image decoder's, or the canvas's where there is none or it fails.
if (new URLSearchParams(self.location.search).get('decoder') === 'canvas') delete self.ImageDecoder;
function markDecoding(owner, name, decoder) {
  const real = owner[name];
  if (!real) return;
  owner[name] = function(...args) {
    mark('decodeStart');
    return real.apply(this, args).then((result) => {
      mark('decoded');
      mark('decoded by ' + decoder);
      return result;
    });
  };
}
if (self.ImageDecoder) markDecoding(self.ImageDecoder.prototype, 'decode', 'the image decoder');
markDecoding(self, 'createImageBitmap', 'a canvas');

// The marks go to the page once the first frame is posted, and again whenever it asks after that.
let marksAsked = false;
function postMarks() {
  markFetches();
  realPostMessage({type: 'bench-marks', marks: marks});
}

const realPostMessage = self.postMessage;
self.postMessage = (message, ...rest) => {
  realPostMessage(message, ...rest);
  if (message && message.type === 'present' && !('firstPresentPosted' in marks)) {
    mark('firstPresentPosted');
    if (marksAsked) postMarks();
  }
};

// The cheapest time-of-day clock read bare, in JavaScript: the floor a run's reseeds are held to.
let bareSum = 0;
function bareDateNow(count) {
  let sum = 0;
  for (let i = 0; i < count; ++i) sum += Date.now();
  bareSum += sum;  // kept, so that no read can be left out
}

function timed(what) {
  const start = performance.now();
  what();
  return performance.now() - start;
}

self.addEventListener('message', (event) => {
  if (event.data.type === 'bench-marks') {
    marksAsked = true;
    if ('firstPresentPosted' in marks) postMarks();
  }
  if (event.data.type !== 'bench-clock' || !loaded) return;
  loaded.then((module) => {
    const {count, route} = event.data;
    // Bare, or the same reads through the program's own route: WebAssembly calling the port's
    // clock. One route a message, so that the worker's CPU time around it is that route's alone.
    const milliseconds = route === 'program' ? timed(() => module._twilk_web_clock_reads(count))
                                             : timed(() => bareDateNow(count));
    postMessage({type: 'bench-clock', count: count, route: route, milliseconds: milliseconds});
  });
});
})();
