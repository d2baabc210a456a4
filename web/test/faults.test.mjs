// Faults outside the program give a clear message in the page and no hang:
// a file of the page that fails to load, a browser without WebAssembly, and
// sound that the browser does not allow (the show then runs silent, as the
// desktop does when its audio device cannot be opened).
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, site, play } from './browser.mjs';
import { runNative } from './native.mjs';

const opened = [];
after(async () => {
  for (const o of opened) await o.close();
});

async function failedPage(hide, before) {
  const browser = await launch();
  const served = await site(hide);
  opened.push(browser, { close: async () => served.server.close() });
  const page = await browser.newPage();
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(served.url);
  await page.waitForFunction(() => window.tessalyState.phase !== 'loading', { timeout: 30000 });
  return page.evaluate(() => ({ phase: window.tessalyState.phase, message: document.getElementById('message').textContent,
    shown: !document.getElementById('message').hidden }));
}

test('a data package that fails to load is named in the page', async () => {
  const r = await failedPage(['tessaly.data']);
  assert.equal(r.phase, 'failed');
  assert.ok(r.shown);
  assert.equal(r.message, 'The show cannot start: could not load tessaly.data (HTTP 404).');
});

test('the program\'s WebAssembly failing to load is named in the page', async () => {
  const r = await failedPage(['tessaly.wasm']);
  assert.equal(r.phase, 'failed');
  assert.equal(r.message, 'The show cannot start: could not load tessaly.wasm (HTTP 404).');
});

test('a browser without WebAssembly is told so', async () => {
  const r = await failedPage([], () => { delete window.WebAssembly; });
  assert.equal(r.phase, 'failed');
  assert.equal(r.message, 'The show cannot start: this browser cannot run WebAssembly, which the show needs.');
});

test('sound the browser does not allow: a message, and the show as the desktop plays it without a device', async () => {
  // A browser that wants a gesture and has none keeps the page's audio
  // context suspended, and its resume() waits for a gesture that never
  // comes. Headless chromium here lets the sound start all the same, whatever
  // autoplay policy it is given (20 launches of 20 under
  // document-user-activation-required and user-gesture-required), so the
  // page's context is held as such a browser holds it.
  const refusing = () => {
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(options) {
        super(options);
        this.suspend();
      }
      resume() { return new Promise(() => {}); }
    };
  };
  const browser = await launch();
  const served = await site();
  opened.push(browser, { close: async () => served.server.close() });
  const { page, state, errors } = await play(browser, served.url,
    { autostart: '', display: 'window', clock: 'virtual', trace: '1', input: '' }, { click: false, before: refusing });
  await page.close();
  assert.deepEqual(errors, []);
  assert.ok(state.audio.refused, `the sound was not refused: ${JSON.stringify(state.messages)}, ${JSON.stringify(state.audio)}`);
  assert.deepEqual(state.messages, ['The browser did not allow sound to start: the show plays without sound.']);
  const native = runNative({ audio: 'none-such' });
  assert.match(native.stdout, /Sound device does not respond/);
  assert.equal(state.stdout, native.stdout);
  assert.equal(state.trace, native.trace);
  assert.equal(state.exitCode, native.code);
});
