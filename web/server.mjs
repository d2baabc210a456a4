// A static file server for the page on 127.0.0.1 only: web/serve runs it,
// and the browser tests start one on a free port. No special headers are
// needed (the program uses no threads, so no cross-origin isolation).
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
};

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

// Serves `root` on 127.0.0.1:`port` (0: a free port). `hide` names files to
// answer 404 for (tests of a file that fails to load). Resolves to the
// server; rejects with the listening error (a port in use: EADDRINUSE).
export function serve(root, port = 0, { hide = [] } = {}) {
  const base = resolve(root);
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
    try {
      if (!(await stat(file)).isFile()) throw new Error('not a file');
      body = await readFile(file);
    } catch {
      res.writeHead(404).end('not found');
      return;
    }
    res.writeHead(200, {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Content-Length': body.length,
      'Cache-Control': 'no-cache',
    });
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
