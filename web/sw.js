// The page's service worker: keeps one build of the game in a cache of its own so that, after one
// visit, the game starts and plays with no network. web/publish.cmake fills in the build and the
// files with the first 16 hex digits of each one's SHA-256.
const BUILD = '@BUILD@';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const PREFIX = 'lumoveldrix-';
const CACHE = PREFIX + BUILD;
const PAGE = 'index.html';

async function revisionOf(response) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer()));
  return Array.from(digest.slice(0, 8), (b) => b.toString(16).padStart(2, '0')).join('');
}

// Every file is checked against its revision, so a build is never mixed with files of another
// (a server half-way through an upload, a proxy's stale copy): the install fails and is tried
// again at the next visit. The browser's own cache is asked first, so the files the page has
// just loaded are not downloaded twice.
async function keep(cache, [path, rev]) {
  let response = await fetch(path, { cache: 'no-cache' });
  if (response.ok && (await revisionOf(response)) !== rev) response = await fetch(path, { cache: 'reload' });
  if (!response.ok) throw new Error(path + ': HTTP ' + response.status);
  if ((await revisionOf(response)) !== rev) throw new Error(path + ' is not the file of build ' + BUILD);
  await cache.put(path, response);
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(FILES.map((f) => keep(cache, f)))));
});

// The new build takes over only when the page asks (the player tapped the update on the home
// screen); then the caches of every other build go.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
  if (event.data === 'build' && event.source) event.source.postMessage({ build: BUILD, version: VERSION });
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) =>
    Promise.all(keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE).map((k) => caches.delete(k)))));
});

// Cache first: the page (whatever its query, ?level=3 included) and its files come from this
// build's cache; anything else goes to the network as if there were no worker.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let path = url.pathname.slice(scope.pathname.length);
  if (path === '') path = PAGE;
  if (!FILES.some(([f]) => f === path)) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(path)).then((hit) => hit || fetch(request)));
});
