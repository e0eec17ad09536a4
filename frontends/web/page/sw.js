'use strict';
// Keeps the page and the compiled collection in the browser, so that the page starts
// without a network after the first visit. The cache is named after the build: a new
// build installs beside the old one and removes it once it has taken over.
const version = '@BUILD_HASH@';
const cacheName = `farnglocke-${version}`;
// The module the page loads in this browser (index.html chooses it the same way).
const module = typeof WebAssembly === 'object' && 'Suspending' in WebAssembly ? 'farnglocke' : 'farnglocke-asyncify';
const files = ['./', 'index.html', 'page.js', 'page.css', 'print.html', 'print.js',
               'manifest.webmanifest', 'icon.svg', `${module}.js`, `${module}.wasm`];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
                      .then((cache) => cache.addAll(files.map((f) => new Request(f, { cache: 'reload' }))))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((n) => n.startsWith('farnglocke-') && n !== cacheName)
                                                       .map((n) => caches.delete(n))))
                      .then(() => self.clients.claim()));
});

// The cached copy first (the address's ?program= and ?mono do not change the files); what
// the cache lacks comes from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(caches.open(cacheName)
                        .then((cache) => cache.match(request, { ignoreSearch: true }))
                        .then((hit) => hit || fetch(request)));
});
