// Publishing and updating the page: the built folder served from a sub-path
// of a site, and a new build taken only whole. A build whose download breaks
// leaves the old one running, online and offline; a server that never
// answers does not hold the page up; the whole new build runs at the next load.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync, appendFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {pageSet} from '../../web/page-set.mjs';
import {dump, launchPhone, pageDir, profileDir, sleep} from './support.mjs';

const PREFIX = '/games/tower/';
const TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png'};

// A static host that serves one folder under PREFIX, and can be told to cut
// one file's download short or to answer nothing at all.
function host() {
  const state = {root: null, broken: null, silent: false};
  const sockets = new Set();
  const server = createServer((req, res) => {
    if (state.silent) return;  // the connection stays open, and nothing comes
    const url = new URL(req.url, 'http://x');
    if (!url.pathname.startsWith(PREFIX)) {
      res.writeHead(404).end();
      return;
    }
    let rel = decodeURIComponent(url.pathname.slice(PREFIX.length)) || 'index.html';
    if (rel.includes('..') || rel.includes('/')) {
      res.writeHead(404).end();
      return;
    }
    let body;
    try {
      body = readFileSync(path.join(state.root, rel));
    } catch (e) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {'Content-Type': TYPES[path.extname(rel)] || 'application/octet-stream',
      'Content-Length': body.length, 'Cache-Control': 'no-cache'});
    if (rel === state.broken) {
      res.write(body.subarray(0, body.length >> 1));
      setTimeout(() => res.socket.destroy(), 50);
      return;
    }
    res.end(body);
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    state,
    url: `http://127.0.0.1:${server.address().port}${PREFIX}`,
    close: () => new Promise((r) => {
      for (const s of sockets) s.destroy();
      server.close(r);
    }),
  })));
}

// Build A is the built page; build B differs in its page script and its wasm
// (a custom section), as a new build would.
let work, buildA, buildB, site;
before(async () => {
  work = mkdtempSync(path.join(tmpdir(), 'tower-builds-'));
  for (const [name, mark] of [['A', 'A'], ['B', 'B']]) {
    const dir = path.join(work, name);
    cpSync(pageDir, dir, {recursive: true});
    rmSync(path.join(dir, 'build.json'), {force: true});
    appendFileSync(path.join(dir, 'tower-page.js'), `\nwindow.towerTestBuild = '${mark}';\n`);
    if (mark === 'B') appendFileSync(path.join(dir, 'tower.wasm'), Buffer.from([0, 3, 1, 0x62, 0x42]));
    writeFileSync(path.join(dir, 'build.json'), JSON.stringify(pageSet(dir)));
  }
  buildA = path.join(work, 'A');
  buildB = path.join(work, 'B');
  site = await host();
});
after(async () => {
  await site.close();
  rmSync(work, {recursive: true, force: true});
});

// Loads the page and reports which build runs, once the game is up.
async function load(page) {
  const started = Date.now();
  await page.goto(site.url + '?seed=3', {timeout: 30000});
  await page.waitForFunction(() => window.tower && window.tower.ready, null, {timeout: 30000});
  await page.evaluate(() => window.tower.ready);
  const d = await dump(page);
  assert.equal(d.scene, 'Menue');
  return {build: await page.evaluate(() => window.towerTestBuild), ms: Date.now() - started};
}

test('served from a sub-path, a new build is taken only whole, and a silent server holds nothing up', async () => {
  const profile = profileDir();
  const {context, page} = await launchPhone(profile.dir,
    {viewport: {width: 390, height: 844}, deviceScaleFactor: 1, isMobile: true, hasTouch: true});
  try {
    site.state.root = buildA;
    assert.equal((await load(page)).build, 'A');
    // The worker's scope is the sub-path, and build A is kept whole.
    const scope = await page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
    assert.equal(scope, site.url);
    await page.waitForFunction(() => caches.keys().then((k) => k.some((n) => n.startsWith('tower-set-'))), null,
      {timeout: 30000, polling: 200});
    await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, {timeout: 10000});

    // Build B is out, but its wasm download breaks: A runs, online and offline.
    site.state.root = buildB;
    site.state.broken = 'tower.wasm';
    assert.equal((await load(page)).build, 'A', 'online');
    await context.setOffline(true);
    assert.equal((await load(page)).build, 'A', 'offline');
    await context.setOffline(false);

    // A server that takes the connection and never answers.
    site.state.silent = true;
    const silent = await load(page);
    assert.equal(silent.build, 'A');
    assert.ok(silent.ms < 15000, `the page came up in ${silent.ms} ms`);
    site.state.silent = false;

    // B whole: the next load runs it, and from then on offline too.
    site.state.broken = null;
    assert.equal((await load(page)).build, 'B');
    await context.setOffline(true);
    assert.equal((await load(page)).build, 'B', 'offline after the update');
    await context.setOffline(false);
    // Every file the page got is B's: the wasm too.
    const wasm = await page.evaluate(async () => new Uint8Array(await (await fetch('tower.wasm')).arrayBuffer()).length);
    assert.equal(wasm, readFileSync(path.join(buildB, 'tower.wasm')).length);
    assert.deepEqual(page.errors, []);
    // Only the running build is kept.
    await sleep(500);
    const sets = await page.evaluate(() => caches.keys().then((k) => k.filter((n) => n.startsWith('tower-set-'))));
    assert.ok(sets.length <= 2, sets.join(', '));
  } finally {
    await context.close().catch(() => {});
    profile.remove();
  }
});
