// The browser side of the page's tests: Debian's chromium, headless, driven
// through puppeteer-core, and the page served on 127.0.0.1.
import puppeteer from 'puppeteer-core';
import { before, after } from 'node:test';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../server.mjs';

export const webDir = join(dirname(fileURLToPath(import.meta.url)), '..');
export const rootDir = join(webDir, '..');
export const siteDir = process.env.TESSALY_WEB_SITE || join(rootDir, 'build-web', 'web', 'site');
export const nativeBinary = process.env.TESSALY_BINARY || join(rootDir, 'build', 'intro', 'tessaly');
export const recordBinary = process.env.TESSALY_RECORD_BINARY || join(rootDir, 'build', 'record', 'tessaly-record');
export const probeBinary = process.env.TESSALY_PROBE_BINARY || join(rootDir, 'build', 'tests', 'frame_lines_probe');
export const dataDir = join(rootDir, 'data');

const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

// Starts chromium (extra command-line flags in `args`). What the page
// downloads (its screenshots) goes to a scratch folder of this browser's,
// removed when it closes, never to the user's own Downloads.
export async function launch(args = []) {
  if (!existsSync(chromium)) throw new Error(`no browser at ${chromium} (deps/install.sh web installs Debian's chromium)`);
  const downloads = mkdtempSync(join(tmpdir(), 'tessaly-downloads-'));
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: chromium,
      headless: true,
      args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--mute-audio', ...args],
      downloadBehavior: { policy: 'allow', downloadPath: downloads },
    });
  } catch (e) {
    rmSync(downloads, { recursive: true, force: true });
    throw e;
  }
  browser.downloads = downloads;
  browser.on('disconnected', () => rmSync(downloads, { recursive: true, force: true }));
  return browser;
}

// Serves the built page; `hide` files answer 404.
export async function site(hide = []) {
  const server = await serve(siteDir, 0, { hide });
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// One browser and one served page for all the tests of a file: started
// before the first test, closed after the last (`shared.browser`,
// `shared.url`).
export function sharedBrowser() {
  const shared = { browser: null, served: null, get url() { return this.served.url; } };
  before(async () => {
    shared.browser = await launch();
    shared.served = await site();
  });
  after(async () => {
    await shared.browser?.close();
    shared.served?.server.close();
  });
  return shared;
}

// A new tab of `browser` at `url` (with `viewport`, if given; `before` run
// in it before the page's own scripts), and the page's uncaught errors as
// they come: { page, errors }.
export async function openPage(browser, url, viewport = null, before = null) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  if (before) await page.evaluateOnNewDocument(before);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  return { page, errors };
}

// Opens the page with URL `query` (`before` as openPage has it), clicks the
// start overlay (unless `click` is false), and waits until the program has
// ended or failed.
export async function play(browser, base, query, { click = true, timeout = 120000, before = null } = {}) {
  const { page, errors } = await openPage(browser, base + '?' + new URLSearchParams(query).toString(), null, before);
  if (click) {
    await page.waitForFunction(() => ['ready', 'failed'].includes(window.tessalyState.phase), { timeout: 30000 });
    if (await page.evaluate(() => window.tessalyState.phase === 'ready')) await page.click('#overlay');
  }
  await page.waitForFunction(() => ['ended', 'failed'].includes(window.tessalyState.phase), { timeout, polling: 200 });
  const state = await page.evaluate(() => window.tessalyState);
  return { page, state, errors };
}

// A DAC component (6 bits) as the canvas shows it (8 bits).
export const to8 = (v) => ((v << 2) | (v >> 4)) & 255;

// The canvas's RGBA bytes for a frame: screen memory through the DAC.
export function canvasOf(screen, dac) {
  const out = new Array(64000 * 4);
  for (let p = 0; p < 64000; ++p) {
    const i = screen[p] * 3;
    out[p * 4] = to8(dac[i]);
    out[p * 4 + 1] = to8(dac[i + 1]);
    out[p * 4 + 2] = to8(dac[i + 2]);
    out[p * 4 + 3] = 255;
  }
  return out;
}
