// The recorder's progress report.
#include "record/progress.h"

#include <cmath>
#include <string>

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Extrapolates from the average rate so far: 100 of 400 frames after 5 s leaves 5 * 300 / 100 = 15
// s, shown as "0:15 left" or ", about 15 s left".
std::string TimeLeft(uint64_t done, uint64_t total, double seconds, bool terminal)
{
    // Without a total, a finished frame to divide by or 0.2 s of work there is no estimate. The
    // plain line then gets an empty suffix.
    if (total == 0 || done == 0 || seconds < 0.2) return terminal ? "--:-- left" : "";
    // The counts are unsigned, so a `done` beyond `total` must give 0 here instead of wrapping to
    // a huge number.
    double left = seconds * static_cast<double>(total > done ? total - done : 0) / static_cast<double>(done);
    long whole = std::lround(std::ceil(left));
    char text[48];
    if (terminal) std::snprintf(text, sizeof text, "%ld:%02ld left", whole / 60, whole % 60);
    else std::snprintf(text, sizeof text, ", about %ld s left", whole);
    return text;
}
}  // namespace

std::string ProgressText(bool terminal, uint64_t done, uint64_t total, double seconds)
{
    char text[160];
    if (!terminal) {
        if (total == 0) {
            std::snprintf(text, sizeof text, "tessaly-record: %llu frames", static_cast<unsigned long long>(done));
            return text;
        }
        std::snprintf(text, sizeof text, "tessaly-record: %llu of %llu frames (%d%%)%s",
                      static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                      static_cast<int>(done * 100 / total), TimeLeft(done, total, seconds, false).c_str());
        return text;
    }
    constexpr int barWidth = 30;
    std::string bar(barWidth, '-');
    if (total == 0) {
        std::snprintf(text, sizeof text, "[%s] %6llu frames", bar.c_str(), static_cast<unsigned long long>(done));
        return text;
    }
    // Capping at `total` keeps `filled` within the bar's 30 characters, which the loop writes by
    // index. For 50 of 200 frames, 50 * 30 / 200 gives 7 marks, at 25%.
    uint64_t shown = done < total ? done : total;
    int filled = static_cast<int>(shown * barWidth / total);
    for (int i = 0; i < filled; ++i) bar[static_cast<size_t>(i)] = '#';
    std::snprintf(text, sizeof text, "[%s] %6llu/%llu frames %3d%%  %s", bar.c_str(),
                  static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                  static_cast<int>(shown * 100 / total), TimeLeft(done, total, seconds, true).c_str());
    return text;
}

void ProgressStart(Progress *progress, bool enabled, bool terminal, FILE *out)
{
    progress->enabled = enabled;
    progress->terminal = terminal;
    progress->out = out;
    progress->start = Clock::now();
    // Counting from the start holds the first plain line back for a second.
    progress->last = progress->start;
    progress->shown = false;
}

void ProgressUpdate(Progress *progress, uint64_t done, uint64_t total)
{
    if (!progress->enabled) return;
    Clock::time_point now = Clock::now();
    double since = Seconds(now - progress->last);
    // A bar not yet on the screen is drawn at once, whatever the time since the last one.
    if (progress->terminal ? (progress->shown && since < 0.1) : since < 1.0) return;
    progress->last = now;
    std::string text = ProgressText(progress->terminal, done, total, Seconds(now - progress->start));
    // The bar has no line end, so the next one overwrites it; the escape sequence clears what a
    // longer text left behind.
    if (progress->terminal) std::fprintf(progress->out, "\r%s\x1b[K", text.c_str());
    else std::fprintf(progress->out, "%s\n", text.c_str());
    std::fflush(progress->out);
    progress->shown = true;
}

void ProgressNote(Progress *progress, const char *text)
{
    if (!progress->enabled) return;
    if (progress->terminal && progress->shown) std::fputc('\n', progress->out);
    // The next update draws a fresh bar below the note without waiting.
    progress->shown = false;
    std::fprintf(progress->out, "tessaly-record: %s\n", text);
    std::fflush(progress->out);
}

void ProgressStop(Progress *progress)
{
    if (!progress->enabled) return;
    if (progress->terminal && progress->shown) std::fputc('\n', progress->out);
    // A repeated stop then adds no second line end.
    progress->shown = false;
    std::fflush(progress->out);
}
