// A small program on the stand-in PC that the tests run as a process: it shows
// a known picture in the window and reports the keys typed there, reads one
// key from the console, or waits a number of ticks, and says what happened on
// standard output, one line at a time.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/double_buffer.h"
#include "gfx/screen.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "tests/probe_pattern.h"

namespace {
void Say(const char *format, ...) __attribute__((format(printf, 1, 2)));

void Say(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

void SetProbePalette(int phase)
{
    for (int i = 0; i < 256; ++i) {
        uint8_t rgb[3];
        ProbeColour(phase, i, rgb);
        PaletteEntry entry = {rgb[0], rgb[1], rgb[2]};
        SetPaletteEntry(static_cast<int16_t>(i), &entry);
    }
}

void OnAbort(void)
{
    Say("abort handler\n");
}

void OnExit(void)
{
    std::fprintf(stderr, "exit step\n");
}

// The pictures the probe can show: the probe pattern, or rows alternately
// black (index 0) and white (index 1) from a black row 0, or all white.
enum Picture { patternPicture, stripesPicture, flatPicture };

// Mode 13h with the picture; every key read is reported as "key N".
// "p" changes the palette without a flip (the probe pattern's palette 1);
// "r" goes to text mode and back to mode 13h, as the glyph loader's message
// does, and flips the picture again; "q" goes back to text mode, then reads
// one key from the console ("console N") and ends.
[[noreturn]] void ShowPattern(Picture picture)
{
    if (!CreateDoubleBuffer(200)) {
        Say("no memory\n");
        MachineExit(1);
    }
    SetVideoMode(0x13);
    SetProbePalette(0);
    if (picture != patternPicture) {
        PaletteEntry black = {0, 0, 0}, white = {63, 63, 63};
        SetPaletteEntry(0, &black);
        SetPaletteEntry(1, &white);
    }
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            uint8_t index = picture == patternPicture ? ProbePixel(x, y) : picture == stripesPicture ? y & 1 : 1;
            doubleBufferPixels[y * 320 + x] = index;
        }
    }
    FlipToScreen(doubleBufferPixels);
    Say("shown\n");
    while (true) {
        WaitRetrace();
        while (KeyWaiting()) {
            int c = KeyRead();
            Say("key %d\n", c);
            if (c == 'p') {
                SetProbePalette(1);
                Say("palette\n");
            } else if (c == 'r') {
                SetVideoMode(3);
                Say("text mode\n");
                SetVideoMode(0x13);
                FlipToScreen(doubleBufferPixels);
                Say("shown again\n");
            } else if (c == 'q') {
                SetVideoMode(3);
                Say("closed\n");
                Say("console %d\n", KeyRead());
                MachineExit(0);
            }
        }
    }
}
}  // namespace

int main(int argc, char **argv)
{
    MachineSettings settings;
    char error[512];
    if (!ReadMachineSettings(&settings, error, sizeof error) || !MachineStart(&settings, error, sizeof error)) {
        std::fprintf(stderr, "platform_probe: %s\n", error);
        return 64;
    }
    MachineSetAbortHandler(OnAbort);
    MachineAtExit(OnExit);
    const char *what = argc > 1 ? argv[1] : "";
    if (std::strcmp(what, "pattern") == 0) ShowPattern(patternPicture);
    if (std::strcmp(what, "stripes") == 0) ShowPattern(stripesPicture);
    if (std::strcmp(what, "flat") == 0) ShowPattern(flatPicture);
    if (std::strcmp(what, "read-key") == 0) {
        Say("waiting\n");
        int c = KeyRead();
        Say("%d\n", c);
        MachineExit(0);
    }
    if (std::strcmp(what, "wait-ticks") == 0 && argc > 2) {
        Say("waiting\n");
        WaitTicks(static_cast<int16_t>(std::atoi(argv[2])));
        Say("done\n");
        MachineExit(0);
    }
    std::fprintf(stderr, "usage: platform_probe pattern | stripes | flat | read-key | wait-ticks N\n");
    return 64;
}
