// Fuzz target: the viewer's control script (TESSALY_CONTROL) and the start
// setting (TESSALY_START), read against the show's chapters.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "intro/chapters.h"
#include "platform/timeline.h"
#include "platform/timeline_internal.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<ControlItem> items;
    std::string error;
    if (!ParseControlScript(text, &items, &error)) {
        Require(!error.empty(), "a refused script says why");
    } else {
        for (const ControlItem &item : items) {
            Require(item.flip >= 0, "flip numbers count from 0");
            Require(!item.action.empty(), "an item names an action");
        }
    }
    // The start: a chapter, or a time whose frame is within the day.
    long frame = 0;
    int chapter = -1;
    if (std::memchr(data, 0, size) == nullptr &&
        ParseStart(text.c_str(), showChapters, showChapterCount, &frame, &chapter)) {
        Require((chapter >= 0) != (frame > 0), "a start is a chapter or a frame");
        Require(chapter < showChapterCount, "a chapter of the show");
        Require(frame <= FrameAtSeconds(100001), "a time of at most 100,000 seconds");
    }
    return 0;
}
