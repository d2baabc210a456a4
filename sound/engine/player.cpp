// Loading the player module.
#include "sound/engine/player.h"

#include <cstdio>

#include "platform/module_loader.h"

// Resolves the module's entry function, checks the table it returns and keeps the outcome in
// statics, so a failed load is not retried either.
const PlayerCalls *Player(void)
{
    static bool tried = false;
    static const PlayerCalls *calls = nullptr;
    if (tried) return calls;
    tried = true;
    char why[512];
    auto *entry =
        reinterpret_cast<PlayerEntryFunction *>(ModuleSymbol(playerModuleFile, playerModuleEntry, why, sizeof why));
    if (entry) {
        calls = entry();
        // Another version may lay the table out differently, so a mismatch drops it before any
        // function pointer is used.
        if (calls && calls->version != playerModuleVersion) {
            calls = nullptr;
            std::snprintf(why, sizeof why, "the module %s is from another build", playerModuleFile);
        }
    }
    if (!calls) std::fprintf(stderr, "tessaly: no module player: %s\n", why);
    return calls;
}
