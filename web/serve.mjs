// Serves the built page on 127.0.0.1 and prints its address.
//   node web/serve.mjs PAGE_DIR [PORT]      (PORT 0 or absent: any free port)
// Only files inside PAGE_DIR are served; nothing else on the machine is reachable.
// A file with a precompressed copy beside it (FILE.br, FILE.gz, written by the
// build) is sent as that copy with its Content-Encoding when the browser takes it.
import {createServer} from 'node:http';
import {readFile, stat} from 'node:fs/promises';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.json': 'application/json',
};
// In order of preference.
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

// The encodings an Accept-Encoding header allows (a q of 0 refuses one).
export function acceptedEncodings(header) {
  const out = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) out.add(name);
  }
  return out;
}

async function isFile(file) {
  try {
    return (await stat(file)).isFile();
  } catch {
    return false;
  }
}

export function startServer(root, port = 0) {
  const base = path.resolve(root);
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://localhost');
      let rel = decodeURIComponent(url.pathname);
      if (rel.endsWith('/')) rel += 'index.html';
      const file = path.resolve(base, '.' + path.posix.normalize('/' + rel));
      if (file !== base && !file.startsWith(base + path.sep)) throw Object.assign(new Error('outside'), {code: 'ENOENT'});
      if (!(await isFile(file))) throw Object.assign(new Error('not a file'), {code: 'ENOENT'});
      const accepted = acceptedEncodings(req.headers['accept-encoding']);
      let body = null;
      let encoding = null;
      for (const [name, suffix] of ENCODINGS) {
        if (accepted.has(name) && await isFile(file + suffix)) {
          body = await readFile(file + suffix);
          encoding = name;
          break;
        }
      }
      body ??= await readFile(file);
      const headers = {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
        'Vary': 'Accept-Encoding',
      };
      if (encoding) headers['Content-Encoding'] = encoding;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch (e) {
      res.writeHead(e.code === 'ENOENT' || e instanceof URIError ? 404 : 500, {'Content-Type': 'text/plain'});
      res.end('not found\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const root = process.argv[2];
  if (!root) {
    console.error('usage: node web/serve.mjs PAGE_DIR [PORT]');
    process.exit(2);
  }
  const server = await startServer(root, Number(process.argv[3] || 0));
  console.log(`http://127.0.0.1:${server.address().port}/`);
}
