// Keeps the page's files so that it starts with no network after one visit.
// The network comes first, so a new build is picked up whenever it can be
// reached; the cache answers when it cannot.
'use strict';

const CACHE = 'tower-page';
const FILES = ['./', 'index.html', 'tower-page.js', 'tower.js', 'tower.wasm', 'tower.data',
  'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const response = await fetch(request);
      if (response.ok && response.type === 'basic') await cache.put(request, response.clone());
      return response;
    } catch (offline) {
      // The query string carries flags, not a different page.
      const kept = await cache.match(request, {ignoreSearch: request.mode === 'navigate'});
      if (kept) return kept;
      throw offline;
    }
  })());
});
