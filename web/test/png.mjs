// Reading the PNG files of the tests: the page's screenshots, the recorder's
// shots.
import assert from 'node:assert/strict';
import { inflateSync } from 'node:zlib';

// The chunks of a PNG file: [{ type, data }].
export function chunks(bytes) {
  const b = Buffer.from(bytes);
  assert.deepEqual([...b.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10]);
  const out = [];
  for (let at = 8; at < b.length;) {
    const size = b.readUInt32BE(at);
    out.push({ type: b.toString('latin1', at + 4, at + 8), data: b.subarray(at + 8, at + 8 + size) });
    at += 12 + size;
  }
  return out;
}

// A PNG's pixels, its row filters undone (libpng picks none for a palette
// image, but follow whatever each row says).
export function pixels(c, width, height) {
  const raw = inflateSync(Buffer.concat(c.filter((x) => x.type === 'IDAT').map((x) => x.data)));
  const out = new Uint8Array(width * height);
  let up = new Uint8Array(width);
  for (let y = 0; y < height; ++y) {
    const at = y * (width + 1), f = raw[at];
    const row = Uint8Array.from(raw.subarray(at + 1, at + 1 + width));
    for (let x = 0; x < width; ++x) {
      const a = x ? row[x - 1] : 0, b = up[x], cc = x ? up[x - 1] : 0;
      const p = a + b - cc, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - cc);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : cc][f];
      row[x] = (row[x] + pred) & 255;
    }
    out.set(row, y * width);
    up = row;
  }
  return out;
}

// A paletted PNG of a frame as the stand-in holds it: { screen, dac }, the
// 64,000 palette indices and the 768 DAC components (6 bits, as the 8-bit
// palette entries came from them).
export function framePng(bytes) {
  const c = chunks(bytes);
  const ihdr = c.find((x) => x.type === 'IHDR').data;
  const width = ihdr.readUInt32BE(0), height = ihdr.readUInt32BE(4);
  assert.deepEqual([width, height, ihdr[8], ihdr[9]], [320, 200, 8, 3], 'a 320 x 200 paletted frame');
  const plte = c.find((x) => x.type === 'PLTE').data;
  const dac = new Uint8Array(768);
  for (let i = 0; i < 768 && i < plte.length; ++i) dac[i] = plte[i] >> 2;
  return { screen: pixels(c, width, height), dac };
}
