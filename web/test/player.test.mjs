// The page as a player on the viewer's timeline, driven through its embed
// API from the example host page (web/page/embed-example.html) as a page
// that embeds it would: seeks by frame, time and chapter (forwards, and
// backwards by a new instance of the program) show the recorder's frame and
// answer the desktop trace's hashes; a link to a moment opens there; the
// events of a whole show come in order; a hidden page pauses and resumes
// where it was; the music after a seek is the recorder's from that frame.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { canvasOf, openPage, sharedBrowser } from './browser.mjs';
import { fnv1a64, frameLines, recordShots, recordWav } from './native.mjs';

const shared = sharedBrowser();
const retraceHz = 25175000 / (800 * 449);

// The example host page with the show's page in its frame at `query`:
// { page, show } (the frame's page), once the show's page is ready.
async function openEmbed(query) {
  const { page, errors } = await openPage(shared.browser,
    shared.url + 'embed-example.html?' + new URLSearchParams(query).toString(), { width: 900, height: 900 });
  await page.waitForFunction(() => window.tessalyEmbed.events.some((e) => e.event === 'ready'), { timeout: 30000 });
  const show = page.frames().find((f) => f.url().includes('/index.html'));
  assert.ok(show, 'the show\'s page is in the frame');
  return { page, show, errors };
}
const events = (page) => page.evaluate(() => window.tessalyEmbed.events.slice());
const send = (page, message) => page.evaluate((m) => window.tessalyEmbed.send(m), message);
// Waits for the `n`th event named `name` (from 1) and returns it.
async function nth(page, name, n, timeout = 30000) {
  await page.waitForFunction((what, count) => window.tessalyEmbed.events.filter((e) => e.event === what).length >= count,
    { timeout, polling: 20 }, name, n);
  return (await events(page)).filter((e) => e.event === name)[n - 1];
}
// The canvas as shown, one pixel of each frame pixel's block (RGBA), once
// the browser has drawn the frame.
function canvasFrame(frame) {
  return frame.evaluate(async () => {
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const c = document.getElementById('screen');
    const n = c.width / 320;
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const out = [];
    for (let y = 0; y < 200; ++y) {
      for (let x = 0; x < 320; ++x) {
        const at = (y * n * c.width + x * n) * 4;
        out.push(data[at], data[at + 1], data[at + 2], data[at + 3]);
      }
    }
    return out;
  });
}

// Seeks in the paused show, each to a frame the recorder saves: forwards
// (a replay from where the show stands) and backwards (a new instance of the
// program), by frame, by time and by chapter.
const seeks = [
  { name: 'forward by frame into the ray fan', seek: { frame: 700 }, frame: 700 },
  { name: 'forward by time into the ripple', seek: { seconds: 30 }, frame: 2103 },
  { name: 'back by chapter to the credits', seek: { chapter: 'credits' }, frame: 1543 },
  { name: 'back by frame into the first cube', seek: { frame: 300 }, frame: 300 },
  { name: 'forward by chapter to the ripple', seek: { chapter: 'ripple' }, frame: 2533 },
  { name: 'back by time into the wave', seek: { seconds: 12.5 }, frame: 877 },
  { name: 'to the last frame', seek: { frame: 3022 }, frame: 3022 },
  { name: 'back to the first frame', seek: { frame: 1 }, frame: 1 },
];

