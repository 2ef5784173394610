// The page for players who do not see it or who ask for less motion: the
// canvas has a name in the player's language, a round's end is said through
// the hidden live region, and the browser's reduced-motion wish takes the
// shake away from a miss (while a player without it still gets it).
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {launchPhone, open, phone, profileDir, serve, waitForDump} from './support.mjs';

let server;
before(async () => { server = await serve(); });
after(async () => { await server.close(); });

async function withPhone(options, fn) {
  const profile = profileDir();
  let context;
  try {
    const opened = await launchPhone(profile.dir, {...phone, ...options});
    context = opened.context;
    await fn(opened.page);
  } finally {
    if (context) await context.close().catch(() => {});
    profile.remove();
  }
}

const script = (page, text) => page.evaluate((t) => window.tower.script(t), text);
const said = (page) => page.evaluate(() => document.getElementById('tower-say').textContent);

// A block drawn far to the right of the tower, and the round's end it brings.
async function miss(page) {
  // A phone's finger: the page starts the game as a touch device.
  await script(page, ['load Game', 'wait 30', 'touchw 7', 'wait 2', 'touchmovew 8', 'wait 3', 'touchend'].join('\n'));
  return waitForDump(page, (d) => d.state['UiController.deadMessage'] === 'You missed the platform', 'the miss');
}

for (const reduce of [true, false]) {
  test(`${reduce ? 'reduced' : 'full'} motion: a miss ${reduce ? 'does not shake' : 'shakes'}, and its end is said`,
    async () => {
      await withPhone({reducedMotion: reduce ? 'reduce' : 'no-preference'}, async (page) => {
        await open(page, server.url);
        const before = await page.evaluate(() => Module.towerMotion());
        assert.equal(before.reduced, reduce, 'the browser\'s wish is read at the start');
        assert.equal(before.shakes, 0);
        await miss(page);
        // The results award the gold, then the region speaks.
        await page.waitForFunction(() => /Points: \d+\./.test(document.getElementById('tower-say').textContent),
          null, {timeout: 20000});
        const text = await said(page);
        assert.match(text, /^You missed the platform\. Points: \d+\. Gold earned: \d+\. Gold in all: \d+\.$/);
        assert.equal((await page.evaluate(() => Module.towerMotion())).shakes, reduce ? 0 : 1);
        const region = await page.evaluate(() => {
          const r = document.getElementById('tower-say');
          const box = r.getBoundingClientRect();
          return {live: r.getAttribute('aria-live'), w: box.width, h: box.height};
        });
        assert.equal(region.live, 'assertive');
        assert.ok(region.w <= 1 && region.h <= 1, 'never seen');
      });
    });
}

test('a change of the browser\'s wish while playing is followed, and the canvas is named in the page\'s language',
  async () => {
    await withPhone({reducedMotion: 'no-preference'}, async (page) => {
      await open(page, server.url + '?lang=de');
      const named = await page.evaluate(() => ({
        role: document.getElementById('canvas').getAttribute('role'),
        label: document.getElementById('canvas').getAttribute('aria-label'),
        lang: document.documentElement.lang,
      }));
      assert.deepEqual(named, {role: 'application', label: 'Tower, ein Spiel zum Stapeln von Blöcken', lang: 'de'});
      assert.equal((await page.evaluate(() => Module.towerMotion())).reduced, false);
      await page.emulateMedia({reducedMotion: 'reduce'});
      await page.waitForFunction(() => Module.towerMotion().reduced === true, null, {timeout: 5000});
      await page.emulateMedia({reducedMotion: 'no-preference'});
      await page.waitForFunction(() => Module.towerMotion().reduced === false, null, {timeout: 5000});
    });
  });
