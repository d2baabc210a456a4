// The page's server as web/serve runs it (node web/server.mjs SITE PORT, a
// process of its own) over a small folder of files: a request it cannot
// read is answered and the next one still served, a port in use is one line
// and a failed exit, and files go gzipped exactly to the clients that take
// gzip. No browser.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, utimesSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';

const serverScript = join(dirname(fileURLToPath(import.meta.url)), '..', 'server.mjs');

// The site: a page, a script that compresses well, and a picture (never
// compressed).
const site = mkdtempSync(join(tmpdir(), 'tessaly-serve-'));
const files = {
  'index.html': '<!doctype html><title>page</title>\n',
  'tessaly.js': 'console.log("tessaly");\n'.repeat(400),
  'shot.png': Buffer.from([137, 80, 78, 71, 13, 10, 26, 10, 1, 2, 3]),
};
for (const [name, body] of Object.entries(files)) writeFileSync(join(site, name), body);

const started = [];
after(() => {
  for (const child of started) child.kill();
  rmSync(site, { recursive: true, force: true });
});

// Starts the server on `port` (0: a free one). Resolves to { child, port }
// once it says its address, or to { child, code, stderr } when it ends first.
function startServer(port = 0) {
  const child = spawn(process.execPath, [serverScript, site, String(port)], { stdio: ['ignore', 'pipe', 'pipe'] });
  started.push(child);
  let stdout = '', stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  return new Promise((ok) => {
    child.stdout.on('data', (d) => {
      stdout += d;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(stdout);
      if (m) ok({ child, port: Number(m[1]) });
    });
    child.on('exit', (code) => ok({ child, code, stderr }));
  });
}

// One request with the path exactly as written. Resolves to
// { status, headers, body }.
function get(port, path, headers = {}, method = 'GET') {
  return new Promise((ok, fail) => {
    const req = request({ host: '127.0.0.1', port, path, method, headers, agent: false }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on('error', fail);
    req.end();
  });
}

test('a request the server cannot read is answered, and the next one is served', async () => {
  const { port, code, stderr } = await startServer();
  assert.equal(code, undefined, `the server did not start: ${stderr}`);
  for (const c of [
    { path: '/%zz', status: 400 },                   // not hex
    { path: '/%', status: 400 },                     // cut short
    { path: '/%ff', status: 400 },                   // not UTF-8
    { path: '/%C0%AF', status: 400 },                // an overlong "/"
    { path: '/%E0%A4%A', status: 400 },              // a character cut short
    { path: '//', status: 404 },                     // no host, no file
    { path: '/index.html%00', status: 400 },         // a NUL
    { path: '/..%2F..%2Fetc%2Fpasswd', status: 404 },  // outside the site
  ]) {
    const bad = await get(port, c.path);
    assert.equal(bad.status, c.status, `${c.path}: ${bad.status}`);
    const good = await get(port, '/');
    assert.equal(good.status, 200, `the request after ${c.path}`);
    assert.equal(good.body.toString(), files['index.html']);
  }
});

test('a port in use: one line on stderr and a failed exit', async () => {
  const first = await startServer();
  const second = await startServer(first.port);
  assert.notEqual(second.code, undefined, 'a second server started on the same port');
  assert.notEqual(second.code, 0);
  assert.equal(second.stderr, `web/serve: port ${first.port} of 127.0.0.1 is in use; give another: web/serve PORT\n`);
  assert.equal((await get(first.port, '/')).status, 200, 'the first server serves on');
});

test('files go gzipped to a client that takes gzip, plain to the others', async () => {
  const { port } = await startServer();
  for (const c of [
    { name: 'a browser', accept: 'gzip, deflate, br', gzip: true },
    { name: 'anything', accept: '*', gzip: true },
    { name: 'no Accept-Encoding', accept: undefined, gzip: false },
    { name: 'identity only', accept: 'identity', gzip: false },
    { name: 'gzip refused', accept: 'br, gzip;q=0', gzip: false },
  ]) {
    const headers = c.accept === undefined ? {} : { 'Accept-Encoding': c.accept };
    const r = await get(port, '/tessaly.js', headers);
    assert.equal(r.status, 200, c.name);
    assert.equal(r.headers.vary, 'Accept-Encoding', c.name);
    assert.equal(Number(r.headers['content-length']), r.body.length, c.name);
    assert.equal(r.headers['content-encoding'], c.gzip ? 'gzip' : undefined, c.name);
    const plain = c.gzip ? gunzipSync(r.body) : r.body;
    assert.equal(plain.toString(), files['tessaly.js'], c.name);
    if (c.gzip) {
      assert.ok(r.body.length < plain.length / 10, `${c.name}: ${r.body.length} bytes for ${plain.length}`);
      assert.equal(Number(r.headers['x-decoded-length']), plain.length, c.name);
      const head = await get(port, '/tessaly.js', headers, 'HEAD');
      assert.equal(head.headers['content-length'], r.headers['content-length'], `${c.name}: HEAD`);
    }
  }
  const png = await get(port, '/shot.png', { 'Accept-Encoding': 'gzip' });
  assert.equal(png.headers['content-encoding'], undefined, 'a PNG goes as it is');
  assert.deepEqual(png.body, files['shot.png']);
});

test('a file rebuilt while the server runs is served as it is now, gzipped or not', async () => {
  const { port } = await startServer();
  assert.equal(gunzipSync((await get(port, '/tessaly.js', { 'Accept-Encoding': 'gzip' })).body).toString(), files['tessaly.js']);
  const rebuilt = 'console.log("rebuilt");\n'.repeat(300);
  writeFileSync(join(site, 'tessaly.js'), rebuilt);
  const later = new Date(Date.now() + 5000);
  utimesSync(join(site, 'tessaly.js'), later, later);
  try {
    assert.equal(gunzipSync((await get(port, '/tessaly.js', { 'Accept-Encoding': 'gzip' })).body).toString(), rebuilt);
    assert.equal((await get(port, '/tessaly.js')).body.toString(), rebuilt);
  } finally {
    writeFileSync(join(site, 'tessaly.js'), files['tessaly.js']);
  }
});