test('seeks while paused show the recorder\'s frame and answer the desktop trace\'s hashes', async () => {
  const shots = recordShots(seeks.map((s) => s.frame));
  const native = frameLines();
  const { page, show, errors } = await openEmbed({ t: '0' });
  await nth(page, 'pause', 1);
  let seeked = 0, answers = 0;
  for (const c of seeks) {
    const before = Date.now();
    await send(page, { command: 'seek', ...c.seek });
    const done = await nth(page, 'seeked', ++seeked);
    const ms = Date.now() - before;
    await send(page, { command: 'state' });
    const answer = await nth(page, 'state', ++answers);
    console.log(`${c.name}: frame ${done.frame} in ${ms} ms`);
    assert.equal(done.frame, c.frame, c.name);
    assert.equal(answer.frame, c.frame, c.name);
    assert.equal(answer.paused, true, c.name);
    const shot = shots[c.frame];
    assert.deepEqual(await canvasFrame(show), canvasOf(shot.screen, shot.dac),
      `${c.name}: the canvas is the recorder's frame ${c.frame}`);
    assert.equal(answer.screen, fnv1a64(shot.screen), c.name);
    assert.equal(answer.dac, fnv1a64(shot.dac), c.name);
    // The desktop trace has these hashes where frame F begins: on its first
    // line (a retrace waited for) or the line before (a flip that waits).
    const first = native.linesBefore[c.frame - 1];
    const near = [native.lines[first - 1], native.lines[first]].map((l) => (l || '').replace(/^\S+ /, ''));
    assert.ok(near.includes(`${answer.screen} ${answer.dac}`), `${c.name}: ${near} has ${answer.screen} ${answer.dac}`);
  }
  const instances = await show.evaluate(() => window.tessalyState.instances);
  await page.close();
  assert.deepEqual(errors, []);
  // The first instance, the look ahead for the chapters, its return, and
  // one for each seek backwards.
  assert.equal(instances, 3 + seeks.filter((c, i) => i > 0 && c.frame < seeks[i - 1].frame).length);
});

test('a link to a chapter opens paused at its first frame behind the start overlay, and plays from there', async () => {
  const shots = recordShots([1543]);
  const { page, show, errors } = await openEmbed({ t: 'credits' });
  const paused = await nth(page, 'pause', 1);
  assert.equal(paused.frame, 1543);
  assert.equal(paused.chapter, 'credits');
  assert.equal(await show.$eval('#overlay', (e) => !e.hidden && e.classList.contains('over-frame')), true);
  assert.deepEqual(await canvasFrame(show), canvasOf(shots[1543].screen, shots[1543].dac));
  // The page's link to this moment opens here again.
  await show.click('#link');
  const link = new URL(await show.evaluate(() => window.tessalyState.link));
  const t = Number(link.searchParams.get('t'));
  assert.equal(link.pathname, '/index.html');
  assert.equal(Math.floor(t * retraceHz + 1e-9) + 1, 1543, `t=${t} is frame 1543`);
  await show.click('#overlay');
  const played = await nth(page, 'play', 1);
  assert.equal(played.frame, 1543);
  await page.close();
  assert.deepEqual(errors, []);
});

test('the events of a whole show come in order: ready, play, each chapter, ended', async () => {
  const { page, show, errors } = await openEmbed({ autoplay: '', clock: 'virtual', input: '' });
  await nth(page, 'ended', 1, 60000);
  const all = await events(page);
  const seconds = await show.evaluate(() => (window.tessalyState.endedAt - window.tessalyState.startedAt) / 1000);
  await page.close();
  assert.deepEqual(errors, []);
  const named = all.filter((e) => e.event !== 'timeupdate').map((e) => (e.event === 'chapter' ? 'chapter ' + e.chapter : e.event));
  assert.deepEqual(named, ['ready', 'play', 'chapter throb', 'chapter alight', 'chapter dying', 'chapter fan', 'chapter wave',
    'chapter cube', 'chapter pulses', 'chapter credits', 'chapter ripple', 'ended']);
  const starts = all.filter((e) => e.event === 'chapter').map((e) => e.frame);
  assert.deepEqual(starts, [1, 254, 478, 502, 1002, 1202, 1403, 1543, 2533]);
  const updates = all.filter((e) => e.event === 'timeupdate').length;
  assert.ok(updates <= 4 * seconds + 1, `${updates} time updates in ${seconds} s`);
});

