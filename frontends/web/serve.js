'use strict';
// Serves the built page: the right types (application/wasm lets the browser compile while
// downloading), brotli or gzip where the browser accepts it (from the .br and .gz files
// beside each file when they are current, else compressed on the fly), no caching by the
// browser beyond what the service worker keeps.
//   node serve.js DIR [PORT]     serve DIR on http://localhost:PORT/ (default 8080)
//   node serve.js --pack DIR     write FILE.br and FILE.gz beside every file of DIR
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};

const suffix = { br: '.br', gzip: '.gz' };
// The best compression, for files packed once; a quick one for files served as they change.
function compress(encoding, data, best) {
  if (encoding === 'br')
    return zlib.brotliCompressSync(data, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: best ? 11 : 5 } });
  return zlib.gzipSync(data, { level: best ? 9 : 6 });
}

function pack(dir) {
  for (const name of fs.readdirSync(dir)) {
    const file = path.join(dir, name);
    if (!types[path.extname(name)] || !fs.statSync(file).isFile()) continue;
    const data = fs.readFileSync(file);
    for (const encoding of Object.keys(suffix)) fs.writeFileSync(file + suffix[encoding], compress(encoding, data, true));
  }
}

// The encoding the request accepts, brotli first; null for none.
function pickEncoding(accept) {
  const offered = String(accept || '').split(',').map((part) => {
    const [name, ...rest] = part.trim().split(';');
    const q = rest.map((r) => r.trim()).find((r) => r.startsWith('q='));
    return { name: name.trim().toLowerCase(), q: q ? Number(q.slice(2)) : 1 };
  }).filter((e) => e.q > 0);
  for (const name of ['br', 'gzip']) if (offered.some((e) => e.name === name)) return name;
  return null;
}

// `rewrite(name, data)` may change a file's bytes as served (tests use it for a new build).
function createServer(dir, { rewrite = null } = {}) {
  const root = path.resolve(dir);
  const packed = new Map(); // "encoding sha1" -> bytes
  return http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    } catch {
      res.writeHead(400).end();
      return;
    }
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    const original = fs.readFileSync(file);
    let data = rewrite ? rewrite(name, original) : original;
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                      'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' };
    const encoding = pickEncoding(req.headers['accept-encoding']);
    if (encoding && data.length > 1024) {
      const ready = file + suffix[encoding];
      if (data === original && fs.existsSync(ready) && fs.statSync(ready).mtimeMs >= fs.statSync(file).mtimeMs) {
        data = fs.readFileSync(ready);
      } else {
        const key = `${encoding} ${crypto.createHash('sha1').update(data).digest('hex')}`;
        if (!packed.has(key)) packed.set(key, compress(encoding, data, false));
        data = packed.get(key);
      }
      headers['Content-Encoding'] = encoding;
    }
    headers['Content-Length'] = data.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : data);
  });
}

module.exports = { createServer, pickEncoding, pack };

if (require.main === module) {
  if (process.argv[2] === '--pack') {
    pack(process.argv[3]);
    process.exit(0);
  }
  const [dir, port = '8080'] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node serve.js DIR [PORT]');
    process.exit(2);
  }
  createServer(dir).listen(Number(port), '127.0.0.1', () => {
    console.log(`Serving ${dir} on http://localhost:${port}/ (Ctrl-C ends)`);
  });
}
