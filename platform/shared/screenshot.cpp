// The window's screenshot key (F12): a frame saved as a PNG file.
#include "platform/shared/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/shared/png.h"
#include "platform/shared/settings.h"
#include "platform/shared/system_files.h"
#include "platform/video.h"

namespace {
// Turns one frame and its palette into a numbered PNG in the chosen folder. The save first claims
// a free name by creating the file empty, then writes the picture over it by path, and deletes it
// again if that fails. Success or failure, one line is left in the caller's message buffer.
constexpr int cellW = 5, cellH = 6;   // a frame pixel in the shaped screenshot

bool Write(const char *path, const uint8_t *screen, const uint8_t *dac, ShotKind kind)
{
    if (kind == shotRaw) return WritePalettedPng(path, screen, screenWidth, screenHeight, dac, 5, 6);
    const int w = screenWidth * cellW, h = screenHeight * cellH;
    std::vector<uint8_t> big(static_cast<size_t>(w) * h);
    for (int y = 0; y < screenHeight; ++y) {
        // Source row y begins at output row y * 6, so y = 2 starts at byte 2 * 6 * 1600 = 19200.
        // The row is stretched once, then copied five times below.
        uint8_t *row = big.data() + static_cast<size_t>(y) * cellH * w;
        for (int x = 0; x < screenWidth; ++x) std::memset(row + x * cellW, screen[y * screenWidth + x], cellW);
        for (int k = 1; k < cellH; ++k) std::memcpy(row + static_cast<size_t>(k) * w, row, static_cast<size_t>(w));
    }
    return WritePalettedPng(path, big.data(), w, h, dac, 1, 1);
}

// The folder a message names: `dir` as given (the page's "" is its root),
// or the current directory's path, and the setting it came from.
std::string FolderNamed(const char *dir, const char *dirSetting)
{
    std::string folder;
    if (dir) {
        // An empty `dir` gives paths like /tessaly-0001.png, so the root is what the message must
        // name.
        folder = *dir ? QuotedValue(dir) : "/";
    } else {
        char here[PATH_MAX];
        folder = getcwd(here, sizeof here) ? QuotedValue(here) : "the current folder";
    }
    if (dirSetting) folder += std::string(" (") + dirSetting + ")";
    return folder;
}
}  // namespace

bool SaveScreenshot(const uint8_t *screen, const uint8_t *dac, ShotKind kind, const char *dir, const char *dirSetting,
                    char *message, size_t size)
{
    char name[32];
    char path[PATH_MAX];
    for (int n = 1; n <= 9999; ++n) {
        std::snprintf(name, sizeof name, "tessaly-%04d.png", n);
        // snprintf returns the length it wanted, so sizeof path or more means the path was cut;
        // stopping here keeps a file from being made under the shortened name.
        if (std::snprintf(path, sizeof path, "%s%s%s", dir ? dir : "", dir ? "/" : "", name) >=
            static_cast<int>(sizeof path)) {
            std::snprintf(message, size, "cannot save a screenshot in %s: the folder's name is too long",
                          FolderNamed(dir, dirSetting).c_str());
            return false;
        }
        // Creating with refuse tests and takes the name in one step; a number already in use only
        // moves on to the next.
        int fd = SystemCreateFile(path, IfThere::refuse, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            int why = errno;
            std::snprintf(message, size, "cannot save %s in %s: %s", name, FolderNamed(dir, dirSetting).c_str(),
                          std::strerror(why));
            return false;
        }
        close(fd);
        // Cleared so that a failure that sets no errno is reported as EIO below, not with a
        // leftover reason.
        errno = 0;
        if (Write(path, screen, dac, kind)) {
            std::snprintf(message, size, "saved %s", name);
            return true;
        }
        // Kept before unlink and the message's own calls, which may change errno.
        int why = errno != 0 ? errno : EIO;
        unlink(path);
        std::snprintf(message, size, "cannot save %s in %s: %s", name, FolderNamed(dir, dirSetting).c_str(),
                      std::strerror(why));
        return false;
    }
    std::snprintf(message, size, "no free screenshot name left in %s (tessaly-0001.png to tessaly-9999.png)",
                  FolderNamed(dir, dirSetting).c_str());
    return false;
}
