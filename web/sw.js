// Keeps the page's files so that it starts with no network after one visit,
// and takes a new build only whole. Each build is one set of files, listed
// with their SHA-256 in build.json and named by the build's content hash
// (tools: web/page-set.mjs). A page gets the files of one set only. A new set
// is taken only once every file of it has been fetched in full and matches
// its hash; until then the old set serves. A request that gets no answer
// within 3 s is served from the cached set.
'use strict';

const SET_PREFIX = 'tower-set-';
const META = 'tower-meta';
const ANSWER_MS = 3000;       // for the network to start answering
const BODY_MS = 60000;        // for one file of a new set to arrive in full
const NEW_SET_WAIT_MS = 10000;  // how long a page load waits for a new set
const scope = new URL(self.registration.scope);
const at = (rel) => new URL(rel, scope).href;
const COMPLETE = at('build.json');  // a set's own list, stored once the set is whole
const CURRENT = at('current-set');

// Which set each open page was given, so that all its files come from it.
const setOfClient = new Map();

function timeout(ms, what) {
  return new Promise((_, reject) => setTimeout(() => reject(new Error(what + ' gave no answer within ' + ms + ' ms')), ms));
}

// The network's answer, or an error after ANSWER_MS without one.
async function fetchFresh(rel) {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), ANSWER_MS);
  try {
    return await fetch(at(rel), {cache: 'no-store', signal: abort.signal});
  } finally {
    clearTimeout(timer);
  }
}

const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');

async function currentSet() {
  const kept = await (await caches.open(META)).match(CURRENT);
  return kept ? kept.text() : null;
}

async function setCurrent(id) {
  await (await caches.open(META)).put(CURRENT, new Response(id));
}

async function isWhole(id) {
  return !!(await (await caches.open(SET_PREFIX + id)).match(COMPLETE));
}

// Fetches every file of the build that `list` describes and checks it
// against its hash. Files already checked in an earlier try are kept. The set
// counts as whole only once its list is stored in it, after all its files.
async function fetchSet(list) {
  if (!list || typeof list.id !== 'string' || !/^[0-9a-f]{64}$/.test(list.id) || typeof list.files !== 'object') {
    throw new Error('build.json does not describe a build');
  }
  if (await isWhole(list.id)) return;
  const cache = await caches.open(SET_PREFIX + list.id);
  for (const [name, hash] of Object.entries(list.files)) {
    if (await cache.match(at(name))) continue;
    const response = await fetchFresh(name);
    if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
    const body = await Promise.race([response.arrayBuffer(), timeout(BODY_MS, name)]);
    const got = hex(await crypto.subtle.digest('SHA-256', body));
    if (got !== hash) throw new Error(name + ' arrived damaged or cut short (its hash does not match)');
    const headers = {'Content-Type': response.headers.get('Content-Type') || 'application/octet-stream'};
    await cache.put(at(name), new Response(body, {headers}));
  }
  await cache.put(COMPLETE, new Response(JSON.stringify(list), {headers: {'Content-Type': 'application/json'}}));
}

// Sets no open page uses, besides the current one, go.
async function dropOldSets(current) {
  const open = new Set((await self.clients.matchAll()).map((c) => setOfClient.get(c.id)));
  for (const name of await caches.keys()) {
    if (!name.startsWith(SET_PREFIX)) continue;
    const id = name.slice(SET_PREFIX.length);
    if (id !== current && !open.has(id)) await caches.delete(name);
  }
}

// The newest build the network offers, taken when it is whole; else the one kept.
async function setForNewPage() {
  let current = await currentSet();
  let list = null;
  try {
    const response = await fetchFresh('build.json');
    if (response.ok) list = await response.json();
  } catch (offlineOrSilent) {
    // The kept set serves.
  }
  if (list && list.id !== current) {
    try {
      await Promise.race([fetchSet(list), timeout(NEW_SET_WAIT_MS, 'the new build')]);
      await setCurrent(list.id);
      current = list.id;
      dropOldSets(current);
    } catch (e) {
      console.warn('tower: the new build is not taken yet: ' + e.message);
    }
  }
  return current;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    try {
      const list = await (await fetchFresh('build.json')).json();
      await fetchSet(list);
      if (!(await currentSet())) await setCurrent(list.id);
    } catch (e) {
      console.warn('tower: the offline copy is not complete yet: ' + e.message);
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    // Caches of the worker before build sets: a single mixed set.
    await caches.delete('tower-page');
    await self.clients.claim();
  })());
});

function relativePath(url) {
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  return url.pathname.slice(scope.pathname.length);
}

async function fromSet(id, rel) {
  if (!id) return null;
  return (await caches.open(SET_PREFIX + id)).match(at(rel));
}

// Anything outside a set: the network, and the last answer kept if it stays silent.
async function network(request) {
  return fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const rel = relativePath(url);
  if (rel === null || rel === 'sw.js' || rel === 'build.json') return;

  if (request.mode === 'navigate') {
    event.respondWith((async () => {
      const id = await setForNewPage();
      // The query string carries flags, not a different page.
      const page = await fromSet(id, rel === '' ? 'index.html' : rel);
      if (page) {
        if (event.resultingClientId) setOfClient.set(event.resultingClientId, id);
        return page;
      }
      return network(request);
    })());
    return;
  }

  event.respondWith((async () => {
    const id = setOfClient.get(event.clientId) || await currentSet();
    const kept = await fromSet(id, rel);
    return kept || network(request);
  })());
});