test('a hidden page pauses the show and its music, and resumes where it was', async () => {
  const { page, errors } = await openPage(shared.browser, shared.url + '?autoplay&rate=44100');
  await page.waitForFunction(() => window.tessalyState.frames.at(-1) > 150, { timeout: 30000 });
  // The browser's window minimized: the page is hidden.
  const cdp = await page.createCDPSession();
  const { windowId } = await cdp.send('Browser.getWindowForTarget');
  await cdp.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'minimized' } });
  // (The first pause also looks ahead for the chapters: the PC rebuilt twice.)
  // (A hidden page draws no frames: the waits poll.)
  await page.waitForFunction(() => document.hidden && window.tessalyState.events.some((e) => e.event === 'pause'),
    { timeout: 10000, polling: 50 });
  const at = await page.evaluate(() => ({ frame: window.tessalyState.frames.at(-1), pushed: window.tessalyState.audio.pushed,
    shown: window.tessalyState.frames.length }));
  await new Promise((r) => setTimeout(r, 1500));
  const still = await page.evaluate(() => ({ frame: window.tessalyState.frames.at(-1), pushed: window.tessalyState.audio.pushed }));
  assert.equal(still.frame, at.frame, 'the show stood while hidden');
  assert.equal(still.pushed, at.pushed, 'the music stood while hidden');
  await cdp.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'normal' } });
  const shownAgain = Date.now();
  await page.waitForFunction((n) => window.tessalyState.frames.length > n + 70, { timeout: 10000, polling: 50 }, at.shown);
  const s = await page.evaluate(() => ({ frames: window.tessalyState.frames, events: window.tessalyState.events }));
  const playedFor = (Date.now() - shownAgain) / 1000;
  await page.close();
  assert.deepEqual(errors, []);
  // The frames shown after it: on from the one it stood at (shown again as
  // it plays on), never back, and no further than the time since it was
  // shown again: the hidden time is not skipped.
  const after = s.frames.slice(at.shown);
  assert.equal(after[0], at.frame, `the first frame after it: ${after.slice(0, 5)}`);
  assert.ok(after.every((f, i) => i === 0 || f >= after[i - 1]), 'the frames go on');
  const last = after.at(-1);
  assert.ok(last - at.frame <= playedFor * 70.086 + 2, `frame ${last} ${playedFor} s after frame ${at.frame}`);
  const named = s.events.filter((e) => e.event === 'pause' || e.event === 'play').map((e) => `${e.event} ${e.frame}`);
  assert.deepEqual(named.slice(-2), [`pause ${at.frame}`, `play ${at.frame}`]);
});

// The page's music from where it plays after `act`, against the recorder's
// from `frame`: sample for sample, found within two samples of its place.
function sameMusic(pcm, wav, frame) {
  const web = Int16Array.from(pcm);
  const expected = Math.round(((frame - 1) * 44100) / retraceHz);
  for (let at = expected - 2; at <= expected + 2; ++at) {
    let same = true;
    for (let j = 0; j < web.length && same; ++j) same = web[j] === wav[at * 2 + j];
    if (same) return at;
  }
  return -1;
}

test('the music after a seek is the recorder\'s from that frame, sample for sample', async () => {
  const wav = recordWav();
  const frames = 44100;   // a second of music after each seek
  const { page, errors } = await openPage(shared.browser,
    shared.url + '?' + new URLSearchParams({ t: 'credits', rate: '44100', pcm: String(frames) }).toString());
  await page.waitForFunction(() => window.tessalyState.timeline && window.tessalyState.timeline.paused, { timeout: 30000 });
  await page.click('#overlay');
  await page.waitForFunction(() => window.tessalyState.pcm !== null, { timeout: 10000, polling: 50 });
  const fromCredits = await page.evaluate(() => window.tessalyState.pcm);
  // A seek backwards while playing: a new instance, whose music goes on
  // from the frame it went to.
  await page.evaluate(() => window.postMessage({ target: 'tessaly', command: 'seek', frame: 400 }, '*'));
  await page.waitForFunction(() => window.tessalyState.events.some((e) => e.event === 'seeked') && window.tessalyState.pcm !== null,
    { timeout: 10000, polling: 50 });
  const fromFrame400 = await page.evaluate(() => window.tessalyState.pcm);
  const seekedTo = await page.evaluate(() => window.tessalyState.events.find((e) => e.event === 'seeked').frame);
  await page.close();
  assert.deepEqual(errors, []);
  assert.equal(seekedTo, 400);
  assert.notEqual(sameMusic(fromCredits, wav, 1543), -1, 'the music from the credits is the recorder\'s');
  assert.notEqual(sameMusic(fromFrame400, wav, 400), -1, 'the music after the seek back is the recorder\'s from frame 400');
});
