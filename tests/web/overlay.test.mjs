// The phone browser, played by touch: a tap on the pause button, on the
// pause menu's buttons or on the sound switch never starts a block, and no
// label is drawn past its box on any screen, in portrait or landscape.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {startServer} from '../../web/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = process.env.TOWER_WEB_PAGE || path.resolve(here, '../../build/web/page');
const chromiumPath = process.env.TOWER_CHROMIUM || '/usr/bin/chromium';
const chromiumArgs = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
  '--autoplay-policy=user-gesture-required', '--no-first-run', '--no-default-browser-check'];
const shapes = {
  portrait: {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  landscape: {viewport: {width: 844, height: 390}, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let server;
let url;
before(async () => {
  server = await startServer(pageDir);
  url = `http://127.0.0.1:${server.address().port}/`;
});
after(async () => { await new Promise((r) => server.close(r)); });

// A fresh phone on the page; every console line is kept. Closed afterwards, failed or not.
async function withPhone(shape, fn) {
  const dir = mkdtempSync(path.join(tmpdir(), 'tower-web-overlay-'));
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: chromiumPath, headless: true, args: chromiumArgs, ...shape,
  });
  try {
    const page = context.pages()[0] || await context.newPage();
    page.lines = [];
    page.on('console', (m) => page.lines.push(m.text()));
    await page.goto(url);
    await page.waitForFunction(() => window.tower && window.tower.ready, null, {timeout: 30000});
    await page.evaluate(() => window.tower.ready);
    await fn(page, await context.newCDPSession(page));
  } finally {
    await context.close().catch(() => {});
    rmSync(dir, {recursive: true, force: true});
  }
}

const dump = async (page) => JSON.parse(await page.evaluate(() => window.tower.dump()));
const script = (page, text) => page.evaluate((t) => window.tower.script(t), text);
// Frames of game time; the clock stands still while the pause menu is open.
async function frames(page, n, timeout = 30000) {
  const start = (await dump(page)).frame;
  await page.waitForFunction((target) => JSON.parse(window.tower.dump()).frame >= target, start + n,
    {timeout, polling: 20});
}
const find = (list, name) => list.find((o) => o.name === name);

// A finger on the middle of an overlay control (its dump rect is in device pixels).
async function tapOverlay(page, cdp, name) {
  const d = await dump(page);
  const o = find(d.overlay, name);
  assert.ok(o && o.rect && o.drawn, `${name} is on screen`);
  const scale = await page.evaluate(() => window.devicePixelRatio);
  const x = (o.rect[0] + o.rect[2] / 2) / scale;
  const y = (o.rect[1] + o.rect[3] / 2) / scale;
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
  await sleep(80);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await sleep(600);  // a few drawn frames, paused or not
}

const blocksInPlay = (d) => d.objects.filter((o) => o.tag === 'LevelObject').length;

test('a touch on the pause button, the menu and the sound switch never starts a block', async () => {
  await withPhone(shapes.portrait, async (page, cdp) => {
    await script(page, 'load Game\nwait 20');
    await frames(page, 25);
    await tapOverlay(page, cdp, 'PauseButton');
    let d = await dump(page);
    assert.equal(find(d.overlay, 'PauseMenu').active, true, 'the menu is open');
    assert.equal(find(d.overlay, 'BlockPrice').drawn, false, 'no price behind the menu');
    assert.equal(blocksInPlay(d), 0, 'no block in hand');
    await tapOverlay(page, cdp, 'SoundSwitch');
    await tapOverlay(page, cdp, 'SoundSwitch');
    await tapOverlay(page, cdp, 'ResumeButton');
    d = await dump(page);
    assert.equal(find(d.overlay, 'PauseMenu').active, false, 'the menu closed');
    assert.equal(blocksInPlay(d), 0, 'still no block');
    assert.equal(find(d.overlay, 'HintNudge').active, false, 'no block was thrown away either');
    await tapOverlay(page, cdp, 'PauseButton');
    await tapOverlay(page, cdp, 'GiveUpButton');
    await frames(page, 3);
    d = await dump(page);
    assert.equal(find(d.objects, 'DeadMessage').text, 'You gave up');
    assert.equal(blocksInPlay(d), 0);
  });
});

// Every screen a player reaches, then the console is read for the drawer's complaints.
const tour = [
  'wait 10', 'click DesignShopButton', 'wait 10', 'click DesignBuy2', 'wait 10', 'click ConfirmBuy', 'wait 20',
  'click CloseDesignShop', 'wait 10', 'click BackgroundShopButton', 'wait 10', 'click CloseBackgroundShop', 'wait 10',
  'click EffectShopButton', 'wait 10', 'click CloseEffectShop', 'wait 10', 'load Game', 'wait 30', 'pressw 1',
  'release', 'wait 20', 'pressw -3', 'movew 0', 'movew 3', 'wait 10', 'release', 'wait 90',
].join('\n');

for (const [name, shape] of Object.entries(shapes)) {
  test(`no label is drawn past its box at 390x844 ${name}`, async () => {
    await withPhone(shape, async (page, cdp) => {
      await script(page, tour);
      await frames(page, 330, 120000);
      await tapOverlay(page, cdp, 'PauseButton');
      const tooLong = page.lines.filter((l) => l.includes('does not fit its box'));
      assert.deepEqual(tooLong, []);
    });
  });
}
