// The headless host: screen memory and DAC live in memory only.
#include "platform/host.h"

namespace {
struct Headless final : Host {
    bool Open(char *, int) override { return true; }
    void Close() override {}
    void Present(const uint8_t *, const uint8_t *) override {}
    void Pump() override {}
};
}  // namespace

Host *HeadlessHost(void)
{
    static Headless host;
    return &host;
}
