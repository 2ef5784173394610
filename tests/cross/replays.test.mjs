// The same round on the desktop and in WebAssembly: rounds of the built-in
// player recorded by the desktop program play back under node
// (tower-headless.js) to byte-identical final dumps, and the scripted round
// of the determinism test gives the desktop's dump and golden hash there.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {mkdtempSync, mkdirSync, readFileSync, rmSync, statSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const desktop = process.env.TOWER_DESKTOP || path.join(root, 'build/release/src/app/tower');
const headless = process.env.TOWER_HEADLESS || path.join(root, 'build/web/headless/tower-headless.js');

const work = mkdtempSync(path.join(tmpdir(), 'tower-cross-'));
process.on('exit', () => rmSync(work, {recursive: true, force: true}));

let serial = 0;
// Runs one program in a data folder of its own (a replay brings its own) and
// returns the processor time it took, user and system: the machine is shared,
// so the wall clock would time the others too. Throws with status and stderr
// as execFileSync does.
function run(program, args) {
  if (!args.includes('--replay')) {
    const dataDir = path.join(work, `data-${++serial}`);
    mkdirSync(dataDir);
    args = [...args, '--data-dir', dataDir];
  }
  const argv = program === 'node' ? [process.execPath, headless, ...args] : [desktop, ...args];
  const errFile = path.join(work, `stderr-${++serial}`);
  const r = spawnSync('sh', ['-c', '"$@" >/dev/null 2>"$TOWER_ERR_FILE"; rc=$?; times; exit $rc', 'sh', ...argv],
    {encoding: 'utf8', env: {...process.env, LANG: 'C', TOWER_ERR_FILE: errFile}});
  const stderr = readFileSync(errFile, 'utf8');
  if (r.status !== 0) throw Object.assign(new Error(`${argv.join(' ')}: ${stderr}`), {status: r.status, stderr});
  // times: the shell's own line, then its children's "XmY.YYYs XmY.YYYs".
  const [user, system] = r.stdout.trim().split('\n').pop().split(' ').map((t) => {
    const m = /^(\d+)m([\d.]+)s$/.exec(t);
    return Number(m[1]) * 60 + Number(m[2]);
  });
  return user + system;
}

function firstDifference(a, b) {
  let at = 0;
  while (at < a.length && at < b.length && a[at] === b[at]) ++at;
  return `first difference at byte ${at}: ${JSON.stringify(a.slice(at, at + 80))} against ${JSON.stringify(b.slice(at, at + 80))}`;
}

function fnv1a64(bytes) {
  let h = 0xcbf29ce484222325n;
  for (const c of bytes) h = ((h ^ BigInt(c)) * 0x100000001b3n) & 0xffffffffffffffffn;
  return h;
}

test('rounds recorded on the desktop play back in node to the same final dump', () => {
  const modes = ['perfect', 'good', 'poor', 'miss'];
  const sizes = ['1280x720', '390x844', '1080x2340', '2560x800'];
  let desktopSeconds = 0, nodeSeconds = 0, blocks = 0;
  for (let i = 0; i < 20; ++i) {
    const mode = modes[i % 4];
    const seed = String(1000 + 7919 * i);
    const size = sizes[Math.floor(i / 4) % 4];
    const frameMs = i % 5 === 4 ? '33.3' : '16.67';
    const replay = path.join(work, `round-${i}.rpl`);
    const recorded = path.join(work, `round-${i}-desktop.json`);
    const played = path.join(work, `round-${i}-node.json`);
    desktopSeconds += run('desktop', ['--headless', '--autoplay', mode, '--seed', seed, '--size', size,
      '--frame-ms', frameMs, '--rounds', '1', '--record', replay, '--dump-at-exit', recorded]);
    nodeSeconds += run('node', ['--headless', '--replay', replay, '--dump-at-exit', played]);
    const want = readFileSync(recorded, 'utf8'), got = readFileSync(played, 'utf8');
    // A dump of a round that was never played would prove nothing.
    const state = JSON.parse(want).state;
    assert.notEqual(state['UiController.deadMessage'], '', `round ${i} (${mode}, seed ${seed}) did not end`);
    blocks += JSON.parse(want).objects.filter((o) => o.tag === 'LevelObject').length;
    assert.ok(got === want, `round ${i} (${mode}, seed ${seed}, ${size}, ${frameMs} ms): ${firstDifference(want, got)}`);
    if (i === 0) console.log(`a ${mode} round's replay: ${statSync(replay).size} bytes`);
  }
  assert.ok(blocks > 100, `the rounds landed ${blocks} blocks`);
  console.log(`20 rounds, ${blocks} blocks standing at their ends: node took ${(nodeSeconds / desktopSeconds).toFixed(2)} ` +
    `times the desktop's processor time (${nodeSeconds.toFixed(2)} s against ${desktopSeconds.toFixed(2)} s)`);
});

test('the scripted round gives the desktop dump and the golden hash in node', () => {
  const script = path.join(root, 'tests/determinism/ScriptedRound.txt');
  const golden = /kGoldenHash = (0x[0-9a-f]+)ull/.exec(readFileSync(path.join(root, 'tests/determinism/DeterminismTests.cpp'), 'utf8'));
  assert.ok(golden, 'the golden hash is where the determinism test keeps it');
  const args = (out) => ['--headless', '--scene', 'Game', '--seed', '7', '--frame-ms', '16', '--script', script, '--dump-at-exit', out];
  const onDesktop = path.join(work, 'scripted-desktop.json'), inNode = path.join(work, 'scripted-node.json');
  run('desktop', args(onDesktop));
  run('node', args(inNode));
  const want = readFileSync(onDesktop, 'utf8'), got = readFileSync(inNode, 'utf8');
  assert.ok(got === want, firstDifference(want, got));
  assert.equal('0x' + fnv1a64(readFileSync(inNode)).toString(16).padStart(16, '0'), golden[1]);
});

test('node refuses what is not a replay, as the desktop does', () => {
  const bogus = path.join(work, 'bogus.rpl');
  execFileSync('sh', ['-c', `printf 'TOWERRPL\\001garbage' > '${bogus}'`]);
  for (const program of ['desktop', 'node']) {
    assert.throws(() => run(program, ['--headless', '--replay', bogus]), (e) => e.status === 1 && /is not played: it is truncated or corrupt/.test(String(e.stderr)),
      `${program} refuses it with a message`);
  }
});
