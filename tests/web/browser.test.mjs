// The web build in a phone-shaped headless Chromium: it draws, plays a round
// by touch, keeps progress in the browser's storage, recovers from a bad save,
// starts offline, and fills the screen in both orientations.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {execFileSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {
  Finger, dump, findColour, goldText, launchPhone, object, open, pageDir, phone, profileDir, readPng, serve,
  sleep, waitForDump, waitFrames,
} from './support.mjs';

const shots = process.env.TOWER_WEB_SHOTS || path.resolve(pageDir, '../shots');
const desktopTower = process.env.TOWER_DESKTOP || path.resolve(pageDir, '../../release/src/app/tower');
mkdirSync(shots, {recursive: true});

let server;
before(async () => { server = await serve(); });
after(async () => { await server.close(); });

// Runs fn on a fresh browser profile. Every browser it opens is closed
// afterwards, failed or not, so that a failure cannot hold the run open.
async function withPhone(fn) {
  const profile = profileDir();
  const opened = [];
  const launch = async (dir) => {
    const phoneBrowser = await launchPhone(dir);
    opened.push(phoneBrowser.context);
    return phoneBrowser;
  };
  try {
    await fn(profile.dir, launch);
  } finally {
    for (const context of opened) await context.close().catch(() => {});
    profile.remove();
  }
}

const isPlayOrange = (r, g, b) => r > 225 && g > 110 && g < 175 && b < 90;
// Every landed block scores; the scene's object paths say less (cut pieces come and go).
const landed = (d) => d.state['UiController.HPoints'] || 0;
const roundOver = (d) => (object(d, 'Canvas/HudSafe/LostPopup') || {}).active === true;

async function tapPlay(page, finger) {
  const img = readPng(await page.screenshot());
  const play = findColour(img, isPlayOrange);
  assert.ok(play.count > 500, `the Play button is drawn (${play.count} orange pixels)`);
  await finger.tap(play.x / phone.deviceScaleFactor, play.y / phone.deviceScaleFactor);
}

// A drag across the middle of the screen above the tower: wide enough to land.
async function dropBlock(page, finger) {
  // A headless window can lose its focus now and then, which opens the pause menu: go on as a player would.
  const menu = ((await dump(page)).overlay || []).find((o) => o.path.endsWith('/PauseMenu'));
  if (menu && menu.active) await page.keyboard.press('Escape');
  const {width, height} = page.viewportSize();
  await finger.drag(width * 0.18, height * 0.3, width * 0.82, height * 0.3);
}

test('the lobby draws, a tap on Play starts a round, touch drags land blocks until it ends, gold is kept',
  async () => withPhone(async (dir, launch) => {
    let {context, page} = await launch(dir);
    await open(page, server.url + '?seed=11');
    const lobby = await dump(page);
    assert.equal(lobby.scene, 'Menue');
    const startGold = goldText(lobby);
    assert.equal(startGold, 100);

    const img = readPng(await page.screenshot());
    assert.deepEqual([img.width, img.height], [1170, 2532], 'drawn at the device pixel ratio');
    writeFileSync(path.join(shots, 'lobby-portrait.png'), await page.screenshot());

    // The page makes its sound at the first touch, not before: nothing of it weighs on the start.
    assert.equal(await page.evaluate(() => Boolean(Module.SDL2 && Module.SDL2.audioContext)), false,
      'no audio context before the first touch');
    const finger = await Finger.on(page);
    await tapPlay(page, finger);
    let d = await waitForDump(page, (x) => x.scene === 'Game', 'the round to start');
    await page.waitForFunction(() => Module.SDL2 && Module.SDL2.audioContext &&
      Module.SDL2.audioContext.state === 'running', null, {timeout: 5000});
    await waitFrames(page, 30);
    d = await dump(page);
    const money = d.state['UiController.Money'];
    assert.equal(landed(d), 0, 'nothing landed before the first drop');

    await dropBlock(page, finger);
    d = await waitForDump(page, (x) => landed(x) > 0 || roundOver(x), 'the first block to land');
    assert.ok(landed(d) > 0, 'the dropped block landed on the tower');
    assert.ok(d.state['UiController.Money'] < money, 'the block was paid for');

    // Go on until the round ends (a miss or no money left).
    for (let i = 0; i < 60 && !roundOver(d); ++i) {
      const before = landed(d);
      await dropBlock(page, finger);
      d = await waitForDump(page, (x) => landed(x) > before || roundOver(x), 'a landing or the end');
    }
    assert.ok(roundOver(d), 'the round ended');
    const syncsBefore = (await page.evaluate(() => window.tower.storage())).done;

    // The results panel takes a moment before its buttons answer.
    for (let i = 0; i < 10 && d.scene !== 'Menue'; ++i) {
      await page.evaluate(() => window.tower.script('click MenueButton\nwait 30'));
      d = await dump(page);
    }
    assert.equal(d.scene, 'Menue', 'back in the lobby');
    await waitFrames(page, 5);
    const gold = goldText(await dump(page));
    assert.ok(gold > startGold, `the round paid gold (${gold})`);
    await page.waitForFunction((n) => !window.tower.storage().busy && window.tower.storage().done > n, syncsBefore,
      {timeout: 10000});

    // The whole record (gold, purchases, choices) is the one file.
    const readSave = () => page.evaluate(() => Array.from(Module.FS.readFile('/data/data.dat')));
    const record = await readSave();

    await page.reload();
    await open(page, server.url + '?seed=11');
    assert.equal(goldText(await dump(page)), gold, 'a reload keeps the gold');
    assert.deepEqual(await readSave(), record, 'and the whole record');

    await context.close();
    ({context, page} = await launch(dir));
    await open(page, server.url);
    assert.equal(goldText(await dump(page)), gold, 'a browser restart keeps the gold');
    assert.deepEqual(await readSave(), record, 'and the whole record');
    assert.deepEqual(page.errors, []);
    await context.close();
  }));

