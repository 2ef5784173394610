// Progress in the browser is never lost without a word: one game per browser,
// storage that fails or is missing, stored entries the page cannot take back,
// start failures, and inputs too large for the game's memory.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {closeSync, ftruncateSync, mkdtempSync, openSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {
  SAVE_IN_LOBBY, dump, goldOfSave, goldText, noticeText, open, readStoredSave, serve, sleep, waitForDump,
  waitFrames, withGold, withProfile,
} from './support.mjs';

let server;
before(async () => { server = await serve(); });
after(async () => { await server.close(); });

const panel = (page) => page.evaluate(() => {
  const p = document.getElementById('panel');
  const b = document.getElementById('panel-button');
  return {shown: !p.hidden, text: document.getElementById('panel-text').textContent, button: b.hidden ? '' : b.textContent};
});
const waitForPanel = (page, text, timeout = 20000) => page.waitForFunction((t) => {
  const p = document.getElementById('panel');
  return !p.hidden && document.getElementById('panel-text').textContent.includes(t);
}, text, {timeout});
const syncsDone = (page) => page.evaluate(() => window.tower.storage().done);
const waitForSync = (page, after) => page.waitForFunction((n) => {
  const s = window.tower.storage();
  return !s.busy && s.done > n;
}, after, {timeout: 15000});

// Drawn at one device pixel: software WebGL then plays rounds at full speed.
const light = {viewport: {width: 390, height: 844}, deviceScaleFactor: 1, isMobile: true, hasTouch: true};

async function twoTabs(init, awarded) {
  await withProfile(async (launch) => {
    const {context, page: a} = await launch({init, options: light});
    // Tab A plays rounds by itself; every round's result is an award that is saved.
    await open(a, server.url + '?scene=Game&autoplay=poor&seed=5');
    if (awarded) {
      await a.waitForFunction(() => {
        // The gold: the second int32 after the two flag-array references.
        const b = Module.FS.readFile('/data/data.dat');
        for (let i = 0; i + 18 <= b.length; ++i) {
          if (b[i] === 9 && b[i + 1] === 3 && b[i + 5] === 9 && b[i + 6] === 4) {
            return new DataView(b.buffer, b.byteOffset + i + 14, 4).getInt32(0, true) > 100;
          }
        }
        return false;
      }, null, {timeout: 240000, polling: 500});
      assert.ok(goldOfSave(await readStoredSave(a)) > 100, 'a round paid gold before the second tab opened');
    }

    const b = await context.newPage();
    b.errors = [];
    b.on('pageerror', (e) => b.errors.push(e.message));
    await b.goto(server.url);
    await waitForPanel(b, 'The game is open in another tab');
    assert.equal((await panel(b)).button, 'Play here');
    await sleep(1500);
    assert.equal(await b.evaluate(() => typeof Module._tower_dump), 'undefined', 'the second tab has not started the game');

    await b.click('#panel-button');
    await waitForPanel(a, 'The game is playing in another tab');
    assert.equal((await panel(a)).button, 'Play here');
    // A saved once more on the way out: that record is what B must show.
    const handedOver = goldOfSave(await readStoredSave(a));
    await b.waitForFunction(() => window.tower && window.tower.ready, null, {timeout: 30000});
    await b.evaluate(() => window.tower.ready);
    await waitFrames(b, 5);
    assert.equal(goldText(await dump(b)), handedOver, 'the second tab shows every award of the first');
    assert.match(noticeText(await dump(a)), /The game is playing in another tab/);

    // A plays on but writes nothing: B's record stays as B keeps it.
    const syncsOfA = await syncsDone(a);
    await sleep(8000);
    assert.equal(await syncsDone(a), syncsOfA, 'the first tab wrote nothing more');
    await b.reload();
    await open(b, server.url);
    assert.equal(goldText(await dump(b)), handedOver);

    // "Play here" in the first tab takes it back in one step, with what B kept.
    const syncsOfB = await syncsDone(b);
    await b.evaluate((s) => window.tower.script(s), SAVE_IN_LOBBY);
    await waitForSync(b, syncsOfB);
    const keptByB = goldOfSave(await readStoredSave(b));
    await a.click('#panel-button');
    await waitForPanel(b, 'The game is playing in another tab');
    await a.waitForFunction(() => window.tower && window.tower.tab() === 'here', null, {timeout: 30000});
    await a.evaluate(() => window.tower.ready);
    await waitFrames(a, 5);
    // A plays rounds again (the query string says so): its record starts from B's, and only grows.
    assert.ok(goldOfSave(await readStoredSave(a)) >= keptByB);
    assert.equal(await a.evaluate(() => window.tower.storage().kept), true);
    assert.deepEqual(a.errors, []);
    assert.deepEqual(b.errors, []);
  });
}

