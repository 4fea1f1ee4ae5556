// The web port's half in JavaScript: what port.cpp calls, running in the page's worker.
// worker.js sets Module.twilk to what it prepared before the window opens: the decoded picture's
// size (its pixels are already the program's), the font's family, the scale and the size the page
// gave the window.
mergeInto(LibraryManager.library, {
  // The time of day, in whole milliseconds since 1970 UTC: Date.now itself is the import, so a
  // reseed's read is one call from WebAssembly into the browser's cheapest clock, with no function
  // of ours between. performance.now() would cost four times as much a read for a resolution the
  // seed cannot use (the browser coarsens it to 100 microseconds), and performance.timeOrigin
  // added to it half as much again.
  twilk_js_now: '=Date.now',

  // A pause's reads, made here in a row: each costs what a read of Date.now() in JavaScript costs,
  // where a call out of the WebAssembly for each would cost as much again. Every read is made.
  twilk_js_now_repeatedly: function(count) {
    let now = Date.now();
    for (let i = 1; i < count; ++i) now = Date.now();
    return now;
  },

  $twilkFace: null,

  twilk_js_face_open__deps: ['$twilkFace'],
  twilk_js_face_open: function(pixelSize, weight, italic, lineHeight) {
    const family = Module['twilk'].fontFamily;
    if (!family) return 0;
    const canvas = new OffscreenCanvas(1, 1);
    const context = canvas.getContext('2d', {willReadFrequently: true});
    if (!context) return 0;
    context.font = (italic ? 'italic ' : '') + weight + ' ' + pixelSize + 'px "' + family + '"';
    const metrics = context.measureText('Hg');
    const ascent = Math.ceil(metrics.fontBoundingBoxAscent);
    const descent = Math.ceil(metrics.fontBoundingBoxDescent);
    twilkFace = {canvas: canvas, context: context, font: context.font, ascent: ascent, height: ascent + descent,
                 mask: null};
    HEAP32[lineHeight >> 2] = twilkFace.height;
    return 1;
  },

  twilk_js_face_width__deps: ['$twilkFace'],
  twilk_js_face_width: function(text, length) {
    if (!twilkFace) return -1;
    return Math.round(twilkFace.context.measureText(UTF8ToString(text, length)).width);
  },

  // Canvas text is always smoothed: the mask keeps the pixels at least half covered, as aliased
  // text would ink them.
  twilk_js_face_render__deps: ['$twilkFace'],
  twilk_js_face_render: function(text, length, width, height, advance) {
    if (!twilkFace) return 0;
    const string = UTF8ToString(text, length);
    const face = twilkFace;
    const measured = face.context.measureText(string);
    const w = string.length ? Math.max(1, Math.ceil(measured.width)) : 0;
    const h = string.length ? face.height : 0;
    const mask = new Uint8Array(w * h);
    if (w > 0) {
      face.canvas.width = w;
      face.canvas.height = h;
      const context = face.context;
      context.font = face.font;  // sizing the canvas resets its state
      context.fillStyle = '#fff';
      context.textBaseline = 'alphabetic';
      context.fillText(string, 0, face.ascent);
      const rgba = context.getImageData(0, 0, w, h).data;
      for (let i = 0; i < mask.length; ++i) mask[i] = rgba[i * 4 + 3] >= 128 ? 255 : 0;
    }
    face.mask = mask;
    HEAP32[width >> 2] = w;
    HEAP32[height >> 2] = h;
    HEAP32[advance >> 2] = Math.round(measured.width);
    return 1;
  },

  twilk_js_face_take__deps: ['$twilkFace'],
  twilk_js_face_take: function(coverage) {
    HEAPU8.set(twilkFace.mask, coverage);
  },

  // The whole scale the page last told the worker of (worker.js), before the window opens and after.
  twilk_js_device_scale: function() {
    return Module['twilk'].deviceScale || 1;
  },

  twilk_js_canvas_size: function(width, height) {
    postMessage({type: 'canvas', width: width, height: height});
  },

  // The size the page gave the window before it opened, in device pixels, where it gave one: a
  // viewport smaller than the described window holds it smaller, as a window manager would.
  twilk_js_window_size: function(width, height) {
    const size = Module['twilk'].windowSize;
    if (!size || !(size.width > 0) || !(size.height > 0)) return 0;
    HEAP32[width >> 2] = size.width;
    HEAP32[height >> 2] = size.height;
    return 1;
  },

  // With what the page laid the window out by before it opened (start.js), for the tests to hold
  // that to the program: the picture's size and the height of a line of text.
  twilk_js_open_window__deps: ['$twilkFace'],
  twilk_js_open_window: function(title, titleLength, width, height) {
    const picture = Module['twilk'].picture;
    postMessage({type: 'open', title: UTF8ToString(title, titleLength), width: width, height: height,
                 picture: picture && picture.width ? {width: picture.width, height: picture.height} : null,
                 textLine: twilkFace ? twilkFace.height : null});
  },

  // The rectangles of one present, their pixels already packed as RGBA by port.cpp: one copy out
  // of the program's memory, handed over rather than copied again.
  twilk_js_present: function(rgba, rects, count) {
    const list = [];
    let total = 0;
    for (let i = 0; i < count; ++i) {
      const r = (rects >> 2) + i * 4;
      const w = HEAP32[r + 2], h = HEAP32[r + 3];
      list.push({x: HEAP32[r], y: HEAP32[r + 1], width: w, height: h, offset: total * 4});
      total += w * h;
    }
    const out = HEAPU8.slice(rgba, rgba + total * 4);
    postMessage({type: 'present', rects: list, rgba: out.buffer}, [out.buffer]);
    return 1;
  },

  twilk_js_fatal: function(title, titleLength, message, messageLength) {
    postMessage({type: 'fatal', title: UTF8ToString(title, titleLength),
                 message: UTF8ToString(message, messageLength)});
  },

  twilk_js_run: function(width, height, ended, clockReads, presentMilliseconds, presentedPixels) {
    const now = performance.now();
    const state = Module['twilk'];
    if (!ended) {
      state.runStart = now;
      postMessage({type: 'run', phase: 'start', width: width, height: height});
      return;
    }
    postMessage({type: 'run', phase: 'end', width: width, height: height,
                 clockReads: clockReads, milliseconds: now - state.runStart,
                 presentMilliseconds: presentMilliseconds, presentedPixels: presentedPixels});
  },
});