test('a stored save that cannot be read is set aside and a fresh record starts', async () => withPhone(async (dir, launch) => {
  let {context, page} = await launch(dir);
  await open(page, server.url);
  await page.evaluate(() => new Promise((resolve, reject) => {
    Module.FS.writeFile('/data/data.dat', new Uint8Array([0, 1, 2, 3, 250, 251, 252, 7, 7, 7]));
    Module.FS.syncfs(false, (err) => (err ? reject(err) : resolve()));
  }));
  await context.close();

  ({context, page} = await launch(dir));
  await open(page, server.url);
  const d = await dump(page);
  assert.equal(goldText(d), 100, 'a fresh record');
  assert.notEqual((object(d, 'Canvas/Home/HomeSafe/SaveNotice/SaveNoticeText') || {}).text, '', 'the player is told');
  const files = await page.evaluate(() => Module.FS.readdir('/data'));
  const kept = files.filter((f) => f.startsWith('data.dat') && f !== 'data.dat' && !f.endsWith('.tmp'));
  assert.equal(kept.length, 1, `the bad file is kept aside (${files.join(', ')})`);
  const bytes = await page.evaluate((f) => Array.from(Module.FS.readFile('/data/' + f)), kept[0]);
  assert.deepEqual(bytes, [0, 1, 2, 3, 250, 251, 252, 7, 7, 7], 'byte for byte');
  await context.close();
}));

test('after one visit the page starts with the network off', async () => withPhone(async (dir, launch) => {
  const {context, page} = await launch(dir);
  await open(page, server.url);
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, {once: true}));
    }
  });
  await context.setOffline(true);
  await page.reload();
  await open(page, server.url + '?scene=Game');
  const d = await dump(page);
  assert.equal(d.scene, 'Game', 'the query string still reaches the game offline');
  const img = readPng(await page.screenshot());
  assert.ok(findColour(img, (r, g, b) => Math.max(r, g, b) - Math.min(r, g, b) > 40).count > 1000, 'it draws');
  const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
  assert.equal(manifest.orientation, 'portrait');
  assert.ok(manifest.icons.some((i) => i.sizes === '512x512'));
  await context.close();
}));

test('portrait and landscape fill the screen with the play field, and the page never scrolls',
  async () => withPhone(async (dir, launch) => {
    const {context, page} = await launch(dir);
    await open(page, server.url + '?scene=Game&seed=4');
    for (const [w, h, name] of [[390, 844, 'portrait'], [844, 390, 'landscape']]) {
      await page.setViewportSize({width: w, height: h});
      await waitFrames(page, 10);
      const canvas = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        return {w: c.width, h: c.height, left: r.left, top: r.top, cssW: r.width, cssH: r.height};
      });
      assert.deepEqual(canvas, {w: w * 3, h: h * 3, left: 0, top: 0, cssW: w, cssH: h}, name);
      const shot = await page.screenshot();
      writeFileSync(path.join(shots, `game-${name}.png`), shot);
      const img = readPng(shot);
      // Drawn to every edge: no band of plain page colour left over.
      for (const [x, y] of [[img.width / 2, 2], [img.width / 2, img.height - 3], [2, img.height / 2],
        [img.width - 3, img.height / 2]]) {
        assert.notDeepEqual(img.at(Math.floor(x), Math.floor(y)), [0x1c, 0x1f, 0x47], `${name} edge ${x},${y}`);
      }
      // The tower's starting block is on screen.
      const d = await dump(page);
      assert.ok(object(d, 'Base/StartBlock'));
    }
    await page.setViewportSize(phone.viewport);
    const finger = await Finger.on(page);
    await finger.drag(100, 300, 300, 200);
    const moved = await page.evaluate(() => ({
      x: scrollX, y: scrollY, zoom: visualViewport.scale, tall: document.documentElement.scrollHeight,
      menu: !document.dispatchEvent(new MouseEvent('contextmenu', {cancelable: true, bubbles: true})),
    }));
    assert.deepEqual(moved, {x: 0, y: 0, zoom: 1, tall: 844, menu: true});
    await context.close();
  }));

