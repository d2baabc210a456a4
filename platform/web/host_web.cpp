// The page host: the stand-in PC inside a browser page. Screen memory goes
// through the DAC into RGBA for the page's 320 x 200 canvas, keys come from
// the page's key handler, sleeps hand the thread back to the browser, and the
// console and the audio output are the page's console panel and its audio
// worklet. The page's script (web/tessaly-page.js) sits behind Module.web.
#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "platform/dac.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/png.h"
#include "platform/window/screenshot.h"
#include "platform/window/settings.h"
#include "platform/web/web.h"

// The page's side: each a call into Module.web.
EM_JS(void, PageOpen, (void), { Module.web.open(); });
EM_JS(void, PageClose, (void), { Module.web.close(); });
EM_JS(void, PagePresent, (const uint8_t *rgba, const uint8_t *screen, const uint8_t *dac),
      { Module.web.present(HEAPU8, rgba, screen, dac); });
EM_JS(int, PageNextKey, (void), { return Module.web.nextKey(); });
EM_JS(int, PageInputState, (void), { return Module.web.inputState(); });
EM_JS(int, PageFreshKey, (void), { return Module.web.freshKey(); });
EM_JS(int, PageAudioOpen, (int wantRateHz), { return Module.web.audioOpen(wantRateHz); });
EM_JS(void, PageAudioPause, (int paused), { Module.web.audioPause(paused); });
EM_JS(void, PageAudioClose, (void), { Module.web.audioClose(); });
EM_JS(int, PageAudioLost, (void), { return Module.web.audioLost(); });
EM_JS(int, PageAudioWanted, (void), { return Module.web.audioWanted(); });
EM_JS(void, PageAudioPush, (const int16_t *samples, int frames), { Module.web.audioPush(HEAP16, samples >> 1, frames); });

namespace {
constexpr int screenWidth = 320;
constexpr int screenHeight = 200;
constexpr int screenBytes = screenWidth * screenHeight;

uint8_t rgba[screenBytes * 4];
// The frame shown last, as the program drew it (what a screenshot saves).
uint8_t shownScreen[screenBytes];
uint8_t shownDac[768];
bool shownValid = false;

// The music is mixed a retrace's worth at a time from the output's start, as
// the recorder's clock pulls it (a retrace at a time from the show's start,
// when the music starts too): the module player ramps its volumes in steps
// rounded anew at the start of each read, so the same reads give the same
// frames. What the page has not taken yet of the slice waits here.
int feedRateHz = 0;
uint64_t feedRetraces = 0;       // retraces mixed since the output started
std::vector<int16_t> feedSlice;  // one retrace's frames, stereo
int feedSliceFrames = 0;
int feedSliceTaken = 0;

// The frames of the output's first `retraces` retraces.
uint64_t FramesOfRetraces(uint64_t retraces)
{
    return static_cast<uint64_t>(static_cast<ClockWide>(retraces) * static_cast<unsigned>(feedRateHz) *
                                 vgaClocksPerRetrace / vgaPixelClockHz);
}

void RestartFeed(void)
{
    feedRetraces = 0;
    feedSliceFrames = 0;
    feedSliceTaken = 0;
}

struct Page final : Host {
    bool Open(char *, int) override
    {
        PageOpen();
        return true;
    }
    void Close() override { PageClose(); }
    void Present(const uint8_t *screen, const uint8_t *dac) override
    {
        uint8_t palette[256][4];
        for (int i = 0; i < 256; ++i) {
            palette[i][0] = DacComponentTo8(dac[i * 3]);
            palette[i][1] = DacComponentTo8(dac[i * 3 + 1]);
            palette[i][2] = DacComponentTo8(dac[i * 3 + 2]);
            palette[i][3] = 255;
        }
        for (int p = 0; p < screenBytes; ++p) std::memcpy(rgba + p * 4, palette[screen[p]], 4);
        std::memcpy(shownScreen, screen, sizeof shownScreen);
        std::memcpy(shownDac, dac, sizeof shownDac);
        shownValid = true;
        PagePresent(rgba, screen, dac);
    }
    void Pump() override
    {
        for (int c = PageNextKey(); c >= 0; c = PageNextKey()) KeyPush(static_cast<unsigned char>(c));
    }
};
}  // namespace

Host *WebHost(void)
{
    static Page host;
    return &host;
}

void WebSleep(double ms)
{
    emscripten_sleep(static_cast<unsigned>(ms < 0 ? 0 : ms + 0.5));
}

// Page input states: 0 nothing yet, 1 a character ready, 2 ended.
void WebConsoleWaitInput(void)
{
    while (PageInputState() == 0) {
        WebSleep(10);
        MachinePoll();
    }
}

int WebConsoleReadKey(void)
{
    // The given input of a scripted run: its next character, as from a pipe.
    if (PageInputState() == 2 || PageFreshKey() == -2) {
        int c = std::getchar();
        std::clearerr(stdin);
        return c == EOF ? -1 : c;
    }
    // What a typed line left behind is not a key.
    __fpurge(stdin);
    while (true) {
        int c = PageFreshKey();
        if (c >= 0) return c;
        WebSleep(10);
        MachinePoll();
    }
}

int WebAudioOpen(int wantRateHz, int *rateHz)
{
    int rate = PageAudioOpen(wantRateHz);
    if (rate <= 0) return -1;
    *rateHz = rate;
    feedRateHz = rate;
    feedSlice.assign(static_cast<size_t>(FramesOfRetraces(1) + 1) * 2, 0);
    RestartFeed();
    return 0;
}

void WebAudioPause(int paused)
{
    // What was mixed ahead is dropped with the pause; the slices start again
    // with the output.
    RestartFeed();
    PageAudioPause(paused);
}

void WebAudioClose(void)
{
    PageAudioClose();
}

int WebAudioLost(void)
{
    return PageAudioLost();
}

void WebAudioFeed(void (*source)(int16_t *, int, void *), void *user)
{
    int wanted = PageAudioWanted();
    while (wanted > 0) {
        if (feedSliceTaken == feedSliceFrames) {
            feedSliceFrames = static_cast<int>(FramesOfRetraces(feedRetraces + 1) - FramesOfRetraces(feedRetraces));
            feedSliceTaken = 0;
            ++feedRetraces;
            source(feedSlice.data(), feedSliceFrames, user);
        }
        int n = std::min(wanted, feedSliceFrames - feedSliceTaken);
        PageAudioPush(feedSlice.data() + static_cast<size_t>(feedSliceTaken) * 2, n);
        feedSliceTaken += n;
        wanted -= n;
    }
}

// The screenshot button and F12: the frame shown last, saved as the window's
// F12 saves it (TESSALY_SHOT: 1600 x 1200 or the raw 320 x 200), into the
// root of the page's file system for the page to download. Returns the
// file's path, or an empty string when there is no frame yet or the file
// could not be written.
extern "C" EMSCRIPTEN_KEEPALIVE const char *WebScreenshot(void)
{
    static char path[64];
    path[0] = '\0';
    if (!shownValid) return path;
    char message[160];
    if (!SaveScreenshot(shownScreen, shownDac, WindowSettingsInForce().shot, "", message, sizeof message)) return path;
    const char *saved = "saved ";
    if (std::strncmp(message, saved, std::strlen(saved)) == 0)
        std::snprintf(path, sizeof path, "/%s", message + std::strlen(saved));
    return path;
}
