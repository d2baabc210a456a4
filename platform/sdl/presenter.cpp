// The presenter: a thread of its own that shows the newest frame the VGA has
// sent.
#include "platform/sdl/presenter.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <utility>

// Runs the drawing thread and hands it frames through three slots whose numbers are swapped under
// the lock, so frames are copied in and drawn without holding it. Start launches Run and sleeps
// until setup has worked or failed; on failure it copies the reason out and calls Stop. The
// setters store a change under the lock and wake the thread, and Run gathers whatever has changed
// into one pass of drawing. A running presenter must be stopped before it is started again, since
// assigning to a joinable std::thread ends the program.
bool Presenter::Start(Picture *drawWith, int w, int h, char *reason, size_t size)
{
    picture = drawWith;
    postedCount = shownCount = 0;
    drawableW = w;
    drawableH = h;
    thread = std::thread([this] { Run(); });
    bool ok = false;
    {
        std::unique_lock<std::mutex> hold(lock);
        wake.wait(hold, [this] { return started; });
        ok = ready;
    }
    if (!ok) {
        std::snprintf(reason, size, "%s", error);
        Stop();
    }
    return ok;
}

void Presenter::Stop()
{
    if (thread.joinable()) {
        {
            std::lock_guard<std::mutex> hold(lock);
            quit = true;
        }
        wake.notify_all();
        // Never from the presenter's own thread: a thread cannot wait for
        // itself to end.
        if (thread.get_id() == std::this_thread::get_id()) thread.detach();
        else thread.join();
    }
    // The look, the slot numbers and the counts are kept: a restart draws with the same look, and
    // Counts can still be read after the end.
    quit = fresh = redraw = started = ready = false;
    visible = true;
    postedValid = false;
    lookChanged = true;
    note[0] = '\0';
    noteChanged = false;
    overlay = Overlay{};
    overlayChanged = false;
}

void Presenter::Post(const uint8_t *screen, const uint8_t *dac)
{
    // posted belongs to the main thread, so comparing needs no lock.
    if (postedValid && std::memcmp(posted.screen, screen, screenBytes) == 0 &&
        std::memcmp(posted.dac, dac, dacBytes) == 0)
        return;
    std::memcpy(posted.screen, screen, screenBytes);
    std::memcpy(posted.dac, dac, dacBytes);
    postedValid = true;
    // Only Post changes writeSlot and the presenter never reads that slot, so this large copy
    // stays outside the lock.
    frames[writeSlot] = posted;
    {
        std::lock_guard<std::mutex> hold(lock);
        // From write 0 and ready 1, one Post leaves write 1 and ready 0. A second Post before the
        // presenter wakes swaps them back, and the next one overwrites the frame that was passed
        // over.
        std::swap(writeSlot, readySlot);
        fresh = true;
        ++postedCount;
    }
    wake.notify_one();
}

const Frame *Presenter::Posted() const
{
    return postedValid ? &posted : nullptr;
}

void Presenter::SetVisible(bool shown)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        // Changes made while hidden keep their flags, so they are drawn together once the window
        // is visible.
        visible = shown;
    }
    wake.notify_one();
}

void Presenter::Resize(int w, int h)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        drawableW = w;
        drawableH = h;
        redraw = true;
    }
    wake.notify_one();
}

void Presenter::SetLook(LookKind shownWith)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        if (look == shownWith) return;
        look = shownWith;
        lookChanged = true;
    }
    wake.notify_one();
}

void Presenter::ShowNote(const char *text)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        std::snprintf(note, sizeof note, "%s", text);
        // The time runs from this call, not from when the note is drawn, and a new note starts it
        // afresh.
        noteEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        noteChanged = true;
    }
    wake.notify_one();
}

void Presenter::SetOverlay(const Overlay &shown)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        overlay = shown;
        overlayChanged = true;
    }
    wake.notify_one();
}

void Presenter::Counts(long *handedOver, long *shown)
{
    std::lock_guard<std::mutex> hold(lock);
    *handedOver = postedCount;
    *shown = shownCount;
}

// The presenter's thread.
void Presenter::Run()
{
    bool ok = picture->Begin(error, sizeof error);
    if (ok) {
        // The look is set before the first Show, and clearing the flag saves a needless second
        // drawing.
        std::lock_guard<std::mutex> hold(lock);
        picture->SetLook(look);
        lookChanged = false;
    }
    // Black until the first frame; the main thread waits meanwhile.
    if (ok) picture->Show(drawableW, drawableH, false);
    {
        std::lock_guard<std::mutex> hold(lock);
        started = true;
        ready = ok;
    }
    wake.notify_all();
    if (ok) {
        bool haveFrame = false;
        while (true) {
            bool newFrame = false, retake = false, relook = false;
            LookKind lookNow = lookSharp;
            char noteNow[sizeof note];
            Overlay overlayNow;
            int w = 0, h = 0;
            {
                std::unique_lock<std::mutex> hold(lock);
                // quit counts even while hidden; otherwise Stop would wait forever for a minimised
                // window.
                auto due = [this] { return quit || (visible && (fresh || redraw || lookChanged || noteChanged || overlayChanged)); };
                // Waiting releases the lock, so ShowNote may have moved noteEnd meanwhile; the
                // clock is checked again so that a newer note is not cut short.
                while (!due()) {
                    // A note goes away by itself when its time is up.
                    if (note[0] && wake.wait_until(hold, noteEnd) == std::cv_status::timeout &&
                        std::chrono::steady_clock::now() >= noteEnd) {
                        note[0] = '\0';
                        noteChanged = true;
                    } else if (!note[0]) {
                        wake.wait(hold);
                    }
                }
                if (quit) break;
                if (fresh) {
                    // Swapped only when fresh: otherwise readySlot holds an older frame, and the
                    // picture would step back.
                    std::swap(showSlot, readySlot);
                    fresh = false;
                    newFrame = true;
                }
                // A resize or a new look alone draws again from the frame already taken.
                retake = newFrame || noteChanged || overlayChanged;
                relook = lookChanged;
                lookNow = look;
                std::memcpy(noteNow, note, sizeof note);
                overlayNow = overlay;
                // Cleared under the same lock as the copies, so a change arriving during the
                // drawing raises its flag again and gets another pass.
                redraw = lookChanged = noteChanged = overlayChanged = false;
                w = drawableW;
                h = drawableH;
            }
            if (relook) picture->SetLook(lookNow);
            if (newFrame) haveFrame = true;
            // Only this thread changes showSlot, so the frame can be read without the lock while
            // Post goes on. A note or overlay set before any frame is taken with the first one.
            if (retake && haveFrame) picture->Take(frames[showSlot], overlayNow, noteNow);
            picture->Show(w, h, haveFrame);
            std::lock_guard<std::mutex> hold(lock);
            // Redraws count as well as new frames, but the black picture at the start does not.
            ++shownCount;
        }
    }
    picture->End();
    // A thread SDL did not make must release SDL's data for it.
    SDL_TLSCleanup();
}
