// The phone browser, played by keyboard: an arrow shows the key cursor and
// moves it, a held Space starts a block at it and a release drops it (the
// money pays for it), and a touch hides the cursor again; the lobby's shop and
// PLAY are worked by Tab, Return and Escape.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {
  dump, Finger, goldOfSave, goldText, launchPhone, open, profileDir, readStoredSave, serve, sleep, waitForDump, waitFrames,
  withGold,
} from './support.mjs';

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

// The lobby by keys alone: into the blocks shop, a purchase on the confirm
// panel, back home and into a round. The ring is followed by what the page
// says for it in its hidden live region.
test('Tab, Shift+Tab, Return and Escape alone buy a design and start a round', async () => {
  const profile = profileDir();
  const {context, page} = await launchPhone(profile.dir);
  try {
    await open(page, server.url);
    // A record with gold for a design, read again as the lobby comes up.
    const rich = withGold(await readStoredSave(page), 1500);
    await page.evaluate((bytes) => Module.FS.writeFile('/data/data.dat', new Uint8Array(bytes)), [...rich]);
    await page.evaluate(() => window.tower.script('load Menue\nwait 3'));
    await waitForDump(page, (d) => goldText(d) === 1500, 'the record with 1500 gold');

    const focused = () => page.evaluate(() => {
      const lines = document.getElementById('tower-focus').childNodes;
      return lines.length ? lines[lines.length - 1].textContent : '';
    });
    // A panel is switched on and off itself; a control is drawn while its screen is up.
    const shown = (d, name) => d.objects.some((o) => o.name === name && o.active);
    const drawn = (d, name) => d.objects.some((o) => o.name === name && o.drawn);
    const focusTo = async (keys, label, steps = 24) => {
      for (let i = 0; i < steps && (await focused()) !== label; ++i) {
        await page.keyboard.press(keys);
        await waitFrames(page, 3);
      }
      assert.equal(await focused(), label, `the ring on ${label}`);
    };

    await focusTo('Tab', 'Blocks');
    await page.keyboard.press('Enter');
    await waitForDump(page, (d) => shown(d, 'DesignShop'), 'the blocks shop');
    await focusTo('Tab', 'Buy');
    await page.keyboard.press('Enter');
    await waitForDump(page, (d) => shown(d, 'BuyCheckPanel'), 'the confirm panel');
    await focusTo('Tab', 'Buy');
    await page.keyboard.press('Enter');
    await waitForDump(page, (d) => !shown(d, 'BuyCheckPanel') && goldText(d) === 300, 'the design paid for');
    assert.equal(goldOfSave(await readStoredSave(page)), 300, 'the purchase is saved');

    await page.keyboard.press('Escape');
    await waitForDump(page, (d) => !shown(d, 'DesignShop') && drawn(d, 'StartButton'), 'back home');
    // Back from Blocks, over Paste code: Tab alone would go round the whole screen.
    await focusTo('Shift+Tab', 'PLAY', 2);
    await page.keyboard.press('Enter');
    await waitForDump(page, (d) => d.scene === 'Game', 'the round');
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
    profile.remove();
  }
});
