// The program's own thread. It owns the form; the page only forwards input and shows frames.
// A click runs the whole animation inside one message, so what the user does meanwhile waits in
// this worker's queue and is handled in order afterwards, each click a new run.
// The build appends this to twilk.js, after the module's loader (createTwilk): the worker is one
// file to fetch before the program and its font can be asked for.

(() => {
'use strict';

const kFontFamily = 'VESTRAN TWILK DejaVu Sans';  // our own name: never a font installed locally
const kGoingOn = -1;
// The keys the program tells apart, as twilk_web_key numbers them; any other is the last.
const kKeys = ['Enter', 'Space', 'Other'];

let program = null;
let ended = false;
const waiting = [];  // inputs that came while the program was still loading
// The whole scale the page lays the window out at, as it last told (start.js's tellScale): the
// window opens at it, and each one told once the window is open is a change.
let deviceScale = 1;
// What the page prepared while the worker started: the program's code compiled (or null where the
// worker is to compile it), and the picture beside the page, its bytes and the decoded frame (or
// null).
const early = {};
const given = {program: new Promise((resolve) => { early.program = resolve; }),
               picture: new Promise((resolve) => { early.picture = resolve; })};

self.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'program') early.program(message.module);
  else if (message.type === 'picture') early.picture(message.beside);
  else if (program || message.type === 'scale') handle(message);
  else waiting.push(message);
};

function handle(message) {
  if (ended) return;
  let status = kGoingOn;
  switch (message.type) {
    case 'pointer':
      status = program._twilk_web_pointer(message.pressed ? 1 : 0, message.primary ? 1 : 0, message.time,
                                          message.x, message.y, message.judged);
      break;
    case 'key':
      status = program._twilk_web_key(kKeys.indexOf(message.key), message.pressed ? 1 : 0, message.command ? 1 : 0);
      break;
    case 'cancel':
      status = program._twilk_web_cancel();
      break;
    case 'size':
      status = program._twilk_web_size(message.width, message.height);
      break;
    case 'scale':
      deviceScale = message.scale;
      if (program) status = program._twilk_web_scale(message.scale);
      break;
  }
  if (status !== kGoingOn) end(status);
}

function end(status) {
  ended = true;
  postMessage({type: 'ended', status: status});
}

// The image decoder is told the type, which the canvas would sniff: the kinds a description's
// picture may be, by their first bytes.
const kPictureTypes = [
  ['image/jpeg', [0xff, 0xd8, 0xff]], ['image/png', [0x89, 0x50, 0x4e, 0x47]], ['image/gif', [0x47, 0x49, 0x46, 0x38]],
  ['image/bmp', [0x42, 0x4d]], ['image/webp', [0x52, 0x49, 0x46, 0x46, -1, -1, -1, -1, 0x57, 0x45, 0x42, 0x50]],
];

function pictureType(bytes) {
  const found = kPictureTypes.find(([, start]) => start.every((byte, i) => byte < 0 || bytes[i] === byte));
  if (!found) throw new Error('not a picture the image decoder knows');
  return found[0];
}

// The picture crosses into the program one way, whichever decoder decoded it: the program gives
// memory for it (_twilk_web_picture_buffer, with its width and height), the worker writes its
// samples there as three planes, one after the other, each width x height bytes in rows, and
// _twilk_web_picture_filled says they are in and which they are (picture_samples.h). A JPEG's
// frame from the image decoder gives its YCbCr at full resolution, as libjpeg decodes it before
// converting colours (BT.601, full range): the program converts those itself, as libjpeg would,
// and so shows the very pixels the desktop's decoding gives (the frame's own conversion is a unit
// off here and there). Any other frame, and a canvas, give red, green and blue.
const kSamples = {rgb: 0, jpegYcc: 1};

// Decodes the program's picture into the program: with the frame the page decoded where it has
// one, else with the image decoder, else (where there is none, or it fails) on a canvas.
// `encoded()` gives the picture's bytes, as the program's memory holds them now. Returns its size,
// or null where it will not decode: the program then says so in its error box.
async function decodeIntoProgram(module, encoded, frame) {
  try {
    if (!frame) frame = await decodeFrame(encoded());
    return await frameIntoProgram(module, frame);
  } catch (error) {
    try {
      return await canvasIntoProgram(module, encoded());
    } catch (canvasError) {
      console.error('The picture did not decode:', error, canvasError);
      return null;
    }
  } finally {
    if (frame) frame.close();
  }
}

async function decodeFrame(bytes) {
  const decoder = new ImageDecoder({data: bytes, type: pictureType(bytes), colorSpaceConversion: 'none'});
  try {
    return (await decoder.decode()).image;
  } finally {
    decoder.close();
  }
}

// Whether a decoded frame is a JPEG's YCbCr at full resolution, as libjpeg decodes it.
function jpegPlanes(frame) {
  const space = frame.colorSpace;
  return frame.format === 'I444' && space && space.fullRange === true &&
         (space.matrix === 'smpte170m' || space.matrix === 'bt470bg');
}

async function frameIntoProgram(module, frame) {
  const {width, height} = frame.visibleRect;
  const plane = width * height;
  if (!jpegPlanes(frame)) {
    const rgbx = new Uint8Array(plane * 4);
    await frame.copyTo(rgbx, {format: 'RGBX', colorSpace: 'srgb', rect: frame.visibleRect});
    return rgbIntoProgram(module, rgbx, width, height);
  }
  const at = pictureBuffer(module, width, height);
  await frame.copyTo(module.HEAPU8.subarray(at, at + 3 * plane), {
    rect: frame.visibleRect,
    layout: [{offset: 0, stride: width}, {offset: plane, stride: width}, {offset: 2 * plane, stride: width}],
  });
  module._twilk_web_picture_filled(kSamples.jpegYcc);
  return {width, height};
}

