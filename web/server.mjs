// A static file server for the page on 127.0.0.1 only: web/serve runs it,
// and the browser tests start one on a free port. No special headers are
// needed (the program uses no threads, so no cross-origin isolation). Files
// go gzipped to a browser that takes gzip, compressed once and kept.
import { createServer } from 'node:http';
import { readFile, readdir, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { promisify } from 'node:util';
import { gzip } from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
// The kinds of file worth compressing (a PNG is compressed already).
const packable = new Set(['.html', '.js', '.css', '.wasm', '.data', '.webmanifest']);
const gzipped = promisify(gzip);

// The path a request names, its escapes decoded; null for a request line
// that names none (not starting with "/", a malformed or invalid UTF-8
// escape, a NUL).
function requestPath(url) {
  if (typeof url !== 'string' || !url.startsWith('/')) return null;
  const raw = url.replace(/[?#].*$/s, '');
  let path;
  try {
    path = decodeURIComponent(raw);
  } catch {
    return null;
  }
  return path.includes('\0') ? null : path;
}

// Whether an Accept-Encoding header takes gzip (named or by "*", with a
// weight above 0).
function takesGzip(header) {
  if (!header) return false;
  let gzipWeight = null, anyWeight = null;
  for (const part of String(header).split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';').map((s) => s.trim());
    const q = params.find((p) => p.startsWith('q='));
    const weight = q === undefined ? 1 : Number(q.slice(2));
    if (name === 'gzip' || name === 'x-gzip') gzipWeight = weight;
    else if (name === '*') anyWeight = weight;
  }
  const weight = gzipWeight ?? anyWeight;
  return weight !== null && weight > 0;
}

// What the files of `root` weigh: { plain, gzipped } in bytes, gzipped as
// the server sends them to a browser that takes gzip.
export async function siteSizes(root) {
  let plain = 0, sent = 0;
  for (const name of await readdir(root)) {
    const file = join(root, name);
    if (!(await stat(file)).isFile()) continue;
    const body = await readFile(file);
    plain += body.length;
    sent += packable.has(extname(name)) ? Math.min(body.length, (await gzipped(body, { level: 9 })).length) : body.length;
  }
  return { plain, gzipped: sent };
}

// Serves `root` on 127.0.0.1:`port` (0: a free port). `hide` names files to
// answer 404 for (tests of a file that fails to load). Resolves to the
// server; rejects with the listening error (a port in use: EADDRINUSE).
export function serve(root, port = 0, { hide = [] } = {}) {
  const base = resolve(root);
  // Each file's gzip, kept while the file's size and time stay as they were.
  const packed = new Map();
  function packedBody(file, info) {
    let entry = packed.get(file);
    if (!entry || entry.size !== info.size || entry.mtimeMs !== info.mtimeMs) {
      const body = readFile(file).then((plain) => gzipped(plain, { level: 9 }).then((z) => ({ plain, z })));
      entry = { size: info.size, mtimeMs: info.mtimeMs, body };
      packed.set(file, entry);
      body.catch(() => { if (packed.get(file) === entry) packed.delete(file); });
    }
    return entry.body;
  }

  async function answer(req, res) {
    const path = requestPath(req.url);
    if (path === null) {
      res.writeHead(400, { 'Content-Type': 'text/plain; charset=utf-8' }).end('bad request');
      return;
    }
    const file = normalize(join(base, path === '/' ? 'index.html' : path));
    const name = file.slice(base.length + 1);
    if ((file !== base && !file.startsWith(base + sep)) || hide.includes(name) || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(404).end('not found');
      return;
    }
    let body;
    const headers = { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
    try {
      const info = await stat(file);
      if (!info.isFile()) throw new Error('not a file');
      if (packable.has(extname(file))) {
        headers.Vary = 'Accept-Encoding';
        const { plain, z } = await packedBody(file, info);
        if (takesGzip(req.headers['accept-encoding']) && z.length < plain.length) {
          headers['Content-Encoding'] = 'gzip';
          // What the body holds once unpacked: the page's loading bar counts it.
          headers['X-Decoded-Length'] = plain.length;
          body = z;
        } else {
          body = plain;
        }
      } else {
        body = await readFile(file);
      }
    } catch {
      res.writeHead(404).end('not found');
      return;
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  }

  const server = createServer((req, res) => {
    answer(req, res).catch(() => {
      if (res.headersSent) res.destroy();
      else res.writeHead(500).end('server error');
    });
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', fail);
      // A fault after the start (no descriptor left for a connection) is
      // said, and the server goes on.
      server.on('error', (err) => console.error(`web/serve: ${err.message}`));
      // The page's files compressed now, so that the first visit does not wait.
      readdir(base).then((names) => Promise.all(names.filter((n) => packable.has(extname(n))).map((n) => {
        const file = join(base, n);
        return stat(file).then((info) => info.isFile() && packedBody(file, info)).catch(() => {});
      }))).catch(() => {});
      ok(server);
    });
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [root, portText = '8070'] = process.argv.slice(2);
  const port = Number(portText);
  try {
    const server = await serve(root, port);
    console.log(`Serving the show at http://127.0.0.1:${server.address().port}/ (Ctrl+C ends)`);
  } catch (err) {
    console.error(err.code === 'EADDRINUSE' ? `web/serve: port ${portText} of 127.0.0.1 is in use; give another: web/serve PORT`
      : err.code === 'EACCES' ? `web/serve: port ${portText} is not open to this user; give one above 1023: web/serve PORT`
        : `web/serve: cannot serve on 127.0.0.1:${portText}: ${err.message}`);
    process.exit(1);
  }
}
