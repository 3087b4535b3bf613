// Keeps the site for offline use: every file is fetched from the network
// while there is one (and the copy kept brought up to date), and taken from
// the copy when there is none. The whole site is copied at the first visit,
// so that both programs start offline even if only one was played.
const copy = 'moxiang-site';
const site = ['./', 'index.html', 'page.css', 'main.js', 'folder_store.js', 'files_panel.js', 'gbk.js',
  'line_editor.js', 'game_events.js', 'search_steps.js', 'map_picture.js', 'd3/d3-force.js', 'd3/d3-dispatch.js',
  'd3/d3-quadtree.js', 'd3/d3-timer.js', 'program.js', 'scripts.js', 'statuses.js', 'tab_lock.js', 'terminal_view.js', 'manifest.webmanifest', 'icons/icon-192.png',
  'icons/icon-512.png', 'xterm/xterm.js', 'xterm/xterm.css', 'bookstore.js', 'bookstore.wasm', 'Game.js', 'Game.wasm',
  'samples/ID.txt', 'samples/map.txt'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(copy).then((cache) => cache.addAll(site)).then(() => self.skipWaiting()));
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
