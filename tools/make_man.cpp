// Writes a manual page from its source in docs/man/ (tools/common/man_page.h):
//   make-man docs/man/NAME.6.md OUTPUT VERSION [DATE]
#include <cstdio>
#include <string>

#include "tools/common/man_page.h"

// Reads the whole source into memory, has ManPageRoff turn it into roff, and only then opens the
// output, so an unreadable source leaves an existing page untouched.
int main(int argc, char **argv)
{
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: make-man SOURCE.6.md OUTPUT VERSION [DATE]\n");
        return 2;
    }
    const std::string source = argv[1];
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept.
    std::string name = source.substr(source.find_last_of('/') + 1);
    // Cuts at the first dot: docs/man/NAME.6.md gives NAME.
    name = name.substr(0, name.find('.'));
    FILE *in = std::fopen(argv[1], "rb");
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    std::string text;
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) text.append(block, n);
    std::fclose(in);
    const std::string roff = ManPageRoff(name, text, argv[3], argc == 5 ? argv[4] : "");
    FILE *out = std::fopen(argv[2], "wb");
    // fclose is checked too, since buffered bytes may fail to reach the disk only then.
    if (!out || std::fwrite(roff.data(), 1, roff.size(), out) != roff.size() || std::fclose(out) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
