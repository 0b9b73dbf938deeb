// The page's service worker: the page served from a web server starts
// offline after one visit. Each build has its own cache, filled with all of
// its files at once when the worker installs (or not at all), and serves only
// from it; the worker of a new build waits until no page of the old one is
// open, so a start shows one build whole, the new one from the next start.
// `make web` writes the build's version and files in (stamp_build.cmake).
'use strict';
const build = '@TURFWICK_BUILD@';
const files = [@TURFWICK_FILES@];
const cacheName = `turfwick-${build}`;

self.addEventListener('install', event => {
  event.waitUntil(caches.open(cacheName)
    .then(cache => cache.addAll(files.map(file => new Request(file, {cache: 'reload'}))))
    .catch(async error => {
      await caches.delete(cacheName);
      throw error;
    }));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name.startsWith('turfwick-') && name !== cacheName)
      .map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page asks which build the worker serves.
self.addEventListener('message', event => {
  if (event.data === 'build?') event.source.postMessage({build});
});

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET') return;
  // The page, whatever its query, also by the folder's own address.
  const page = new URL('index.html', self.registration.scope).href;
  const url = request.url.split(/[?#]/)[0];
  const key = request.mode === 'navigate' && (url === self.registration.scope || url === page) ? page : request;
  event.respondWith(caches.open(cacheName)
    .then(cache => cache.match(key, {ignoreSearch: true}))
    .then(found => found || fetch(request)));
});