async function canvasIntoProgram(module, bytes) {
  const bitmap = await createImageBitmap(new Blob([bytes]), {colorSpaceConversion: 'none'});
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext('2d', {willReadFrequently: true});
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  return rgbIntoProgram(module, context.getImageData(0, 0, canvas.width, canvas.height).data, canvas.width,
                        canvas.height);
}

// Pixels as the bytes red, green, blue and one more, taken apart into the program's planes.
function rgbIntoProgram(module, pixels, width, height) {
  const plane = width * height;
  const at = pictureBuffer(module, width, height);
  const samples = module.HEAPU8.subarray(at, at + 3 * plane);
  for (let i = 0, from = 0; i < plane; ++i, from += 4) {
    samples[i] = pixels[from];
    samples[plane + i] = pixels[from + 1];
    samples[2 * plane + i] = pixels[from + 2];
  }
  module._twilk_web_picture_filled(kSamples.rgb);
  return {width, height};
}

// Where the program would have the picture's samples. Where it has no room for them, it says so
// itself once the form opens.
function pictureBuffer(module, width, height) {
  const at = module._twilk_web_picture_buffer(width, height);
  if (!at) throw new Error('The program has no room for a picture of ' + width + ' x ' + height);
  return at;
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

// Whether two runs of bytes are the same: by their digests where the browser has them (a secure
// context), else four bytes at a time where both start on a word.
async function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  if (self.crypto && crypto.subtle) {
    const [x, y] = await Promise.all([crypto.subtle.digest('SHA-256', a), crypto.subtle.digest('SHA-256', b)]);
    return new Uint8Array(x).every((byte, i) => byte === new Uint8Array(y)[i]);
  }
  let i = 0;
  if (a.byteOffset % 4 === 0 && b.byteOffset % 4 === 0) {
    const words = a.length >> 2;
    const x = new Uint32Array(a.buffer, a.byteOffset, words);
    const y = new Uint32Array(b.buffer, b.byteOffset, words);
    for (; i < words; ++i) if (x[i] !== y[i]) return false;
    i = words << 2;
  }
  for (; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// The loader's options that instantiate the code the page compiled.
function instantiating(compiled) {
  return {
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled), failed);
      return {};
    },
  };
}

// What stopped the program, in the page's terms: its code missing or damaged (the page fetched
// something that is no WebAssembly, or nothing), memory the browser would not give, or else. The
// engine's own words go to the console; the page tells the visitor in plain ones.
function failureReason(error) {
  const text = String(error && error.message || error);
  if (error instanceof WebAssembly.CompileError || error instanceof WebAssembly.LinkError ||
      /CompileError|LinkError|magic word|fetching of the wasm|failed to load wasm|wasm binary/i.test(text)) {
    return 'program';
  }
  if (error instanceof RangeError || /out of memory|could not allocate|cannot allocate|Memory/i.test(text)) return 'memory';
  return 'other';
}

function failed(error) {
  console.error(error);
  postMessage({type: 'failed', reason: failureReason(error)});
  end(1);
}

// The window opens at the size the page gave it last: the sizes queued before it are the
// opening's own.
function openingSize() {
  const sizes = waiting.filter((message) => message.type === 'size');
  waiting.splice(0, waiting.length, ...waiting.filter((message) => message.type !== 'size'));
  return sizes.length ? sizes[sizes.length - 1] : null;
}

// A turn of the worker's event loop: what came meanwhile (the picture, the font) is taken first.
function nextTurn() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(null);
  });
}

// `what`, once it comes; meanwhile the memory the form will open in is written ahead, a megabyte a
// turn (twilk_web_warm in entry.cpp). What has come already is taken at once, with no megabyte
// written and no turn waited first.
async function warmUntil(what, module) {
  let come = false;
  what.then(() => { come = true; }, () => { come = true; });
  await null;  // after the reactions of a promise that has settled
  while (!come && module._twilk_web_warm(deviceScale, 1 << 20)) await nextTurn();
  return what;
}

async function start() {
  const fontLoading = loadFont();
  const compiled = await given.program;
  const module = await createTwilk(compiled ? instantiating(compiled) : {});
  const at = module._twilk_web_picture();
  const length = module._twilk_web_picture_length();
  const encoded = () => module.HEAPU8.subarray(at, at + length);
  // The picture beside the page stands for the program's only when the bytes are the same.
  const beside = await warmUntil(given.picture, module);
  let frame = null;
  if (beside && await sameBytes(beside.bytes, encoded())) frame = beside.frame;
  else if (beside) beside.frame.close();
  const picture = await decodeIntoProgram(module, encoded, frame);
  const fontFamily = await warmUntil(fontLoading, module);
  module.twilk = {picture: picture, fontFamily: fontFamily, windowSize: openingSize(),
                  get deviceScale() { return deviceScale; }};
  program = module;
  const status = module._twilk_web_open();
  if (status !== kGoingOn) {
    end(status);
    return;
  }
  while (waiting.length && !ended) handle(waiting.shift());
}

start().catch(failed);
})();
