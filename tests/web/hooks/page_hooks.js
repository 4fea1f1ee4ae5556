// The test build's page: the benchmark's way to ask the worker for bare clock reads
// (window.twilk.readClock) and where their timing lands (window.twilk.clockReads). Never shipped.
'use strict';

(() => {
  const worker = window.twilkWorker.worker;
  window.twilk.clockReads = null;
  window.twilk.readClock = (count) => worker.postMessage({type: 'bench-clock', count});
  worker.addEventListener('message', (event) => {
    if (event.data.type === 'bench-clock') window.twilk.clockReads = event.data;
  });
})();