test('the query string and window.tower mirror the desktop flags', async () => withPhone(async (dir, launch) => {
  const {context, page} = await launch(dir);
  await open(page, server.url + '?scene=Game&autoplay=perfect&seed=2&device=handheld');
  const d = await waitForDump(page, (x) => landed(x) >= 2, 'the built-in player to land blocks', 90000);
  assert.equal(d.scene, 'Game');
  // Without the built-in player, which would start the next round by itself.
  await open(page, server.url + '?scene=Game&seed=2&device=handheld');
  await assert.rejects(page.evaluate(() => window.tower.script('press 1\nnonsense')), /script:1:.*\n?.*script:2/s);
  await page.evaluate(() => window.tower.script('load Menue\nwait 3'));
  assert.equal((await dump(page)).scene, 'Menue');
  await context.close();
}));

test('the lobby exports the save as the desktop file and imports one from a file', async () => withPhone(async (dir, launch) => {
  // A desktop record with more gold than a first run's.
  const desktopDir = mkdtempSync(path.join(tmpdir(), 'tower-desktop-'));
  try {
    execFileSync(desktopTower, ['--headless', '--autoplay', 'perfect', '--rounds', '1', '--seed', '9',
      '--data-dir', desktopDir], {stdio: 'ignore', timeout: 120000});
    const desktopSave = readFileSync(path.join(desktopDir, 'data.dat'));

    const {context, page} = await launch(dir);
    await open(page, server.url);
    assert.equal(goldText(await dump(page)), 100);

    // Export: the download is the data folder's file, byte for byte.
    const download = page.waitForEvent('download');
    await page.evaluate(() => window.tower.script('click ExportSaveButton\nwait 2'));
    const exported = readFileSync(await (await download).path());
    const stored = Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('/data/data.dat'))));
    assert.ok(exported.equals(stored), 'the export is the stored file');

    // A file that is no save changes nothing.
    let chooser = page.waitForEvent('filechooser');
    await page.evaluate(() => window.tower.script('click ImportSaveButton\nwait 2'));
    await (await chooser).setFiles({name: 'junk.dat', mimeType: 'application/octet-stream', buffer: Buffer.from('junk')});
    await waitFrames(page, 10);
    assert.equal(goldText(await dump(page)), 100);
    assert.ok(Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('/data/data.dat')))).equals(stored));

    // The desktop's file: its gold shows, and the record it replaced is kept aside.
    chooser = page.waitForEvent('filechooser');
    await page.evaluate(() => window.tower.script('click ImportSaveButton\nwait 2'));
    await (await chooser).setFiles({name: 'data.dat', mimeType: 'application/octet-stream', buffer: desktopSave});
    const d = await waitForDump(page, (x) => goldText(x) !== 100, 'the imported gold');
    assert.ok(goldText(d) > 100, `the desktop record's gold (${goldText(d)})`);
    const files = await page.evaluate(() => Module.FS.readdir('/data'));
    const aside = files.filter((f) => f.startsWith('data.dat.before-import'));
    assert.equal(aside.length, 1, files.join(', '));
    const old = Buffer.from(await page.evaluate((f) => Array.from(Module.FS.readFile('/data/' + f)), aside[0]));
    assert.ok(old.equals(stored), 'the replaced record is kept as it was');
    await context.close();
  } finally {
    rmSync(desktopDir, {recursive: true, force: true});
  }
}));

test('a hidden tab holds the game as a lost focus does, and it goes on when shown', async () => withPhone(async (dir, launch) => {
  const {context, page} = await launch(dir);
  await open(page, server.url + '?scene=Game&seed=3');
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', {value: h, configurable: true});
    Object.defineProperty(document, 'visibilityState', {value: h ? 'hidden' : 'visible', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await sleep(300);
  const held = (await dump(page)).frame;
  await sleep(1000);
  assert.equal((await dump(page)).frame, held, 'no game frames while hidden');
  await setHidden(false);
  // Back in view the round waits in its pause menu; Escape (or Resume) goes on.
  await sleep(500);
  assert.equal((await dump(page)).frame, held, 'the pause menu holds the round until the player goes on');
  await page.keyboard.press('Escape');
  await waitFrames(page, 5);
  await context.close();
}));
