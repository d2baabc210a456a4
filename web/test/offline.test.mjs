// The page offline: after a first visit it loads and plays the whole show
// with its server stopped (its service worker keeps its files), and the
// files of a new build replace those it kept. On a copy of the site, served
// as web/serve serves it.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, openPage, siteDir, webDir } from './browser.mjs';
import { serve } from '../server.mjs';

const copy = mkdtempSync(join(tmpdir(), 'tessaly-offline-'));
cpSync(siteDir, copy, { recursive: true });
let browser = null, server = null;
after(async () => {
  await browser?.close();
  server?.close();
  rmSync(copy, { recursive: true, force: true });
});

const closed = (s) => new Promise((ok) => { s.close(ok); s.closeAllConnections?.(); });
const kept = (page) => page.evaluate(async () => {
  const names = await caches.keys();
  const files = names.length === 1 ? (await (await caches.open(names[0])).keys()).length : 0;
  return { names, files };
});
const version = () => /const version = '([0-9a-f]+)'/.exec(readFileSync(join(copy, 'tessaly-sw.js'), 'utf8'))[1];

test('after a first visit the page loads and plays with its server stopped, and a new build replaces what it kept', async () => {
  browser = await launch();
  server = await serve(copy, 0);
  const port = server.address().port;
  const url = `http://127.0.0.1:${port}/?autoplay&clock=virtual&silent&input=`;
  const { page, errors } = await openPage(browser, url);
  await page.waitForFunction(() => window.tessalyState.offline === 'ready', { timeout: 30000 });
  await page.waitForFunction(() => ['ended', 'failed'].includes(window.tessalyState.phase), { timeout: 60000 });
  const first = await kept(page);
  assert.deepEqual(first.names, [`tessaly-${version()}`]);
  assert.ok(first.files >= 12, `${first.files} files kept`);

  // The server stopped: the page comes from what was kept, and plays to the end.
  await closed(server);
  server = null;
  await page.reload();
  await page.waitForFunction(() => ['ended', 'failed'].includes(window.tessalyState.phase), { timeout: 60000 });
  const offline = await page.evaluate(() => ({ phase: window.tessalyState.phase, code: window.tessalyState.exitCode,
    out: window.tessalyState.stdout }));
  assert.equal(offline.phase, 'ended');
  assert.equal(offline.code, 1);
  assert.match(offline.out, /Music\.\.\.Keltor \/ Grimhold/);

  // A new build (here: its page changed, the service worker written for it
  // as the build writes it): once the browser has it, the page is the new one
  // and the old files are gone.
  const old = version();
  writeFileSync(join(copy, 'index.html'), readFileSync(join(copy, 'index.html'), 'utf8')
    .replace('<title>Vessalumine</title>', '<title>Vessalumine, rebuilt</title>'));
  const r = spawnSync('cmake', [`-DSITE=${copy}`, '-P', join(webDir, 'offline.cmake')], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  assert.notEqual(version(), old);
  server = await serve(copy, port);
  await page.reload();
  await page.waitForFunction((v) => caches.keys().then((n) => n.length === 1 && n[0] === 'tessaly-' + v), { timeout: 30000 },
    version());
  await page.reload();
  assert.equal(await page.title(), 'Vessalumine, rebuilt');
  await page.close();
  assert.deepEqual(errors, []);
});
