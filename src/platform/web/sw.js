// The service worker: it keeps every file of the site in a cache named after the build, so that
// after one visit the page loads and runs without the network. A new build of the site is a new
// worker with a new cache, filled before it takes over; the old build's cache goes then.
// The build writes the site's files and its identity (a hash of them all) in place of the marks.
'use strict';

const kFiles = [/* the site's files */];
const kBuild = '@build@';
// One origin may serve several copies of the site under different folders: each has its caches.
const kPrefix = 'twilk ' + self.registration.scope + ' ';
const kCache = kPrefix + kBuild;

self.addEventListener('install', (event) => {
  // Past the browser's HTTP cache, so that the new build's cache holds the new build's files.
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((name) => new Request(name, {cache: 'reload'}))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith(kPrefix) && name !== kCache)
                                      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// Cache first; what the site does not have goes to the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  const url = new URL(request.url);
  const navigating = request.mode === 'navigate';
  // The folder's own address is its index.html; a page's query is for the page, not another file.
  const key = navigating && url.pathname.endsWith('/') ? new URL('index.html', url).href : request;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(key, {ignoreSearch: navigating}))
    .then((cached) => cached || fetch(request)));
});
