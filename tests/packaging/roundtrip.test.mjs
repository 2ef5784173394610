// Progress from a phone to the desktop and back: the page's export imports
// on the desktop (through --import, as a drop does through the same reader),
// the desktop plays on and exports, and the page imports that; each move keeps
// the save's bytes exactly.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {dump, goldText, launchPhone, open, profileDir, serve, waitForDump} from '../web/support.mjs';

const desktopTower = process.env.TOWER_DESKTOP;
let server;
before(async () => { server = await serve(); });
after(async () => { await server.close(); });

const stored = async (page) => Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('/data/data.dat'))));

async function exportFromPage(page) {
  const download = page.waitForEvent('download');
  await page.evaluate(() => window.tower.script('click ExportSaveButton\nwait 2'));
  return readFileSync(await (await download).path());
}

async function importIntoPage(page, bytes) {
  const chooser = page.waitForEvent('filechooser');
  await page.evaluate(() => window.tower.script('click ImportSaveButton\nwait 2'));
  await (await chooser).setFiles({name: 'data.dat', mimeType: 'application/octet-stream', buffer: bytes});
}

test('a save goes from the page to the desktop and back, byte for byte', async () => {
  assert.ok(desktopTower, 'TOWER_DESKTOP names the desktop program');
  const profile = profileDir();
  const work = mkdtempSync(path.join(tmpdir(), 'tower-roundtrip-'));
  let context;
  try {
    const phone = await launchPhone(profile.dir);
    context = phone.context;
    const page = phone.page;
    // The phone's own record, as its lobby keeps it.
    await open(page, server.url);
    const phoneGold = goldText(await dump(page));

    const fromPhone = await exportFromPage(page);
    assert.ok(fromPhone.equals(await stored(page)), 'the page exports its stored save');
    const phoneFile = path.join(work, 'from-phone.dat');
    writeFileSync(phoneFile, fromPhone);

    // On the desktop: imported whole, then played on.
    const desk = path.join(work, 'desktop');
    execFileSync(desktopTower, ['--headless', '--frames', '1', '--data-dir', desk], {stdio: 'ignore'});
    execFileSync(desktopTower, ['--import', phoneFile, '--data-dir', desk], {stdio: 'ignore'});
    assert.ok(readFileSync(path.join(desk, 'data.dat')).equals(fromPhone), 'the desktop holds the phone save as it was');
    const checked = execFileSync(desktopTower, ['--check-save', '--data-dir', desk]).toString();
    assert.match(checked, new RegExp(`gold ${phoneGold},`), checked);
    execFileSync(desktopTower, ['--headless', '--autoplay', 'perfect', '--rounds', '1', '--seed', '8', '--data-dir', desk],
      {stdio: 'ignore', timeout: 120000});
    const deskFile = path.join(work, 'from-desktop.dat');
    execFileSync(desktopTower, ['--export', deskFile, '--data-dir', desk], {stdio: 'ignore'});
    const fromDesk = readFileSync(deskFile);
    assert.ok(fromDesk.equals(readFileSync(path.join(desk, 'data.dat'))));
    assert.ok(!fromDesk.equals(fromPhone), 'the desktop round changed the save');

    // Back on the phone: the desktop's save, byte for byte, and its gold shows.
    await importIntoPage(page, fromDesk);
    const deskGold = Number(/gold (\d+)/.exec(execFileSync(desktopTower, ['--check-save', '--data-dir', desk]).toString())[1]);
    await waitForDump(page, (d) => goldText(d) === deskGold, `the desktop's gold (${deskGold})`);
    assert.ok((await stored(page)).equals(fromDesk), 'the page stores the desktop save as it was');
    assert.ok((await exportFromPage(page)).equals(fromDesk), 'and exports it unchanged');
  } finally {
    if (context) await context.close().catch(() => {});
    profile.remove();
    rmSync(work, {recursive: true, force: true});
  }
});

test('the page serves the notices of everything it is built from', async () => {
  const text = await (await fetch(server.url + 'licences.txt')).text();
  for (const name of ['Copyright 2026 the Tower developers', 'All rights reserved.', 'SDL2 2.', 'SDL2_ttf', 'FreeType',
    'Box2D', 'DejaVu', 'musl', 'libc++', 'Emscripten', 'The FreeType Project LICENSE', 'Apache License']) {
    assert.ok(text.includes(name), `licences.txt lacks ${name}`);
  }
});
