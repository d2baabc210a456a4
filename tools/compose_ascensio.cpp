// The composer of the intro's tune: writes "ascensio.gdm", or the module
// that measures a player's own mixing level against another's, or prints
// where the tune's orders start.
//
// Usage: compose-ascensio OUTPUT.gdm
//        compose-ascensio --level-reference OUTPUT.gdm
//        compose-ascensio --order-times [RATE]
//            the start of each order and the end of one pass, in seconds
//            from the first row, separated by commas; with RATE (Hz) as a
//            player mixing at that rate times them (whole frames a tick)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/common/ascensio.h"

int main(int argc, char **argv)
{
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "--order-times") == 0) {
        int rate = argc == 3 ? std::atoi(argv[2]) : 0;
        if (argc == 3 && (rate < 8000 || rate > 192000)) {
            std::fprintf(stderr, "compose-ascensio: not a rate: %s\n", argv[2]);
            return 2;
        }
        std::vector<double> starts = AscensioOrderStarts(rate);
        for (size_t i = 0; i < starts.size(); ++i) std::printf("%s%.4f", i ? "," : "", starts[i]);
        std::printf("\n");
        return 0;
    }
    bool reference = argc == 3 && std::strcmp(argv[1], "--level-reference") == 0;
    if ((argc != 2 || argv[1][0] == '-') && !reference) {
        std::fprintf(stderr, "usage: compose-ascensio [--level-reference] OUTPUT.gdm | --order-times [RATE]\n");
        return 2;
    }
    std::string error;
    if (!WriteGdmFile(reference ? ComposeLevelReference() : ComposeAscensio(), argv[argc - 1], &error)) {
        std::fprintf(stderr, "compose-ascensio: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