test('a second tab waits with "Play here", which moves the game over with every award', () => twoTabs([], true));

test('without Web Locks a BroadcastChannel handshake does the same', () => twoTabs([
  () => Object.defineProperty(Navigator.prototype, 'locks', {get: () => undefined, configurable: true}),
], false));

test('without IndexedDB, or with one that refuses, the page plays and says progress is not kept',
  () => withProfile(async (launch) => {
    const cases = {
      missing: () => Object.defineProperty(window, 'indexedDB', {value: undefined, configurable: true}),
      null: () => Object.defineProperty(window, 'indexedDB', {value: null, configurable: true}),
      'open throws': () => {
        IDBFactory.prototype.open = function () { throw new DOMException('The user denied permission', 'SecurityError'); };
      },
    };
    for (const [name, init] of Object.entries(cases)) {
      const {context, page} = await launch({init: [init]});
      await open(page, server.url);
      const d = await waitForDump(page, (x) => noticeText(x) !== '', `${name}: the notice`);
      assert.equal(noticeText(d), "Progress can't be kept in this browser (private browsing or storage turned off)", name);
      assert.equal(goldText(d), 100, name);
      await page.evaluate((s) => window.tower.script(s), SAVE_IN_LOBBY);
      assert.equal((await page.evaluate(() => window.tower.storage())).kept, false);
      assert.equal(noticeText(await dump(page)), "Progress can't be kept in this browser (private browsing or storage turned off)");
      assert.deepEqual(page.errors, [], name);
      await context.close();
    }
  }));

test('a sync that fails or never answers shows the failed-save notice until one works, and nothing stays busy',
  () => withProfile(async (launch) => {
    const {page} = await launch();
    await open(page, server.url);
    const faults = {
      // Requests that never settle, in a transaction that never ends.
      'no answer': () => {
        window.realTransaction = window.realTransaction || IDBDatabase.prototype.transaction;
        const never = {};
        const store = {put: () => never, get: () => never, delete: () => never, index: () => ({openKeyCursor: () => never})};
        IDBDatabase.prototype.transaction = function () { return {objectStore: () => store}; };
      },
      'quota exceeded': () => {
        window.realPut = window.realPut || IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function () {
          throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        };
      },
    };
    for (const [name, fault] of Object.entries(faults)) {
      await page.evaluate(fault);
      const before = Date.now();
      await page.evaluate((s) => window.tower.script(s), SAVE_IN_LOBBY);
      const d = await waitForDump(page, (x) => noticeText(x).startsWith('Your progress could not be saved: '),
        `${name}: the failed-save notice`, 9000);
      assert.ok(Date.now() - before < 8000, `${name}: told within the 5 s the sync may take`);
      if (name === 'quota exceeded') assert.match(noticeText(d), /quota/i);
      const s = await page.evaluate(() => window.tower.storage());
      assert.equal(s.busy, false, name);
      assert.notEqual(s.failed, '', name);

      // The storage has room again: the next save tries, works and takes the notice down.
      await page.evaluate(() => {
        if (window.realPut) IDBObjectStore.prototype.put = window.realPut;
        if (window.realTransaction) IDBDatabase.prototype.transaction = window.realTransaction;
      });
      const done = await syncsDone(page);
      await page.evaluate((x) => window.tower.script(x), SAVE_IN_LOBBY);
      await waitForSync(page, done);
      await waitForDump(page, (x) => noticeText(x) === '', `${name}: the notice to go`);
      assert.equal((await page.evaluate(() => window.tower.storage())).failed, '');
    }
    // What the tab showed is what is kept.
    const shown = goldText(await dump(page));
    await page.reload();
    await open(page, server.url);
    assert.equal(goldText(await dump(page)), shown);
  }));

