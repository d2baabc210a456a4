// The desktop build's side of the comparisons: the headless program and the
// recorder, run as child processes in a folder holding the show's data files.
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, readdirSync, realpathSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { dataDir, nativeBinary, probeBinary, recordBinary } from './browser.mjs';
import { framePng } from './png.mjs';

// A scratch copy of data/ without the files in `drop`.
export function dataCopy(drop = []) {
  const dir = mkdtempSync(join(tmpdir(), 'tessaly-web-'));
  for (const name of readdirSync(dataDir)) {
    if (!drop.includes(name) && !name.endsWith('.png')) copyFileSync(join(dataDir, name), join(dir, name));
  }
  return dir;
}

// Runs the headless desktop program as the page runs it in a test: the
// virtual clock, the given key script, standard input `input`, the sound
// card in BLASTER (null: none), `args` as its arguments, SDL's dummy audio
// (`audio` names another driver), and the variables of `env` on top. Returns
// { code, stdout, stderr, trace }; in stderr the data folder (named in a
// missing file's line) is the page's, /data.
export function runNative({ keys, input = '', blaster = 'A220 I5 D1', args = [], drop = [], audio = 'dummy',
  failAlloc, env: extra = {} } = {}) {
  if (!existsSync(nativeBinary)) throw new Error(`no desktop build at ${nativeBinary} (./test builds it)`);
  const dir = dataCopy(drop);
  try {
    const env = { PATH: process.env.PATH, HOME: process.env.HOME || '/tmp', TESSALY_DISPLAY: 'none',
      TESSALY_TRACE: join(dir, 'trace.txt'), SDL_AUDIODRIVER: audio };
    if (keys !== undefined) env.TESSALY_KEYS = keys;
    if (blaster !== null) env.BLASTER = blaster;
    if (failAlloc) env.TESSALY_FAIL_ALLOC = String(failAlloc);
    Object.assign(env, extra);
    const r = spawnSync(nativeBinary, args, { cwd: dir, env, input, encoding: 'latin1', timeout: 120000 });
    if (r.error) throw r.error;
    const trace = existsSync(env.TESSALY_TRACE) ? readFileSync(env.TESSALY_TRACE, 'utf8') : null;
    return { code: r.status, stdout: r.stdout, stderr: r.stderr.replaceAll(realpathSync(dir), '/data'), trace };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The frames the recorder saves with --shot, the sound card as the page's
// (the Sound Blaster 16): { [frame]: { screen, dac } }.
export function recordShots(frames) {
  if (!existsSync(recordBinary)) throw new Error(`no recorder at ${recordBinary} (./test builds it)`);
  const dir = dataCopy();
  try {
    const args = ['--data', dir, '--no-progress', '--blaster', 'A220 I5 D1'];
    for (const f of frames) args.push('--shot', `${f}:${join(dir, `shot-${f}.png`)}`);
    const r = spawnSync(recordBinary, args, { cwd: dir, env: { PATH: process.env.PATH, HOME: process.env.HOME || '/tmp' },
      encoding: 'latin1', timeout: 300000 });
    if (r.error) throw r.error;
    if (r.status !== 0) throw new Error(`tessaly-record ended with ${r.status}: ${r.stderr}`);
    return Object.fromEntries(frames.map((f) => [f, framePng(readFileSync(join(dir, `shot-${f}.png`)))]));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The desktop's trace of the whole show with the page's sound card, and where
// each frame begins in it (the frame-lines probe, tests/frame_lines_probe.cpp):
// { lines, linesBefore } with linesBefore[f - 1] the lines before frame f.
export function frameLines() {
  if (!existsSync(probeBinary)) throw new Error(`no frame-lines probe at ${probeBinary} (./test builds it)`);
  const dir = dataCopy();
  try {
    const env = { PATH: process.env.PATH, HOME: process.env.HOME || '/tmp', TESSALY_DISPLAY: 'none',
      TESSALY_TRACE: join(dir, 'trace.txt'), SDL_AUDIODRIVER: 'dummy', BLASTER: 'A220 I5 D1' };
    const r = spawnSync(probeBinary, [join(dir, 'frames.txt')], { cwd: dir, env, encoding: 'latin1', timeout: 120000 });
    if (r.error) throw r.error;
    const linesBefore = [];
    for (const line of readFileSync(join(dir, 'frames.txt'), 'utf8').split('\n')) {
      const m = /^(\d+) (\d+)$/.exec(line);
      if (m) linesBefore.push(Number(m[2]));
    }
    return { lines: readFileSync(join(dir, 'trace.txt'), 'utf8').split('\n'), linesBefore };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The music as the recorder writes it: 16-bit stereo samples at 44,100 Hz.
export function recordWav() {
  if (!existsSync(recordBinary)) throw new Error(`no recorder at ${recordBinary} (./test builds it)`);
  const dir = dataCopy();
  try {
    const wav = join(dir, 'music.wav');
    const r = spawnSync(recordBinary, ['--wav', wav, '--data', dir, '--no-progress'],
      { cwd: dir, env: { PATH: process.env.PATH, HOME: process.env.HOME || '/tmp' }, encoding: 'latin1', timeout: 300000 });
    if (r.error) throw r.error;
    if (r.status !== 0) throw new Error(`tessaly-record ended with ${r.status}: ${r.stderr}`);
    const bytes = readFileSync(wav);
    // The samples of the "data" chunk.
    let at = 12;
    while (at + 8 <= bytes.length) {
      const id = bytes.toString('latin1', at, at + 4), size = bytes.readUInt32LE(at + 4);
      if (id === 'data') {
        const b = bytes.subarray(at + 8, at + 8 + size);
        return new Int16Array(b.buffer.slice(b.byteOffset, b.byteOffset + b.length));
      }
      at += 8 + size + (size & 1);
    }
    throw new Error('the recorder\'s WAV has no data chunk');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// FNV-1a 64 of bytes, as the trace writes it (16 lowercase hex digits).
export function fnv1a64(bytes) {
  let h = 0xcbf29ce484222325n;
  for (const b of bytes) h = BigInt.asUintN(64, (h ^ BigInt(b)) * 0x100000001b3n);
  return h.toString(16).padStart(16, '0');
}
