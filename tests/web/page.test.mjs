// What the page costs to fetch: every file goes out precompressed when the
// browser takes it (brotli first, then gzip), decodes to the very bytes built,
// and the font the page ships holds every character the game shows.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {request} from 'node:http';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {brotliDecompressSync, gunzipSync} from 'node:zlib';
import {dump, launchPhone, object, open, pageDir, profileDir, serve, sleep} from './support.mjs';

let server;
before(async () => { server = await serve(); });
after(async () => { await server.close(); });

// A raw request (fetch would decode the body on its own).
function get(url, acceptEncoding) {
  return new Promise((resolve, reject) => {
    const headers = acceptEncoding === null ? {} : {'Accept-Encoding': acceptEncoding};
    request(url, {headers}, (res) => {
      const parts = [];
      res.on('data', (c) => parts.push(c));
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(parts)}));
    }).on('error', reject).end();
  });
}

const decode = {br: brotliDecompressSync, gzip: gunzipSync};
// What a start of the page fetches (the larger icon only comes with an install).
const pageFiles = ['', 'tower-page.js', 'tower.js', 'tower.wasm', 'tower.data', 'manifest.webmanifest', 'sw.js'];

test('every file of the page is served precompressed in the encoding the browser takes, and decodes to the built file',
  async () => {
    const cases = [
      {accept: 'gzip, deflate, br', want: 'br'},
      {accept: 'gzip', want: 'gzip'},
      {accept: 'br;q=0, gzip;q=1', want: 'gzip'},
      {accept: 'identity', want: undefined},
      {accept: null, want: undefined},
    ];
    for (const name of pageFiles) {
      const built = readFileSync(path.join(pageDir, name || 'index.html'));
      for (const {accept, want} of cases) {
        const res = await get(server.url + name, accept);
        const what = `${name || 'index.html'} with Accept-Encoding ${accept}`;
        assert.equal(res.status, 200, what);
        assert.equal(res.headers['content-encoding'], want, what);
        assert.match(res.headers.vary || '', /Accept-Encoding/i, what);
        assert.equal(Number(res.headers['content-length']), res.body.length, what);
        const body = want ? decode[want](res.body) : res.body;
        assert.ok(body.equals(built), `${what}: the decoded body is the built file`);
        if (want && built.length > 4096) assert.ok(res.body.length < built.length * 0.8, `${what}: compressed`);
      }
    }
    const png = await get(server.url + 'icon-192.png', 'br, gzip');
    assert.equal(png.headers['content-encoding'], undefined, 'pictures are compressed already');
  });

// The code points of a TrueType font's character map, read by fonttools.
function fontCharacters(bytes) {
  const dir = mkdtempSync(path.join(tmpdir(), 'tower-font-'));
  try {
    const file = path.join(dir, 'font.ttf');
    writeFileSync(file, bytes);
    const out = execFileSync('/usr/bin/python3', ['-c',
      'import sys\nfrom fontTools.ttLib import TTFont\nprint(" ".join(str(c) for c in TTFont(sys.argv[1]).getBestCmap()))',
      file], {encoding: 'utf8'});
    return new Set(out.trim().split(/\s+/).map(Number));
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

// Every text of the lobby and of a round up to its end, the pause menu's
// included, collected from the dumps taken along the way.
async function shownTexts(page, url) {
  const texts = new Set();
  const collect = async () => {
    const d = await dump(page);
    for (const o of [...d.objects, ...(d.overlay || [])]) if (typeof o.text === 'string' && o.text) texts.add(o.text);
    return d;
  };
  await open(page, url + '?seed=3');
  await collect();
  await open(page, url + '?scene=Game&seed=3&autoplay=good');
  for (let i = 0; i < 30; ++i) {
    await collect();
    await sleep(200);
  }
  await page.keyboard.press('Escape');  // the pause menu
  await sleep(300);
  await collect();
  await page.keyboard.press('Escape');
  await open(page, url + '?scene=Game&seed=3&autoplay=miss');
  const end = Date.now() + 30000;
  for (;;) {
    const d = await collect();
    if ((object(d, 'Canvas/HudSafe/LostPopup') || {}).active === true || Date.now() > end) break;
    await sleep(200);
  }
  await sleep(1000);
  await collect();
  return texts;
}

test('the page ships the font cut to the game\'s characters, and it holds every character of every text shown',
  async () => {
    const profile = profileDir();
    const {context, page} = await launchPhone(profile.dir);
    try {
      await open(page, server.url);
      const font = Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('/fonts/DejaVuSans.ttf'))));
      assert.ok(font.length < 100000, `the shipped font is a subset (${font.length} bytes)`);
      const chars = fontCharacters(font);
      for (const c of 'Tower 0123456789 $.,:%+-x!?') {
        assert.ok(chars.has(c.codePointAt(0)), `the font holds ${JSON.stringify(c)}`);
      }
      const texts = await shownTexts(page, server.url);
      assert.ok(texts.size > 20, `the tour saw the game's texts (${texts.size})`);
      const missing = new Map();
      for (const text of texts) {
        for (const c of text) {
          const code = c.codePointAt(0);
          if (code > 0x20 && !chars.has(code) && c !== '\n' && c !== '\r') missing.set(c, text);
        }
      }
      assert.deepEqual([...missing].map(([c, text]) => `${c} in ${JSON.stringify(text)}`), [],
        'characters shown that the font lacks');
      assert.deepEqual(page.errors, []);
    } finally {
      await context.close();
      profile.remove();
    }
  });

test('sound waits for the first touch, then a cue mixed in an audio worklet reaches the output', async () => {
  const profile = profileDir();
  const {context, page} = await launchPhone(profile.dir);
  try {
    await open(page, server.url + '?seed=3');
    assert.equal(await page.evaluate(() => Boolean(Module.SDL2 && Module.SDL2.audioContext)), false,
      'no audio context before the first touch');
    // A touch on the empty middle of the lobby (no control there).
    await page.touchscreen.tap(195, 420);
    await page.waitForFunction(() => Module.towerAudio && Module.towerAudio.node &&
      Module.SDL2.audioContext.state === 'running', null, {timeout: 10000});
    const heard = await page.evaluate(() => new Promise((resolve) => {
      const {ctx, node} = Module.towerAudio;
      const ear = ctx.createAnalyser();
      ear.fftSize = 2048;
      node.connect(ear);
      const buf = new Float32Array(ear.fftSize);
      let peak = 0;
      Module.towerAudioPlay('perfect', 1);
      const end = performance.now() + 1500;
      const listen = () => {
        ear.getFloatTimeDomainData(buf);
        for (const v of buf) peak = Math.max(peak, Math.abs(v));
        if (peak > 0.01 || performance.now() > end) resolve({peak, worklet: node instanceof AudioWorkletNode});
        else setTimeout(listen, 20);
      };
      listen();
    }));
    assert.ok(heard.worklet, 'the mixer is an AudioWorkletNode');
    assert.ok(heard.peak > 0.01, `the cue is heard (peak ${heard.peak})`);
    assert.ok(heard.peak <= 1, 'and clamped');
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
    profile.remove();
  }
});
