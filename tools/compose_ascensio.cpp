// The composer of the intro's tune: writes "ascensio.gdm".
//
// Usage: compose-ascensio OUTPUT.gdm
#include <cstdio>
#include <string>

#include "tools/common/ascensio.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: compose-ascensio OUTPUT.gdm\n");
        return 2;
    }
    std::string error;
    if (!WriteGdmFile(ComposeAscensio(), argv[1], &error)) {
        std::fprintf(stderr, "compose-ascensio: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
