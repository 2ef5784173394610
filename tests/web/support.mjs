// Shared pieces of the browser tests and the figures: the page server, a
// phone-shaped Chromium (Debian's own binary: nothing downloads a browser),
// touches through the DevTools protocol and a small PNG reader.
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {inflateSync} from 'node:zlib';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {startServer} from '../../web/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const pageDir = process.env.TOWER_WEB_PAGE || path.resolve(here, '../../build/web/page');
export const chromiumPath = process.env.TOWER_CHROMIUM || '/usr/bin/chromium';

// Software WebGL, as a phone without a usable GPU driver would get.
const chromiumArgs = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
  '--autoplay-policy=user-gesture-required', '--no-first-run', '--no-default-browser-check'];

export const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

export async function serve() {
  const server = await startServer(pageDir);
  return {url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r))};
}

// A browser profile that lives on disk, so storage outlasts a browser restart.
export function profileDir() {
  const dir = mkdtempSync(path.join(tmpdir(), 'tower-web-'));
  return {dir, remove: () => rmSync(dir, {recursive: true, force: true})};
}

export async function launchPhone(userDataDir, options = phone) {
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumPath, headless: true, args: chromiumArgs, ...options,
  });
  const page = context.pages()[0] || await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  return {context, page};
}

export async function open(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.tower && window.tower.ready, null, {timeout: 30000});
  await page.evaluate(() => window.tower.ready);
  await waitFrames(page, 5);
}

export const dump = async (page) => JSON.parse(await page.evaluate(() => window.tower.dump()));

export async function waitFrames(page, n) {
  const start = (await dump(page)).frame;
  await page.waitForFunction((target) => JSON.parse(window.tower.dump()).frame >= target, start + n,
    {timeout: 30000, polling: 20});
}

// Polls the dump until `test` holds; returns that dump.
export async function waitForDump(page, test, what, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const d = await dump(page);
    if (test(d)) return d;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

export const object = (d, p) => d.objects.find((o) => o.path === p);
// The label groups thousands with spaces ("1 500").
export const goldText = (d) =>
  Number((object(d, 'Canvas/CornerSafe/GoldCounter/GoldText') || {text: 'NaN'}).text.replace(/\s/g, ''));

// Real touch events, as a phone's screen sends them (CSS pixels).
export class Finger {
  constructor(cdp) { this.cdp = cdp; }
  static async on(page) { return new Finger(await page.context().newCDPSession(page)); }
  send(type, points) { return this.cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points}); }
  async tap(x, y) {
    await this.send('touchStart', [{x, y}]);
    await sleep(60);
    await this.send('touchEnd', []);
  }
  async drag(x0, y0, x1, y1, steps = 8) {
    await this.send('touchStart', [{x: x0, y: y0}]);
    for (let i = 1; i <= steps; ++i) {
      await sleep(30);
      await this.send('touchMove', [{x: x0 + (x1 - x0) * i / steps, y: y0 + (y1 - y0) * i / steps}]);
    }
    await sleep(60);
    await this.send('touchEnd', []);
  }
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// 8-bit RGB or RGBA, non-interlaced: what Chromium's screenshots are.
export function readPng(buf) {
  if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let off = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (off < buf.length) {
    const len = buf.readUInt32BE(off);
    const type = buf.toString('latin1', off + 4, off + 8);
    const data = buf.subarray(off + 8, off + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unsupported PNG');
      channels = {2: 3, 6: 4}[data[9]];
      if (!channels) throw new Error('unsupported PNG colour type');
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    off += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; ++x) line.copy(out, (y * width + x) * 3, x * channels, x * channels + 3);
    prev = line;
  }
  return {width, height, rgb: out, at: (x, y) => [...out.subarray((y * width + x) * 3, (y * width + x) * 3 + 3)]};
}

// Pixels that pass `test`: how many, and their centre.
export function findColour(img, test) {
  let n = 0, sx = 0, sy = 0;
  for (let y = 0; y < img.height; y += 2) {
    for (let x = 0; x < img.width; x += 2) {
      const i = (y * img.width + x) * 3;
      if (test(img.rgb[i], img.rgb[i + 1], img.rgb[i + 2])) {
        ++n;
        sx += x;
        sy += y;
      }
    }
  }
  return {count: n, x: n ? sx / n : NaN, y: n ? sy / n : NaN};
}

// Runs fn(launch) on a fresh browser profile; launch() opens it (again) with
// optional init scripts run before every page script, and collects each page's
// console lines in page.logs. Every browser it opened is closed afterwards.
export async function withProfile(fn) {
  const profile = profileDir();
  const opened = [];
  const launch = async ({init = [], options} = {}) => {
    const b = await launchPhone(profile.dir, options);
    opened.push(b.context);
    for (const script of init) await b.context.addInitScript(script);
    b.page.logs = [];
    b.page.on('console', (m) => b.page.logs.push(m.text()));
    return b;
  };
  try {
    await fn(launch, profile.dir);
  } finally {
    for (const context of opened) await context.close().catch(() => {});
    profile.remove();
  }
}

// The notice over every screen (a failed save, a tab elsewhere): its text while shown, else ''.
export function noticeText(d) {
  const all = [...d.objects, ...(d.overlay || [])];
  const banner = all.find((o) => o.path.endsWith('/NoticeBanner') && o.active);
  if (!banner) return '';
  const text = all.find((o) => o.path === banner.path + '/NoticeText');
  return text ? text.text : '';
}

// The gold of a save file's bytes (the second int32 after the two flag-array references).
export function goldOfSave(bytes) {
  const b = Buffer.from(bytes);
  const at = b.indexOf(Buffer.from([9, 3, 0, 0, 0, 9, 4, 0, 0, 0]));
  if (at < 0) throw new Error('not a save file of this game');
  return b.readInt32LE(at + 14);
}

export function withGold(bytes, gold) {
  const b = Buffer.from(bytes);
  const at = b.indexOf(Buffer.from([9, 3, 0, 0, 0, 9, 4, 0, 0, 0]));
  if (at < 0) throw new Error('not a save file of this game');
  b.writeInt32LE(gold, at + 14);
  return b;
}

export const readStoredSave = (page) => page.evaluate(() => Array.from(Module.FS.readFile('/data/data.dat')));

// A lobby step that saves at once: a purchase confirmed, which saves whatever its outcome.
export const SAVE_IN_LOBBY =
  'click DesignShopButton\nwait 3\nclick DesignBuy2\nwait 3\nclick ConfirmBuy\nwait 3\nclick CloseDesignShop\nwait 3\n';
