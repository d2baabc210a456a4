// The presenter: a thread of its own that shows the newest frame the VGA has
// sent, so that the show's clock never waits on the host's display.
//
// At every retrace the main thread leaves a copy of screen memory and the DAC
// in a mailbox and goes on; the presenter, which alone draws, takes the newest
// copy and shows it (with vsync where the display has it). A frame that comes
// while the presenter waits for the monitor replaces the one waiting, so on a
// 60 Hz monitor about one 70 Hz frame in seven is dropped rather than the show
// slowed, and a swap never shows half a frame.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/dac.h"
#include "platform/sdl/overlay.h"
#include "platform/shared/window_settings.h"
#include "platform/video.h"

// One frame as the VGA sends it to the monitor: screen memory and the DAC at
// a retrace.
struct Frame {
    uint8_t screen[screenBytes];
    uint8_t dac[dacBytes];
};

// How the presenter draws. Every call comes on the presenter's thread: Begin
// first, End last (also after a Begin that failed).
class Picture {
public:
    virtual ~Picture() = default;
    // Takes the display for this thread and gets ready to draw. Returns true,
    // or false with a one-line reason in `error` (`size` bytes).
    virtual bool Begin(char *error, size_t size) = 0;
    // Takes `frame` as the one to draw from now on, with the timeline's
    // `overlay` and `note` (ASCII, "" for none) over it.
    virtual void Take(const Frame &frame, const Overlay &overlay, const char *note) = 0;
    // Draws with `look` from the next Show on.
    virtual void SetLook(LookKind look) = 0;
    // Draws a w x h drawable and shows it: black, with the frame taken last
    // in its letterbox when `haveFrame`.
    virtual void Show(int w, int h, bool haveFrame) = 0;
    // Lets go of what Begin took.
    virtual void End() = 0;
};

class Presenter {
public:
    ~Presenter() { Stop(); }
    // Starts the thread drawing with `picture` into a w x h drawable and
    // waits until it has shown black. Returns true, or false with the
    // picture's reason in `error` (`size` bytes) and the thread ended.
    bool Start(Picture *picture, int w, int h, char *error, size_t size);
    // Ends the thread and forgets every frame; harmless when not started.
    // Main thread (or any but the presenter's, which it would wait for).
    void Stop();
    // Main thread: hands over a frame (64,000 bytes of screen memory, 768 DAC
    // bytes), replacing one still waiting; an unchanged frame needs no new
    // picture and is not handed over.
    void Post(const uint8_t *screen, const uint8_t *dac);
    // Main thread: the frame posted last (what the screenshot key saves), or
    // null before the first.
    const Frame *Posted() const;
    // A hidden drawable (the window minimised or hidden) is not drawn, since
    // a swap there may wait for a vsync that never comes; frames go on
    // arriving and the newest is shown when it is visible again.
    void SetVisible(bool shown);
    // The drawable is now w x h, or was uncovered: the newest frame is drawn
    // again.
    void Resize(int w, int h);
    // Main thread: the look to draw with (also before Start); the frame is
    // drawn again with it.
    void SetLook(LookKind look);
    // Main thread: shows `text` over the picture for a moment (1.5 s),
    // replacing a note still shown.
    void ShowNote(const char *text);
    // Main thread: the timeline's overlay to draw over the frame from now on
    // (one not shown for none); the frame is drawn again with it.
    void SetOverlay(const Overlay &shown);
    // Frames handed over and pictures shown since Start (for the numbers
    // TESSALY_STATS prints).
    void Counts(long *handedOver, long *shown);

private:
    void Run();

    Picture *picture = nullptr;
    std::thread thread;
    // The mailbox: three frames; the main thread fills `writeSlot`, the
    // presenter shows `showSlot`, and `readySlot` is the newest one waiting.
    std::mutex lock;
    std::condition_variable wake;
    Frame frames[3];
    int writeSlot = 0;
    int readySlot = 1;
    int showSlot = 2;
    bool fresh = false;    // readySlot holds a frame not yet shown
    bool redraw = false;   // the drawable changed: show the last frame again
    bool visible = true;
    bool quit = false;
    bool started = false;  // the thread has set up (or failed to)
    bool ready = false;    // ... and can draw
    char error[160] = "";
    int drawableW = 0;
    int drawableH = 0;
    LookKind look = lookSharp;
    bool lookChanged = true;
    char note[512] = "";   // as long as a screenshot message
    bool noteChanged = false;
    std::chrono::steady_clock::time_point noteEnd;
    Overlay overlay;
    bool overlayChanged = false;
    long postedCount = 0;
    long shownCount = 0;

    // Main thread only.
    Frame posted;
    bool postedValid = false;
};
