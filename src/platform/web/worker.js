// The program's own thread. It owns the form; the page only forwards input and shows frames.
// A click runs the whole animation inside one message, so what the user does meanwhile waits in
// this worker's queue and is handled in order afterwards, each click a new run.
// The build appends this to twilk.js, after the module's loader (createTwilk): the worker is one
// file to fetch before the program and its font can be asked for.

(() => {
'use strict';

const kFontFamily = 'VESTRAN TWILK DejaVu Sans';  // our own name: never a font installed locally
const kGoingOn = -1;

let program = null;
let ended = false;
const waiting = [];  // inputs that came while the program was still loading

self.onmessage = (event) => {
  if (program) handle(event.data);
  else waiting.push(event.data);
};

function handle(message) {
  if (ended) return;
  let status = kGoingOn;
  switch (message.type) {
    case 'pointer':
      status = program._twilk_web_pointer(message.pressed ? 1 : 0, message.primary ? 1 : 0, message.time,
                                          message.x, message.y, message.judged);
      break;
    case 'size':
      status = program._twilk_web_size(message.width, message.height);
      break;
    case 'scale':
      program.twilk.deviceScale = message.ratio;
      status = program._twilk_web_scale(message.ratio);
      break;
  }
  if (status !== kGoingOn) end(status);
}

function end(status) {
  ended = true;
  postMessage({type: 'ended', status: status});
}

// The picture as the browser decodes it, in the program's 0x00RRGGBB pixels; null if it will not.
async function decode(bytes) {
  try {
    const bitmap = await createImageBitmap(new Blob([bytes]), {colorSpaceConversion: 'none'});
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d', {willReadFrequently: true});
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    const rgba = new Uint32Array(context.getImageData(0, 0, canvas.width, canvas.height).data.buffer);
    const pixels = new Uint32Array(rgba.length);
    for (let i = 0; i < rgba.length; ++i) {
      const v = rgba[i];  // the bytes R, G, B, A of a little-endian word
      pixels[i] = ((v & 0xff) << 16) | (v & 0xff00) | ((v >>> 16) & 0xff);
    }
    return {width: canvas.width, height: canvas.height, pixels: pixels};
  } catch (error) {
    console.error('The picture did not decode:', error);
    return null;
  }
}

async function loadFont() {
  try {
    const face = new FontFace(kFontFamily, 'url(DejaVuSans.ttf)');
    self.fonts.add(await face.load());
    return kFontFamily;
  } catch (error) {
    console.error('The font did not load:', error);
    return null;
  }
}

// The picture the program carries is also beside the page: decoding that copy can begin at once,
// while the program itself still loads. It stands for the program's picture only when the bytes
// are the same.
function decodeEarly() {
  return fetch('picture.jpg')
    .then((response) => (response.ok ? response.arrayBuffer() : null))
    .then((buffer) => (buffer ? decode(new Uint8Array(buffer)).then((picture) => ({bytes: new Uint8Array(buffer), picture})) : null))
    .catch(() => null);
}

function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

async function start() {
  const fontLoading = loadFont();
  const early = decodeEarly();
  const module = await createTwilk();
  const bytes = module._twilk_web_picture();
  const length = module._twilk_web_picture_length();
  const carried = module.HEAPU8.slice(bytes, bytes + length);
  const beside = await early;
  const picture = beside && sameBytes(beside.bytes, carried) ? beside.picture : await decode(carried);
  const fontFamily = await fontLoading;
  // The window opens at the page's latest devicePixelRatio; the scales queued before it are then
  // handled in order, as changes.
  const scales = waiting.filter((message) => message.type === 'scale');
  const deviceScale = scales.length ? scales[scales.length - 1].ratio : 1;
  module.twilk = {picture: Object.assign({bytes: bytes, length: length}, picture), fontFamily: fontFamily, presenting: 0,
                  deviceScale: deviceScale};
  program = module;
  const status = module._twilk_web_open();
  module.twilk.picture = null;  // the form has its own copy now
  if (status !== kGoingOn) {
    end(status);
    return;
  }
  while (waiting.length && !ended) handle(waiting.shift());
}

start().catch((error) => {
  console.error(error);
  postMessage({type: 'fatal', title: 'VESTRAN TWILK', message: 'The program could not start: ' + error});
  end(1);
});
})();
