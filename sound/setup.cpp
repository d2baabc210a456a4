// Choosing the sound device: from BLASTER or from the manual menu.
#include "sound/setup.h"

#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/machine.h"

// Fills the one shared soundSettings record by one of two routes: parsing the BLASTER variable, or
// asking a series of numbered questions on the console. Both routes end with card number 5 and a
// port, interrupt and DMA channel, or with card number 0 for silence. The environment route
// accepts whatever it can parse, while the menu route ends the program at the first answer out of
// range.
SoundSettings soundSettings;

int16_t BlasterField(const char *value, char letter)
{
    const char *p = value;
    while (*p && *p != letter) ++p;
    // A missing letter counts as a letter with no digits.
    if (!*p) return 0;
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Unsigned 16-bit arithmetic makes a long number wrap instead of overflowing: "70000" ends as
    // 70000 - 65536 = 4464.
    uint16_t number = 0;
    while (*p >= '0' && *p <= '9') {
        number = static_cast<uint16_t>(number * 10 + (*p - '0'));
        ++p;
    }
    // Negating modulo 65536 gives the right bits for the signed result: "-5" becomes 65531, which
    // is returned as -5.
    if (negative) number = static_cast<uint16_t>(0 - number);
    return static_cast<int16_t>(number);
}

void DetectSoundFromEnvironment(void)
{
    const char *found = std::getenv("BLASTER");
    if (!found) {
        ConsolePrintf("BLASTER not set\nPress -h for help on manual setup\nUsing NoSound mode.\n");
        // Only the card number is cleared; the other fields keep their values, since 0 here
        // already means no sound.
        soundSettings.cardNumber = 0;
        return;
    }
    ConsolePrintf("BLASTER = %s\n\n", found);
    // Works on a copy, because the string getenv returns must not be modified. BlasterField
    // matches letters exactly, so the copy is put in capitals first.
    std::string value = found;
    for (char &c : value) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    int16_t a = BlasterField(value.c_str(), 'A');
    int16_t i = BlasterField(value.c_str(), 'I');
    int16_t d = BlasterField(value.c_str(), 'D');
    // The port is written in hex but read as a decimal number; this turns it
    // back into the port, dropping the last digit.
    soundSettings.basePort = static_cast<int16_t>(static_cast<int16_t>(a % 200) / 10 * 16 + 512);
    soundSettings.irqLine = i;
    soundSettings.dmaChannel = d;
    soundSettings.cardNumber = 5;
}

namespace {
// One answer, as an unsigned 16-bit number; no number at all is invalid.
bool ReadAnswer(uint16_t *answer)
{
    int16_t value = 0;
    if (!ConsoleReadInteger(&value)) return false;
    *answer = static_cast<uint16_t>(value);
    return true;
}

[[noreturn]] void Invalid(const char *message)
{
    ConsolePrintf("%s", message);
    MachineExit(1);
}
}  // namespace

void ManualSoundSetup(void)
{
    // Both tables are indexed by the menu answer itself, which starts at 1, so entry 0 is only a
    // filler. Answer 4 gives IRQ 10 or DMA 5.
    static const int16_t irqTable[8] = {0, 2, 5, 7, 10, 11, 12, 15};
    static const int16_t dmaTable[7] = {0, 0, 1, 3, 5, 6, 7};

    ConsolePrintf("Intro released on April 3, 1999 at Varnacon\n\n");
    ConsolePrintf("Manual Sound Setup\n\n");
    ConsolePrintf("The sound in this intro only works for Sound Blaster-compatible cards\n\n");
    ConsolePrintf("Try adding the line\n");
    ConsolePrintf("SET BLASTER = A220 I10 D1\n");
    ConsolePrintf("to your autoexec.bat file, where \nA is the port in hex\n");
    ConsolePrintf("I is the interrupt\nD is the DMA\n\n");
    ConsolePrintf("Typical settings:  SB16: BLASTER=A220 I5  D1\n");
    ConsolePrintf("                  Awe64: BLASTER=A220 I10 D1\n\n");
    ConsolePrintf("Select number for sound card\n");
    ConsolePrintf("1)Sound Blaster\n");
    ConsolePrintf("2)No sound\n");
    ConsolePrintf("-->");

    uint16_t answer = 0;
    // 0 passes this check and is then treated like 2, no sound.
    if (!ReadAnswer(&answer) || answer > 2) Invalid("Invalid selection. Please setup the sound again\n");
    if (answer == 0 || answer == 2) {
        soundSettings.cardNumber = 0;
        ConsolePrintf("\n\nNoSound selected\n");
        return;
    }

    ConsolePrintf("Select number for sound port\n");
    ConsolePrintf("1) 210h\n");
    ConsolePrintf("2) 220h\n");
    ConsolePrintf("3) 230h\n");
    ConsolePrintf("4) 240h\n");
    ConsolePrintf("5) 250h\n");
    ConsolePrintf("6) 260h\n");
    ConsolePrintf("7) 270h\n");
    ConsolePrintf("8) 280h\n");
    ConsolePrintf("-->");
    if (!ReadAnswer(&answer) || answer < 1 || answer > 8) Invalid("Invalid port. Please setup the sound again\n");
    // Menu entries are 16 ports apart, starting at 210h: answer 2 gives 512 + 32 = 544, which is
    // 220h.
    int16_t port = static_cast<int16_t>(512 + 16 * answer);

    ConsolePrintf("\nSelect number for IRQ (interrupt)\n");
    ConsolePrintf("1)  2\n");
    ConsolePrintf("2)  5\n");
    ConsolePrintf("3)  7\n");
    ConsolePrintf("4) 10\n");
    ConsolePrintf("5) 11\n");
    ConsolePrintf("6) 12\n");
    ConsolePrintf("7) 15\n");
    ConsolePrintf("-->");
    if (!ReadAnswer(&answer) || answer < 1 || answer > 7) Invalid("Invalid irq. Please setup the sound again\n");
    int16_t irq = irqTable[answer];

    ConsolePrintf("\nSelect number for DMA\n");
    ConsolePrintf("1)  0\n");
    ConsolePrintf("2)  1\n");
    ConsolePrintf("3)  3\n");
    ConsolePrintf("4)  5\n");
    ConsolePrintf("5)  6\n");
    ConsolePrintf("6)  7\n");
    ConsolePrintf("-->");
    if (!ReadAnswer(&answer) || answer < 1 || answer > 6) Invalid("Invalid DMA. Please setup the sound again\n");
    int16_t dma = dmaTable[answer];

    ConsolePrintf("\n");
    // The answers stay in locals until the last one has passed, so soundSettings never holds a
    // half-finished selection.
    soundSettings.cardNumber = 5;
    soundSettings.basePort = port;
    soundSettings.irqLine = irq;
    soundSettings.dmaChannel = dma;
}
