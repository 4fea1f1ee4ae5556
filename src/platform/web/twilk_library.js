// The web port's half in JavaScript: what port.cpp calls, running in the page's worker.
// worker.js sets Module.twilk to what it prepared before the window opens: the decoded picture
// and the font's family.
mergeInto(LibraryManager.library, {
  // The day's start on the page's own clock: its origin's time of day, in milliseconds.
  $twilkDayStart: 0,
  $twilkDayStart__postset: 'twilkDayStart = performance.timeOrigin % 86400000;',

  twilk_js_now__deps: ['$twilkDayStart'],
  twilk_js_now: function() {
    return (twilkDayStart + performance.now()) * 1e6;
  },

  twilk_js_picture_size: function(bytes, length, width, height) {
    const picture = Module['twilk'].picture;
    // Only the bytes the worker decoded: anything else was never given to the browser.
    if (!picture || !picture.pixels || picture.bytes !== bytes || picture.length !== length) return 0;
    HEAP32[width >> 2] = picture.width;
    HEAP32[height >> 2] = picture.height;
    return 1;
  },

  twilk_js_picture_copy: function(pixels) {
    HEAPU32.set(Module['twilk'].picture.pixels, pixels >> 2);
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

  // What the page said its devicePixelRatio was, before the window opens and after.
  twilk_js_device_scale: function() {
    return Module['twilk'].deviceScale || 1;
  },

  twilk_js_canvas_size: function(width, height) {
    postMessage({type: 'canvas', width: width, height: height});
  },

  twilk_js_open_window: function(title, titleLength, width, height) {
    postMessage({type: 'open', title: UTF8ToString(title, titleLength), width: width, height: height});
  },

  // All the rectangles of one present go in one RGBA buffer, handed over rather than copied.
  twilk_js_present: function(pixels, bufferWidth, rects, count) {
    const started = performance.now();
    const list = [];
    let total = 0;
    for (let i = 0; i < count; ++i) {
      const r = (rects >> 2) + i * 4;
      const w = HEAP32[r + 2], h = HEAP32[r + 3];
      if (w <= 0 || h <= 0) continue;
      list.push({x: HEAP32[r], y: HEAP32[r + 1], width: w, height: h, offset: total * 4});
      total += w * h;
    }
    const out = new Uint32Array(total);
    const source = HEAPU32;
    let o = 0;
    for (const rect of list) {
      for (let row = 0; row < rect.height; ++row) {
        let p = (pixels >> 2) + (rect.y + row) * bufferWidth + rect.x;
        const end = p + rect.width;
        // 0x00RRGGBB to the bytes R, G, B, 255 of a little-endian word.
        while (p < end) {
          const v = source[p++];
          out[o++] = 0xff000000 | ((v & 0xff) << 16) | (v & 0xff00) | ((v >>> 16) & 0xff);
        }
      }
    }
    postMessage({type: 'present', rects: list, rgba: out.buffer}, [out.buffer]);
    Module['twilk'].presenting += performance.now() - started;
    return 1;
  },

  twilk_js_fatal: function(title, titleLength, message, messageLength) {
    postMessage({type: 'fatal', title: UTF8ToString(title, titleLength),
                 message: UTF8ToString(message, messageLength)});
  },

  twilk_js_run: function(width, height, ended, clockReads) {
    const now = performance.now();
    const state = Module['twilk'];
    if (!ended) {
      state.runStart = now;
      state.presenting = 0;
      postMessage({type: 'run', phase: 'start', width: width, height: height});
      return;
    }
    postMessage({type: 'run', phase: 'end', width: width, height: height,
                 clockReads: clockReads, milliseconds: now - state.runStart,
                 presentMilliseconds: state.presenting});
  },
});
