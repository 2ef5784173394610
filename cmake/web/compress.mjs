// Writes FILE.br and FILE.gz beside every compressible file of a page folder,
// so that a server can send them as they are (Content-Encoding) instead of
// compressing on every request. A copy newer than its file is kept.
//   node cmake/web/compress.mjs PAGE_DIR
import {readdirSync, readFileSync, statSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {brotliCompressSync, constants, gzipSync} from 'node:zlib';

const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.webmanifest', '.json', '.css', '.svg', '.txt']);

const dir = process.argv[2];
if (!dir) {
  console.error('usage: node compress.mjs PAGE_DIR');
  process.exit(2);
}
for (const name of readdirSync(dir)) {
  const file = path.join(dir, name);
  if (!COMPRESSIBLE.has(path.extname(name)) || !statSync(file).isFile()) continue;
  const mtime = statSync(file).mtimeMs;
  let bytes = null;
  const encoders = {
    '.br': (b) => brotliCompressSync(b, {params: {
      [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
      [constants.BROTLI_PARAM_SIZE_HINT]: b.length,
      [constants.BROTLI_PARAM_MODE]: path.extname(name) === '.wasm' || path.extname(name) === '.data'
        ? constants.BROTLI_MODE_GENERIC : constants.BROTLI_MODE_TEXT,
    }}),
    '.gz': (b) => gzipSync(b, {level: 9}),
  };
  for (const [suffix, encode] of Object.entries(encoders)) {
    const out = file + suffix;
    let fresh = false;
    try { fresh = statSync(out).mtimeMs >= mtime; } catch { /* not there yet */ }
    if (fresh) continue;
    bytes ??= readFileSync(file);
    writeFileSync(out, encode(bytes));
  }
}
