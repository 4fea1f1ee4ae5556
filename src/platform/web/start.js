// The page's first script: the program starts loading before anything else on the page, told how
// many device pixels a CSS pixel has (its window opens at that scale); page.js takes its messages
// over once it runs. While the worker itself starts, the program's code is compiled here and the
// picture beside the page (most likely the one the program carries) is fetched and decoded, each
// handed to the worker as it is ready; where either fails here, the worker does it itself.
(() => {
  'use strict';
  const worker = new Worker('twilk.js');
  const started = window.twilkWorker = {worker: worker, early: []};
  worker.onmessage = (event) => started.early.push(event);
  worker.postMessage({type: 'scale', ratio: window.devicePixelRatio || 1});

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