test('the browser is asked once to keep the stored data, after a round', () => withProfile(async (launch) => {
  const {page} = await launch({options: light, init: [() => {
    window.persistAsked = 0;
    if (navigator.storage) {
      navigator.storage.persist = () => {
        window.persistAsked++;
        return Promise.resolve(false);
      };
    }
  }]});
  await open(page, server.url + '?scene=Game&autoplay=miss&seed=2');
  assert.equal(await page.evaluate(() => window.persistAsked), 0, 'not before a round was played');
  // Two rounds: the built-in player starts the next one itself.
  await page.waitForFunction(() => window.persistAsked > 0, null, {timeout: 90000});
  const doneAt = await syncsDone(page);
  await page.waitForFunction((n) => window.tower.storage().done > n + 2, doneAt, {timeout: 90000});
  assert.equal(await page.evaluate(() => window.persistAsked), 1);
  assert.ok(page.logs.some((l) => l === 'tower: asked the browser to keep the stored data: not granted'), page.logs.join('\n'));
}));

test('stored entries the page cannot take back are skipped, kept aside, and never let a fresh record in',
  () => withProfile(async (launch) => {
    let {context, page} = await launch();
    await open(page, server.url);
    await page.evaluate((s) => window.tower.script(s), SAVE_IN_LOBBY);
    const stored = withGold(await readStoredSave(page), 378);
    await page.evaluate((bytes) => new Promise((resolve, reject) => {
      Module.FS.writeFile('/data/data.dat', new Uint8Array(bytes));
      Module.FS.syncfs(false, (e) => (e ? reject(e) : resolve()));
    }), [...stored]);
    // Entries the in-memory folder cannot hold, sorting before data.dat.
    await page.evaluate(() => new Promise((resolve, reject) => {
      const req = indexedDB.open('/data', 21);
      req.onerror = () => reject(req.error);
      req.onsuccess = () => {
        const tx = req.result.transaction(['FILE_DATA'], 'readwrite');
        const store = tx.objectStore('FILE_DATA');
        store.put({timestamp: new Date(), mode: 33188, contents: new Uint8Array([1, 2, 3])}, '/data/a/orphan.txt');
        store.put({timestamp: new Date(), mode: 0}, '/data/b-odd');
        tx.oncomplete = () => { req.result.close(); resolve(); };
        tx.onerror = () => reject(tx.error);
      };
    }));
    await context.close();

    for (let visit = 1; visit <= 3; ++visit) {
      ({context, page} = await launch());
      await open(page, server.url);
      const d = await dump(page);
      assert.equal(goldText(d), 378, `visit ${visit}: the stored record, not a fresh one`);
      if (visit === 1) {
        for (const name of ['/data/a/orphan.txt', '/data/b-odd']) {
          assert.ok(page.logs.some((l) => l.includes('could not be brought back and is skipped: ' + name)),
            page.logs.join('\n'));
        }
        const kept = await page.evaluate(() => new Promise((resolve) => {
          const req = indexedDB.open('tower-set-aside');
          req.onsuccess = () => {
            const all = req.result.transaction(['entries']).objectStore('entries').getAll();
            all.onsuccess = () => resolve(all.result.map((e) => e.path).sort());
          };
        }));
        assert.deepEqual(kept, ['/data/a/orphan.txt', '/data/b-odd']);
      }
      // A save in between is the stored record's, changed, never a first run's.
      await page.evaluate((s) => window.tower.script(s), SAVE_IN_LOBBY);
      assert.equal(goldOfSave(await readStoredSave(page)), 378);
      await context.close();
    }
  }));

