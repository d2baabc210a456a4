// The composer of the intro's tune: writes "ascensio.gdm", or the module
// that measures a player's own mixing level against another's.
//
// Usage: compose-ascensio OUTPUT.gdm
//        compose-ascensio --level-reference OUTPUT.gdm
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/common/ascensio.h"

int main(int argc, char **argv)
{
    bool reference = argc == 3 && std::strcmp(argv[1], "--level-reference") == 0;
    if (argc != 2 && !reference) {
        std::fprintf(stderr, "usage: compose-ascensio [--level-reference] OUTPUT.gdm\n");
        return 2;
    }
    std::string error;
    if (!WriteGdmFile(reference ? ComposeLevelReference() : ComposeAscensio(), argv[argc - 1], &error)) {
        std::fprintf(stderr, "compose-ascensio: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
