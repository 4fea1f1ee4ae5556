// The page's first script: the program starts loading before anything else on the page, told how
// many device pixels a CSS pixel has (its window opens at that scale); page.js takes its messages
// over once it runs.
'use strict';

window.twilkWorker = {worker: new Worker('twilk.js'), early: []};
window.twilkWorker.worker.onmessage = (event) => window.twilkWorker.early.push(event);
window.twilkWorker.worker.postMessage({type: 'scale', ratio: window.devicePixelRatio || 1});
