// The page's main thread: it owns the visible canvas, forwards the user's input to the program's
// worker and draws each rectangle the program presents as soon as it arrives, so a run is seen as
// it is drawn while the worker is busy with it.
//
// The worker speaks device pixels: every position and size the page sends is in them, and the
// canvas's backing store is the buffer the program presents, shown at one device pixel per buffer
// pixel. How many device pixels a program pixel takes is the program's business; the page only
// says how many device pixels a CSS pixel has (devicePixelRatio) whenever that changes.
'use strict';

(() => {
  const root = document.documentElement;
  const frame = document.getElementById('frame');
  const canvas = document.getElementById('client');
  // The canvas stays where the browser keeps it best for showing (on the GPU): a run's rectangles
  // come at most once a frame, each upload a small one, where a canvas kept in memory is copied
  // whole to the compositor at every frame it changes, competing with the worker's run.
  const context = canvas.getContext('2d', {alpha: false});
  // Made ready for drawing now, while the program loads, rather than by its first frame: the
  // canvas is hidden until then, and that frame covers all of it.
  context.fillRect(0, 0, canvas.width, canvas.height);
  // start.js started the worker as early as it could and kept what it said meanwhile.
  const started = window.twilkWorker;
  const worker = started ? started.worker : new Worker('twilk.js');
  if (!started) {
    worker.postMessage({type: 'scale', ratio: window.devicePixelRatio || 1});
    worker.postMessage({type: 'program', module: null});
    worker.postMessage({type: 'picture', beside: null});
  }

  // What happened, for whoever looks: the runs, the frames, the window's size and state, the end.
  const state = window.twilk = {opened: null, presents: 0, firstFrame: null, runs: [], fatal: null, ended: null,
                                 size: null, maximised: false};
  let ratio = window.devicePixelRatio || 1;  // device pixels per CSS pixel, as the worker was told
  let opened = null;  // the client area as the window opened, device pixels
  let restored = null;  // the frame's inside as the window opened, CSS pixels
  let observed = null;  // the frame's inside as last laid out, CSS pixels

  function post(message) {
    if (state.ended === null) worker.postMessage(message);
  }

  // The canvas at one device pixel per buffer pixel. Its size is rounded up to the 1/64 of a CSS
  // pixel that layout counts in, so that its last device column and row are wholly its own.
  function styleCanvas() {
    canvas.style.width = Math.ceil(canvas.width / ratio * 64) / 64 + 'px';
    canvas.style.height = Math.ceil(canvas.height / ratio * 64) / 64 + 'px';
    align();
  }

  // ... and starting on a whole device pixel: a border of 2 CSS pixels is 2.5 device pixels at a
  // ratio of 1.25, which would put every buffer pixel across two device pixels. The canvas is moved
  // back by the fraction.
  function align() {
    canvas.style.translate = '';
    const box = canvas.getBoundingClientRect();
    const fraction = (at) => (at * ratio - Math.floor(at * ratio)) / ratio;
    const x = fraction(box.left);
    const y = fraction(box.top);
    if (x > 0 || y > 0) canvas.style.translate = -x + 'px ' + -y + 'px';
  }

  // A new backing store keeps what is still inside, as the window does until the program repaints.
  function sizeCanvas(width, height) {
    if (width !== canvas.width || height !== canvas.height) {
      const keep = canvas.width > 0 && canvas.height > 0
        ? context.getImageData(0, 0, Math.min(width, canvas.width) || 1, Math.min(height, canvas.height) || 1)
        : null;
      canvas.width = width;
      canvas.height = height;
      if (keep) context.putImageData(keep, 0, 0);
    }
    styleCanvas();
  }

  function show(rects, rgba) {
    for (const r of rects) {
      const bytes = new Uint8ClampedArray(rgba, r.offset, r.width * r.height * 4);
      context.putImageData(new ImageData(bytes, r.width, r.height), r.x, r.y);
    }
    // Let go of the pixels now rather than when the collector comes: the worker's next present can
    // have their memory again.
    if (rgba.transfer) rgba.transfer(0);
    if (state.presents++ === 0) {
      state.firstFrame = performance.now();
      frame.classList.remove('loading');
      keepOfflineOnceIdle(state.runs.length === 0 || state.runs[state.runs.length - 1].phase === 'end');
    }
  }

  // The frame's inside is the client area: the program is told each new size of it, in device
  // pixels. (devicePixelContentBoxSize would say the same on a real screen, but not where the
  // browser emulates one.)
  function tell() {
    if (!opened || !observed) return;
    const width = Math.round(observed.width * ratio);
    const height = Math.round(observed.height * ratio);
    if (state.size && width === state.size.width && height === state.size.height) return;
    state.size = {width, height};
    post({type: 'size', width, height});
  }

  const observer = new ResizeObserver((entries) => {
    const box = entries[entries.length - 1].contentBoxSize[0];
    observed = {width: box.inlineSize, height: box.blockSize};  // CSS pixels
    tell();
    align();
  });

  function pixels(property) {
    return parseFloat(getComputedStyle(root).getPropertyValue(property)) || 0;
  }

  // A window larger than the viewport, with the page's margin around it, is maximised to the
  // viewport, as a phone shows every program; once the viewport holds it again it is restored to
  // the size the user left it at. Until the window opens, the canvas's first size stands for it.
  function layout() {
    const width = restored ? restored.width : canvas.width;
    const height = restored ? restored.height : canvas.height;
    const around = 2 * (pixels('--margin') + pixels('--border'));
    const maximised = window.innerWidth < width + around || window.innerHeight < height + around;
    root.classList.toggle('maximised', maximised);
    state.maximised = maximised;
  }

  // A new devicePixelRatio (a zoom, another screen) goes to the program, which may show its pixels
  // in larger or smaller blocks; the frame keeps its size in CSS pixels, so a new size may follow.
  function watchRatio() {
    matchMedia('(resolution: ' + ratio + 'dppx)').addEventListener('change', () => {
      ratio = window.devicePixelRatio || 1;
      post({type: 'scale', ratio});
      styleCanvas();
      layout();
      tell();
      watchRatio();
    }, {once: true});
  }

  function open(message) {
    state.opened = {title: message.title, width: message.width, height: message.height};
    document.title = message.title;
    opened = {width: message.width, height: message.height};
    state.size = opened;
    restored = {width: opened.width / ratio, height: opened.height / ratio};
    frame.style.width = restored.width + 'px';
    frame.style.height = restored.height + 'px';
    layout();
    // The size laid out before the window opened is stale: observing anew reports the present one.
    observer.disconnect();
    observer.observe(frame);
  }

  function fatal(title, message) {
    state.fatal = {title, message};
    document.getElementById('fatal-title').textContent = title;
    document.getElementById('fatal-message').textContent = message;
    const box = document.getElementById('fatal');
    box.addEventListener('close', () => {
      // Once the box is dismissed the program has ended, and its window with it.
      worker.terminate();
      if (state.ended === null) state.ended = 1;
      frame.classList.add('gone');
      document.getElementById('ended').hidden = false;
    }, {once: true});
    box.showModal();
  }

  function receive(event) {
    const message = event.data;
    switch (message.type) {
      case 'present': show(message.rects, message.rgba); break;
      case 'canvas': sizeCanvas(message.width, message.height); break;
      case 'open': open(message); break;
      case 'run':
        state.runs.push(message);
        keepOfflineOnceIdle(message.phase === 'end');
        break;
      case 'fatal': fatal(message.title, message.message); break;
      case 'ended': if (state.ended === null) state.ended = message.status; break;
    }
  }
  worker.onmessage = receive;
  if (started) started.early.splice(0).forEach(receive);

  layout();
  observer.observe(frame);
  watchRatio();
  // Turning a phone is a resize.
  window.addEventListener('resize', () => { layout(); align(); });
  window.addEventListener('orientationchange', layout);
  window.addEventListener('scroll', align, {passive: true});

  // Where a pointer is on the canvas, in device pixels.
  function where(event) {
    const box = canvas.getBoundingClientRect();
    return {x: Math.floor((event.clientX - box.left) * ratio), y: Math.floor((event.clientY - box.top) * ratio)};
  }

  function pointer(event, pressed, judged) {
    const at = where(event);
    post({type: 'pointer', pressed, primary: event.button === 0, time: Math.floor(event.timeStamp),
          x: at.x, y: at.y, judged});
  }

  // The mouse: the browser counts the presses of a multiple click in `detail`; every second one
  // is the second of a double-click (a third press starts a new pair, as on the desktop).
  canvas.addEventListener('mousedown', (event) => {
    pointer(event, true, event.detail > 0 ? (event.detail % 2 === 0 ? 2 : 1) : 0);
  });
  // A release anywhere ends the press, as a window that captured the mouse would see it.
  window.addEventListener('mouseup', (event) => pointer(event, false, 0));
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  // Touch and pen: a tap is a click; the program judges double taps by time and distance. No
  // mouse events are made up from them afterwards.
  canvas.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse') return;
    event.preventDefault();
    canvas.setPointerCapture(event.pointerId);
    pointer(event, true, 0);
  });
  canvas.addEventListener('pointerup', (event) => {
    if (event.pointerType !== 'mouse') pointer(event, false, 0);
  });
  canvas.addEventListener('pointercancel', (event) => {
    if (event.pointerType !== 'mouse') post({type: 'pointer', pressed: false, primary: true,
                                             time: Math.floor(event.timeStamp), x: -1, y: -1, judged: 0});
  });

  // The keyboard: Enter or Space on the focused canvas is a click in the middle of the client
  // area. A keyboard has no double-click: each press is a click of its own, a held key one press.
  canvas.addEventListener('keydown', (event) => {
    if ((event.key !== 'Enter' && event.key !== ' ') || event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();  // Space would scroll the page
    if (event.repeat || !state.size) return;
    const click = {type: 'pointer', primary: true, time: Math.floor(event.timeStamp),
                   x: Math.floor(state.size.width / 2), y: Math.floor(state.size.height / 2)};
    post(Object.assign({pressed: true, judged: 1}, click));
    post(Object.assign({pressed: false, judged: 0}, click));
  });

  // Once the program shows, the service worker keeps the whole site for the next visit, with the
  // network or without it. Installing it fetches and stores every file: that waits until the page
  // has been idle for a moment, so that it competes with neither the first frame nor a run.
  let offlineKept = false;
  let offlineTimer = 0;
  function keepOfflineOnceIdle(idle) {
    clearTimeout(offlineTimer);
    if (offlineKept || !idle || !('serviceWorker' in navigator)) return;
    offlineTimer = setTimeout(() => {
      offlineKept = true;
      navigator.serviceWorker.register('sw.js').catch((error) => console.warn('The page will not work offline:', error));
    }, 1000);
  }
})();
