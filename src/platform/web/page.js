// The page's main thread: it owns the visible canvas, forwards the user's input to the program's
// worker and draws each rectangle the program presents as soon as it arrives, so a run is seen as
// it is drawn while the worker is busy with it.
'use strict';

(() => {
  const frame = document.getElementById('frame');
  const canvas = document.getElementById('client');
  const context = canvas.getContext('2d', {alpha: false});
  // index.html started the worker as early as it could and kept what it said meanwhile.
  const started = window.twilkWorker;
  const worker = started ? started.worker : new Worker('twilk.js');

  // What happened, for whoever looks: the runs, the frames, the end.
  const state = window.twilk = {opened: null, presents: 0, firstFrame: null, runs: [], fatal: null, ended: null};
  let clientWidth = canvas.width;
  let clientHeight = canvas.height;

  function post(message) {
    if (state.ended === null) worker.postMessage(message);
  }

  // A new client size keeps what is still inside, as the window does until the program repaints.
  function sizeCanvas(width, height) {
    if (width === canvas.width && height === canvas.height) return;
    const keep = canvas.width > 0 && canvas.height > 0
      ? context.getImageData(0, 0, Math.min(width, canvas.width) || 1, Math.min(height, canvas.height) || 1)
      : null;
    canvas.width = width;
    canvas.height = height;
    if (keep) context.putImageData(keep, 0, 0);
  }

  function show(rects, rgba) {
    for (const r of rects) {
      const bytes = new Uint8ClampedArray(rgba, r.offset, r.width * r.height * 4);
      context.putImageData(new ImageData(bytes, r.width, r.height), r.x, r.y);
    }
    if (state.presents++ === 0) {
      state.firstFrame = performance.now();
      frame.classList.remove('loading');
    }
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
      case 'open':
        state.opened = {title: message.title, width: message.width, height: message.height};
        document.title = message.title;
        clientWidth = message.width;
        clientHeight = message.height;
        sizeCanvas(message.width, message.height);
        frame.style.width = message.width + 'px';
        frame.style.height = message.height + 'px';
        break;
      case 'run': state.runs.push(message); break;
      case 'fatal': fatal(message.title, message.message); break;
      case 'ended': if (state.ended === null) state.ended = message.status; break;
    }
  }
  worker.onmessage = receive;
  if (started) started.early.splice(0).forEach(receive);

  // The frame's inside is the client area: a new size is the window's resize.
  new ResizeObserver((entries) => {
    const box = entries[entries.length - 1].contentBoxSize[0];
    const width = Math.max(0, Math.round(box.inlineSize));
    const height = Math.max(0, Math.round(box.blockSize));
    if (width === clientWidth && height === clientHeight) return;
    clientWidth = width;
    clientHeight = height;
    sizeCanvas(width, height);
    post({type: 'size', width, height});
  }).observe(frame);

  function where(event) {
    const box = canvas.getBoundingClientRect();
    const scaleX = box.width > 0 ? canvas.width / box.width : 1;
    const scaleY = box.height > 0 ? canvas.height / box.height : 1;
    return {x: Math.floor((event.clientX - box.left) * scaleX), y: Math.floor((event.clientY - box.top) * scaleY)};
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
})();
