// The page host: the stand-in PC's picture inside a browser page. Screen
// memory goes through the DAC into RGBA for the page's 320 x 200 canvas, and
// keys come from the page's key handler. The page's script
// (web/page/tessaly-page.js) sits behind Module.web.
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/dac.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/shared/screenshot.h"
#include "platform/timeline.h"
#include "platform/trace.h"
#include "platform/video.h"

// The page's side: each a call into Module.web.
EM_JS(void, PageOpen, (void), { Module.web.open(); });
EM_JS(void, PageClose, (void), { Module.web.close(); });
EM_JS(void, PagePresent,
      (const uint8_t *rgba, const uint8_t *screen, const uint8_t *dac, double frame, int chapter, int paused),
      { Module.web.present(HEAPU8, rgba, screen, dac, frame, chapter, paused); });
EM_JS(int, PageNextKey, (void), { return Module.web.nextKey(); });

namespace {
uint8_t rgba[screenBytes * 4];
// The frame shown last, as the program drew it (what a screenshot saves).
uint8_t shownScreen[screenBytes];
uint8_t shownDac[dacBytes];
bool shownValid = false;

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
        // Where the timeline stands with this frame, for the page's controls.
        TimelineView view;
        TimelineState(&view);
        PagePresent(rgba, screen, dac, static_cast<double>(view.frame), view.chapter, view.paused ? 1 : 0);
    }
    void Pump() override
    {
        for (int c = PageNextKey(); c >= 0; c = PageNextKey()) KeyPush(static_cast<unsigned char>(c));
    }
};
}  // namespace

Host *WindowHost(void)
{
    static Page host;
    return &host;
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
    if (!SaveScreenshot(shownScreen, shownDac, Machine()->window.shot, "", nullptr, message, sizeof message))
        return path;
    const char *saved = "saved ";
    if (std::strncmp(message, saved, std::strlen(saved)) == 0)
        std::snprintf(path, sizeof path, "/%s", message + std::strlen(saved));
    return path;
}

// The frame shown last as the trace hashes it: FNV-1a 64 of screen memory,
// then of the DAC, each 16 lowercase hex digits, with a space between; empty
// when there is no frame yet.
extern "C" EMSCRIPTEN_KEEPALIVE const char *WebShownHashes(void)
{
    static char text[40];
    text[0] = '\0';
    if (shownValid)
        std::snprintf(text, sizeof text, "%016llx %016llx",
                      static_cast<unsigned long long>(Fnv1a64(shownScreen, sizeof shownScreen)),
                      static_cast<unsigned long long>(Fnv1a64(shownDac, sizeof shownDac)));
    return text;
}
