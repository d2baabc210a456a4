// The window's screenshot key (F12): a frame saved as a PNG file.
#include "platform/window/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/png.h"
#include "platform/video.h"

void SaveScreenshot(const uint8_t *screen, const uint8_t *dac)
{
    // The longest name, tessaly-9999.png, takes 17 bytes with its terminator.
    char name[32];
    for (int n = 1; n <= 9999; ++n) {
        std::snprintf(name, sizeof name, "tessaly-%04d.png", n);
        // O_EXCL makes the check and the creation one step, so two running programs cannot claim
        // the same number. Only EEXIST moves on to the next one; another error, such as a
        // read-only folder, ends the search at once.
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            std::fprintf(stderr, "tessaly: cannot save a screenshot as %s: %s\n", name, std::strerror(errno));
            return;
        }
        // The descriptor served only to claim the name; the writer is given the name instead.
        close(fd);
        if (WritePalettedPng(name, screen, screenWidth, screenHeight, dac, 5, 6))
            std::fprintf(stderr, "tessaly: screenshot saved as %s\n", name);
        else
            std::fprintf(stderr, "tessaly: cannot write the screenshot %s: %s\n", name, std::strerror(errno));
        return;
    }
    std::fprintf(stderr, "tessaly: no free screenshot name left (tessaly-0001.png to tessaly-9999.png)\n");
}
