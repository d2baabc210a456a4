// The browser's side of the stand-in: what the clock, the keyboard, the
// console and the audio output call instead of the desktop's sleeps, terminal
// and audio device when the program runs as WebAssembly in a page. The page's
// script (web/tessaly-page.js) answers these calls.
#pragma once
#include <cstdint>

// Sleeps `ms` milliseconds, handing the thread back to the browser meanwhile
// (the program's blocking waits stay as written; ASYNCIFY unwinds them).
void WebSleep(double ms);

// Blocks until the page has a character of standard input ready or has said
// that the input has ended, so that the next getchar does not see "no data".
void WebConsoleWaitInput(void);

// A fresh key from the page's console panel (what its line holds is dropped
// first), or the next character of the given input when the page plays a
// script; -1 when no key can come.
int WebConsoleReadKey(void);

// The page's audio output: opens near `wantRateHz` (the rate obtained is
// stored), paused. Returns 0, or -1 when the page has no audio.
int WebAudioOpen(int wantRateHz, int *rateHz);
void WebAudioPause(int paused);
void WebAudioClose(void);
// 1 once the page's audio has stopped for good (the browser took it away).
int WebAudioLost(void);
// Tops the page's queue up to its target from `source` (16-bit stereo).
void WebAudioFeed(void (*source)(int16_t *samples, int frames, void *user), void *user);
