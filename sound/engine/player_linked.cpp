// The player linked into the program, for a build without modules (the
// page): its table, straight from player_module.cpp.
#include "sound/engine/player.h"

extern "C" const PlayerCalls *TessalyPlayerCalls(void);

const PlayerCalls *Player(void)
{
    return TessalyPlayerCalls();
}
