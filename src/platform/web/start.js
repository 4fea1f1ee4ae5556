// The page's first script: the program starts loading before anything else on the page, told the
// whole scale its window opens at (the layout rule below picks it for the screen; every later
// scale goes to the worker the same way, through tellScale); page.js takes its messages over once
// it runs. While the worker itself starts, the program's code is compiled here and the picture
// beside the page (most likely the one the program carries) is fetched and decoded, each handed to
// the worker as it is ready; where either fails here, the worker does it itself. A browser that
// lacks what the program needs gets no worker: page.js says so in words.
(() => {
  'use strict';

  // The layout rule, shared with page.js: how large the window is and at which whole scale, on a
  // screen of a given size. The window is placed as a window manager places a window that does not
  // fit: never larger than the viewport, and never enlarged past its described size (the program
  // would only show its back colour there). On a small screen the whole scale is chosen so that,
  // before any click, the middle of the photograph (the sun, and the middle of every run's circles)
  // is in view and the program's texts stay legible; where both cannot be had, the texts give way.
  // Lengths of the page's chrome are in CSS pixels; page.js hands them to page.css.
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

    // The distance, in device pixels, between the points where the browser puts the client area
    // exactly on device pixels: where it emulates a screen it lays the page out in CSS pixels and
    // scales the result, and only a canvas at a whole CSS pixel that is also a whole device pixel
    // is not resampled (every 2 device pixels at 2, 5 at 1.25, 21 at 2.625). Elsewhere its first
    // row and column would be blended with what lies beside.
    step(ratio) {
      for (let css = 1; css <= 64; ++css) {
        const device = css * ratio;
        if (Math.abs(device - Math.round(device)) < 1e-9) return Math.round(device);
      }
      return 1;
    },

    // The whole scale the forms loop takes unless told otherwise: the ratio, halves up.
    nearest(ratio) {
      return Math.max(1, Math.floor(ratio + 0.5));
    },

    // The scale and the client area, in pixels, for a window that wants `wanted` pixels (the
    // described size, or what the user made it) in a viewport of `viewport` CSS pixels.
    fit(viewport, ratio, wanted) {
      const p = screen.program;
      const border = screen.device(screen.chrome.border, ratio);
      const slack = screen.step(ratio) - 1;  // for putting the client area on one of those points
      const roomWidth = Math.floor(viewport.width * ratio) - 2 * border - slack;
      const roomHeight = Math.floor(viewport.height * ratio) - 2 * border - screen.device(screen.chrome.title, ratio) -
                         slack;
      // The photograph's middle pixel, or as near it as the wanted size itself reaches.
      const middleX = Math.min(wanted.width, Math.floor(p.pictureWidth / 2) + 1);
      const middleY = Math.min(wanted.height, Math.floor(p.pictureHeight / 2) + 1);
      const at = (scale) => {
        const width = Math.max(1, Math.min(wanted.width, Math.floor(roomWidth / scale)));
        const height = Math.max(1, Math.min(wanted.height, Math.floor(roomHeight / scale)));
        return {scale, width, height, middle: width >= middleX && height >= middleY,
                legible: p.textLine * scale / ratio >= screen.legibleLine};
      };
      const scales = [];
      for (let scale = screen.nearest(ratio); scale >= 1; --scale) scales.push(at(scale));
      return scales.find((s) => s.middle && s.legible) || scales.find((s) => s.middle) ||
             scales[scales.length - 1];
    },
  };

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
  const viewport = {width: window.innerWidth, height: window.innerHeight};
  started.tellScale(screen.fit(viewport, window.devicePixelRatio || 1, screen.program).scale);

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
