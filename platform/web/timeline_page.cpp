// The viewer's timeline for the page's controls (web/page/tessaly-page.js):
// where the show stands, as text the script parses, and what it asks.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "platform/timeline.h"

// The timeline now, as JSON: inShow, frame, lastFrame (0: not known yet),
// paused, speed (the divisor: 1, 2 or 4), chapter (-1 before the first),
// chapters ([{name, start}], start 0 while not known), canSeekBack, loop.
// The text stays the program's until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char *WebTimeline(void)
{
    TimelineView view;
    TimelineState(&view);
    static std::string json;
    char part[160];
    std::snprintf(part, sizeof part,
                  "{\"inShow\":%s,\"frame\":%ld,\"lastFrame\":%ld,\"paused\":%s,\"speed\":%d,\"chapter\":%d,"
                  "\"chapters\":[",
                  view.inShow ? "true" : "false", view.frame, view.lastFrame, view.paused ? "true" : "false",
                  view.speedDivisor, view.chapter);
    json = part;
    for (int i = 0; i < view.chapterCount; ++i) {
        // The show's chapter names are short words of letters.
        std::snprintf(part, sizeof part, "%s{\"name\":\"%s\",\"start\":%ld}", i ? "," : "", view.chapterNames[i],
                      view.chapterStarts[i]);
        json += part;
    }
    std::snprintf(part, sizeof part, "],\"canSeekBack\":%s,\"loop\":%s}", view.canSeekBack ? "true" : "false",
                  view.loop ? "true" : "false");
    json += part;
    return json.c_str();
}

namespace {
// The page's names of the timeline's actions, in the order the page counts them.
const struct {
    const char *name;
    TimelineAction action;
} actions[] = {
    {"pause", timelinePause},     {"resume", timelineResume},   {"toggle", timelineTogglePause},
    {"step", timelineStep},       {"back", timelineBack},       {"seek", timelineSeek},
    {"seekby", timelineSeekBy},   {"chapter", timelineChapter}, {"next", timelineNextChapter},
    {"previous", timelinePreviousChapter}, {"speed", timelineSpeed}, {"loop", timelineLoop},
};
constexpr int actionCount = static_cast<int>(sizeof actions / sizeof actions[0]);
}  // namespace

// The names of the actions WebTimelineDo takes, comma-separated, action 0
// first.
extern "C" EMSCRIPTEN_KEEPALIVE const char *WebTimelineActions(void)
{
    static std::string names;
    if (names.empty()) {
        for (int i = 0; i < actionCount; ++i) names += std::string(i ? "," : "") + actions[i].name;
    }
    return names.c_str();
}

// Asks the timeline for action number `action` (of WebTimelineActions) with
// `value` where it takes one (TimelineDo). Returns 1 when asked, 0 for a
// number that names no action. (A number rather than a name: a string would
// have to be made on the program's stack, which the page's call cannot do
// while the program sleeps.)
extern "C" EMSCRIPTEN_KEEPALIVE int WebTimelineDo(int action, double value)
{
    if (action < 0 || action >= actionCount) return 0;
    TimelineDo(actions[action].action, static_cast<long>(value));
    return 1;
}
