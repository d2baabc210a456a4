// The two hosts behind the stand-in: the SDL window and headless. Chosen once
// at start; only the SDL host knows SDL's video.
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

Host *HeadlessHost(void);
Host *SdlHost(void);
Host *WebHost(void);   // the browser build's page (platform/web/)
