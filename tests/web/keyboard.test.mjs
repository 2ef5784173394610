// The phone browser, played by keyboard: an arrow shows the key cursor and
// moves it, a held Space starts a block at it and a release drops it (the
// money pays for it), and a touch hides the cursor again.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {dump, Finger, launchPhone, open, profileDir, serve, sleep, waitForDump} from './support.mjs';

let server;
before(async () => { server = await serve(); });
after(async () => { await server.close(); });

const cursorOf = (d) => d.objects.find((o) => o.name === 'KeyCursor');

test('keys alone start a round\'s block and drop it; a touch takes the pointer back', async () => {
  const profile = profileDir();
  const {context, page} = await launchPhone(profile.dir);
  try {
    await open(page, server.url + '?scene=Game&seed=3');
    const start = await dump(page);
    assert.equal(start.state['UiController.Money'], 1000);
    assert.equal(cursorOf(start), undefined, 'no key cursor before a key is used');

    await page.keyboard.press('ArrowRight');
    const shown = await waitForDump(page, (d) => cursorOf(d) && cursorOf(d).active, 'the key cursor');
    const x = cursorOf(shown).pos[0];
    assert.ok(x > 0 && x < 1, `one tap moves the cursor a step right of the tower's middle, not to ${x}`);

    await page.keyboard.down('Space');
    await waitForDump(page, (d) => d.objects.some((o) => o.tag === 'LevelObject'), 'a block in hand');
    await sleep(800);
    await page.keyboard.up('Space');
    const dropped = await waitForDump(page, (d) => d.state['GameMain.hight'] === 4.5, 'the block dropped');
    assert.ok(dropped.state['UiController.Money'] < 1000, 'the dropped block was paid for');
    // Held for most of a second at 4 units a second, less the 25 of the fixed charge.
    const width = (1000 - dropped.state['UiController.Money'] - 25) / 10;
    assert.ok(width > 1.5 && width < 6, `a block ${width} wide`);

    const finger = await Finger.on(page);
    await finger.tap(195, 600);
    await waitForDump(page, (d) => !cursorOf(d).active, 'the cursor hidden by a touch');
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
    profile.remove();
  }
});
