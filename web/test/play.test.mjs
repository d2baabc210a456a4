// The show as a person watches it, on the real clock: the start overlay, the
// console text before and after, the whole show in its time at the VGA's
// 70.086 Hz, the music mixed as the desktop's recorder mixes it (every sample
// equal) with no underrun once it plays, the exit status; keys typed into the
// page; the download: its size as served (every file of the site), gzipped,
// and the loading bar.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { gunzipSync } from 'node:zlib';
import { readdirSync } from 'node:fs';
import { openPage, sharedBrowser, siteDir } from './browser.mjs';
import { recordWav } from './native.mjs';

const shared = sharedBrowser();

async function open(query = {}) {
  const { page, errors } = await openPage(shared.browser, shared.url + '?' + new URLSearchParams(query).toString(),
    { width: 1024, height: 800 });
  await page.waitForFunction(() => window.tessalyState.phase === 'ready', { timeout: 30000 });
  return { page, errors };
}
const ended = (page, timeout = 90000) =>
  page.waitForFunction(() => ['ended', 'failed'].includes(window.tessalyState.phase), { timeout, polling: 250 });

test('the whole show on the real clock, with its music and console text', async () => {
  const pcmFrames = 44100 * 4;
  const { page, errors } = await open({ rate: '44100', pcm: String(pcmFrames) });
  assert.equal(await page.$eval('#overlay-text', (e) => e.textContent), 'Click or press a key to start');
  await page.click('#overlay');
  await page.waitForFunction(() => window.tessalyState.presents > 0, { timeout: 5000 });
  assert.equal(await page.$eval('#overlay', (e) => getComputedStyle(e).display), 'none', 'the overlay is gone');
  await ended(page);
  const s = await page.evaluate(() => ({ ...window.tessalyState }));   // the PCM is joined as it is read
  const shownText = await page.$eval('#console', (e) => e.textContent);
  const endText = await page.$eval('#ended-text', (e) => e.textContent);
  await page.close();
  assert.deepEqual(errors, []);
  assert.equal(s.exitCode, 1);
  assert.equal(endText, 'The show has ended. The original always ends with exit code 1.');
  assert.match(s.stdout, /^tessaly -h for manual sound setup\n\nAutodetecting sound\.\.\.Done\nBLASTER = A220 I5 D1\n/);
  assert.match(shownText, /Music\.\.\.Keltor \/ Grimhold/);
  const total = (s.endedAt - s.startedAt) / 1000, shown = (s.closedAt - s.openedAt) / 1000;
  const hz = (s.presentsAtClose - s.presentsAtOpen) / shown;
  console.log(`show ${total.toFixed(2)} s, picture ${shown.toFixed(2)} s at ${hz.toFixed(3)} Hz, first frame ` +
    `${s.firstFrameMs.toFixed(0)} ms, underruns ${s.audio.underruns} at ms ${s.audio.underrunAt}, ` +
    `queued at most ${s.audio.maxQueuedMs.toFixed(1)} ms`);
  assert.ok(total >= 43 && total <= 45, `the whole show took ${total} s`);
  assert.ok(Math.abs(hz - 70.086) / 70.086 < 0.01, `retraces shown at ${hz} Hz`);
  assert.ok(s.firstFrameMs < 2000, `first frame ${s.firstFrameMs} ms after the click`);
  assert.equal(s.audio.kind, 'worklet');
  // The most the worklet held at once. The page's thread is busiest while the
  // picture first comes up (on a loaded machine of two cores the output can
  // still run dry then); from the second second on it never does.
  assert.ok(s.audio.maxQueuedMs <= 50, `up to ${s.audio.maxQueuedMs} ms queued`);
  assert.deepEqual(s.audio.underrunAt.filter((t) => t > 1000), []);

  // The music as mixed for the page against the recorder's, which starts
  // with the picture: found by its first 32 samples, then sample by sample.
  // Both read the module a retrace's worth at a time from the music's start,
  // so every sample is the same.
  const wav = recordWav();
  const web = Int16Array.from(s.pcm);
  const key = wav.subarray(0, 32).join(',');
  let at = -1;
  for (let i = 0; i + 32 <= web.length && at < 0; ++i) if (web.subarray(i, i + 32).join(',') === key) at = i;
  assert.ok(at >= 0, 'the recorder\'s first samples are in the page\'s mix');
  const n = web.length - at;
  assert.ok(n > 44100 * 2 * 3, 'three seconds and more to compare');
  let differ = 0, first = -1;
  for (let j = 0; j < n; ++j) {
    if (web[at + j] === wav[j]) continue;
    if (first < 0) first = j;
    ++differ;
  }
  console.log(`music: ${n} samples compared, ${differ} differ`);
  assert.equal(differ, 0, `${differ} of ${n} samples differ, the first at ${first}: ${web[at + first]} against ${wav[first]}`);
});

