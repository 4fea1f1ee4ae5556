// The page's main thread: it owns the visible canvas, forwards the user's input to the program's
// worker and draws each rectangle the program presents as soon as it arrives, so a run is seen as
// it is drawn while the worker is busy with it.
//
// The worker speaks device pixels: every position and size the page sends is in them, and the
// canvas's backing store is the buffer the program presents, shown at one device pixel per buffer
// pixel. The page lays the window out by the rule in start.js (window.twilkScreen): it picks the
// whole scale, tells the program through start.js (twilkWorker.tellScale, the one way the scale
// goes to the worker), and sizes and places the window on whole device pixels.
'use strict';

(() => {
  const root = document.documentElement;
  const frame = document.getElementById('frame');
  const canvas = document.getElementById('client');
  const about = document.getElementById('about');
  const aboutButton = document.getElementById('about-button');
  const rule = window.twilkScreen;
  const started = window.twilkWorker;

  // What happened, for whoever looks: the runs, the frames, the window's size and scale, the end.
  const state = window.twilk = {opened: null, presents: 0, firstFrame: null, runs: [], fatal: null, ended: null,
                                 size: null, scale: null, placement: null, failed: null};

  // Plain words for a start that failed, by what failed; the engine's own text goes to the console.
  const kFailures = {
    browser: (missing) => 'This browser cannot run VESTRAN TWILK: it has no ' + missing.join(', no ') +
      '. A recent version of Chrome, Edge, Firefox or Safari runs it.',
    program: () => 'VESTRAN TWILK could not be loaded: its program file is missing or damaged. ' +
      'Reload the page to try again.',
    memory: () => 'VESTRAN TWILK could not start: the browser would not give it the memory it needs. ' +
      'Close a few other tabs or windows, then reload the page.',
    other: () => 'VESTRAN TWILK could not start in this browser. Reload the page to try again.',
  };

  for (const button of document.querySelectorAll('.reload')) {
    button.addEventListener('click', () => location.reload());
  }

  // The window's place is taken by a notice with a Reload button.
  function endWith(text) {
    frame.classList.add('gone');
    root.classList.remove('tucked');
    about.classList.remove('open');
    root.classList.add('ended', 'laid-out');
    const notice = document.getElementById('ended');
    document.getElementById('ended-message').textContent = text;
    notice.hidden = false;
    placeAbout(null);
  }

  function failed(reason, missing) {
    if (state.failed) return;
    state.failed = reason;
    if (state.ended === null) state.ended = 1;
    if (worker) worker.terminate();
    endWith(kFailures[reason](missing));
  }

  const worker = started && started.worker;
  if (!worker) {
    failed('browser', started ? started.missing : ['WebAssembly']);
    return;
  }
  // The canvas stays where the browser keeps it best for showing (on the GPU): a run's rectangles
  // come at most once a frame, each upload a small one, where a canvas kept in memory is copied
  // whole to the compositor at every frame it changes, competing with the worker's run.
  const context = canvas.getContext('2d', {alpha: false});

  let ratio = window.devicePixelRatio || 1;  // device pixels per CSS pixel
  let scale = started.scale;  // as start.js told the worker
  state.scale = scale;
  // The client area the window wants, in pixels: the described size until the user drags the
  // frame's corner, then what they made it. The viewport may show less of it.
  let wanted = {width: rule.program.width, height: rule.program.height};
  let opened = false;
  let sized = null;  // the frame's inside as the page last laid it out, device pixels
  let observed = null;  // the frame's inside as last laid out, CSS pixels

  function post(message) {
    if (state.ended === null) worker.postMessage(message);
  }

  // The canvas at one device pixel per buffer pixel, exactly: it starts on a device pixel (the
  // chrome around it is whole device pixels) and its CSS size is its backing store's over the ratio.
  function styleCanvas() {
    canvas.style.width = cssCovering(canvas.width);
    canvas.style.height = cssCovering(canvas.height);
  }

  // A new backing store keeps what is still inside, as the window does until the program repaints.
  let sizedByProgram = false;
  function sizeCanvas(width, height) {
    sizedByProgram = true;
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

  // Until the program sizes it, the canvas is made ready for drawing at the size the window was
  // laid out at, while the program loads, rather than by its first frame: hidden until then, and
  // that frame covers all of it.
  let readied = null;
  function readyCanvas(width, height) {
    if (sizedByProgram || (readied && readied.width === width && readied.height === height)) return;
    readied = {width, height};
    canvas.width = width;
    canvas.height = height;
    context.fillRect(0, 0, width, height);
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

  function css(device) {
    return rule.css(device, ratio);
  }

  function cssCovering(device) {
    return rule.covering(device, ratio);
  }

  // The hint and credits below the window, beside it, or (null) behind the title bar's button.
  function placeAbout(place) {
    about.style.left = place ? css(place.x) : '';
    about.style.top = place ? css(place.y) : '';
    about.style.width = place ? css(place.width) : '';
  }

  function aboutHeight(width) {
    about.style.width = css(width);
    return Math.ceil(about.getBoundingClientRect().height * ratio);
  }

  // Sizes the window by the rule and places it, with the hint and credits where they fit whole:
  // below it, else beside it, else behind the button in its title bar (with a short hint there).
  // start.js put the window where the rule places it before the page was first shown; the hint
  // and credits are shown once they have their place here.
  function layout() {
    if (state.failed || frame.classList.contains('gone')) return;
    const room = rule.viewport();
    const placement = rule.place(room, ratio, wanted);
    const fit = placement.fit;
    if (fit.scale !== scale) {
      scale = state.scale = fit.scale;
      if (state.ended === null) started.tellScale(scale);
    }
    rule.show(placement);
    const {border, title, client, outer, x, y} = placement;
    // The frame's size is the rule's: a size the user dragged it to gives way.
    sized = client;
    frame.style.removeProperty('width');
    frame.style.removeProperty('height');
    readyCanvas(client.width, client.height);
    const roomWidth = placement.room.width;
    const roomHeight = placement.room.height;
    const chrome = rule.chrome;
    const gap = rule.device(chrome.gap, ratio);
    let place = null;
    root.classList.remove('tucked');
    const aboutWidth = Math.min(outer.width, rule.device(1016, ratio));
    const below = aboutHeight(aboutWidth);
    const besideWidth = Math.min(roomWidth - outer.width - gap - 2 * x, rule.device(360, ratio));
    if (outer.height + gap + below + 2 * y <= roomHeight) {
      place = {x, y: y + outer.height + gap, width: aboutWidth, kind: 'below'};
    } else if (besideWidth >= rule.device(chrome.beside, ratio) && aboutHeight(besideWidth) + 2 * y <= roomHeight) {
      place = {x: x + outer.width + gap, y, width: besideWidth, kind: 'beside'};
    }
    if (place) {
      placeAbout(place);
      about.classList.remove('open');
      aboutButton.setAttribute('aria-expanded', 'false');
    } else {
      root.classList.add('tucked');
      // Over the client area, below the title bar, as wide as the window.
      placeAbout({x: x + border, y: y + title + border, width: client.width});
      about.style.maxHeight = css(client.height);
    }
    if (place) about.style.maxHeight = '';
    root.classList.add('laid-out');
    state.placement = {x, y, scale, client: {width: fit.width, height: fit.height}, device: client,
                       about: place ? place.kind : 'behind the button'};
  }

  aboutButton.addEventListener('click', () => {
    const open = about.classList.toggle('open');
    aboutButton.setAttribute('aria-expanded', String(open));
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && about.classList.contains('open')) {
      about.classList.remove('open');
      aboutButton.setAttribute('aria-expanded', 'false');
      aboutButton.focus();
    }
  });

  const observer = new ResizeObserver((entries) => {
    const box = entries[entries.length - 1].contentBoxSize[0];
    observed = {width: box.inlineSize, height: box.blockSize};  // CSS pixels
    const device = {width: Math.round(observed.width * ratio), height: Math.round(observed.height * ratio)};
    // The user dragged the corner: the window wants that size now, in whole pixels.
    if (sized && (device.width !== sized.width || device.height !== sized.height)) {
      wanted = {width: Math.max(1, Math.floor(device.width / scale)), height: Math.max(1, Math.floor(device.height / scale))};
      sized = device;
      layout();
    }
    tell();
  });

  // A new devicePixelRatio (a zoom, another screen): the window keeps its size in pixels where the
  // viewport holds it, the scale is chosen again, and a new size may follow. The program hears of
  // that size here, as laid out now: a frame of the same CSS size at the new ratio is not resized
  // for the observer.
  function watchRatio() {
    matchMedia('(resolution: ' + ratio + 'dppx)').addEventListener('change', () => {
      ratio = window.devicePixelRatio || 1;
      layout();
      styleCanvas();
      const box = frame.getBoundingClientRect();  // the frame has no border or padding of its own
      observed = {width: box.width, height: box.height};
      tell();
      watchRatio();
    }, {once: true});
  }

  function open(message) {
    state.opened = {title: message.title, width: message.width, height: message.height, picture: message.picture,
                    textLine: message.textLine};
    document.title = message.title;
    opened = true;
    state.size = {width: message.width, height: message.height};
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
      endWith('VESTRAN TWILK has ended. Reload the page to start it again.');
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
      case 'failed': failed(message.reason in kFailures ? message.reason : 'other'); break;
      case 'ended': if (state.ended === null) state.ended = message.status; break;
    }
  }
  worker.onmessage = receive;
  worker.onerror = () => failed('program');
  started.early.splice(0).forEach(receive);
  if (started.failedToLoad) failed('program');

  layout();
  observer.observe(frame);
  watchRatio();
  // Turning a phone is a resize.
  window.addEventListener('resize', layout);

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
  // The browser took the touch over (to scroll, say): the press will have no release.
  canvas.addEventListener('pointercancel', (event) => {
    if (event.pointerType !== 'mouse') post({type: 'cancel'});
  });

  // The keyboard: Enter and Space on the focused canvas go to the program as they are, each press
  // (a held key's repeats too) and release, with whether Ctrl, Alt or Meta was held; the program
  // decides what is a click. Other keys are the browser's. Leaving the canvas lets go of them.
  function key(event, pressed) {
    const name = event.key === 'Enter' ? 'Enter' : event.key === ' ' ? 'Space' : null;
    if (!name) return;
    const command = event.altKey || event.ctrlKey || event.metaKey;
    if (!command) event.preventDefault();  // Space would scroll the page
    post({type: 'key', key: name, pressed, command});
  }
  canvas.addEventListener('keydown', (event) => key(event, true));
  canvas.addEventListener('keyup', (event) => key(event, false));
  canvas.addEventListener('blur', () => post({type: 'cancel'}));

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
