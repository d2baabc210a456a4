// The program's side of the SDL module: loading it with the functions of the
// stand-in it needs, and the window and the audio device as the stand-in
// reaches them. The module is loaded when a window or a device is first
// opened, so that a run that opens neither never loads SDL.
#include <cstdio>

#include "platform/audio_output.h"
#include "platform/backend.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/machine_internal.h"
#include "platform/module_loader.h"
#include "platform/sdl/sdl_module.h"
#include "platform/timeline.h"

namespace {
const SdlModule *module = nullptr;
bool tried = false;
char why[512];

// The module, loaded on the first call; null when it cannot be had (the
// reason in `why`). It is not tried again.
const SdlModule *Module()
{
    if (tried) return module;
    tried = true;
    auto *entry =
        reinterpret_cast<SdlModuleEntryFunction *>(ModuleSymbol(sdlModuleFile, sdlModuleEntry, why, sizeof why));
    if (!entry) return nullptr;
    static SdlImports imports;
    imports = SdlImports{sdlModuleVersion,         MachineRequestAbort,  KeyPush,
                         &Machine()->window,       MachineDisplayLost,   MachineDisplayIsLost,
                         ProcessIgnoreBrokenPipes, TimelineDo,           TimelineState};
    module = entry(&imports);
    if (!module || module->version != sdlModuleVersion) {
        module = nullptr;
        std::snprintf(why, sizeof why, "the module %s is from another build", sdlModuleFile);
    }
    return module;
}

// The window: the module's, loaded at the first open. When the module
// cannot be had, every open says why.
struct ModuleWindow final : Host {
    bool Open(char *error, int errorSize) override
    {
        if (Module()) return module->host->Open(error, errorSize);
        std::snprintf(error, static_cast<size_t>(errorSize), "%s", why);
        return false;
    }
    void Close() override
    {
        if (module) module->host->Close();
    }
    void Present(const uint8_t *screen, const uint8_t *dac) override
    {
        if (module) module->host->Present(screen, dac);
    }
    void Pump() override
    {
        if (module) module->host->Pump();
    }
};

// SDL's audio device: the module's, loaded at the first open. The calls
// other than Open come only while it is open.
struct ModuleAudioDevice final : AudioOutput {
    bool Open(int wantRateHz, int wantBufferFrames, AudioSource source, void *user, int *rateHz,
              int *bufferFrames) override
    {
        if (!Module()) {
            // Once: the module is not tried again.
            static bool told = false;
            if (!told) std::fprintf(stderr, "tessaly: no audio device: %s\n", why);
            told = true;
            return false;
        }
        return module->audio->Open(wantRateHz, wantBufferFrames, source, user, rateHz, bufferFrames);
    }
    void Pause() override { module->audio->Pause(); }
    void Resume() override { module->audio->Resume(); }
    void Lock() override { module->audio->Lock(); }
    void Unlock() override { module->audio->Unlock(); }
    void Close() override { module->audio->Close(); }
    bool Lost() override { return module->audio->Lost(); }
};
}  // namespace

Host *WindowHost(void)
{
    static ModuleWindow window;
    return &window;
}

AudioOutput *DeviceAudioOutput(void)
{
    static ModuleAudioDevice device;
    return &device;
}
