// The test build's page: the benchmark's way to ask the worker for bare clock reads
// (window.twilk.readClock) and where their timing lands (window.twilk.clockReads), and when the
// worker and the page's start.js reached each step of the start (window.twilk.workerMarks). Never
// shipped.
'use strict';

(() => {
  // Deferred as page.js is, and next after it: page.js has run.
  window.twilkStartMarks.pageRun = performance.timeOrigin + performance.now();
  const worker = window.twilkWorker.worker;
  window.twilk.clockReads = null;
  window.twilk.workerMarks = null;
  window.twilk.readClock = (count, route) => worker.postMessage({type: 'bench-clock', count, route});
  function receive(event) {
    if (event.data.type === 'bench-clock') window.twilk.clockReads = event.data;
    if (event.data.type === 'bench-marks') {
      const marks = {};
      const all = Object.assign({}, event.data.marks, window.twilkStartMarks);
      for (const [name, at] of Object.entries(all)) marks[name] = at - performance.timeOrigin;
      const navigation = performance.getEntriesByType('navigation')[0];
      if (navigation) {
        marks['index.html fetched'] = navigation.responseEnd;
        marks['the page before unloaded'] = navigation.unloadEventEnd;
        marks['page parsed'] = navigation.domInteractive;
      }
      for (const entry of performance.getEntriesByType('resource')) {
        marks[entry.name.split('/').pop().split('?')[0] + ' fetched by the page'] = entry.responseEnd;
      }
      window.twilk.workerMarks = marks;
    }
  }
  worker.addEventListener('message', receive);
  worker.postMessage({type: 'bench-marks'});
})();