test('keys typed into the page: q ends the first cube scene, another key skips the rest', async () => {
  const { page, errors } = await open({ silent: '' });
  await page.keyboard.press('Enter');   // the starting gesture, not a key of the show
  await page.waitForFunction(() => window.tessalyState.presents > 200, { timeout: 10000 });
  await page.keyboard.press('q');
  await page.waitForFunction(() => window.tessalyState.presents > 1000, { timeout: 30000 });
  const before = await page.evaluate(() => window.tessalyState.presents);
  await page.keyboard.press('x');
  await ended(page, 30000);
  const s = await page.evaluate(() => window.tessalyState);
  await page.close();
  assert.deepEqual(errors, []);
  assert.equal(s.exitCode, 1);
  assert.match(s.stdout, /BLASTER not set/);
  const total = (s.endedAt - s.startedAt) / 1000;
  assert.ok(total < 35, `q and a skip shorten the show (${total} s)`);
  assert.ok(s.presentsAtClose - before < 600, 'the show ends soon after the skip key');
});

// One file of the served page, asked for gzipped: { encoding, sent, plain }.
function fetchGzipped(url) {
  return new Promise((ok, fail) => {
    request(url, { headers: { 'Accept-Encoding': 'gzip' }, agent: false }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => {
        const body = Buffer.concat(parts);
        const encoding = res.headers['content-encoding'];
        ok({ encoding, sent: body.length, plain: encoding === 'gzip' ? gunzipSync(body).length : body.length });
      });
    }).on('error', fail).end();
  });
}

test('the page goes gzipped, under 1.5 MB in all', async () => {
  let sent = 0, plain = 0;
  const sizes = {};
  // Every file of the site; the icons are PNG, compressed already.
  for (const f of readdirSync(siteDir).sort()) {
    const r = await fetchGzipped(shared.url + f);
    assert.equal(r.encoding, f.endsWith('.png') ? undefined : 'gzip', f);
    sizes[f] = r.sent;
    sent += r.sent;
    plain += r.plain;
  }
  console.log('gzip sizes', JSON.stringify(sizes), 'total', sent, 'of', plain);
  assert.ok(sent < 1.5 * 1024 * 1024, `${sent} bytes`);
});

test('the browser loads the page gzipped, and the loading bar counts the unpacked bytes up to 100 %', async () => {
  const page = await shared.browser.newPage();
  const encodings = {};
  page.on('response', (r) => { encodings[new URL(r.url()).pathname] = r.headers()['content-encoding']; });
  await page.evaluateOnNewDocument(() => {
    window.barSeen = [];
    new MutationObserver((changes) => {
      for (const c of changes) if (c.target.id === 'bar') window.barSeen.push(Number(c.target.getAttribute('aria-valuenow')));
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['aria-valuenow'] });
  });
  await page.goto(shared.url);
  await page.waitForFunction(() => window.tessalyState.phase === 'ready', { timeout: 30000 });
  const seen = await page.evaluate(() => window.barSeen);
  await page.close();
  assert.equal(encodings['/tessaly.wasm'], 'gzip');
  assert.equal(encodings['/tessaly.data'], 'gzip');
  assert.ok(seen.length > 0, 'the bar moved');
  assert.ok(seen.every((v) => v >= 0 && v <= 100), `the bar showed ${Math.max(...seen)} %`);
  assert.equal(seen[seen.length - 1], 100);
});
