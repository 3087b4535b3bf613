// Keeps the site for offline use: every file is fetched from the network
// while there is one (and the copy kept brought up to date), and taken from
// the copy when there is none. The whole site is copied at the first visit,
// so that both programs start offline even if only one was played.
const copy = 'moxiang-site';
importScripts('site_files.js');  // self.siteFiles, made by the build

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(copy).then((cache) => cache.addAll(self.siteFiles)).then(() => self.skipWaiting()));
});

async function answer(request) {
  try {
    const response = await fetch(request);
    if (response.ok) {
      const cache = await caches.open(copy);
      await cache.put(request, response.clone());
    }
    return response;
  } catch (offline) {
    const kept = await caches.match(request, { ignoreSearch: true });
    if (kept) return kept;
    throw offline;
  }
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method === 'GET' && new URL(request.url).origin === self.location.origin) {
    event.respondWith(answer(request));
  }
});
