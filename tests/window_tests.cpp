// The window on a real X server (Xvfb): what it shows against what screen
// memory and the DAC say, its shape, the keys typed into it, the screenshot
// key, full screen, and how closing it ends the program.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dac.h"
#include "platform/sdl/note.h"
#include "platform/sdl/overlay.h"
#include "platform/shared/bios_font.h"
#include "platform/shared/png.h"
#include "platform/timeline.h"
#include "platform/trace.h"
#include "platform/video.h"
#include "tests/probe_pattern.h"
#include "tests/run_program.h"
#include "tests/show_run.h"
#include "tests/test_files.h"
#include "tests/timeline_check.h"
#include "tests/x_server.h"

namespace {
constexpr int screenW = 1600, screenH = 1200;   // the X server's screen
constexpr const char *windowTitle = "Vessalumine";   // the intro's name

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

// The colour palette `phase` gives palette index `index`, as a monitor shows it.
Rgb ProbeRgb(int phase, int index)
{
    uint8_t c[3];
    ProbeColour(phase, index, c);
    return {DacComponentTo8(c[0]), DacComponentTo8(c[1]), DacComponentTo8(c[2])};
}

// A window's pixels as the X server holds them.
struct Shot {
    int w = 0, h = 0;
    std::vector<Rgb> pixels;
    Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y * w + x)]; }
};

void SaveShot(const Shot &shot, const std::string &path)
{
    std::vector<uint8_t> rgb;
    for (const Rgb &p : shot.pixels) rgb.insert(rgb.end(), {p.r, p.g, p.b});
    WriteRgbPng(path.c_str(), rgb.data(), shot.w, shot.h);
}

using run_program::Outcome;

// A rectangle of window pixels.
struct Rect {
    int x, y, w, h;
};

