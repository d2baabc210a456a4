// The picture's side of the stand-in: what shows screen memory through the
// DAC. Each host is a backend of its own (platform/headless/, the SDL window
// in platform/sdl/, the page in platform/web/); the settings choose the
// headless host or the display host at start (platform/backend.h).
#pragma once
#include <cstdint>

struct Host {
    virtual ~Host() = default;
    // Opens the picture at the switch to mode 13h. Returns false with a
    // one-line reason when no window can be had.
    virtual bool Open(char *error, int errorSize) = 0;
    // Closes it at the switch to mode 3 and at exit; harmless when closed.
    virtual void Close() = 0;
    // Shows screen memory through the DAC; called at retraces while open.
    virtual void Present(const uint8_t *screen, const uint8_t *dac) = 0;
    // Handles pending events: keys go to KeyPush, a close request to
    // MachineRequestAbort.
    virtual void Pump() = 0;
};

// The headless host (platform/headless/): screen memory and DAC live in
// memory only. Linked into every program.
Host *HeadlessHost(void);
