// Seeks on the viewer's timeline, from the request to the new place: a
// control script (TESSALY_CONTROL) seeks tessaly to a table of targets (the
// first frame, every chapter's start, a frame inside each scene, the last
// frame), each forth from the show's start and back from near its end, with
// the music on (a Sound Blaster 16 on SDL's dummy driver) and silent.
//
// Headless (the virtual clock): the time is TESSALY_STATS's "at frame F in X
// ms", from the request to the switch to the live run at F. The script
// pauses first, so that each seek lands paused and the next comes at once.
//
// In a window (a private Xvfb, the real clock, the nearest look): the seeks
// come while the show plays, 20 flips apart; besides the time to the live
// switch, the time to the window's pixels: the end of the first XGetImage of
// the window that shows frame F (or one of the five after it, should the
// presenter skip it), told by comparing the window's picture with the
// recorder's PNG of each frame. The request's moment is the stats line's
// arrival less its X ms. The last frame is sought last, paused, since the
// show ends a moment after it; the window is then closed.
//
// Each benchmark prints its table (target, direction, median, max, count) on
// standard error; counters: median_ms (over every seek), worst_ms (the
// largest of the rows' medians), max_ms. SEEK_BENCH_ROUNDS sets the runs of
// the script (default 11 headless, 5 in the window); SEEK_BENCH_BINARY picks
// another tessaly program.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/spawn.h"
#include "intro/chapters.h"
#include "platform/shared/png.h"
#include "platform/trace.h"
#include "tests/run_program.h"
#include "tests/test_files.h"
#include "tests/x_server.h"

namespace {
using Clock = std::chrono::steady_clock;

std::string ShowBinary()
{
    const char *other = std::getenv("SEEK_BENCH_BINARY");
    return other && *other ? other : BuildFolder() + "/intro/tessaly";
}

int Rounds(int fallback)
{
    const char *text = std::getenv("SEEK_BENCH_ROUNDS");
    int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : fallback;
}

const std::vector<std::pair<std::string, std::string>> musicOn = {{"BLASTER", "A220 I5 D1"},
                                                                   {"SDL_AUDIODRIVER", "dummy"}};

run_program::Options ShowOptions(bool music)
{
    run_program::Options o;
    o.program = ShowBinary();
    o.argv0 = "tessaly";
    o.dir = DataFolder();
    o.input = run_program::Input::null;
    o.unset = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "TESSALY_LOOK", "TESSALY_PACE", "TESSALY_KEYS"};
    o.env = {{"TESSALY_STATS", "1"}};
    if (music) o.env.insert(o.env.end(), musicOn.begin(), musicOn.end());
    else o.env.push_back({"SDL_AUDIODRIVER", "dummy"});
    o.timeoutSeconds = 300;
    return o;
}

// One "tessaly: timeline: at frame F in X ms" line.
struct Landing {
    long frame = 0;
    double ms = 0;
    Clock::time_point seen;   // when this program read it
};

// Every landing in `err`, in order.
std::vector<Landing> Landings(const std::string &err)
{
    std::vector<Landing> found;
    size_t at = 0;
    while ((at = err.find("tessaly: timeline: at frame ", at)) != std::string::npos) {
        Landing l;
        if (std::sscanf(err.c_str() + at, "tessaly: timeline: at frame %ld in %lf ms", &l.frame, &l.ms) == 2)
            found.push_back(l);
        ++at;
    }
    return found;
}

// Where the show's places are, from a headless run that seeks to the end
// and back to each chapter: the chapters' first frames and the last frame.
struct Places {
    std::vector<long> chapterStarts;   // showChapters' order
    long last = 0;
};

bool FindPlaces(Places *places, std::string *error)
{
    std::string script = "1:pause";
    for (const ChapterCue &c : showChapters) script += std::string(",1:seek:1000000,1:chapter:") + c.name;
    run_program::Options o = ShowOptions(false);
    o.env.push_back({"TESSALY_DISPLAY", "none"});
    o.env.push_back({"TESSALY_CONTROL", script});
    run_program::Outcome outcome = run_program::Run(o);
    std::vector<Landing> l = Landings(outcome.err);
    if (l.size() != 2 * showChapterCount) {
        *error = "the places of the show were not found: " + run_program::Describe(outcome);
        return false;
    }
    places->last = l[0].frame;
    for (int i = 0; i < showChapterCount; ++i) places->chapterStarts.push_back(l[static_cast<size_t>(2 * i + 1)].frame);
    return true;
}

