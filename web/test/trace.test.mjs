// The page's program runs the very same show as the desktop build: on the
// virtual clock in headless chromium, its trace (every mode switch, flip,
// retrace and engine call), its console text and its exit code equal the
// desktop headless program's, byte for byte, for key scripts, the manual
// sound menu, a silent run and faults.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedBrowser, play } from './browser.mjs';
import { runNative } from './native.mjs';

const shared = sharedBrowser();

const cases = [
  { name: 'the whole show, no keys' },
  { name: 'q ends each cube scene', keys: '150:q,700:q' },
  { name: 'a rewinds the first cube scene, then q', keys: '120:a,260:q' },
  { name: 'any other key skips to the end', keys: '1300:x' },
  { name: 'an extended key (0 then its scan code) skips too', keys: '900:\\x00\\x48' },
  { name: 'the manual sound menu with typed answers', args: ['-h'], input: '1\n2\n2\n2\n' },
  { name: 'the manual sound menu, an invalid answer', args: ['-h'], input: '5\n' },
  { name: 'the manual menu given nothing', args: ['-h'], input: '' },
  { name: 'no sound card: BLASTER unset', blaster: null },
  { name: 'a BLASTER value naming another card', blaster: 'A240 I7 D3 T4' },
  { name: 'a missing picture ends the show', drop: ['green_ic.dat'] },
  { name: 'a missing module is the fatal case', drop: ['ascensio.gdm'] },
  { name: 'a missing driver file: silent with its message', drop: ['SB16.MSE'] },
  { name: 'a far block that cannot be had', failAlloc: 3 },
  { name: 'a malformed key script is refused', keys: '12x:q' },
];

for (const c of cases) {
  test(c.name, async () => {
    const native = runNative({ keys: c.keys, input: c.input ?? '', blaster: c.blaster === undefined ? 'A220 I5 D1' : c.blaster,
      args: c.args ?? [], drop: c.drop ?? [], failAlloc: c.failAlloc });
    const query = { display: 'window', clock: 'virtual', trace: '1', input: c.input ?? '' };
    if (c.keys !== undefined) query.keys = c.keys;
    if (c.args?.includes('-h')) query.setup = '';
    if (c.blaster === null) query.silent = '';
    else if (c.blaster) query.blaster = c.blaster;
    if (c.drop) query.drop = c.drop.join(',');
    if (c.failAlloc) query.failalloc = String(c.failAlloc);
    const { page, state, errors } = await play(shared.browser, shared.url, query);
    await page.close();
    assert.deepEqual(errors, []);
    assert.equal(state.phase, 'ended', state.messages.join('\n'));
    assert.equal(state.exitCode, native.code);
    assert.equal(state.stdout, native.stdout);
    assert.equal(state.stderr, native.stderr);
    if (native.trace === null) assert.ok(!state.trace, 'no trace where the desktop wrote none');
    else assert.equal(state.trace, native.trace);
  });
}
