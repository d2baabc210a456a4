// The page's own words around the program, and what is typed into its
// console panel: answers typed into the manual sound setup.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedBrowser } from './browser.mjs';
import { runNative } from './native.mjs';

const shared = sharedBrowser();

test('answers typed into the sound menu: the run the desktop makes of them', async () => {
  const answers = ['1', '2', '2', '2'];
  const page = await shared.browser.newPage();
  await page.goto(shared.url + '?setup&display=window&clock=virtual&trace=1');
  await page.waitForFunction(() => window.tessalyState.phase === 'ready', { timeout: 30000 });
  await page.click('#overlay');
  const panelEndsWith = (text) => page.waitForFunction((t) => document.getElementById('console').textContent.endsWith(t),
    { timeout: 10000 }, text);
  for (const answer of answers) {
    await panelEndsWith('-->');
    await page.keyboard.type(answer);
    await panelEndsWith('-->' + answer);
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
