// The page's service worker: after a first visit the page opens without a network. The page
// and what comes with it are stored when the worker is installed; every other file of the
// page's folder that is fetched (the glyph files, when a text first needs them) is stored as it
// comes. The network is asked first, so that a new build is taken as soon as it is there; the
// stored copy answers when the network does not.
'use strict';

const store = 'kitvu-page';
const firstLoad = [
  './', 'index.html', 'kitvu_page.css', 'kitvu_font_pack.js', 'kitvu_page.js', 'kitvu.js',
  'kitvu.wasm', 'kitvu.fnt.pack', 'kitvu-narrow.glyphs', 'kitvu.webmanifest', 'kitvu.png',
  'kitvu-192.png', 'kitvu-512.png',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(store).then((cache) => cache.addAll(firstLoad))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

async function answer(request) {
  const cache = await caches.open(store);
  try {
    const response = await fetch(request);
    if (response.ok) {
      await cache.put(request, response.clone());
    }
    return response;
  } catch (error) {
    const stored = await cache.match(request, {ignoreSearch: true});
    if (stored) {
      return stored;
    }
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) {
    return;
  }
  event.respondWith(answer(event.request));
});