// A row of the table: a target reached one way.
struct Row {
    std::string name;   // "credits (start)", "inside the credits", ...
    long frame = 0;
    std::string way;    // "forth", "back"
    std::vector<double> live, screen;
};

// A seek of the script, and the row it counts for.
struct Seek {
    long to;
    size_t row;
};

// The rows and the script's seeks: each target (but the first and last
// frames) forth from the first frame and back from `end`; the first frame
// is sought back from each target, `end` forth from the first frame.
struct Plan {
    std::vector<Row> rows;
    std::vector<Seek> seeks;
};

Plan MakePlan(const Places &places, long end, const std::string &endName)
{
    Plan plan;
    auto row = [&](const std::string &name, long frame, const std::string &way) {
        plan.rows.push_back({name, frame, way, {}, {}});
        return plan.rows.size() - 1;
    };
    size_t first = row("first frame", 1, "back");
    size_t toEnd = row(endName, end, "forth");
    for (int i = 0; i < showChapterCount; ++i) {
        long start = places.chapterStarts[static_cast<size_t>(i)];
        long next = i + 1 < showChapterCount ? places.chapterStarts[static_cast<size_t>(i + 1)] : places.last;
        std::vector<std::pair<std::string, long>> targets;
        if (start > 1) targets.push_back({std::string(showChapters[i].name) + " (start)", start});
        targets.push_back({std::string("inside ") + showChapters[i].name, (start + next) / 2});
        for (const auto &[name, frame] : targets) {
            size_t forth = row(name, frame, "forth"), back = row(name, frame, "back");
            plan.seeks.insert(plan.seeks.end(), {{1, first}, {frame, forth}, {1, first}, {end, toEnd}, {frame, back}});
        }
    }
    return plan;
}

struct Figures {
    std::vector<double> all;
    double worstMedian = 0, max = 0;
};

Figures Summarise(const std::vector<Row> &rows, bool screen)
{
    Figures f;
    for (const Row &r : rows) {
        const std::vector<double> &v = screen ? r.screen : r.live;
        if (v.empty()) continue;
        f.all.insert(f.all.end(), v.begin(), v.end());
        f.worstMedian = std::max(f.worstMedian, Median(v));
        f.max = std::max(f.max, *std::max_element(v.begin(), v.end()));
    }
    return f;
}

std::string Cell(const std::vector<double> &v)
{
    if (v.empty()) return "| - | - ";
    char text[64];
    std::snprintf(text, sizeof text, "| %.1f | %.1f ", Median(v), *std::max_element(v.begin(), v.end()));
    return text;
}

void PrintTable(const char *title, const std::vector<Row> &rows, bool window)
{
    std::string t = std::string("\n") + title + "\n\n| Target | Frame | Way | To the live switch: median ms | max ms ";
    if (window) t += "| To the window's pixels: median ms | max ms ";
    t += "| Seeks |\n|---|---|---|---|---";
    if (window) t += "|---|---";
    t += "|---|\n";
    for (const Row &r : rows) {
        t += "| " + r.name + " | " + std::to_string(r.frame) + " | " + r.way + " " + Cell(r.live);
        if (window) t += Cell(r.screen);
        t += "| " + std::to_string(r.live.size()) + " |\n";
    }
    std::fputs(t.c_str(), stderr);
}

void Count(benchmark::State &state, const std::vector<Row> &rows, bool screen)
{
    Figures f = Summarise(rows, screen);
    state.counters["median_ms"] = Median(f.all);
    state.counters["worst_ms"] = f.worstMedian;
    state.counters["max_ms"] = f.max;
}

std::string Script(const Plan &plan, const std::string &head, long firstFlip, long everyFlips)
{
    std::string s = head;
    long flip = firstFlip;
    for (const Seek &seek : plan.seeks) {
        s += (s.empty() ? "" : ",") + std::to_string(flip) + ":seek:" + std::to_string(seek.to);
        flip += everyFlips;
    }
    return s;
}

// ------------------------------------------------------------ headless

