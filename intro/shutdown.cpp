// The one orderly end of the program.
#include "intro/shutdown.h"

#include "fx/glyph_font.h"
#include "gfx/double_buffer.h"
#include "gfx/sprite.h"
#include "gfx/screen.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "sound/music.h"

void ShutDown(void)
{
    // A glyph never loaded holds no blocks; releasing it does nothing.
    for (Sprite &glyph : glyphSprites) FreeSprite(&glyph);
    if (SoundIsOn()) StopSound();
    FreeScratchBuffer();
    FreeDoubleBuffer();
    SetVideoMode(3);

    ConsolePrintf("Vessalumine, a 1999 intro by Zentor and Vantorelle\n");
    ConsolePrintf("http://www.example.org/vantorelle/\n\n");
    ConsolePrintf("Code....Tobrenn (tobrenn@example.org)\n");
    ConsolePrintf("Gfx.....Zarvokk (zarvokk@example.net)\n");
    ConsolePrintf("Music...Keltor / Grimhold\n");

    WaitTicks(20);
    MachineExit(1);
}
