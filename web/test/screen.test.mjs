// What the page shows and saves: the canvas read back at chosen frames is
// screen memory through the DAC (each 6-bit component as the window shows
// it), those frames are frames of the desktop's trace, and the screenshot is
// the window's F12 PNG of the same frame.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { sharedBrowser, play, to8, canvasOf } from './browser.mjs';
import { runNative, fnv1a64 } from './native.mjs';
import { chunks, pixels } from './png.mjs';

const shared = sharedBrowser();


test('the canvas is screen memory through the DAC at frames of the desktop trace', async () => {
  const snaps = [1, 400, 1500, 2600, 3000];
  const { page, state } = await play(shared.browser, shared.url,
    { display: 'window', clock: 'virtual', input: '', snap: snaps.join(',') });
  await page.close();
  assert.equal(state.phase, 'ended');
  assert.deepEqual(state.snaps.map((s) => s.present), snaps);
  const lines = new Set(runNative({}).trace.split('\n').map((l) => l.replace(/^\S+ /, '')));
  for (const s of state.snaps) {
    assert.deepEqual(s.canvas, canvasOf(s.screen, s.dac), `canvas at frame shown ${s.present}`);
    assert.ok(lines.has(`${fnv1a64(s.screen)} ${fnv1a64(s.dac)}`), `frame shown ${s.present} is in the desktop trace`);
  }
});

// The window's F12 and the page's screenshot alike: by default 1600 x 1200,
// each frame pixel a 5 x 6 block of square pixels; with screenshot=raw
// (TESSALY_SHOT=raw) the 320 x 200 frame with its 5:6 pixel shape recorded.
for (const c of [
  { name: 'shaped 1600 x 1200, each pixel 5 x 6', query: {}, width: 1600, height: 1200, cell: [5, 6], phys: [1, 1] },
  { name: 'raw 320 x 200 with the 5:6 pixel shape', query: { screenshot: 'raw' }, width: 320, height: 200, cell: [1, 1],
    phys: [6, 5] },
]) {
  test(`the screenshot is the paletted PNG of the frame shown: ${c.name}`, async () => {
    const { page, state } = await play(shared.browser, shared.url,
      { display: 'window', clock: 'virtual', input: '', snap: '1500', shot: '1500', ...c.query });
    await page.close();
    assert.equal(state.shots.length, 1);
    assert.equal(state.shots[0].name, 'tessaly-0001.png');
    // What the browser saved is that file, in the test browser's own
    // downloads folder (never the user's).
    const saved = new Set();
    for (let wait = 0; wait < 100; ++wait) {
      for (const f of readdirSync(shared.browser.downloads)) {
        if (!f.endsWith('.crdownload')) saved.add(readFileSync(join(shared.browser.downloads, f)).toString('base64'));
      }
      if (saved.has(Buffer.from(state.shots[0].bytes).toString('base64'))) break;
      await new Promise((r) => setTimeout(r, 50));
    }
    assert.ok(saved.has(Buffer.from(state.shots[0].bytes).toString('base64')), 'the screenshot was not saved as offered');
    const [snap] = state.snaps;
    const chunk = chunks(state.shots[0].bytes);
    const ihdr = chunk.find((x) => x.type === 'IHDR').data;
    assert.deepEqual([ihdr.readUInt32BE(0), ihdr.readUInt32BE(4), ihdr[8], ihdr[9]], [c.width, c.height, 8, 3]);
    const phys = chunk.find((x) => x.type === 'pHYs').data;
    assert.deepEqual([phys.readUInt32BE(0), phys.readUInt32BE(4)], c.phys);
    assert.deepEqual([...chunk.find((x) => x.type === 'PLTE').data], snap.dac.map(to8));
    const got = pixels(chunk, c.width, c.height);
    const [w, h] = c.cell;
    let wrong = 0;
    for (let y = 0; y < c.height; ++y) {
      for (let x = 0; x < c.width; ++x) {
        if (got[y * c.width + x] !== snap.screen[Math.floor(y / h) * 320 + Math.floor(x / w)]) ++wrong;
      }
    }
    assert.equal(wrong, 0, `${wrong} pixels differ from the frame`);
  });
}
