// Fuzz target: the answers typed into the manual sound menu, read from
// standard input.
#include <cstdint>

#include "sound/setup.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
// Gives the menu the signature RunCatchingExit expects; it holds no objects whose destructors a
// jump could skip.
void RunMenu(void *)
{
    ManualSoundSetup();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SilenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The settings are global and outlive a run, so without this reset the card checks below could
    // see the previous input's choice.
    soundSettings = SoundSettings{};
    FeedStandardInput(data, size);
    int code = 0;
    int exited = RunCatchingExit(RunMenu, nullptr, &code);
    // Reached whether the menu returned or exited, so the real stdin is back before any check.
    RestoreStandardInput();

    if (exited) {
        // An invalid answer (or none) ends the program with 1, having chosen
        // nothing.
        Require(code == 1, "an invalid answer exits with 1");
        Require(soundSettings.cardNumber == 0, "an invalid answer leaves the card unset");
        return 0;
    }
    // The menu may also return with no card chosen; the port, IRQ and DMA are then not checked.
    if (soundSettings.cardNumber == 0) return 0;
    Require(soundSettings.cardNumber == 5, "the menu picks only the Sound Blaster");
    // 0x210 to 0x280 in steps of 16: 0x220 passes, 0x225 leaves 5 and fails.
    Require(soundSettings.basePort >= 0x210 && soundSettings.basePort <= 0x280 && soundSettings.basePort % 16 == 0,
            "the port is one of the eight offered");
    static const int irqs[] = {2, 5, 7, 10, 11, 12, 15};
    static const int dmas[] = {0, 1, 3, 5, 6, 7};
    bool irqOk = false, dmaOk = false;
    for (int irq : irqs) irqOk = irqOk || soundSettings.irqLine == irq;
    for (int dma : dmas) dmaOk = dmaOk || soundSettings.dmaChannel == dma;
    Require(irqOk, "the IRQ is one of the seven offered");
    Require(dmaOk, "the DMA channel is one of the six offered");
    return 0;
}
