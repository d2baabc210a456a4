// The viewer's timeline for the page's controls (web/page/tessaly-page.js):
// where the show stands, as text the script parses, and what it asks.
#include <emscripten.h>

#include <cstdio>
#include <cstring>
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

// Asks the timeline for `action` (pause, resume, toggle, step, back, seek,
// seekby, chapter, next, previous, speed, loop) with `value` where it takes
// one (TimelineDo); an action of another name is not asked. Returns 1 when
// asked, else 0.
extern "C" EMSCRIPTEN_KEEPALIVE int WebTimelineDo(const char *action, double value)
{
    static const struct {
        const char *name;
        TimelineAction action;
    } actions[] = {
        {"pause", timelinePause},     {"resume", timelineResume}, {"toggle", timelineTogglePause},
        {"step", timelineStep},       {"back", timelineBack},     {"seek", timelineSeek},
        {"seekby", timelineSeekBy},   {"chapter", timelineChapter}, {"next", timelineNextChapter},
        {"previous", timelinePreviousChapter}, {"speed", timelineSpeed}, {"loop", timelineLoop},
    };
    for (const auto &a : actions) {
        if (std::strcmp(a.name, action) == 0) {
            TimelineDo(a.action, static_cast<long>(value));
            return 1;
        }
    }
    return 0;
}