// The largest 4:3 rectangle centred in a w x h window (sharp and crt).
Rect PictureRectOf(int w, int h)
{
    Rect r;
    if (w * 3 >= h * 4) {
        r.h = h;
        r.w = static_cast<int>(std::lround(h * 4.0 / 3));
    } else {
        r.w = w;
        r.h = static_cast<int>(std::lround(w * 3.0 / 4));
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

// nearest: the frame times the largest whole factor that fits, centred.
Rect NearestRectOf(int w, int h)
{
    int n = std::min(w / 320, h / 200);
    return {(w - 320 * n) / 2, (h - 200 * n) / 2, 320 * n, 200 * n};
}

// The stripes picture's rows (black from row 0, then white, and so on) in
// `r` of a shot: how many window rows each of the 200 frame rows takes, read
// down the window column x. A blended window pixel counts by its share
// (a white row's share is its brightness, a black row's the rest), so a
// sharp picture's rows all come out r.h / 200 tall.
std::vector<double> RowHeights(const Shot &shot, const Rect &r, int x)
{
    std::vector<double> heights(200, 0.0);
    double sy = r.h / 200.0;
    for (int row = 0; row < 200; ++row) {
        int lo = std::max(r.y, static_cast<int>(std::floor(r.y + row * sy)) - 1);
        int hi = std::min(r.y + r.h, static_cast<int>(std::ceil(r.y + (row + 1) * sy)) + 1);
        for (int y = lo; y < hi; ++y) {
            double v = shot.At(x, y).g / 255.0;
            heights[static_cast<size_t>(row)] += (row & 1) ? v : 1 - v;
        }
    }
    return heights;
}

// "" when every row of the stripes in `r` is within `tolerance` of r.h / 200
// window rows tall, down three columns of the picture's right half; else the
// first row that is not.
std::string RowsEquallyTall(const Shot &shot, const Rect &r, double tolerance)
{
    if (shot.pixels.empty()) return "no picture";
    for (double across : {0.55, 0.75, 0.95}) {
        int x = r.x + static_cast<int>(r.w * across);
        std::vector<double> heights = RowHeights(shot, r, x);
        for (int row = 0; row < 200; ++row) {
            if (std::fabs(heights[static_cast<size_t>(row)] - r.h / 200.0) > tolerance) {
                char text[160];
                std::snprintf(text, sizeof text, "row %d is %.3f window rows tall at x %d, not %.3f", row,
                              heights[static_cast<size_t>(row)], x, r.h / 200.0);
                return text;
            }
        }
    }
    return "";
}

// The flat white picture's brightness in `r` on the centres of the 400
// scanlines of the double-scanned 200 rows, against between them (each
// window row averaged over 60 columns of the right half, so that an aperture
// mask averages out): well above 1 with scanlines, 1 without.
double ScanlineContrast(const Shot &shot, const Rect &r)
{
    double centre = 0, between = 0;
    int centres = 0, betweens = 0;
    for (int y = r.y + 2; y < r.y + r.h - 2; ++y) {
        double level = 0;
        for (int x = r.x + r.w * 3 / 4; x < r.x + r.w * 3 / 4 + 60; ++x) {
            Rgb p = shot.At(x, y);
            level += (p.r + p.g + p.b) / 3.0;
        }
        double line = (y + 0.5 - r.y) * 400.0 / r.h;
        double d = std::fabs(line - std::floor(line) - 0.5) * 2;   // 0 on a centre, 1 between two
        if (d < 0.35) {
            centre += level;
            ++centres;
        } else if (d > 0.65) {
            between += level;
            ++betweens;
        }
    }
    if (centres == 0 || betweens == 0 || between <= 0) return 0;
    return (centre / centres) / (between / betweens);
}

// "" when `r` of the shot is all white and everything else black, but for
// the note's corner; else the first pixel that is not.
std::string FlatWhiteIn(const Shot &shot, const Rect &r)
{
    if (shot.pixels.empty()) return "no picture";
    for (int y = 0; y < shot.h; ++y) {
        for (int x = 0; x < shot.w; ++x) {
            bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            bool nearEdge = std::abs(x - r.x) < 2 || std::abs(x - r.x - r.w) < 2 || std::abs(y - r.y) < 2 ||
                            std::abs(y - r.y - r.h) < 2;
            bool noteCorner = x < r.x + r.w / 2 && y < r.y + r.h / 10;
            if (nearEdge || noteCorner) continue;
            Rgb want = inside ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
            if (!(shot.At(x, y) == want)) {
                char text[120];
                std::snprintf(text, sizeof text, "pixel (%d, %d) is %d,%d,%d", x, y, shot.At(x, y).r,
                              shot.At(x, y).g, shot.At(x, y).b);
                return text;
            }
        }
    }
    return "";
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A private X server; it names its display once it is ready.
        server_ = std::make_unique<x_server::Xvfb>(std::to_string(screenW) + "x" + std::to_string(screenH) + "x24");
        ASSERT_FALSE(server_->display.empty()) << server_->server.Err();
        display_ = server_->display;
        xDisplay_ = XOpenDisplay(display_.c_str());
        ASSERT_NE(xDisplay_, nullptr) << display_;
        ASSERT_FALSE(scratch_.Path().empty());
        dir_ = scratch_.Path() + "/";
    }

    void TearDown() override
    {
        if (probe_) probe_->Finish(100);
        if (xDisplay_) XCloseDisplay(xDisplay_);
        // The screenshots a failure names stay to be looked at.
        if (HasFailure()) scratch_.Keep();
    }

    // Waits up to five seconds for the probe's window to be mapped (titled
    // `title`) and keeps its id in window_ (X may give a new window an old
    // one's id).
    void FindProbeWindow(const char *title = windowTitle)
    {
        // A program may make a window and let it go before it shows one (an
        // OpenGL it does not draw with): one the search meets as it goes is
        // passed over, not a fatal X error.
        static XErrorHandler before = XSetErrorHandler(
            [](Display *d, XErrorEvent *e) { return e->error_code == BadWindow ? 0 : before(d, e); });
        window_ = 0;
        for (int i = 0; i < 500 && !window_; ++i) {
            window_ = FindWindow(title);
            if (!window_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(window_, 0u) << "no window titled " << title;
        XSetInputFocus(xDisplay_, window_, RevertToPointerRoot, CurrentTime);
        XWarpPointer(xDisplay_, None, window_, 0, 0, 0, 0, 10, 10);
        XSync(xDisplay_, False);
    }

    // Starts the show (tessaly) in a window, in `data` with the items
    // "NAME=value" of `env` set and its trace in data/.trace (read back by
    // Finish), and finds its window, titled `title`.
    void StartShow(const DataCopy &data, const std::vector<std::string> &env, const char *title = windowTitle)
    {
        std::vector<std::string> all = {"TESSALY_DISPLAY=window", "DISPLAY=" + display_};
        all.insert(all.end(), env.begin(), env.end());
        probe_ = std::make_unique<run_program::Program>();
        ASSERT_TRUE(probe_->Start(run_program::Tessaly(data.Path(), all)));
        ASSERT_NO_FATAL_FAILURE(FindProbeWindow(title));
    }

    // The window's title now.
    std::string Title()
    {
        char *name = nullptr;
        std::string title;
        if (XFetchName(xDisplay_, window_, &name) && name) {
            title = name;
            XFree(name);
        }
        return title;
    }

    // Starts the probe with `picture` (pattern, stripes or flat) in a window,
    // with the settings `env` added, and finds the window.
    void StartProbe(const std::string &picture = "pattern",
                    const std::vector<std::pair<std::string, std::string>> &env = {})
    {
        probe_ = std::make_unique<run_program::Program>();
        run_program::Options options;
        options.program = std::string(TESSALY_PROBE_DIR) + "/platform_probe";
        options.args = {picture};
        options.input = run_program::Input::pipe;
        options.env = {{"DISPLAY", display_}};
        options.env.insert(options.env.end(), env.begin(), env.end());
        options.unset = {"WAYLAND_DISPLAY"};
        options.dir = dir_;
        ASSERT_TRUE(probe_->Start(options));
        ASSERT_TRUE(probe_->WaitFor("shown\n", 30000)) << probe_->Out() << probe_->Err();
        ASSERT_NO_FATAL_FAILURE(FindProbeWindow());
    }

    Window FindWindow(const char *name)
    {
        Window root = DefaultRootWindow(xDisplay_), parent = 0, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (!XQueryTree(xDisplay_, root, &root, &parent, &children, &count)) return 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            char *title = nullptr;
            XWindowAttributes a;
            if (XFetchName(xDisplay_, children[i], &title) && title) {
                if (std::strcmp(title, name) == 0 && XGetWindowAttributes(xDisplay_, children[i], &a) &&
                    a.map_state == IsViewable)
                    found = children[i];
                XFree(title);
            }
        }
        if (children) XFree(children);
        return found;
    }

    void Size(int *w, int *h)
    {
        XWindowAttributes a;
        XGetWindowAttributes(xDisplay_, window_, &a);
        *w = a.width;
        *h = a.height;
    }

    // Resizes the window as a user would, and waits up to five seconds for
    // the X server to have done it.
    void ResizeTo(int w, int h)
    {
        XResizeWindow(xDisplay_, window_, static_cast<unsigned>(w), static_cast<unsigned>(h));
        XSync(xDisplay_, False);
        for (int i = 0; i < 500; ++i) {
            int cw = 0, ch = 0;
            Size(&cw, &ch);
            if (cw == w && ch == h) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    Shot Take()
    {
        Shot shot;
        Size(&shot.w, &shot.h);
        XImage *image = XGetImage(xDisplay_, window_, 0, 0, static_cast<unsigned>(shot.w),
                                  static_cast<unsigned>(shot.h), AllPlanes, ZPixmap);
        if (!image) return Shot{};
        shot.pixels.resize(static_cast<size_t>(shot.w) * static_cast<size_t>(shot.h));
        for (int y = 0; y < shot.h; ++y) {
            for (int x = 0; x < shot.w; ++x) {
                unsigned long p = XGetPixel(image, x, y);
                shot.pixels[static_cast<size_t>(y * shot.w + x)] = {
                    static_cast<uint8_t>((p & image->red_mask) >> 16),
                    static_cast<uint8_t>((p & image->green_mask) >> 8), static_cast<uint8_t>(p & image->blue_mask)};
            }
        }
        XDestroyImage(image);
        return shot;
    }

    // Compares a shot with the probe picture in palette `phase`: the largest
    // 4:3 rectangle centred in the window, black around it. A window pixel
    // more than one pixel away from the edges of its frame pixel must show
    // that pixel's colour (sharp scaling), each component within `tolerance`
    // (the display's linear filter may round); nearer, it may blend. Returns
    // "" or the first difference.
    static std::string Compare(const Shot &shot, int phase, int tolerance)
    {
        if (shot.pixels.empty()) return "no picture";
        double pw = shot.w, ph = shot.h;
        if (shot.w * 3 > shot.h * 4) pw = shot.h * 4.0 / 3.0;
        else ph = shot.w * 3.0 / 4.0;
        double x0 = (shot.w - pw) / 2, y0 = (shot.h - ph) / 2;
        double sx = pw / 320, sy = ph / 200;   // window pixels per frame pixel
        for (int y = 0; y < shot.h; ++y) {
            double fy = (y + 0.5 - y0) / sy;   // in frame rows
            for (int x = 0; x < shot.w; ++x) {
                double fx = (x + 0.5 - x0) / sx;
                Rgb got = shot.At(x, y);
                bool outside = fx < 0 || fx >= 320 || fy < 0 || fy >= 200;
                bool nearEdge = (fx - std::floor(fx)) * sx < 1 || (std::ceil(fx) - fx) * sx < 1 ||
                                (fy - std::floor(fy)) * sy < 1 || (std::ceil(fy) - fy) * sy < 1;
                if (outside) {
                    bool farOut = fx < -1 / sx || fx > 320 + 1 / sx || fy < -1 / sy || fy > 200 + 1 / sy;
                    if (farOut && !(got == Rgb{0, 0, 0})) return Describe("bar", x, y, got, Rgb{0, 0, 0});
                    continue;
                }
                if (nearEdge) continue;
                Rgb want = ProbeRgb(phase, ProbePixel(static_cast<int>(fx), static_cast<int>(fy)));
                if (std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance ||
                    std::abs(got.b - want.b) > tolerance)
                    return Describe("picture", x, y, got, want);
            }
        }
        return "";
    }

    static std::string Describe(const char *where, int x, int y, Rgb got, Rgb want)
    {
        char text[160];
        std::snprintf(text, sizeof text, "%s pixel (%d, %d) is %d,%d,%d, not %d,%d,%d", where, x, y, got.r, got.g,
                      got.b, want.r, want.g, want.b);
        return text;
    }

    // Waits until the window shows palette `phase` (the presenter runs on
    // its own); returns the last difference otherwise.
    std::string WaitForPicture(int phase, Shot *shot, int tolerance = 0)
    {
        std::string difference;
        for (int i = 0; i < 100; ++i) {
            *shot = Take();
            difference = Compare(*shot, phase, tolerance);
            if (difference.empty()) return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return difference;
    }

    void Tap(KeySym key, KeySym modifier = NoSymbol)
    {
        KeyCode code = XKeysymToKeycode(xDisplay_, key);
        KeyCode mod = modifier == NoSymbol ? 0 : XKeysymToKeycode(xDisplay_, modifier);
        if (mod) XTestFakeKeyEvent(xDisplay_, mod, True, CurrentTime);
        XTestFakeKeyEvent(xDisplay_, code, True, CurrentTime);
        XTestFakeKeyEvent(xDisplay_, code, False, CurrentTime);
        if (mod) XTestFakeKeyEvent(xDisplay_, mod, False, CurrentTime);
        XSync(xDisplay_, False);
    }

    // What a window manager does when the user clicks the close button.
    void AskToClose()
    {
        Atom protocols = XInternAtom(xDisplay_, "WM_PROTOCOLS", False);
        Atom deleteWindow = XInternAtom(xDisplay_, "WM_DELETE_WINDOW", False);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(xDisplay_, window_, False, NoEventMask, &event);
        XSync(xDisplay_, False);
    }

    // From now on the requests to the window manager on the root window
    // are seen by NextFullScreenRequest.
    void WatchFullScreenRequests()
    {
        XSelectInput(xDisplay_, DefaultRootWindow(xDisplay_), SubstructureNotifyMask);
        XSync(xDisplay_, False);
    }

    // The next request about full screen for the probe's window within five
    // seconds: 1 add, 0 remove, -1 none.
    int NextFullScreenRequest()
    {
        Atom state = XInternAtom(xDisplay_, "_NET_WM_STATE", False);
        Atom fullScreen = XInternAtom(xDisplay_, "_NET_WM_STATE_FULLSCREEN", False);
        for (int i = 0; i < 500; ++i) {
            while (XPending(xDisplay_)) {
                XEvent e;
                XNextEvent(xDisplay_, &e);
                if (e.type == ClientMessage && e.xclient.window == window_ && e.xclient.message_type == state &&
                    static_cast<Atom>(e.xclient.data.l[1]) == fullScreen)
                    return static_cast<int>(e.xclient.data.l[0]);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    bool WindowGone()
    {
        for (int i = 0; i < 500; ++i) {
            if (!FindWindow(windowTitle)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::unique_ptr<x_server::Xvfb> server_;
    std::unique_ptr<run_program::Program> probe_;
    ScratchFolder scratch_{"window"};
    std::string display_;
    std::string dir_;
    Display *xDisplay_ = nullptr;
    Window window_ = 0;
};
}  // namespace

// 1280 x 960 on a desktop that has room: each frame pixel 4 x 4.8 window
// pixels, exactly its DAC colour, sharp.
TEST_F(WindowTest, ShowsScreenMemoryThroughTheDacAt4To3)
{
    StartProbe();
    Shot shot;
    std::string difference = WaitForPicture(0, &shot);
    SaveShot(shot, dir_ + "window_palette0.png");
    EXPECT_EQ(difference, "") << "screenshot: " << dir_ << "window_palette0.png";
    EXPECT_EQ(shot.w, 1280);
    EXPECT_EQ(shot.h, 960);
}

// The fades change only the DAC: the next retrace shows it without a flip.
TEST_F(WindowTest, PaletteChangeWithoutAFlipShows)
{
    StartProbe();
    Shot shot;
    ASSERT_EQ(WaitForPicture(0, &shot), "");
    Tap(XK_p);
    ASSERT_TRUE(probe_->WaitFor("key 112\npalette\n", 30000)) << probe_->Out();
    std::string difference = WaitForPicture(1, &shot);
    SaveShot(shot, dir_ + "window_palette1.png");
    EXPECT_EQ(difference, "") << "screenshot: " << dir_ << "window_palette1.png";
}

// Characters as their codes, Enter 13, Escape 27, Backspace 8, Ctrl+letter
// its control code, extended keys 0 then the scan code.
TEST_F(WindowTest, KeysReachTheQueueAsDosGivesThem)
{
    StartProbe();
    struct Key {
        KeySym key, modifier;
        std::vector<int> codes;
    } keys[] = {
        {XK_a, NoSymbol, {97}},       {XK_a, XK_Shift_L, {65}},     {XK_space, NoSymbol, {32}},
        {XK_1, NoSymbol, {49}},       {XK_Return, NoSymbol, {13}},  {XK_KP_Enter, NoSymbol, {13}},
        {XK_Escape, NoSymbol, {27}},  {XK_BackSpace, NoSymbol, {8}}, {XK_Tab, NoSymbol, {9}},
        {XK_c, XK_Control_L, {3}},    {XK_Up, NoSymbol, {0, 72}},   {XK_Down, NoSymbol, {0, 80}},
        {XK_Left, NoSymbol, {0, 75}}, {XK_Right, NoSymbol, {0, 77}}, {XK_F1, NoSymbol, {0, 59}},
        {XK_F10, NoSymbol, {0, 68}},  {XK_Delete, NoSymbol, {0, 83}},
    };
    std::string expected;
    for (const Key &k : keys) {
        Tap(k.key, k.modifier);
        for (int code : k.codes) expected += "key " + std::to_string(code) + "\n";
    }
    Tap(XK_q);
    expected += "key 113\nclosed\nconsole -1\n";
    Outcome end = probe_->Finish(30000);
    EXPECT_EQ(probe_->Out(), "shown\n" + expected);
    EXPECT_EQ(end.code, 0);
}

// Waits until `path` reads as a whole paletted PNG (the window writes it on
// its own time); false when it never does.
bool WaitForPalettedPng(const std::string &path, int *w, int *h, unsigned char **pixels, uint8_t *dac)
{
    for (int i = 0; i < 300; ++i) {
        if (ReadPalettedPng(path.c_str(), w, h, pixels, dac)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Whether the window shows a note over the picture: pure white glyph pixels
// in its top left corner (the probe pattern's palettes have no white).
bool ShowsANote(const Shot &shot)
{
    Rect r = PictureRectOf(shot.w, shot.h);
    int wrong = 0;
    for (int y = r.y; y < r.y + r.h / 10; ++y)
        for (int x = r.x; x < r.x + r.w / 3; ++x) wrong += shot.At(x, y) == Rgb{255, 255, 255};
    return wrong > 20;
}

// A line of the window's words over the picture read back as text: `chars`
// 8 x 8 cells from the frame pixel (left, top), each frame pixel sampled at
// its centre in the sharp picture (pure white is a glyph's), each cell
// matched against the BIOS font ('#' where none matches), the trailing
// spaces dropped.
std::string GlyphLine(const Shot &shot, int left, int top, int chars)
{
    Rect r = PictureRectOf(shot.w, shot.h);
    auto white = [&](int fx, int fy) {
        int x = r.x + static_cast<int>((fx + 0.5) * r.w / 320), y = r.y + static_cast<int>((fy + 0.5) * r.h / 200);
        return shot.At(x, y) == Rgb{255, 255, 255};
    };
    std::string line;
    for (int c = 0; c < chars; ++c) {
        uint8_t cell[8] = {};
        for (int row = 0; row < 8; ++row)
            for (int bit = 0; bit < 8; ++bit)
                if (white(left + c * 8 + bit, top + row)) cell[row] |= static_cast<uint8_t>(0x80 >> bit);
        char found = '#';
        for (int code = ' '; code < 127 && found == '#'; ++code)
            if (std::memcmp(cell, biosFont[code], 8) == 0) found = static_cast<char>(code);
        line += found;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// The note over the picture read back as text, line by line up to the first
// empty one.
std::vector<std::string> NoteText(const Shot &shot)
{
    std::vector<std::string> lines;
    for (int top = 6; top + 8 <= 200; top += 10) {
        std::string line = GlyphLine(shot, 6, top, (320 - 6) / 8);
        if (line.empty()) break;
        lines.push_back(line);
    }
    return lines;
}

// F12 by default: the frame as a 1600 x 1200 paletted PNG, each frame pixel
// a 5 x 6 block, in the folder TESSALY_SHOT_DIR names under the first free
// name; a note in the window says so, and the key never reaches the queue.
TEST_F(WindowTest, F12SavesAnAspectCorrectPngIntoTheShotFolder)
{
    std::string shots = dir_ + "shots";
    ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
    ASSERT_TRUE(WriteWholeFile(shots + "/tessaly-0001.png", std::string("taken")));
    StartProbe("pattern", {{"TESSALY_SHOT_DIR", shots}});
    Shot shot;
    ASSERT_EQ(WaitForPicture(0, &shot), "");
    Tap(XK_p);
    ASSERT_TRUE(probe_->WaitFor("palette\n", 30000));
    ASSERT_EQ(WaitForPicture(1, &shot), "");
    Tap(XK_F12);
    int w = 0, h = 0;
    unsigned char *pixels = nullptr;
    uint8_t dac[768];
    ASSERT_TRUE(WaitForPalettedPng(shots + "/tessaly-0002.png", &w, &h, &pixels, dac));
    EXPECT_EQ(ReadWholeFile(shots + "/tessaly-0001.png"), "taken");
    EXPECT_FALSE(std::ifstream(dir_ + "tessaly-0001.png").good()) << "saved in the current folder";
    ASSERT_EQ(w, 1600);
    ASSERT_EQ(h, 1200);
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // The centre of the pixel's 5 x 6 block.
            int index = pixels[(y * 6 + 3) * 1600 + x * 5 + 2];
            uint8_t want[3];
            ProbeColour(1, ProbePixel(x, y), want);
            wrong += index != ProbePixel(x, y) || dac[index * 3] != want[0] || dac[index * 3 + 1] != want[1] ||
                     dac[index * 3 + 2] != want[2];
        }
    }
    std::free(pixels);
    EXPECT_EQ(wrong, 0);

    bool noted = false;
    for (int i = 0; i < 50 && !noted; ++i) {
        noted = ShowsANote(Take());
        if (!noted) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(noted) << "no note in the window";
    // ... and it goes away by itself.
    EXPECT_EQ(WaitForPicture(1, &shot), "");

    Tap(XK_q);
    Outcome end = probe_->Finish(30000);
    EXPECT_EQ(probe_->Out(), "shown\nkey 112\npalette\nkey 113\nclosed\nconsole -1\n");
    EXPECT_EQ(probe_->Err(), "exit step\n");   // the probe's own, and nothing of the screenshot's
    EXPECT_EQ(end.code, 0);
}

// TESSALY_SHOT=raw: the exact 320 x 200 frame with its 5:6 pixel shape
// recorded, in the current folder when TESSALY_SHOT_DIR is not set.
TEST_F(WindowTest, F12SavesTheRawFrameWhenAskedTo)
{
    StartProbe("pattern", {{"TESSALY_SHOT", "raw"}});
    Shot shot;
    ASSERT_EQ(WaitForPicture(0, &shot), "");
    Tap(XK_p);
    ASSERT_TRUE(probe_->WaitFor("palette\n", 30000));
    ASSERT_EQ(WaitForPicture(1, &shot), "");
    Tap(XK_F12);
    std::string path = dir_ + "tessaly-0001.png";
    int w = 0, h = 0;
    unsigned char *pixels = nullptr;
    uint8_t dac[768];
    ASSERT_TRUE(WaitForPalettedPng(path, &w, &h, &pixels, dac));
    std::free(pixels);
    unsigned char *rgb = nullptr;
    ASSERT_TRUE(ReadPngRgb(path.c_str(), &w, &h, &rgb));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 200);
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            Rgb want = ProbeRgb(1, ProbePixel(x, y));
            const unsigned char *p = rgb + (y * 320 + x) * 3;
            wrong += !(Rgb{p[0], p[1], p[2]} == want);
        }
    }
    std::free(rgb);
    EXPECT_EQ(wrong, 0);

    // Paletted (colour type 3) with pHYs: 6 pixels across for 5 down per unit.
    std::string png = ReadWholeFile(path);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(static_cast<uint8_t>(png[25]), 3);
    size_t phys = png.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(phys + 4) * 5, be32(phys + 8) * 6);

    Tap(XK_q);
    Outcome end = probe_->Finish(30000);
    EXPECT_EQ(probe_->Out(), "shown\nkey 112\npalette\nkey 113\nclosed\nconsole -1\n");
    EXPECT_EQ(end.code, 0);
}

// A folder the screenshot cannot be saved in: the message names it, and the
// setting it came from, on stderr and in the note, which is wrapped onto as
// many lines as it needs within the frame (at most noteChars a line), so
// none of it is lost at the window's edge.
TEST_F(WindowTest, F12WhereTheFolderIsMissingNamesTheFolder)
{
    struct {
        const char *what;
        bool setting;   // TESSALY_SHOT_DIR names the folder, else the current folder
        std::string folder, named;
    } cases[] = {
        {"a missing folder in TESSALY_SHOT_DIR", true, dir_ + "no/such/folder",
         dir_ + "no/such/folder (TESSALY_SHOT_DIR)"},
        {"the current folder removed", false, dir_ + "gone", "the current folder"},
    };
    const std::string home = dir_;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dir_ = home;
        std::vector<std::pair<std::string, std::string>> env;
        if (c.setting) {
            env.emplace_back("TESSALY_SHOT_DIR", c.folder);
        } else {
            ASSERT_EQ(mkdir(c.folder.c_str(), 0755), 0);
            dir_ = c.folder + "/";
        }
        StartProbe("pattern", env);
        if (!c.setting) {
            ASSERT_EQ(rmdir(c.folder.c_str()), 0);
        }
        Shot shot;
        ASSERT_EQ(WaitForPicture(0, &shot), "");
        Tap(XK_F12);
        std::vector<std::string> note;
        for (int i = 0; i < 100 && note.empty(); ++i) {
            note = NoteText(Take());
            if (note.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::string message = "cannot save tessaly-0001.png in " + c.named + ": No such file or directory";
        EXPECT_TRUE(probe_->WaitForError("tessaly: " + message + "\n", 30000)) << probe_->Err();
        // The lines broken at spaces (dropped) or within a word too long for one.
        std::string joined;
        for (const std::string &line : note) {
            EXPECT_LE(line.size(), static_cast<size_t>(noteChars)) << line;
            joined += line;
        }
        std::string unspaced = message;
        unspaced.erase(std::remove(unspaced.begin(), unspaced.end(), ' '), unspaced.end());
        joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
        EXPECT_EQ(joined, unspaced) << "the note reads:\n" << testing::PrintToString(note);
        EXPECT_GE(note.size(), 2u);
        Tap(XK_q);
        probe_->Finish(30000);
        EXPECT_EQ(probe_->Out(), "shown\nkey 113\nclosed\nconsole -1\n");
        probe_.reset();
    }
    dir_ = home;
}

// A full disk: the reason in the message, and no part-written file left. The
// probe runs in a mount namespace of its own with a nearly full 16 KB tmpfs
// as the shot folder (skipped where namespaces cannot be had).
TEST_F(WindowTest, F12OnAFullDiskSaysWhyAndLeavesNoFile)
{
    if (system("unshare -m true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace for the test";
    std::string shots = dir_ + "full";
    ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
    probe_ = std::make_unique<run_program::Program>();
    run_program::Options options;
    options.program = "/usr/bin/unshare";
    options.input = run_program::Input::pipe;
    options.args = {"-m", "/bin/sh", "-c",
                    "mount -t tmpfs -o size=16k full \"$0\" && head -c 12288 /dev/zero > \"$0/filler\" && "
                    "exec \"$1\" pattern",
                    shots, std::string(TESSALY_PROBE_DIR) + "/platform_probe"};
    options.env = {{"DISPLAY", display_}, {"TESSALY_SHOT_DIR", shots}};
    options.unset = {"WAYLAND_DISPLAY"};
    options.dir = dir_;
    ASSERT_TRUE(probe_->Start(options));
    ASSERT_TRUE(probe_->WaitFor("shown\n", 30000)) << probe_->Out() << probe_->Err();
    ASSERT_NO_FATAL_FAILURE(FindProbeWindow());
    Shot shot;
    ASSERT_EQ(WaitForPicture(0, &shot), "");
    Tap(XK_F12);
    ASSERT_TRUE(probe_->WaitForError(
        "tessaly: cannot save tessaly-0001.png in " + shots + " (TESSALY_SHOT_DIR): No space left on device\n", 30000))
        << probe_->Err();
    // The folder as the probe sees it.
    std::string seen = "/proc/" + std::to_string(probe_->Pid()) + "/root" + shots;
    EXPECT_TRUE(std::ifstream(seen + "/filler").good());
    EXPECT_FALSE(std::ifstream(seen + "/tessaly-0001.png").good()) << "a part-written screenshot is left";
    Tap(XK_q);
    probe_->Finish(30000);
    EXPECT_EQ(probe_->Out(), "shown\nkey 113\nclosed\nconsole -1\n");
}

// A window of another shape shows the picture in the largest 4:3 rectangle,
// centred, with black bars.
TEST_F(WindowTest, ResizedWindowIsLetterboxed)
{
    StartProbe();
    Shot shot;
    ASSERT_EQ(WaitForPicture(0, &shot), "");
    for (auto [w, h] : {std::pair{1000, 500}, std::pair{500, 900}, std::pair{1111, 777}}) {
        ResizeTo(w, h);
        // Less than one DAC step (4 levels) of rounding allowed.
        std::string difference = WaitForPicture(0, &shot, 3);
        std::string name = dir_ + "window_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        SaveShot(shot, name);
        EXPECT_EQ(difference, "") << "screenshot: " << name;
        EXPECT_EQ(shot.w, w);
        EXPECT_EQ(shot.h, h);
    }
}

// Alt+Enter asks the window manager for full screen, and again to leave it;
// the picture fills the new size. (Xvfb has no window manager: the test does
// its part, as it watches the requests on the root window.)
TEST_F(WindowTest, AltEnterTogglesFullScreen)
{
    StartProbe();
    Shot shot;
    ASSERT_EQ(WaitForPicture(0, &shot), "");
    WatchFullScreenRequests();
    int w0 = 0, h0 = 0;
    Size(&w0, &h0);

    Tap(XK_Return, XK_Alt_L);
    ASSERT_EQ(NextFullScreenRequest(), 1);
    XMoveResizeWindow(xDisplay_, window_, 0, 0, screenW, screenH);
    XSync(xDisplay_, False);
    std::string difference = WaitForPicture(0, &shot, 3);
    SaveShot(shot, dir_ + "window_full.png");
    EXPECT_EQ(difference, "") << "screenshot: " << dir_ << "window_full.png";
    EXPECT_EQ(shot.w, screenW);
    EXPECT_EQ(shot.h, screenH);

    Tap(XK_Return, XK_Alt_L);
    ASSERT_EQ(NextFullScreenRequest(), 0);
    XResizeWindow(xDisplay_, window_, static_cast<unsigned>(w0), static_cast<unsigned>(h0));
    XSync(xDisplay_, False);
    EXPECT_EQ(WaitForPicture(0, &shot), "");
    EXPECT_EQ(shot.w, w0);

    // Neither Alt+Enter is a key of the program's.
    Tap(XK_q);
    probe_->Finish(30000);
    EXPECT_EQ(probe_->Out(), "shown\nkey 113\nclosed\nconsole -1\n");
}

// Alt+Enter where no window manager takes the request (a bare X server):
// the window keeps the size it has (here 1111 x 777, letterboxed), and the
// picture is laid out for that size, bars and all, drawn with OpenGL and with
// the CPU; pressed again, the window is in its windowed size with the picture
// laid out for it, and so on.
class WindowWithoutManager : public WindowTest, public testing::WithParamInterface<const char *> {};

TEST_P(WindowWithoutManager, AltEnterLaysThePictureOutForTheWindowsRealSize)
{
    StartProbe("pattern", {{"TESSALY_RENDERER", GetParam()}});
    const int w0 = 1111, h0 = 777;
    ResizeTo(w0, h0);
    Shot shot;
    ASSERT_EQ(WaitForPicture(0, &shot, 3), "");
    ASSERT_EQ(shot.w, w0);
    WatchFullScreenRequests();
    for (int press = 1; press <= 4; ++press) {
        SCOPED_TRACE("Alt+Enter " + std::to_string(press));
        Tap(XK_Return, XK_Alt_L);
        ASSERT_EQ(NextFullScreenRequest(), press % 2);
        // Time for the request to be given up on and the picture drawn again.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::string difference = WaitForPicture(0, &shot, 3);
        std::string name = dir_ + "window_press" + std::to_string(press) + ".png";
        SaveShot(shot, name);
        EXPECT_EQ(difference, "") << "screenshot: " << name;
        EXPECT_EQ(shot.w, w0);
        EXPECT_EQ(shot.h, h0);
    }
    Tap(XK_q);
    probe_->Finish(30000);
    EXPECT_EQ(probe_->Out(), "shown\nkey 113\nclosed\nconsole -1\n");
}

INSTANTIATE_TEST_SUITE_P(Renderer, WindowWithoutManager, testing::Values("gl", "cpu"),
                         [](const testing::TestParamInfo<const char *> &p) { return std::string(p.param); });

// Text mode and back, as after a console message during the show: a new
// window with the same picture (the DAC keeps its colours).
TEST_F(WindowTest, BackToMode13hOpensTheWindowAgain)
{
    StartProbe();
    Shot shot;
    ASSERT_EQ(WaitForPicture(0, &shot), "");
    Tap(XK_r);
    ASSERT_TRUE(probe_->WaitFor("text mode\nshown again\n", 30000)) << probe_->Out();
    // (X may give the new window the old one's id.)
    ASSERT_NO_FATAL_FAILURE(FindProbeWindow());
    EXPECT_EQ(WaitForPicture(0, &shot), "");
    Tap(XK_q);
    probe_->Finish(30000);
    EXPECT_EQ(probe_->Out(), "shown\nkey 114\ntext mode\nshown again\nkey 113\nclosed\nconsole -1\n");
}

// Closing the window ends the program at once in order: the program's abort
// handler, then the stand-in's exit steps, exit code 1.
TEST_F(WindowTest, ClosingTheWindowEndsTheProgramWith1)
{
    StartProbe();
    AskToClose();
    Outcome end = probe_->Finish(30000);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(probe_->Out(), "shown\nabort handler\n");
    EXPECT_EQ(probe_->Err(), "exit step\n");
}

// The gallery's window has a title of its own, not the show's.
TEST_F(WindowTest, TheGallerysWindowIsTitledItsOwn)
{
    probe_ = std::make_unique<run_program::Program>();
    run_program::Options options;
    options.program = TESSALY_GALLERY_BINARY;
    options.env = {{"DISPLAY", display_}, {"TESSALY_DISPLAY", "window"}};
    options.unset = {"WAYLAND_DISPLAY"};
    options.dir = dir_;
    ASSERT_TRUE(probe_->Start(options));
    ASSERT_NO_FATAL_FAILURE(FindProbeWindow("tessaly gallery"));
    EXPECT_EQ(FindWindow(windowTitle), 0u) << "a window titled as the show";
    AskToClose();
    Outcome end = probe_->Finish(30000);
    EXPECT_TRUE(end.exited) << run_program::Describe(end);
}

// SIGTERM (or Ctrl+C in the terminal) while the window is open: the stand-in,
// not SDL, handles it: the orderly end, then the end by the signal.
TEST_F(WindowTest, SignalWhileTheWindowIsOpenEndsByTheSignal)
{
    StartProbe();
    probe_->Signal(SIGTERM);
    Outcome end = probe_->Finish(30000);
    EXPECT_FALSE(end.exited);
    EXPECT_EQ(end.signal, SIGTERM);
    EXPECT_EQ(probe_->Out(), "shown\nabort handler\n");
    EXPECT_EQ(probe_->Err(), "exit step\n");
    EXPECT_TRUE(WindowGone());
}

// The switch back to mode 3 closes the window while the program goes on (it
// waits for a console key then).
TEST_F(WindowTest, TextModeClosesTheWindow)
{
    StartProbe();
    Tap(XK_q);
    ASSERT_TRUE(probe_->WaitFor("closed\n", 30000));
    EXPECT_TRUE(WindowGone());
    probe_->Write("z");
    Outcome end = probe_->Finish(30000);
    EXPECT_EQ(probe_->Out(), "shown\nkey 113\nclosed\nconsole 122\n");
    EXPECT_EQ(end.code, 0);
}

// Each look, on each way of drawing (OpenGL's shaders, and the CPU's scaler
// where the display's OpenGL is a software one, as on Xvfb), at the starting
// 1280 x 960 and at an odd 1000 x 700: sharp and nearest keep every frame
// row equally tall (sharp: 4.8 and 3.5 window rows, blending only at the
// edges; nearest: 4 and 3 exactly, centred), crt shows the 400 scanlines.
TEST_F(WindowTest, EveryLookAtTwoSizes)
{
    struct Size {
        int w, h;
    };
    for (const char *renderer : {"gl", "cpu"}) {
        for (const char *look : {"sharp", "nearest", "crt"}) {
            SCOPED_TRACE(std::string(renderer) + " " + look);
            bool crt = std::strcmp(look, "crt") == 0;
            bool nearest = std::strcmp(look, "nearest") == 0;
            StartProbe(crt ? "flat" : "stripes", {{"TESSALY_LOOK", look}, {"TESSALY_RENDERER", renderer}});
            for (Size size : {Size{1280, 960}, Size{1000, 700}}) {
                XResizeWindow(xDisplay_, window_, static_cast<unsigned>(size.w), static_cast<unsigned>(size.h));
                XSync(xDisplay_, False);
                Rect r = nearest ? NearestRectOf(size.w, size.h) : PictureRectOf(size.w, size.h);
                std::string difference;
                double contrast = 0;
                Shot shot;
                for (int i = 0; i < 100; ++i) {
                    shot = Take();
                    if (shot.w == size.w && shot.h == size.h) {
                        if (crt) contrast = ScanlineContrast(shot, r);
                        else difference = RowsEquallyTall(shot, r, nearest ? 0.001 : 0.05);
                        if (crt ? contrast > 1.1 : difference.empty()) break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                std::string name = dir_ + "look_" + renderer + "_" + look + "_" + std::to_string(size.w) + ".png";
                SaveShot(shot, name);
                EXPECT_EQ(shot.w, size.w);
                if (crt) EXPECT_GT(contrast, 1.1) << "screenshot: " << name;
                else EXPECT_EQ(difference, "") << "screenshot: " << name;
            }
            Tap(XK_q);
            Outcome end = probe_->Finish(30000);
            EXPECT_EQ(end.code, 0) << probe_->Err();
            window_ = 0;
        }
    }
}

// Alt+L goes sharp, crt, nearest and back to sharp, each time with the
// look's name in a note for a moment; the key is the window's, never the
// program's.
TEST_F(WindowTest, AltLCyclesTheLooks)
{
    StartProbe("flat");
    Rect full = PictureRectOf(1280, 960), nearest = NearestRectOf(1280, 960);
    Shot shot;
    auto waitFor = [&](auto shows) {
        for (int i = 0; i < 100; ++i) {
            shot = Take();
            if (shows(shot)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return false;
    };
    auto sharp = [&](const Shot &s) { return FlatWhiteIn(s, full).empty(); };
    auto crt = [&](const Shot &s) { return ScanlineContrast(s, full) > 1.1; };
    auto whole = [&](const Shot &s) { return FlatWhiteIn(s, nearest).empty(); };
    // The note: a dark box over the white picture's corner.
    auto noted = [&](const Shot &s) { return s.At(full.x + 24, full.y + 20).g < 128; };
    ASSERT_TRUE(waitFor(sharp)) << FlatWhiteIn(shot, full);
    EXPECT_FALSE(noted(shot));
    Tap(XK_l, XK_Alt_L);
    EXPECT_TRUE(waitFor(crt)) << ScanlineContrast(shot, full);
    Tap(XK_l, XK_Alt_L);
    EXPECT_TRUE(waitFor(whole)) << FlatWhiteIn(shot, nearest);
    Tap(XK_l, XK_Alt_L);
    EXPECT_TRUE(waitFor([&](const Shot &s) { return sharp(s) && noted(s); })) << FlatWhiteIn(shot, full);
    // The note goes away by itself.
    EXPECT_TRUE(waitFor([&](const Shot &s) { return sharp(s) && !noted(s); }));
    Tap(XK_q);
    Outcome end = probe_->Finish(30000);
    EXPECT_EQ(probe_->Out(), "shown\nkey 113\nclosed\nconsole -1\n");
    EXPECT_EQ(end.code, 0);
}

// The show in a window drawn with OpenGL, with vsync and with
// TESSALY_PRESENT=free, as TESSALY_STATS counts it: the show hands over at
// most one frame a retrace (70.086 a second, less the ones that did not
// change), the window draws nothing that was not handed over, and `free`
// never asks the display for vsync. It starts at 6.5 s (TESSALY_START), a
// moment before the fire dies down unpaced, and a key at flip 1500 ends it at
// 21.4 s: the ray fan, the spinning cube (unpaced too) and the board's pulses
// come by, without the real clock's wait through the cube's first scenes. (Xvfb's OpenGL has no vsync to give:
// the swap interval the report names is 0 both ways there.) How many of the
// frames a software OpenGL shows depends on the cores it is left: that share
// is a figure of bench/window_cpu.sh, not a test, and is only printed here.
class WindowShow : public testing::TestWithParam<const char *> {};

TEST_P(WindowShow, FramesReachTheWindowAtTheShowsRate)
{
    const char *present = GetParam();
    x_server::Xvfb server("800x600x24");
    ASSERT_FALSE(server.display.empty()) << server.server.Err();
    DataCopy data("window-show");
    run_program::Options plan;
    plan.program = TESSALY_BINARY;
    plan.argv0 = "tessaly";
    plan.dir = data.Path();
    plan.unset = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "TESSALY_DISPLAY", "TESSALY_LOOK", "TESSALY_CLOCK",
                  "TESSALY_PACE"};
    plan.env = {{"DISPLAY", server.display},  {"SDL_AUDIODRIVER", "dummy"}, {"BLASTER", "A220 I5 D1"},
                {"TESSALY_RENDERER", "gl"},    {"TESSALY_PRESENT", present}, {"TESSALY_STATS", "1"},
                {"TESSALY_KEYS", "1500:x"},    {"TESSALY_START", "6.5"}};
    plan.timeoutSeconds = 180;
    Outcome o = run_program::Run(plan);
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.code, 1) << o.err;   // the show's own end
    long posted = 0, shown = 0;
    int interval = -2;
    double seconds = 0;
    size_t at = o.err.find("swap interval ");
    ASSERT_NE(at, std::string::npos) << o.err;
    ASSERT_EQ(std::sscanf(o.err.c_str() + at, "swap interval %d, %ld frames posted, %ld shown in %lf s", &interval,
                          &posted, &shown, &seconds),
              4)
        << o.err;
    double retraces = seconds * 70.086;
    // The show: most retraces bring a changed frame, none brings two.
    EXPECT_GT(static_cast<double>(posted), retraces * 0.75) << o.err;
    EXPECT_LE(static_cast<double>(posted), retraces + 2) << o.err;
    // The window: pictures of those frames only (and the black before the
    // first), and free presentation never waits for a vertical blank.
    EXPECT_GT(shown, 0) << o.err;
    EXPECT_LE(shown, posted + 5) << o.err;
    if (std::string(present) == "free") {
        EXPECT_EQ(interval, 0) << o.err;
    }
    std::printf("%s: %ld of %ld frames shown (%.1f%%)\n", present, shown, posted,
                posted ? 100.0 * static_cast<double>(shown) / static_cast<double>(posted) : 0.0);
}

// TESSALY_PRESENT: each a whole show of its own, so that they run side by side.
INSTANTIATE_TEST_SUITE_P(Present, WindowShow, testing::Values("free", "vsync"),
                         [](const testing::TestParamInfo<const char *> &p) { return std::string(p.param); });

// ------------------------------------------------------------------ the viewer's timeline in the window

// The timeline's overlay as the window shows it: its two lines read back, and
// the frame the first one names (0: no overlay).
struct OverlayReading {
    std::string lines[2];
    long frame = 0;
};

OverlayReading ReadOverlay(const Shot &shot)
{
    OverlayReading o;
    for (int i = 0; i < 2; ++i) o.lines[i] = GlyphLine(shot, overlayLeft, overlayLineTops[i], overlayChars);
    size_t at = o.lines[0].find("  frame ");
    if (o.lines[0].size() > 4 && o.lines[0][1] == ':' && at != std::string::npos)
        o.frame = std::atol(o.lines[0].c_str() + at + 8);
    return o;
}

// A line of the overlay as ReadOverlay reads it: `left` at its start,
// `right` (may be "") at its end.
std::string OverlayLine(const std::string &left, const std::string &right)
{
    if (right.empty()) return left;
    return left + std::string(static_cast<size_t>(overlayChars) - left.size() - right.size(), ' ') + right;
}

// The trace's lines but the control script's.
std::vector<std::string> ShowLines(const std::string &trace)
{
    std::vector<std::string> lines;
    for (const std::string &line : timeline_check::TraceLines(trace))
        if (line.rfind("control ", 0) != 0) lines.push_back(line);
    return lines;
}

// The uninterrupted show's trace lines from the start of frame `from` (0:
// of the trace) to the start of frame `to` (0: to its end).
std::vector<std::string> FramesOf(const timeline_check::Reference &ref, long from, long to = 0)
{
    auto begin = ref.lines.begin() + (from ? ref.LineOfFrame(from) : 0);
    auto end = to ? ref.lines.begin() + ref.LineOfFrame(to) : ref.lines.end();
    return {begin, end};
}

// "" when `got` is `want`, else the first line that differs.
std::string FirstDifference(const std::vector<std::string> &got, const std::vector<std::string> &want)
{
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        std::string g = i < got.size() ? got[i] : "(nothing)", w = i < want.size() ? want[i] : "(nothing)";
        if (g != w) return "line " + std::to_string(i + 1) + " is \"" + g + "\", not \"" + w + "\"";
    }
    return "";
}

class TimelineWindow : public WindowTest {
protected:
    // Reads the overlay until `wanted` holds of it, up to ten seconds; the
    // last reading either way, and its shot in `shot`.
    template <typename Wanted>
    OverlayReading WaitForOverlay(Wanted wanted, Shot *shot = nullptr)
    {
        OverlayReading o;
        for (int i = 0; i < 500; ++i) {
            Shot s = Take();
            o = ReadOverlay(s);
            if (shot) *shot = s;
            if (wanted(o)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return o;
    }

    // The reading of the overlay once it shows frame `frame`.
    OverlayReading WaitForFrame(long frame, Shot *shot = nullptr)
    {
        return WaitForOverlay([&](const OverlayReading &o) { return o.frame == frame; }, shot);
    }

    // Waits up to five seconds for the window's title to be `title`.
    bool WaitForTitle(const std::string &title)
    {
        for (int i = 0; i < 250; ++i) {
            if (Title() == title) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    DataCopy data_{"window-timeline"};
};

constexpr const char *pausedTitle = "Vessalumine (paused)";

// The timeline's keys on a paused show (held by the control script at frame
// 701, in the ray fan's circle): each step, seek, chapter and speed ends
// held where the overlay says, with the chapter and the speed it names; the
// trace is the uninterrupted show's up to the one step forward, then the
// show's from where the last key left it (the circle again) to its end:
// none of the keys reached the show (a key waiting ends the circle).
TEST_F(TimelineWindow, KeysMoveThePausedShowAndNeverReachIt)
{
    DataCopy refData("window-timeline-reference");
    const timeline_check::Reference ref = timeline_check::RunReference(refData.Path(), {});
    ASSERT_EQ(ref.LastFrame(), 3022) << run_program::Describe(ref.outcome);
    ASSERT_NO_FATAL_FAILURE(StartShow(data_, {"TESSALY_CLOCK=virtual", "TESSALY_CONTROL=700:pause"}, pausedTitle));
    OverlayReading o = WaitForFrame(701);
    // At 9.98 s into the show, of the 3,022 frames that the first pause found.
    EXPECT_EQ(o.lines[0], OverlayLine("0:09.98  frame 701 of 3022", "paused"));
    EXPECT_EQ(o.lines[1], "fan");
    struct Press {
        const char *what;
        KeySym key, modifier;
        long frame;            // where the show is held after it
        const char *chapter;   // the overlay's second line, left
        const char *speed;     // ... and right
    } presses[] = {
        {"Right: a step forward", XK_Right, NoSymbol, 702, "fan", ""},
        {"Left: a step back", XK_Left, NoSymbol, 701, "fan", ""},
        {"Left again, before where it paused", XK_Left, NoSymbol, 700, "fan", ""},
        {"Alt+2: half speed", XK_2, XK_Alt_L, 700, "fan", "speed 1/2"},
        {"Alt+4: a quarter", XK_4, XK_Alt_L, 700, "fan", "speed 1/4"},
        {"Alt+1: normal speed", XK_1, XK_Alt_L, 700, "fan", ""},
        {"Page Down: the next chapter", XK_Page_Down, NoSymbol, 1002, "wave", ""},
        {"Page Up at a chapter's start: the one before", XK_Page_Up, NoSymbol, 502, "fan", ""},
        {"Page Up again", XK_Page_Up, NoSymbol, 478, "dying", ""},
        {"End: the last frame", XK_End, NoSymbol, 3022, "ripple", ""},
        {"Home: the first", XK_Home, NoSymbol, 1, "throb", ""},
        {"Alt+Right: five seconds on", XK_Right, XK_Alt_L, 351, "alight", ""},
        {"Alt+Left: five seconds back", XK_Left, XK_Alt_L, 1, "throb", ""},
        {"Alt+Page Down: the next chapter", XK_Page_Down, XK_Alt_L, 254, "alight", ""},
        {"Alt+Page Up at its start: the one before", XK_Page_Up, XK_Alt_L, 1, "throb", ""},
        {"Alt+Right", XK_Right, XK_Alt_L, 351, "alight", ""},
        {"Alt+Right again, into the circle", XK_Right, XK_Alt_L, 701, "fan", ""},
    };
    for (const Press &p : presses) {
        SCOPED_TRACE(p.what);
        const std::string second = OverlayLine(p.chapter, p.speed);
        Tap(p.key, p.modifier);
        o = WaitForOverlay([&](const OverlayReading &r) { return r.frame == p.frame && r.lines[1] == second; });
        ASSERT_EQ(o.frame, p.frame) << o.lines[0];
        ASSERT_EQ(o.lines[1], second);
        EXPECT_NE(o.lines[0].find("paused"), std::string::npos) << o.lines[0];
        EXPECT_EQ(Title(), pausedTitle);
    }
    Tap(XK_Pause);
    run_program::Outcome end = probe_->Finish(60000);
    ASSERT_TRUE(end.exited) << run_program::Describe(end);
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(end.out, ref.outcome.out);
    std::vector<std::string> want = FramesOf(ref, 0, 702), rest = FramesOf(ref, 701);
    want.insert(want.end(), rest.begin(), rest.end());
    EXPECT_EQ(FirstDifference(ShowLines(end.trace), want), "");
}

// F12 while paused saves the show's frame as screen memory and the DAC hold
// it (the hashes of its trace line), never the overlay, which the window
// draws over the frame's bottom rows only; the title says the show is
// paused. Resumed, the show goes on to its end as if nothing had happened.
TEST_F(TimelineWindow, F12WhilePausedSavesTheFrameWithoutTheOverlay)
{
    DataCopy refData("window-timeline-reference");
    const timeline_check::Reference ref = timeline_check::RunReference(refData.Path(), {});
    ASSERT_EQ(ref.LastFrame(), 3022) << run_program::Describe(ref.outcome);
    ASSERT_NO_FATAL_FAILURE(StartShow(
        data_, {"TESSALY_CLOCK=virtual", "TESSALY_CONTROL=700:pause", "TESSALY_SHOT=raw", "TESSALY_SHOT_DIR=" + dir_},
        pausedTitle));
    Shot shot;
    ASSERT_EQ(WaitForFrame(701, &shot).frame, 701);
    EXPECT_EQ(Title(), pausedTitle);
    Tap(XK_F12);
    int w = 0, h = 0;
    unsigned char *pixels = nullptr;
    uint8_t dac[768];
    ASSERT_TRUE(WaitForPalettedPng(dir_ + "tessaly-0001.png", &w, &h, &pixels, dac));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 200);
    std::vector<uint8_t> frame(pixels, pixels + screenBytes);
    std::free(pixels);
    // Frame 701 begins with its retrace line.
    const std::string retrace = ref.lines[static_cast<size_t>(ref.LineOfFrame(701))];
    EXPECT_EQ(retrace, "retrace " + showrun::HashText(Fnv1a64(frame.data(), frame.size())) + " " +
                           showrun::HashText(Fnv1a64(dac, sizeof dac)));
    // The window: that frame above the overlay, the bar in the overlay's rows.
    Rect r = PictureRectOf(shot.w, shot.h);
    int wrongAbove = 0, sameInBar = 0;
    for (int fy = 0; fy < overlayBarTop + overlayBarRows; ++fy) {
        if (fy >= overlayTop && fy < overlayBarTop) continue;
        for (int fx = overlayLeft; fx < overlayLeft + overlayChars * 8; ++fx) {
            int x = r.x + static_cast<int>((fx + 0.5) * r.w / 320), y = r.y + static_cast<int>((fy + 0.5) * r.h / 200);
            const uint8_t *c = dac + frame[static_cast<size_t>(fy * 320 + fx)] * 3;
            bool same = shot.At(x, y) == Rgb{DacComponentTo8(c[0]), DacComponentTo8(c[1]), DacComponentTo8(c[2])};
            if (fy < overlayTop) wrongAbove += !same;
            else sameInBar += same;
        }
    }
    SaveShot(shot, dir_ + "paused.png");
    EXPECT_EQ(wrongAbove, 0) << "screenshot: " << dir_ << "paused.png";
    EXPECT_EQ(sameInBar, 0) << "screenshot: " << dir_ << "paused.png";
    Tap(XK_F5);
    run_program::Outcome end = probe_->Finish(60000);
    ASSERT_TRUE(end.exited) << run_program::Describe(end);
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(FirstDifference(ShowLines(end.trace), ref.lines), "");
}

// Real time, in the ray fan's circle (the picture moves at every frame): F5
// pauses, and the picture stands with the overlay over it and the title
// saying so; Pause resumes, and the overlay and the word are gone while the
// picture moves again; Pause pauses too, further on.
TEST_F(TimelineWindow, PauseKeysHoldThePictureAndLetItGo)
{
    ASSERT_NO_FATAL_FAILURE(StartShow(data_, {"TESSALY_START=fan"}));
    auto twoShots = [&](Shot *first, Shot *second) {
        *first = Take();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        *second = Take();
    };
    Shot a, b;
    Tap(XK_F5);
    ASSERT_TRUE(WaitForTitle(pausedTitle)) << Title();
    // The show is held at the next retrace (the first pause looks ahead to
    // the show's end first): once the picture stands, it stays.
    for (int i = 0; i < 50; ++i) {
        twoShots(&a, &b);
        if (a.pixels == b.pixels) break;
    }
    twoShots(&a, &b);
    EXPECT_TRUE(a.pixels == b.pixels) << "the paused picture moved";
    OverlayReading paused = ReadOverlay(b);
    EXPECT_GE(paused.frame, 502);
    EXPECT_LT(paused.frame, 1002);
    EXPECT_NE(paused.lines[0].find("paused"), std::string::npos) << paused.lines[0];

    Tap(XK_Pause);
    ASSERT_TRUE(WaitForTitle(windowTitle)) << Title();
    OverlayReading playing = WaitForOverlay([](const OverlayReading &o) { return o.frame == 0; }, &a);
    EXPECT_EQ(playing.frame, 0) << "the overlay stayed: " << playing.lines[0];
    EXPECT_EQ(playing.lines[0].find("paused"), std::string::npos) << playing.lines[0];
    twoShots(&a, &b);
    EXPECT_FALSE(a.pixels == b.pixels) << "the picture stands";
    EXPECT_EQ(ReadOverlay(b).frame, 0) << ReadOverlay(b).lines[0];

    Tap(XK_Pause);
    ASSERT_TRUE(WaitForTitle(pausedTitle)) << Title();
    OverlayReading later = WaitForOverlay([](const OverlayReading &o) { return o.frame > 0; });
    EXPECT_GT(later.frame, paused.frame + 10);
    AskToClose();
    run_program::Outcome end = probe_->Finish(30000);
    EXPECT_EQ(end.code, 1) << run_program::Describe(end);
}

// Real time: a resume and a seek back that come together while the show is
// paused (Pause, then Alt+Left at once, handled in one poll) rebuild the PC
// and play on from five seconds back: the picture moves and the overlay
// goes, as after a resume alone.
TEST_F(TimelineWindow, ResumeWithASeekBackPlaysOn)
{
    ASSERT_NO_FATAL_FAILURE(StartShow(data_, {"TESSALY_START=fan"}));
    Tap(XK_F5);
    ASSERT_TRUE(WaitForTitle(pausedTitle)) << Title();
    OverlayReading paused = WaitForOverlay([](const OverlayReading &o) { return o.frame > 0; });
    ASSERT_GT(paused.frame, 0) << paused.lines[0];
    Tap(XK_Pause);
    Tap(XK_Left, XK_Alt_L);
    ASSERT_TRUE(WaitForTitle(windowTitle)) << Title();
    OverlayReading playing = WaitForOverlay([](const OverlayReading &o) { return o.frame == 0; });
    EXPECT_EQ(playing.frame, 0) << "the overlay stayed: " << playing.lines[0];
    Shot a, b;
    bool moved = false;
    for (int i = 0; i < 20 && !moved; ++i) {
        a = Take();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        b = Take();
        moved = !(a.pixels == b.pixels);
    }
    EXPECT_TRUE(moved) << "the picture stands after the resume and the seek back";
    AskToClose();
    run_program::Outcome end = probe_->Finish(30000);
    EXPECT_EQ(end.code, 1) << run_program::Describe(end);
}

// Real time: Alt+4, Alt+2 and Alt+1 play the show at a quarter, half and full
// speed (70.086 frames a second), each shown in the overlay for a while: the
// frames it names a second apart, with room for a busy machine.
TEST_F(TimelineWindow, SpeedKeysSlowTheShow)
{
    ASSERT_NO_FATAL_FAILURE(StartShow(data_, {"TESSALY_START=fan"}));
    struct Speed {
        KeySym key;
        const char *speed;
        double low, high;   // frames a second
    } speeds[] = {{XK_4, "speed 1/4", 10, 26}, {XK_2, "speed 1/2", 25, 45}, {XK_1, "", 55, 85}};
    for (const Speed &s : speeds) {
        SCOPED_TRACE(s.speed);
        Tap(s.key, XK_Alt_L);
        // The overlay, with the speed at its second line's end, or none.
        auto atSpeed = [&](const OverlayReading &o) {
            const std::string &line = o.lines[1];
            const size_t at = line.find("speed");
            return o.frame > 0 && (*s.speed ? at != std::string::npos && line.substr(at) == s.speed
                                            : at == std::string::npos);
        };
        OverlayReading first = WaitForOverlay(atSpeed);
        auto from = std::chrono::steady_clock::now();
        ASSERT_TRUE(atSpeed(first)) << first.lines[1];
        std::this_thread::sleep_for(std::chrono::seconds(1));
        OverlayReading second = WaitForOverlay(atSpeed);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        ASSERT_TRUE(atSpeed(second)) << second.lines[1];
        double rate = static_cast<double>(second.frame - first.frame) / seconds;
        EXPECT_GE(rate, s.low) << first.frame << " then " << second.frame << " in " << seconds << " s";
        EXPECT_LE(rate, s.high) << first.frame << " then " << second.frame << " in " << seconds << " s";
    }
    AskToClose();
    probe_->Finish(30000);
}

// The show mode: TESSALY_LOOP plays from TESSALY_START (here 0:41, near the
// end) to the end again and again in the one window, each pass from the same
// frame (TESSALY_STATS says where each replay got to); Esc then ends the
// program at once, in order, with exit code 1.
TEST_F(TimelineWindow, ShowModeLoopsUntilEsc)
{
    ASSERT_NO_FATAL_FAILURE(
        StartShow(data_, {"TESSALY_CLOCK=virtual", "TESSALY_LOOP=1", "TESSALY_START=0:41", "TESSALY_STATS=1"}));
    const std::string start = "tessaly: timeline: at frame " + std::to_string(FrameAtSeconds(41)) + " in ";
    // The start, then three passes more.
    for (int pass = 0; pass < 4; ++pass)
        ASSERT_TRUE(probe_->WaitForError(start, 30000)) << "pass " << pass << ":\n" << probe_->Err();
    EXPECT_EQ(FindWindow(windowTitle), window_) << "the passes did not keep the one window";
    Tap(XK_Escape);
    run_program::Outcome end = probe_->Finish(10000);
    ASSERT_TRUE(end.exited) << run_program::Describe(end);
    EXPECT_EQ(end.code, 1);
    EXPECT_TRUE(WindowGone());
}

// The show mode's window settings, on the probe's window: full screen asked
// of the window manager as the window opens (Xvfb has none: the test watches
// the requests), the mouse cursor hidden over the window in full screen and
// where TESSALY_CURSOR=hidden says so, and a TESSALY_SCREEN beyond the
// displays there are said in one line, the window on the primary display.
// Alt+Enter twice then leaves full screen and comes back (or the other way
// round), the cursor hidden or shown each time as it was in that state.
struct ShowModeCase {
    const char *name;
    std::vector<std::pair<std::string, std::string>> env;
    bool fullScreen;       // asked for as the window opens
    bool hiddenWindowed;   // the cursor hidden in a window that is not full screen
    const char *err;       // the probe's stderr before its end
};

void PrintTo(const ShowModeCase &c, std::ostream *os)
{
    *os << c.name;
}

const ShowModeCase showModeCases[] = {
    {"FullScreen", {{"TESSALY_FULLSCREEN", "1"}}, true, false, ""},
    {"FullScreenWithoutACursor", {{"TESSALY_FULLSCREEN", "1"}, {"TESSALY_CURSOR", "hidden"}}, true, true, ""},
    {"HiddenCursor", {{"TESSALY_CURSOR", "hidden"}}, false, true, ""},
    {"ShownCursor", {{"TESSALY_CURSOR", "shown"}}, false, false, ""},
    {"NoSuchScreen", {{"TESSALY_SCREEN", "3"}}, false, false,
     "tessaly: TESSALY_SCREEN=3: no such display (there is 1); the window opens on the primary display\n"},
};

class ShowModeWindow : public WindowTest, public testing::WithParamInterface<ShowModeCase> {
protected:
    // Whether the mouse cursor over the window is hidden (all of its image
    // transparent), once it has been `expected` for up to five seconds.
    bool CursorIsHidden(bool expected)
    {
        bool hidden = !expected;
        for (int i = 0; i < 250 && hidden != expected; ++i) {
            if (i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            XFixesCursorImage *image = XFixesGetCursorImage(xDisplay_);
            if (!image) continue;
            hidden = true;
            for (int p = 0; p < image->width * image->height; ++p) hidden = hidden && (image->pixels[p] >> 24) == 0;
            XFree(image);
        }
        return hidden;
    }
};

TEST_P(ShowModeWindow, OpensAsTheSettingsSay)
{
    const ShowModeCase &c = GetParam();
    int event = 0, error = 0;
    ASSERT_TRUE(XFixesQueryExtension(xDisplay_, &event, &error)) << "no XFIXES on the X server";
    WatchFullScreenRequests();
    ASSERT_NO_FATAL_FAILURE(StartProbe("pattern", c.env));
    Shot shot;
    ASSERT_EQ(WaitForPicture(0, &shot), "");
    bool full = c.fullScreen;
    if (full) {
        EXPECT_EQ(NextFullScreenRequest(), 1);
    }
    for (int press = 0; press <= 2; ++press) {
        SCOPED_TRACE(std::to_string(press) + " Alt+Enter, full screen " + (full ? "on" : "off"));
        if (press > 0) {
            Tap(XK_Return, XK_Alt_L);
            full = !full;
            EXPECT_EQ(NextFullScreenRequest(), full ? 1 : 0);
        }
        const bool hidden = full || c.hiddenWindowed;
        EXPECT_EQ(CursorIsHidden(hidden), hidden);
    }
    Tap(XK_q);
    Outcome end = probe_->Finish(30000);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(probe_->Out(), "shown\nkey 113\nclosed\nconsole -1\n");
    EXPECT_EQ(probe_->Err(), std::string(c.err) + "exit step\n");
}

INSTANTIATE_TEST_SUITE_P(Settings, ShowModeWindow, testing::ValuesIn(showModeCases),
                         [](const testing::TestParamInfo<ShowModeCase> &p) { return p.param.name; });
