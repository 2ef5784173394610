// The web build's figures beside a bare WebGL2 page (bench/web/BarePage.cpp),
// measured in turns, each run in a new browser: 390x844 at device pixel ratio
// 3, software WebGL (SwiftShader) in headless Chromium. Prints the figures as
// JSON, then one line per target ending in PASS or FAIL; exits 1 on a FAIL.
//  - the page's files as served (what a start fetches), brotli and gzip;
//  - navigation to the first drawn frame;
//  - the main thread's busy time per frame (the browser's own task time);
//  - the frame interval, which the GPU process sets when the main thread keeps up.
// Run after scripts/web --build:   node tests/web/bench.mjs
import {request} from 'node:http';
import path from 'node:path';
import {startServer} from '../../web/serve.mjs';
import {launchPhone, open, pageDir, profileDir, sleep} from './support.mjs';

const benchPageDir = process.env.TOWER_WEB_BENCH_PAGE || path.resolve(pageDir, '../bench-page');
const barePageDir = process.env.TOWER_WEB_BARE_PAGE || path.resolve(pageDir, '../bare-page');
const runs = Number(process.env.TOWER_WEB_BENCH_RUNS || 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function bytesServed(url, acceptEncoding) {
  return new Promise((resolve, reject) => {
    request(url, {headers: {'Accept-Encoding': acceptEncoding}}, (res) => {
      let n = 0;
      res.on('data', (c) => { n += c.length; });
      res.on('end', () => (res.statusCode === 200 ? resolve(n) : reject(new Error(`${url}: ${res.statusCode}`))));
    }).on('error', reject).end();
  });
}

async function served(url, files) {
  const out = {};
  for (const enc of ['identity', 'gzip', 'br']) {
    let total = 0;
    for (const f of files) total += await bytesServed(url + f, enc);
    out[enc] = total;
  }
  return out;
}

async function withPage(fn) {
  const profile = profileDir();
  const {context, page} = await launchPhone(profile.dir);
  try {
    return await fn(page);
  } finally {
    await context.close();
    profile.remove();
  }
}

async function firstFrame(url) {
  return withPage(async (page) => {
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName('tower-first-frame').length > 0, null,
      {timeout: 60000, polling: 10});
    return page.evaluate(() => performance.getEntriesByName('tower-first-frame')[0].startTime);
  });
}

// 180 animation frames: their mean interval, and the main thread's task time per frame.
async function measureFrames(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const before = await task();
  const gaps = await page.evaluate(() => new Promise((resolve) => {
    const times = [];
    const tick = (t) => {
      times.push(t);
      if (times.length < 181) return requestAnimationFrame(tick);
      resolve(times.slice(1).map((x, i) => x - times[i]));
    };
    requestAnimationFrame(tick);
  }));
  const after = await task();
  const mean = gaps.reduce((a, b) => a + b, 0) / gaps.length;
  return {frameMs: mean, fps: 1000 / mean, mainThreadMsPerFrame: (after - before) * 1000 / gaps.length};
}

async function gameFrames(url, blocks) {
  return withPage(async (page) => {
    await open(page, url + '?scene=Game&seed=5');
    const landed = await page.evaluate((n) => Module._tower_bench_build(n), blocks);
    if (landed < blocks) throw new Error(`the tower stood only ${landed} blocks high`);
    await sleep(1500);  // uploads and the glyph atlas settle
    return measureFrames(page);
  });
}

async function bareFrames(url) {
  return withPage(async (page) => {
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName('tower-first-frame').length > 0, null,
      {timeout: 60000, polling: 10});
    await sleep(1500);
    return measureFrames(page);
  });
}

const shipped = await startServer(pageDir);
const game = await startServer(benchPageDir);
const bare = await startServer(barePageDir);
const gameUrl = `http://127.0.0.1:${game.address().port}/`;
const bareUrl = `http://127.0.0.1:${bare.address().port}/`;
const shippedUrl = `http://127.0.0.1:${shipped.address().port}/`;
let failures = 0;
try {
  // What a start of the page fetches (the larger icon only comes with an install).
  const sizes = {
    game: await served(shippedUrl, ['', 'tower-page.js', 'tower.js', 'tower.wasm', 'tower.data', 'manifest.webmanifest',
      'sw.js', 'icon-192.png']),
    bare: await served(bareUrl, ['', 'bare.js', 'bare.wasm']),
  };
  const loads = {game: [], bare: []};
  const frames = {game10: [], game1000: [], bare: []};
  for (let i = 0; i < runs; ++i) {
    // Turn about, so that neither always meets a busier machine.
    const order = i % 2 ? ['bare', 'game'] : ['game', 'bare'];
    for (const which of order) loads[which].push(await firstFrame(which === 'game' ? gameUrl : bareUrl));
  }
  for (let i = 0; i < Math.max(1, Math.ceil(runs / 2)); ++i) {
    frames.bare.push(await bareFrames(bareUrl));
    frames.game10.push(await gameFrames(gameUrl, 10));
    frames.game1000.push(await gameFrames(gameUrl, 1000));
  }
  const pick = (xs, key) => median(xs.map((x) => x[key]));
  const result = {
    servedBytes: sizes,
    navigationToFirstFrameMs: {game: median(loads.game), bare: median(loads.bare), runs: loads},
    frames: Object.fromEntries(Object.entries(frames).map(([k, xs]) => [k, {
      frameMs: pick(xs, 'frameMs'), fps: pick(xs, 'fps'), mainThreadMsPerFrame: pick(xs, 'mainThreadMsPerFrame'),
    }])),
  };
  console.log('== figures ==');
  console.log(JSON.stringify(result, null, 2));
  console.log('== targets ==');
  const target = (label, value, limit, unit = '') => {
    const pass = Number.isFinite(value) && value <= limit;
    failures += pass ? 0 : 1;
    console.log(`${label} = ${value.toPrecision(3)}${unit} (target <= ${limit}${unit}) ${pass ? 'PASS' : 'FAIL'}`);
  };
  target('page served, gzip', sizes.game.gzip / 1e6, 1.0, ' MB');
  target('page served, brotli', sizes.game.br / 1e6, 0.8, ' MB');
  const f = result.frames;
  target('page first frame/bare page', result.navigationToFirstFrameMs.game / result.navigationToFirstFrameMs.bare, 1.15);
  for (const k of ['game10', 'game1000']) {
    const blocks = k.slice(4);
    target(`page main thread per frame/bare page, ${blocks} blocks`, f[k].mainThreadMsPerFrame / f.bare.mainThreadMsPerFrame, 2);
    target(`page frame (GPU)/bare page, ${blocks} blocks`, f[k].frameMs / f.bare.frameMs, 2.5);
    const fps = f[k].fps;
    const pass = fps >= 55;
    failures += pass ? 0 : 1;
    console.log(`page frames per second, ${blocks} blocks = ${fps.toPrecision(3)} (target >= 55) ${pass ? 'PASS' : 'FAIL'}`);
  }
} finally {
  shipped.close();
  game.close();
  bare.close();
}
process.exit(failures ? 1 : 0);