test('a start that cannot happen says why on the page', () => withProfile(async (launch) => {
  const cases = [
    {name: 'no WebGL2', text: 'WebGL 2', init: () => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
      };
    }},
    {name: 'no WebAssembly', text: 'WebAssembly', init: () => { delete window.WebAssembly; }},
    {name: 'tower.wasm does not download', text: 'could not be downloaded', block: '**/tower.wasm'},
    {name: 'tower.js does not download', text: 'could not be downloaded', block: '**/tower.js'},
    {name: 'tower.data does not download', text: 'could not be downloaded', block: '**/tower.data'},
  ];
  for (const c of cases) {
    // No offline copy may answer for the blocked download.
    const {context, page} = await launch({init: c.init ? [c.init] : [], options: {...light, serviceWorkers: 'block'}});
    if (c.block) await page.route(c.block, (r) => r.abort());
    await page.goto(server.url);
    await waitForPanel(page, c.text, 30000).catch(async () => {
      assert.fail(`${c.name}: ${JSON.stringify(await panel(page))}, status ${await page.evaluate(
        () => (document.getElementById('status') || {}).textContent)}`);
    });
    assert.equal(await page.evaluate(() => !!document.getElementById('status')), false, `${c.name}: no "Loading…" left`);
    await context.close();
  }
  // JavaScript off: the page itself says so.
  const {context, page} = await launch({options: {javaScriptEnabled: false, viewport: {width: 390, height: 844}}});
  await page.goto(server.url);
  const shown = await page.evaluate(() => document.body.innerText);
  assert.match(shown, /needs JavaScript/);
  assert.doesNotMatch(shown, /Loading/);
  await context.close();
}));

test('a bad query value is ignored with a warning naming it, and the game starts as without it',
  () => withProfile(async (launch) => {
    const {page} = await launch();
    const bad = ['seed=abc', 'seed=-1', 'seed=1.5', 'seed=99999999999999999999999', 'seed=0x10', 'seed=%20',
      'scene=../x', 'scene=Nowhere', 'scene=menue', 'scene=%2e%2e%2fdata', 'autoplay=xyz', 'autoplay=PERFECT',
      'autoplay=%00', 'device=tablet', 'device=Handheld', 'device=desktop%0a'];
    assert.equal(bad.length, 16);
    for (const q of bad) {
      page.logs.length = 0;
      await open(page, server.url + '?' + q);
      const d = await dump(page);
      assert.equal(d.scene, 'Menue', q);
      const key = q.split('=')[0];
      assert.ok(page.logs.some((l) => l.startsWith('tower: ignored --' + key)), `${q}: ${page.logs.join(' | ')}`);
    }
    // Good values still reach the game.
    await open(page, server.url + '?scene=Game&seed=3');
    assert.equal((await dump(page)).scene, 'Game');
    assert.deepEqual(page.errors, []);
  }));

test('imports and scripts are refused by their size before they reach the game memory', () => withProfile(async (launch) => {
  const {page} = await launch();
  await open(page, server.url);
  const memory = () => page.evaluate(() => Module.HEAPU8.length);
  const before = await memory();
  const stored = await readStoredSave(page);

  // A 100 MB file: its size alone refuses it.
  const dir = mkdtempSync(path.join(tmpdir(), 'tower-big-'));
  try {
    const big = path.join(dir, 'data.dat');
    const fd = openSync(big, 'w');
    ftruncateSync(fd, 100 * 1024 * 1024);
    closeSync(fd);
    const chooser = page.waitForEvent('filechooser');
    await page.evaluate(() => window.tower.script('click ImportSaveButton\nwait 2'));
    await (await chooser).setFiles(big);
    const d = await waitForDump(page, (x) => noticeText(x) !== '', 'the refusal');
    assert.match(noticeText(d), /too large to be a save file; nothing was changed/);
    assert.equal(await memory(), before, 'wasm memory did not grow');
    assert.deepEqual(await readStoredSave(page), stored);
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }

  // Scripts past 1 MiB are refused whole; the page lives on.
  for (const length of [1_310_720, 5_000_000]) {
    await assert.rejects(page.evaluate((n) => window.tower.script('#'.repeat(n)), length), /more than the 1048576 bytes/);
  }
  // Within the limit in characters, beyond it in bytes.
  await assert.rejects(page.evaluate(() => window.tower.script('é'.repeat(600000))), /more than the 1048576 bytes/);
  await page.evaluate(() => window.tower.script('#'.repeat(1048000) + '\nwait 2'));
  await waitFrames(page, 3);

  // A dump into the data folder is refused, and the save stays as it is.
  await assert.rejects(page.evaluate(() => window.tower.script('dump /data/data.dat')), /inside the game's data folder/);
  assert.deepEqual(await readStoredSave(page), stored);
  assert.deepEqual(page.errors, []);
}));
