// A round played by touch in the phone page is kept as a replay
// (window.tower.lastReplay()), and the desktop program plays it back to the
// page's very state: the same dump, byte for byte.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {Finger, dump, findColour, launchPhone, object, open, pageDir, phone, profileDir, readPng, serve, waitForDump,
  waitFrames} from './support.mjs';

const desktopTower = process.env.TOWER_DESKTOP || path.resolve(pageDir, '../../release/src/app/tower');

let server;
before(async () => { server = await serve(); });
after(async () => { await server.close(); });

const isPlayOrange = (r, g, b) => r > 225 && g > 110 && g < 175 && b < 90;
const landed = (d) => d.state['UiController.HPoints'] || 0;
const roundOver = (d) => (object(d, 'Canvas/HudSafe/LostPopup') || {}).active === true;
const baseX = (d) => ((object(d, 'Base') || {}).pos || [99])[0];

function firstDifference(a, b) {
  let at = 0;
  while (at < a.length && at < b.length && a[at] === b[at]) ++at;
  return `first difference at byte ${at}: ${JSON.stringify(a.slice(at, at + 120))} against ${JSON.stringify(b.slice(at, at + 120))}`;
}

test('a round played by touch in the page plays back on the desktop to the same dump', async () => {
  const profile = profileDir();
  const work = mkdtempSync(path.join(tmpdir(), 'tower-web-replay-'));
  const {context, page} = await launchPhone(profile.dir);
  try {
    await open(page, server.url);
    const finger = await Finger.on(page);
    const img = readPng(await page.screenshot());
    const play = findColour(img, isPlayOrange);
    assert.ok(play.count > 500, 'the Play button is drawn');
    await finger.tap(play.x / phone.deviceScaleFactor, play.y / phone.deviceScaleFactor);
    let d = await waitForDump(page, (x) => x.scene === 'Game', 'the round to start');
    await waitFrames(page, 20);
    const {width, height} = page.viewportSize();
    // Blocks of varied widths, dropped wherever the base happens to be, until the round ends.
    // The first block of a round is dropped as the base passes the middle, the
    // rest wherever it happens to be. A first block that misses all the same
    // ends that round: the next is played, and the replay holds both.
    for (let round = 0; round < 3; ++round) {
      for (let i = 0; i < 60 && !roundOver(d); ++i) {
        const before = landed(d);
        if (before === 0) d = await waitForDump(page, (x) => Math.abs(baseX(x)) < 0.8, 'the base in the middle', 30000);
        const half = 0.12 + 0.3 * ((i * 7) % 10) / 10;
        await finger.drag(width * (0.5 - half), height * 0.3, width * (0.5 + half), height * 0.32);
        d = await waitForDump(page, (x) => landed(x) > before || roundOver(x), 'a landing or the end');
      }
      if (landed(d) > 0) break;
      await page.evaluate(() => window.tower.script('click AgainButton\nwait 20'));
      d = await waitForDump(page, (x) => !roundOver(x), 'the next round');
    }
    assert.ok(roundOver(d), 'the round ended');
    assert.ok(landed(d) > 0, 'blocks landed');
    await waitFrames(page, 30);

    // The replay and the dump of the same moment: one call, between two frames.
    const taken = await page.evaluate(() => {
      const bytes = window.tower.lastReplay();
      return {bytes: bytes && Array.from(bytes), dump: window.tower.dump()};
    });
    assert.ok(taken.bytes && taken.bytes.length > 0, 'the page handed out a replay');
    const file = path.join(work, 'page.rpl');
    writeFileSync(file, Buffer.from(taken.bytes));
    const out = path.join(work, 'desktop.json');
    execFileSync(desktopTower, ['--headless', '--replay', file, '--dump-at-exit', out],
      {stdio: ['ignore', 'pipe', 'pipe'], env: {...process.env, LANG: 'C'}});
    const replayed = readFileSync(out, 'utf8');
    assert.ok(replayed === taken.dump, firstDifference(taken.dump, replayed));
    console.log(`the page's replay of a ${landed(d)}-block round: ${taken.bytes.length} bytes`);
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close().catch(() => {});
    profile.remove();
    rmSync(work, {recursive: true, force: true});
  }
});
