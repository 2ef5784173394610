// Lists the built page as one set for the service worker (sw.js): every file
// with its SHA-256, and the build's id, the hash of that list. Run after the
// page folder holds all its files.
//   node web/page-set.mjs PAGE_DIR      writes PAGE_DIR/build.json
import {createHash} from 'node:crypto';
import {readdirSync, readFileSync, statSync, writeFileSync} from 'node:fs';
import path from 'node:path';

// The worker itself is the browser's to update, and the list cannot hold its own hash.
const OUTSIDE_THE_SET = new Set(['sw.js', 'build.json']);

export function pageSet(dir) {
  const files = {};
  for (const name of readdirSync(dir).sort()) {
    // The .br and .gz copies are the same files in another encoding, which the browser undoes.
    if (OUTSIDE_THE_SET.has(name) || /\.(br|gz)$/.test(name) || !statSync(path.join(dir, name)).isFile()) continue;
    files[name] = createHash('sha256').update(readFileSync(path.join(dir, name))).digest('hex');
  }
  const id = createHash('sha256').update(JSON.stringify(files)).digest('hex');
  return {id, files};
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const dir = process.argv[2];
  if (!dir) {
    console.error('usage: node web/page-set.mjs PAGE_DIR');
    process.exit(2);
  }
  const set = pageSet(dir);
  writeFileSync(path.join(dir, 'build.json'), JSON.stringify(set, null, 1) + '\n');
}
