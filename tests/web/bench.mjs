// The web build's figures, printed as JSON:
//  - the page's files (wasm + js + data), raw and gzip-compressed;
//  - navigation to the first drawn frame, on a fresh profile (no cache);
//  - frame time at 390x844, device pixel ratio 3, software WebGL (SwiftShader)
//    in headless Chromium, with 10 and 1,000 landed blocks.
// Run after scripts/web --build:   node tests/web/bench.mjs
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {gzipSync} from 'node:zlib';
import {startServer} from '../../web/serve.mjs';
import {launchPhone, open, pageDir, profileDir, sleep} from './support.mjs';

const benchPageDir = process.env.TOWER_WEB_BENCH_PAGE || path.resolve(pageDir, '../bench-page');
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function sizes() {
  const out = {};
  let raw = 0, gz = 0;
  for (const f of ['tower.wasm', 'tower.js', 'tower.data']) {
    const bytes = readFileSync(path.join(pageDir, f));
    const z = gzipSync(bytes, {level: 9}).length;
    out[f] = {bytes: bytes.length, gzip: z};
    raw += bytes.length;
    gz += z;
  }
  out.total = {bytes: raw, gzip: gz, limitBytes: 3e6, limitGzip: 1.2e6};
  return out;
}

async function withPage(url, fn) {
  const profile = profileDir();
  const {context, page} = await launchPhone(profile.dir);
  try {
    return await fn(page, url);
  } finally {
    await context.close();
    profile.remove();
  }
}

async function firstFrame(url) {
  return withPage(url, async (page) => {
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName('tower-first-frame').length > 0, null,
      {timeout: 60000, polling: 10});
    return page.evaluate(() => performance.getEntriesByName('tower-first-frame')[0].startTime);
  });
}

// Animation-frame intervals and the main thread's share of them.
async function frameTime(url, blocks) {
  return withPage(url, async (page) => {
    await open(page, url + '?scene=Game&seed=5');
    const landed = await page.evaluate((n) => Module._tower_bench_build(n), blocks);
    if (landed < blocks) throw new Error(`the tower stood only ${landed} blocks high`);
    await sleep(1500);  // uploads and the glyph atlas settle
    return page.evaluate(() => new Promise((resolve) => {
      const times = [];
      const steps0 = Module._tower_steps(), ms0 = Module._tower_step_ms();
      const tick = (t) => {
        times.push(t);
        if (times.length < 181) return requestAnimationFrame(tick);
        const gaps = times.slice(1).map((x, i) => x - times[i]).sort((a, b) => a - b);
        resolve({
          frames: gaps.length,
          meanMs: gaps.reduce((a, b) => a + b, 0) / gaps.length,
          p50Ms: gaps[Math.floor(gaps.length * 0.5)],
          p95Ms: gaps[Math.floor(gaps.length * 0.95)],
          mainThreadMsPerFrame: (Module._tower_step_ms() - ms0) / Math.max(1, Module._tower_steps() - steps0),
        });
      };
      requestAnimationFrame(tick);
    }));
  });
}

const server = await startServer(benchPageDir);
const url = `http://127.0.0.1:${server.address().port}/`;
try {
  const loads = [];
  for (let i = 0; i < 3; ++i) loads.push(await firstFrame(url));
  const result = {
    files: sizes(),
    navigationToFirstFrameMs: {median: median(loads), runs: loads},
    frameAt390x844dpr3: {blocks10: await frameTime(url, 10), blocks1000: await frameTime(url, 1000)},
  };
  console.log(JSON.stringify(result, null, 2));
} finally {
  server.close();
}
