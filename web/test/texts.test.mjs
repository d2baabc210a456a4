// The page's own words around the program: the box at the end, a refused
// URL parameter named as the page's parameter rather than the program's
// variable, the note by the console panel on how the page opens the manual
// sound setup, and the cursor where a typed answer of that setup goes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedBrowser, play } from './browser.mjs';
import { runNative } from './native.mjs';

const shared = sharedBrowser();

const panelText = (page) => page.$eval('#console', (e) => e.textContent);
const shown = (page, id) => page.$eval(id, (e) => !e.hidden && getComputedStyle(e).display !== 'none');

test('the end box says the show has ended and the original\'s exit code', async () => {
  const { page, state } = await play(shared.browser, shared.url,
    { display: 'window', clock: 'virtual', input: '', keys: '1300:x' });
  const text = await page.$eval('#ended-text', (e) => e.textContent);
  await page.close();
  assert.equal(state.exitCode, 1);
  assert.equal(text, 'The show has ended. The original always ends with exit code 1.');
});

// Each stand-in setting the program refuses, given as a URL parameter: the
// panel names the parameter, the program's own output is the desktop's.
for (const c of [
  { param: 'clock', value: 'banana', line: 'tessaly: the URL parameter clock must be real or virtual, not "banana"' },
  { param: 'display', value: 'tv', line: 'tessaly: the URL parameter display must be window or none, not "tv"' },
  { param: 'pace', value: 'slow', line: 'tessaly: the URL parameter pace must be period or fast, not "slow"' },
  { param: 'failalloc', value: '0',
    line: 'tessaly: the URL parameter failalloc must be a request number from 1 to 2147483647, not "0"' },
  { param: 'screenshot', value: 'big', line: 'tessaly: the URL parameter screenshot must be shaped or raw, not "big"' },
  { param: 'keys', value: '12x:q', line: /^tessaly: the URL parameter keys: \S/ },
]) {
  test(`a refused ?${c.param}= is named as the page's parameter`, async () => {
    const { page, state } = await play(shared.browser, shared.url, { input: '', [c.param]: c.value });
    // One line, which the 80 columns of the panel wrap.
    const text = (await panelText(page)).trim().replace(/\n/g, '');
    const endText = await page.$eval('#ended-text', (e) => e.textContent);
    await page.close();
    assert.equal(state.phase, 'ended');
    if (typeof c.line === 'string') assert.equal(text, c.line);
    else assert.match(text, c.line);
    assert.doesNotMatch(text, /TESSALY_/);
    assert.equal(endText, `The program ended with exit code ${state.exitCode}.`);
    // What the program itself wrote is the desktop's, variable and all.
    const variable = { clock: 'TESSALY_CLOCK', display: 'TESSALY_DISPLAY', pace: 'TESSALY_PACE',
      failalloc: 'TESSALY_FAIL_ALLOC', screenshot: 'TESSALY_SHOT', keys: 'TESSALY_KEYS' }[c.param];
    const native = runNative({ env: { [variable]: c.value } });
    assert.equal(state.exitCode, native.code);
    assert.equal(state.stderr, native.stderr);
    assert.match(native.stderr, new RegExp(variable));
  });
}

test('the panel notes ?setup by the program\'s "tessaly -h" line', async () => {
  const page = await shared.browser.newPage();
  await page.goto(shared.url + '?silent');
  await page.waitForFunction(() => window.tessalyState.phase === 'ready', { timeout: 30000 });
  await page.click('#overlay');
  await page.waitForFunction(() => document.getElementById('console').textContent.includes('manual sound setup'),
    { timeout: 10000 });
  assert.match(await panelText(page), /^tessaly -h for manual sound setup$/m);
  assert.ok(await shown(page, '#console-note'), 'the note is shown');
  assert.equal(await page.$eval('#console-note', (e) => e.textContent),
    'This page\'s manual sound setup: add ?setup to the address.');
  assert.equal(await page.$eval('#console-note a', (e) => e.getAttribute('href')), '?setup');
  await page.close();
});

test('answers typed into the sound menu: a cursor where each goes, and the run the desktop makes of them', async () => {
  const answers = ['1', '2', '2', '2'];
  const page = await shared.browser.newPage();
  await page.goto(shared.url + '?setup&display=window&clock=virtual&trace=1');
  await page.waitForFunction(() => window.tessalyState.phase === 'ready', { timeout: 30000 });
  await page.click('#overlay');
  // The text on the cursor's line before it.
  const cursorAfter = (text) => page.waitForFunction((t) => {
    const cursor = document.querySelector('#console .cursor');
    if (!cursor) return false;
    const range = document.createRange();
    range.setStart(document.getElementById('console'), 0);
    range.setEndBefore(cursor);
    return range.toString().split('\n').pop() === t;
  }, { timeout: 10000 }, text);
  assert.equal(await shown(page, '#console-note'), false, 'no note in the setup');
  for (const answer of answers) {
    await cursorAfter('-->');
    await page.keyboard.type(answer);
    await cursorAfter('-->' + answer);
    await page.keyboard.press('Enter');
  }
  await page.waitForFunction(() => ['ended', 'failed'].includes(window.tessalyState.phase), { timeout: 120000 });
  const state = await page.evaluate(() => window.tessalyState);
  await page.close();
  const native = runNative({ args: ['-h'], input: answers.map((a) => a + '\n').join('') });
  assert.equal(state.exitCode, native.code);
  assert.equal(state.stdout, native.stdout);
  assert.equal(state.trace, native.trace);
});