void HeadlessSeeks(benchmark::State &state, bool music)
{
    Places places;
    std::string error;
    if (!FindPlaces(&places, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Plan plan = MakePlan(places, places.last, "last frame");
    run_program::Options o = ShowOptions(music);
    o.env.push_back({"TESSALY_DISPLAY", "none"});
    o.env.push_back({"TESSALY_CONTROL", Script(plan, "1:pause", 1, 0)});
    std::vector<double> wall;
    for (auto _ : state) {
        run_program::Outcome outcome = run_program::Run(o);
        std::vector<Landing> l = Landings(outcome.err);
        if (outcome.ExitCode() != 1 || l.size() != plan.seeks.size()) {
            state.SkipWithError(("the script's seeks did not all land: " + run_program::Describe(outcome)).c_str());
            return;
        }
        double sum = 0;
        for (size_t i = 0; i < l.size(); ++i) {
            if (l[i].frame != plan.seeks[i].to) {
                state.SkipWithError("a seek landed elsewhere");
                return;
            }
            plan.rows[plan.seeks[i].row].live.push_back(l[i].ms);
            sum += l[i].ms;
        }
        wall.push_back(outcome.seconds);
        state.SetIterationTime(sum / 1000 / static_cast<double>(l.size()));
    }
    PrintTable(music ? "Headless, with the music" : "Headless, silent", plan.rows, false);
    Count(state, plan.rows, false);
    state.counters["seeks"] = static_cast<double>(plan.seeks.size());
    state.counters["process_s"] = Median(wall);
}
BENCHMARK_CAPTURE(HeadlessSeeks, silent, false)->Iterations(Rounds(11))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HeadlessSeeks, music, true)->Iterations(Rounds(11))->UseManualTime()->Unit(benchmark::kMillisecond);

// A start at a place (TESSALY_START): from the process's start to the live
// switch there, the whole process, headless with the music.
void HeadlessStartAt(benchmark::State &state)
{
    Places places;
    std::string error;
    if (!FindPlaces(&places, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<Row> rows;
    for (int i = 1; i < showChapterCount; ++i)
        rows.push_back({showChapters[i].name, places.chapterStarts[static_cast<size_t>(i)], "start", {}, {}});
    for (auto _ : state) {
        double sum = 0;
        for (Row &r : rows) {
            run_program::Options o = ShowOptions(true);
            o.env.push_back({"TESSALY_DISPLAY", "none"});
            o.env.push_back({"TESSALY_START", r.name});
            run_program::Program program;
            Clock::time_point start = Clock::now();
            if (!program.Start(o) || !program.WaitForError(" ms\n", 30000)) {
                state.SkipWithError("no live switch");
                return;
            }
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            program.Signal(SIGKILL);
            program.Finish(10000);
            r.live.push_back(ms);
            sum += ms;
        }
        state.SetIterationTime(sum / 1000 / static_cast<double>(rows.size()));
    }
    PrintTable("Headless with the music, TESSALY_START=chapter: the process's start to the live switch", rows, false);
    Count(state, rows, false);
}
BENCHMARK(HeadlessStartAt)->Iterations(Rounds(11))->UseManualTime()->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ in a window

constexpr const char *windowTitle = "Vessalumine";
constexpr long everyFlips = 20;   // between the window's seeks
constexpr int laterFrames = 5;    // frames after the target that count as it, should the presenter skip it

// A 320 x 200 picture's hash, from its RGB bytes.
uint64_t PictureHash(const std::vector<uint8_t> &rgb)
{
    return Fnv1a64(rgb.data(), rgb.size());
}

// The frames each picture of the show is, from the recorder's PNGs.
bool RecordFrames(bool music, std::map<uint64_t, std::vector<long>> *frames, std::string *error)
{
    ScratchFolder dir("seek-bench");
    run_program::Options o;
    o.program = BuildFolder() + "/record/tessaly-record";
    o.args = {"--data", DataFolder(), "--no-progress", "--frames", dir.Path()};
    if (!music) o.args.push_back("--silent");
    o.input = run_program::Input::null;
    o.timeoutSeconds = 300;
    run_program::Outcome outcome = run_program::Run(o);
    if (outcome.ExitCode() != 0) {
        *error = "the recorder failed: " + run_program::Describe(outcome);
        return false;
    }
    for (long f = 1;; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06ld.png", f);
        int w = 0, h = 0;
        unsigned char *pixels = nullptr;
        if (!ReadPngRgb((dir.Path() + name).c_str(), &w, &h, &pixels)) break;
        std::vector<uint8_t> rgb(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
        std::free(pixels);
        (*frames)[PictureHash(rgb)].push_back(f);
    }
    if (frames->empty()) *error = "the recorder wrote no frames";
    return !frames->empty();
}

// A new picture in the window: when the grab that first showed it began
// and ended.
struct Grab {
    Clock::time_point began, ended;
    uint64_t hash;
};

// Grabs the window titled windowTitle on `display` over and over until
// `stop`, keeping each grab whose picture differs from the one before.
class Grabber {
public:
    explicit Grabber(const std::string &display) : thread_([this, display] { Run(display); }) {}
    ~Grabber() { Stop(); }
    // Ends the grabbing; then the grabs and their mean time may be read.
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    const std::vector<Grab> &Grabs() const { return grabs_; }
    double GrabMs() const { return grabCount_ ? grabSeconds_ / static_cast<double>(grabCount_) * 1000 : 0; }

private:
    void Run(const std::string &display)
    {
        x_server::Xlib x;
        using GetImage = XImage *(*)(Display *, Drawable, int, int, unsigned, unsigned, unsigned long, int);
        auto getImage = x.Ready() ? reinterpret_cast<GetImage>(dlsym(x.handle, "XGetImage")) : nullptr;
        using GetAttributes = Status (*)(Display *, Window, XWindowAttributes *);
        auto getAttributes =
            x.Ready() ? reinterpret_cast<GetAttributes>(dlsym(x.handle, "XGetWindowAttributes")) : nullptr;
        using ErrorHandler = int (*)(Display *, XErrorEvent *);
        using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
        auto setErrorHandler =
            x.Ready() ? reinterpret_cast<SetErrorHandler>(dlsym(x.handle, "XSetErrorHandler")) : nullptr;
        Display *d = getImage && getAttributes && setErrorHandler ? x.OpenDisplay(display.c_str()) : nullptr;
        if (!d) return;
        // A grab of a window not yet shown, or gone, fails (BadMatch,
        // BadWindow): that grab is skipped rather than the program ended.
        setErrorHandler([](Display *, XErrorEvent *) { return 0; });
        Window w = 0;
        uint64_t last = 0;
        std::vector<uint8_t> rgb(320 * 200 * 3);
        while (!stop_) {
            if (!w) {
                w = x_server::FindWindow(x, d, windowTitle);
                if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            XWindowAttributes a;
            if (!getAttributes(d, w, &a)) {
                // The window has gone (the show left mode 13h, in the look
                // ahead too): the next one.
                w = 0;
                continue;
            }
            if (a.map_state != IsViewable) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            Clock::time_point began = Clock::now();
            XImage *image = getImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                                     AllPlanes, ZPixmap);
            Clock::time_point ended = Clock::now();
            if (!image) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            grabSeconds_ += std::chrono::duration<double>(ended - began).count();
            ++grabCount_;
            // The nearest look: the frame n times over, centred.
            int n = std::min(a.width / 320, a.height / 200);
            if (n >= 1 && image->bits_per_pixel == 32) {
                int x0 = (a.width - 320 * n) / 2, y0 = (a.height - 200 * n) / 2;
                for (int y = 0; y < 200; ++y) {
                    const char *line = image->data + static_cast<ptrdiff_t>(y0 + y * n) * image->bytes_per_line;
                    for (int px = 0; px < 320; ++px) {
                        uint32_t p = *reinterpret_cast<const uint32_t *>(line + (x0 + px * n) * 4);
                        uint8_t *out = &rgb[static_cast<size_t>(y * 320 + px) * 3];
                        out[0] = static_cast<uint8_t>((p & image->red_mask) >> 16);
                        out[1] = static_cast<uint8_t>((p & image->green_mask) >> 8);
                        out[2] = static_cast<uint8_t>(p & image->blue_mask);
                    }
                }
                uint64_t hash = PictureHash(rgb);
                if (hash != last) {
                    grabs_.push_back({began, ended, hash});
                    last = hash;
                }
            }
            XDestroyImage(image);
            // A grab a millisecond or so: the server and this program then
            // take a fifth of a core each, not two cores from the show.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        x.CloseDisplay(d);
    }

    std::atomic<bool> stop_{false};
    std::vector<Grab> grabs_;
    double grabSeconds_ = 0;
    long grabCount_ = 0;
    std::thread thread_;
};

void WindowSeeks(benchmark::State &state, bool music)
{
    Places places;
    std::string error;
    std::map<uint64_t, std::vector<long>> frames;
    if (!FindPlaces(&places, &error) || !RecordFrames(music, &frames, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    x_server::Xvfb server("800x600x24");
    if (server.display.empty()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    // The show plays on after each seek and ends a moment after its last
    // frame: the seeks back start 2 x 20 flips before it. The script's first
    // pause makes the look ahead for the chapters' starts that the window's
    // first pause makes, out of the way.
    long end = places.last - 2 * everyFlips;
    Plan plan = MakePlan(places, end, "near the end");
    size_t lastRow = plan.rows.size();
    plan.rows.push_back({"last frame", places.last, "forth, paused", {}, {}});
    long lastFlip = 20 + everyFlips * static_cast<long>(plan.seeks.size() + 1);
    std::string script = Script(plan, "5:pause,6:resume", 20, everyFlips) + "," + std::to_string(lastFlip - everyFlips) +
                         ":seek:1," + std::to_string(lastFlip) + ":pause," + std::to_string(lastFlip) +
                         ":seek:" + std::to_string(places.last);
    plan.seeks.push_back({1, 0});
    plan.seeks.push_back({places.last, lastRow});
    run_program::Options o = ShowOptions(music);
    o.env.insert(o.env.end(), {{"DISPLAY", server.display},
                               {"TESSALY_DISPLAY", "window"},
                               {"TESSALY_CLOCK", "real"},
                               {"TESSALY_LOOK", "nearest"},
                               {"TESSALY_CONTROL", script}});
    long missed = 0;
    double grabMs = 0;
    for (auto _ : state) {
        std::vector<Landing> landings;
        std::vector<Grab> grabs;
        {
            Grabber grabber(server.display);
            run_program::Program program;
            if (!program.Start(o)) {
                state.SkipWithError("tessaly did not start");
                return;
            }
            // The look ahead's own landing comes first.
            size_t read = 0, expected = plan.seeks.size() + 1;
            while (landings.size() < expected && program.WaitForError(" ms\n", 60000)) {
                Clock::time_point seen = Clock::now();
                std::vector<Landing> l = Landings(program.Err().substr(read));
                read = program.Err().size();
                for (Landing &one : l) one.seen = seen;
                landings.insert(landings.end(), l.begin(), l.end());
            }
            // The last frame stays on screen, paused, until the window is closed.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            x_server::CloseWindow(server.display, windowTitle, 5);
            run_program::Outcome outcome = program.Finish(30000);
            grabber.Stop();
            if (landings.size() != expected) {
                state.SkipWithError(("the script's seeks did not all land: " + run_program::Describe(outcome)).c_str());
                return;
            }
            landings.erase(landings.begin());
            grabs = grabber.Grabs();
            grabMs = grabber.GrabMs();
        }
        // When each seek was asked: the line's arrival less its time.
        std::vector<Clock::time_point> asked;
        for (const Landing &l : landings)
            asked.push_back(l.seen - std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double, std::milli>(l.ms)));
        double sum = 0;
        for (size_t i = 0; i < landings.size(); ++i) {
            const Landing &l = landings[i];
            Row &row = plan.rows[plan.seeks[i].row];
            if (l.frame != plan.seeks[i].to) {
                state.SkipWithError("a seek landed elsewhere");
                return;
            }
            row.live.push_back(l.ms);
            sum += l.ms;
            Clock::time_point nextAsked = i + 1 < landings.size() ? asked[i + 1] : Clock::time_point::max();
            auto isTarget = [&](uint64_t hash) {
                auto it = frames.find(hash);
                if (it == frames.end()) return false;
                for (long f : it->second) {
                    if (f >= l.frame && f <= l.frame + laterFrames) return true;
                }
                return false;
            };
            // The picture on screen when the seek was asked must not be the
            // target's already.
            const Grab *before = nullptr, *found = nullptr;
            for (const Grab &g : grabs) {
                if (g.began < asked[i]) before = &g;
                else if (g.began < nextAsked && isTarget(g.hash)) {
                    found = &g;
                    break;
                }
            }
            if (!found || (before && isTarget(before->hash))) {
                ++missed;
                continue;
            }
            row.screen.push_back(std::chrono::duration<double, std::milli>(found->ended - asked[i]).count());
        }
        state.SetIterationTime(sum / 1000 / static_cast<double>(landings.size()));
    }
    PrintTable(music ? "In a window, with the music" : "In a window, silent", plan.rows, true);
    Count(state, plan.rows, true);
    Figures live = Summarise(plan.rows, false);
    state.counters["live_median_ms"] = Median(live.all);
    state.counters["grab_ms"] = grabMs;
    state.counters["not_seen"] = static_cast<double>(missed);
}
BENCHMARK_CAPTURE(WindowSeeks, music, true)->Iterations(Rounds(5))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindowSeeks, silent, false)->Iterations(Rounds(5))->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace
