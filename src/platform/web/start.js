// The page's first script: the window is laid out (the layout rule below) and put in its place
// before the page is first shown, and the program starts loading before anything else on the page,
// told the whole scale and the size its window opens at (every later scale goes to the worker the
// same way, through tellScale); page.js takes its messages over once it runs. While the worker
// itself starts, the program's code is compiled here and the picture beside the page (most likely
// the one the program carries) is fetched and decoded, each handed to the worker as it is ready;
// where either fails here, the worker does it itself. A browser that lacks what the program needs
// gets no worker: page.js says so in words.
(() => {
  'use strict';

  // The layout rule, shared with page.js: how large the window is and at which whole scale, on a
  // screen of a given size. The window is placed as a window manager places a window that does not
  // fit: never larger than the viewport, and never enlarged past its described size (the program
  // would only show its back colour there). On a small screen the whole scale is chosen so that,
  // before any click, the middle of the photograph (the sun, and the middle of every run's circles)
  // is in view and the program's texts stay legible; where both cannot be had, the texts give way.
  // Lengths of the page's chrome are in CSS pixels; `show` hands the window's to page.css.
  const screen = window.twilkScreen = {
    chrome: {title: 20, border: 1, margin: 16, gap: 12, beside: 240},
    // What the page knows of the program before its window opens (page.js takes the window's real
    // size from it once it has; the tests hold these to the program's own): the described client
    // area, the photograph drawn unscaled at its top-left, and the height of a line of its text
    // (DejaVu Sans at 13.5 points, 18 pixels).
    program: {width: 1016, height: 741, pictureWidth: 1024, pictureHeight: 946, textLine: 21},
    // The shortest line of text a visitor reads without effort, in CSS pixels.
    legibleLine: 8,

    // Device pixels per CSS pixel of the page's chrome, whole: its borders and title bar start
    // and end on device pixels, and so does the client area inside them.
    device(css, ratio) {
      return Math.max(1, Math.round(css * ratio));
    },

    // A length of so many device pixels in CSS pixels, as layout takes it.
    css(device, ratio) {
      return device / ratio + 'px';
    },

    // A length that covers so many device pixels whole: rounded up to the 1/64 of a CSS pixel that
    // layout counts in, so that the last device column and row are wholly inside.
    covering(device, ratio) {
      return Math.ceil(device / ratio * 64) / 64 + 'px';
    },

    // The viewport the window is laid out in, in CSS pixels: what a scroll bar leaves of it.
    viewport() {
      return {width: document.documentElement.clientWidth || window.innerWidth, height: window.innerHeight};
    },

    // The distance, in device pixels, between the points where the browser puts the client area
    // exactly on device pixels: where it emulates a screen it lays the page out in CSS pixels and
    // scales the result, and only a canvas at a whole CSS pixel that is also a whole device pixel
    // is not resampled (every 2 device pixels at 2, 5 at 1.25, 21 at 2.625). Elsewhere its first
    // row and column would be blended with what lies beside. The same distance is the step its
    // width and height go in: a canvas of a whole number of CSS pixels that is not a whole number
    // of device pixels, or the other way round, is resampled too. A ratio the browser keeps as a
    // 32-bit float (1.1 is 1.100000023841858) is taken as the fraction it stands for: over the
    // widest screen it is off by less than a thousandth of a device pixel. A ratio that is no
    // fraction with small terms has no such points: 1, and the canvas is resampled there.
    step(ratio) {
      for (let css = 1; css <= 64; ++css) {
        const device = css * ratio;
        if (Math.abs(device - Math.round(device)) < 1e-6) return Math.round(device);
      }
      return 1;
    },

    // The whole scale the forms loop takes unless told otherwise: the ratio, halves up.
    nearest(ratio) {
      return Math.max(1, Math.floor(ratio + 0.5));
    },

    // The scale and the client area for a window that wants `wanted` pixels (the described size,
    // or what the user made it) in a viewport of `viewport` CSS pixels: `client` in device pixels,
    // a whole number of steps each way, and `width` and `height` the pixels the program has in it
    // at that scale. A client area that is not a whole number of blocks has a strip past the last
    // one, which the program fills with its back colour; where a step is longer than a block, the
    // window gives up the few device pixels short of a whole step.
    fit(viewport, ratio, wanted) {
      const p = screen.program;
      const border = screen.device(screen.chrome.border, ratio);
      const step = screen.step(ratio);
      const slack = step - 1;  // for putting the client area on one of those points
      const roomWidth = Math.floor(viewport.width * ratio) - 2 * border - slack;
      const roomHeight = Math.floor(viewport.height * ratio) - 2 * border - screen.device(screen.chrome.title, ratio) -
                         slack;
      // The photograph's middle pixel, or as near it as the wanted size itself reaches.
      const middleX = Math.min(wanted.width, Math.floor(p.pictureWidth / 2) + 1);
      const middleY = Math.min(wanted.height, Math.floor(p.pictureHeight / 2) + 1);
      // The device length of so many blocks, cut to whole steps where at least one block is left.
      const whole = (pixels, scale) => {
        const device = Math.floor(pixels * scale / step) * step;
        return device >= scale ? device : pixels * scale;
      };
      // The scale is chosen by the pixels the window has room for; the cut to whole steps comes
      // after, and takes less than a step.
      const at = (scale) => {
        const blocks = {width: Math.max(1, Math.min(wanted.width, Math.floor(roomWidth / scale))),
                        height: Math.max(1, Math.min(wanted.height, Math.floor(roomHeight / scale)))};
        const client = {width: whole(blocks.width, scale), height: whole(blocks.height, scale)};
        return {scale, width: Math.floor(client.width / scale), height: Math.floor(client.height / scale), client,
                middle: blocks.width >= middleX && blocks.height >= middleY,
                legible: p.textLine * scale / ratio >= screen.legibleLine};
      };
      const scales = [];
      for (let scale = screen.nearest(ratio); scale >= 1; --scale) scales.push(at(scale));
      return scales.find((s) => s.middle && s.legible) || scales.find((s) => s.middle) ||
             scales[scales.length - 1];
    },

    // Where the window stands in the viewport, all in device pixels: the fit, its chrome, `x` and
    // `y` where the window's edge would be with nothing beside or below it, and `at`, the client
    // area's top left on the first exact point at or after where the chrome puts it (the title bar
    // and the border close up to it).
    place(viewport, ratio, wanted) {
      const fit = screen.fit(viewport, ratio, wanted);
      const chrome = screen.chrome;
      const border = screen.device(chrome.border, ratio);
      const title = screen.device(chrome.title, ratio);
      const step = screen.step(ratio);
      const room = {width: Math.floor(viewport.width * ratio), height: Math.floor(viewport.height * ratio)};
      const client = fit.client;
      const outer = {width: client.width + 2 * border + step - 1, height: client.height + 2 * border + title + step - 1};
      const margin = screen.device(chrome.margin, ratio);
      const inset = (free) => Math.max(0, Math.min(margin, Math.floor(free / 2)));
      const x = inset(room.width - outer.width);
      const y = inset(room.height - outer.height);
      const at = {x: Math.ceil((x + border) / step) * step, y: Math.ceil((y + border + title) / step) * step};
      return {ratio, fit, border, title, step, room, client, outer, x, y, at};
    },

    // Puts the window where `place` said, through page.css's custom properties: the frame (the
    // client area), the title bar and the border behind them. The frame can be dragged no larger
    // than the viewport holds.
    show(placement) {
      const {ratio, border, title, step, room, client, at} = placement;
      const css = (device) => screen.css(device, ratio);
      const properties = {
        '--border': css(border), '--title': css(title),
        '--frame-left': css(at.x), '--frame-top': css(at.y),
        '--frame-width': screen.covering(client.width, ratio), '--frame-height': screen.covering(client.height, ratio),
        '--frame-max-width': css(room.width - 2 * border - step + 1),
        '--frame-max-height': css(room.height - 2 * border - title - step + 1),
        '--window-left': css(at.x - border), '--window-top': css(at.y - border - title),
        '--window-width': css(client.width + 2 * border), '--window-height': css(client.height + 2 * border + title),
      };
      const style = document.documentElement.style;
      for (const [name, value] of Object.entries(properties)) style.setProperty(name, value);
    },
  };

  // The window stands where it will stay before the page is first shown: nothing moves once it is.
  const opening = screen.place(screen.viewport(), window.devicePixelRatio || 1, screen.program);
  screen.show(opening);

  // What the program needs of the browser, by the name a visitor may know it by.
  const missing = [['WebAssembly', self.WebAssembly], ['web workers', self.Worker],
                   ['OffscreenCanvas', self.OffscreenCanvas]]
    .filter(([, present]) => !present).map(([name]) => name);
  if (missing.length) {
    window.twilkWorker = {worker: null, early: [], missing: missing};
    return;
  }

  const worker = new Worker('twilk.js');
  const started = window.twilkWorker = {worker: worker, early: [], missing: [], failedToLoad: false};
  worker.onmessage = (event) => started.early.push(event);
  // twilk.js itself did not load (or would not run): page.js reports it once it is there.
  worker.onerror = () => { started.failedToLoad = true; };
  // The whole scale the window is laid out at is told to the worker here alone: the one it opens
  // at now, by the layout rule, and each other one page.js's layout chooses later.
  started.scale = null;
  started.tellScale = (scale) => {
    if (scale === started.scale) return;
    started.scale = scale;
    worker.postMessage({type: 'scale', scale: scale});
  };
  started.tellScale(opening.fit.scale);
  // The window opens at the size it was laid out at, in device pixels, as the first of the sizes
  // the page tells (page.js tells each one after it).
  worker.postMessage({type: 'size', width: opening.client.width, height: opening.client.height});

  const giveProgram = (module) => worker.postMessage({type: 'program', module: module});
  if (WebAssembly.compileStreaming) {
    WebAssembly.compileStreaming(fetch('twilk.wasm')).then(giveProgram, (error) => {
      console.warn('The page could not compile the program; its worker will:', error);
      giveProgram(null);
    });
  } else {
    giveProgram(null);
  }

  // The picture as the image decoder gives it, a frame the worker copies into the program's
  // memory itself.
  async function decode(bytes) {
    const decoder = new ImageDecoder({data: bytes, type: 'image/jpeg', colorSpaceConversion: 'none'});
    try {
      return (await decoder.decode()).image;
    } finally {
      decoder.close();
    }
  }

  const givePicture = (beside) => {
    try {
      worker.postMessage({type: 'picture', beside: beside}, beside ? [beside.bytes.buffer, beside.frame] : []);
    } catch (error) {  // a browser that cannot hand a frame to a worker
      if (beside) beside.frame.close();
      worker.postMessage({type: 'picture', beside: null});
    }
  };
  fetch('picture.jpg')
    .then((response) => (response.ok ? response.arrayBuffer() : null))
    .then((buffer) => {
      if (!buffer || !self.ImageDecoder) return null;
      const bytes = new Uint8Array(buffer);
      return decode(bytes).then((frame) => ({bytes: bytes, frame: frame}));
    })
    .then(givePicture, () => givePicture(null));
})();
