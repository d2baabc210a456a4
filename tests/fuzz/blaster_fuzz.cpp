// Fuzz target: the BLASTER variable, as the sound detection reads it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sound/setup.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SilenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An environment value ends at its first zero byte.
    std::string value(reinterpret_cast<const char *>(data), size);
    value.resize(std::strlen(value.c_str()));

    // The field reader on its own, over an exact-size copy: no read may pass
    // the terminating zero. Any letter may be asked for.
    char *copy = static_cast<char *>(std::malloc(value.size() + 1));
    std::memcpy(copy, value.c_str(), value.size() + 1);
    const char letters[] = {'A', 'I', 'D', value.empty() ? 'H' : value[0], '\0'};
    for (char letter : letters) {
        int16_t n = BlasterField(copy, letter);
        if (!std::strchr(copy, letter) || letter == '\0') Require(n == 0, "a missing letter must give 0");
    }
    std::free(copy);

    // The whole detection: it never fails and always picks the card.
    // The variable lives in one buffer of our own, put in the environment
    // once (setenv would keep every old value). Longer inputs are cut.
    static char variable[65536] = "BLASTER=";
    static bool put = false;
    if (!put) putenv(variable);
    put = true;
    std::snprintf(variable + 8, sizeof variable - 8, "%s", value.c_str());
    soundSettings = SoundSettings{};
    DetectSoundFromEnvironment();
    Require(soundSettings.cardNumber == 5, "a set BLASTER selects the Sound Blaster");
    // (A mod 200) / 10 lies in -19..19, so the port lies in 208..816.
    Require(soundSettings.basePort >= 512 - 19 * 16 && soundSettings.basePort <= 512 + 19 * 16,
            "the port formula stays in its range");
    return 0;
}
