// The player for everyone: no violation of WCAG 2.1 levels A and AA that
// axe-core finds (at the start overlay and paused in the show), every
// control reachable by Tab, and each one usable with Enter or the arrows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { openPage, sharedBrowser } from './browser.mjs';

const shared = sharedBrowser();
const axeSource = createRequire(import.meta.url)('axe-core').source;

async function violations(page) {
  await page.addScriptTag({ content: axeSource });
  const found = await page.evaluate(async () => {
    const r = await window.axe.run(document, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } });
    return r.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
  });
  return found;
}

// The page opened paused in the show at the credits, behind the overlay.
async function pausedAtTheCredits() {
  const { page, errors } = await openPage(shared.browser, shared.url + '?t=credits&rate=44100',
    { width: 1024, height: 800 });
  await page.waitForFunction(() => window.tessalyState.events.some((e) => e.event === 'pause'), { timeout: 30000 });
  return { page, errors };
}

test('no violations of WCAG 2.1 A and AA at the start and paused in the show', async () => {
  const page = await shared.browser.newPage();
  await page.goto(shared.url);
  await page.waitForFunction(() => window.tessalyState.phase === 'ready', { timeout: 30000 });
  assert.deepEqual(await violations(page), [], 'at the start overlay');
  await page.close();
  const paused = await pausedAtTheCredits();
  await paused.page.click('#overlay');
  await paused.page.waitForFunction(() => window.tessalyState.events.some((e) => e.event === 'play'), { timeout: 10000 });
  await paused.page.keyboard.press('Tab');
  await paused.page.keyboard.press('Space');   // on the controls: the pause
  await paused.page.waitForFunction(() => window.tessalyState.events.filter((e) => e.event === 'pause').length >= 2,
    { timeout: 10000 });
  assert.deepEqual(await violations(paused.page), [], 'paused in the show');
  await paused.page.close();
  assert.deepEqual(paused.errors, []);
});

const controlIds = ['play', 'frame-back', 'frame-step', 'position', 'speed', 'loop', 'mute', 'volume', 'full', 'shot', 'link'];

test('every control is reached by Tab and works with Enter or the arrows', async () => {
  const { page, errors } = await pausedAtTheCredits();
  const focused = () => page.evaluate(() => document.activeElement && document.activeElement.id);
  const reached = new Set();
  for (let i = 0; i < 20; ++i) {
    await page.keyboard.press('Tab');
    reached.add(await focused());
  }
  for (const id of controlIds) assert.ok(reached.has(id), `${id} is reached by Tab (reached: ${[...reached]})`);
  const focus = (id) => page.focus('#' + id);
  const count = (name) => page.evaluate((n) => window.tessalyState.events.filter((e) => e.event === n).length, name);
  const until = (fn, ...args) => page.waitForFunction(fn, { timeout: 10000, polling: 20 }, ...args);
  const frame = () => page.evaluate(() => window.tessalyState.frames.at(-1));

  // Play with Enter (the start overlay's gesture too), then pause it again.
  await focus('play');
  await page.keyboard.press('Enter');
  await until(() => window.tessalyState.events.some((e) => e.event === 'play'));
  await page.keyboard.press('Enter');
  await until(() => window.tessalyState.events.filter((e) => e.event === 'pause').length >= 2);
  const at = await frame();
  // The frame steps.
  let seeked = await count('seeked');
  await focus('frame-step');
  await page.keyboard.press('Enter');
  await until((n) => window.tessalyState.events.filter((e) => e.event === 'seeked').length > n, seeked);
  assert.equal(await frame(), at + 1, 'a frame forward');
  seeked = await count('seeked');
  await focus('frame-back');
  await page.keyboard.press('Enter');
  await until((n) => window.tessalyState.events.filter((e) => e.event === 'seeked').length > n, seeked);
  assert.equal(await frame(), at, 'a frame back');
  // The position: the arrows five seconds, Page Down the next chapter.
  seeked = await count('seeked');
  await focus('position');
  await page.keyboard.press('ArrowRight');
  await until((n) => window.tessalyState.events.filter((e) => e.event === 'seeked').length > n, seeked);
  assert.equal(await frame(), at + Math.round(5 * 25175000 / (800 * 449)), 'five seconds on');
  seeked = await count('seeked');
  await page.keyboard.press('PageDown');
  await until((n) => window.tessalyState.events.filter((e) => e.event === 'seeked').length > n, seeked);
  assert.equal(await frame(), 2533, 'the next chapter: the ripple');
  assert.match(await page.$eval('#position', (e) => e.getAttribute('aria-valuetext')), /^0:36\.1 of 0:43\.1, ripple$/);
  // Speed, the loop, mute and volume.
  await focus('speed');
  await page.keyboard.press('Enter');
  await until(() => window.tessalyState.timeline && window.tessalyState.timeline.speed === 2);
  assert.equal(await page.$eval('#speed', (e) => e.getAttribute('aria-label')), 'Speed 1/2');
  await focus('loop');
  await page.keyboard.press('Enter');
  await until(() => window.tessalyState.timeline && window.tessalyState.timeline.loop);
  assert.equal(await page.$eval('#loop', (e) => e.getAttribute('aria-pressed')), 'true');
  await focus('mute');
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#mute', (e) => e.getAttribute('aria-pressed')), 'true');
  await focus('volume');
  await page.keyboard.press('ArrowLeft');
  assert.equal(await page.$eval('#volume', (e) => e.value), '95');
  // The screenshot, the link, full screen.
  await focus('shot');
  await page.keyboard.press('Enter');
  await until(() => window.tessalyState.shots.length === 1);
  await focus('link');
  await page.keyboard.press('Enter');
  await until(() => window.tessalyState.link !== null);
  await focus('full');
  await page.keyboard.press('Enter');
  await until(() => document.fullscreenElement && document.fullscreenElement.id === 'player');
  await page.close();
  assert.deepEqual(errors, []);
});
