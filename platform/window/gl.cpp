// The window's OpenGL: the calls looked up through SDL, and the frame drawn
// with them (sharp whole-number scale-up, smooth down to the letterbox).
#include "platform/window/gl.h"

#include <cstdio>
#include <cstring>

#include "platform/monitor.h"
#include "platform/window/letterbox.h"

namespace {
// Fn is deduced from the pointer field passed in, so the address is cast to that field's own type.
// The extension name is tried only when the core name gives null, and the field is left null when
// both fail.
template <typename Fn>
bool Look(Fn *fn, const char *name, const char *extName = nullptr)
{
    *fn = reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
    if (!*fn && extName) *fn = reinterpret_cast<Fn>(SDL_GL_GetProcAddress(extName));
    return *fn != nullptr;
}

// Defines the storage of level 0 only, so the filter must be one that needs no mipmaps; GL's
// default minifying filter does. Calling it again on the same texture replaces its storage at the
// new size, which is how Draw resizes bigTexture. Null data leaves the contents undefined until
// something is drawn there.
void SetUpTexture(const GlCalls &gl, GLuint texture, int w, int h, GLint filter, const void *data)
{
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // This format and type pair reads each pixel as one 32-bit value 0xAARRGGBB in the machine's
    // own byte order. Take must upload with the same pair.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, data);
}
}  // namespace

bool LookUpGl(GlCalls *gl, const char **missing)
{
    // Filling the table does all the lookups, so each field of gl is set before the first check.
    // The loop then reports the first gap in table order, by its core name even where an EXT name
    // was tried too.
    struct Entry {
        bool found;
        const char *name;
    } entries[] = {
        {Look(&gl->Viewport, "glViewport"), "glViewport"},
        {Look(&gl->ClearColor, "glClearColor"), "glClearColor"},
        {Look(&gl->Clear, "glClear"), "glClear"},
        {Look(&gl->Disable, "glDisable"), "glDisable"},
        {Look(&gl->Enable, "glEnable"), "glEnable"},
        {Look(&gl->Scissor, "glScissor"), "glScissor"},
        {Look(&gl->GenTextures, "glGenTextures"), "glGenTextures"},
        {Look(&gl->DeleteTextures, "glDeleteTextures"), "glDeleteTextures"},
        {Look(&gl->BindTexture, "glBindTexture"), "glBindTexture"},
        {Look(&gl->TexParameteri, "glTexParameteri"), "glTexParameteri"},
        {Look(&gl->TexImage2D, "glTexImage2D"), "glTexImage2D"},
        {Look(&gl->TexSubImage2D, "glTexSubImage2D"), "glTexSubImage2D"},
        {Look(&gl->PixelStorei, "glPixelStorei"), "glPixelStorei"},
        {Look(&gl->GenFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT"), "glGenFramebuffers"},
        {Look(&gl->DeleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersEXT"), "glDeleteFramebuffers"},
        {Look(&gl->BindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT"), "glBindFramebuffer"},
        {Look(&gl->FramebufferTexture2D, "glFramebufferTexture2D", "glFramebufferTexture2DEXT"),
         "glFramebufferTexture2D"},
        {Look(&gl->CheckFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT"),
         "glCheckFramebufferStatus"},
        {Look(&gl->BlitFramebuffer, "glBlitFramebuffer", "glBlitFramebufferEXT"), "glBlitFramebuffer"},
    };
    for (const Entry &e : entries) {
        if (!e.found) {
            *missing = e.name;
            return false;
        }
    }
    return true;
}

// Creating the context also makes it current on this thread, which the lookups rely on. When a
// lookup fails the context is still held, and Close is what deletes it.
bool GlPicture::Open(SDL_Window *into, char *error, size_t size)
{
    window = into;
    context = SDL_GL_CreateContext(window);
    const char *missing = nullptr;
    if (!context) {
        std::snprintf(error, size, "no OpenGL for the window (%s)", SDL_GetError());
        return false;
    }
    if (!LookUpGl(&gl, &missing)) {
        std::snprintf(error, size, "the display's OpenGL lacks %s", missing);
        return false;
    }
    // The context moves to the presenter, which alone uses it.
    SDL_GL_MakeCurrent(window, nullptr);
    return true;
}

void GlPicture::Close()
{
    if (context) SDL_GL_DeleteContext(context);
    context = nullptr;
    window = nullptr;
}

void GlPicture::DrawableSize(int *w, int *h) const
{
    SDL_GL_GetDrawableSize(window, w, h);
}

// Runs on the thread that will draw, after Open has let go of the context: a context can be
// current on only one thread at a time. If the frame target fails, current stays true, so End
// still frees what was made.
bool GlPicture::Begin(char *error, size_t size)
{
    current = SDL_GL_MakeCurrent(window, context) == 0;
    if (!current) {
        std::snprintf(error, size, "the OpenGL context cannot be used (%s)", SDL_GetError());
        return false;
    }
    // Vsync where the display offers it; without it, frames still come only
    // as the show makes them.
    SDL_GL_SetSwapInterval(1);
    if (!MakeFrameTarget()) {
        std::snprintf(error, size, "the display's OpenGL cannot draw into a texture");
        return false;
    }
    return true;
}

void GlPicture::Take(const Frame &frame)
{
    ScreenToPixels(frame.screen, frame.dac, pixels);
    gl.BindTexture(GL_TEXTURE_2D, frameTexture);
    // A row is 320 pixels of 4 bytes, 1280 in all, so an alignment of 4 adds no padding between
    // rows.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, screenWidth, screenHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     pixels);
}

void GlPicture::Show(int w, int h, bool haveFrame)
{
    Draw(w, h, haveFrame);
    SDL_GL_SwapWindow(window);
}

void GlPicture::End()
{
    // Deleting GL objects needs the context current, so this is skipped when Begin could not make
    // it so.
    if (current) FreeTargets();
    SDL_GL_MakeCurrent(window, nullptr);
    current = false;
}

bool GlPicture::MakeFrameTarget()
{
    std::memset(pixels, 0, sizeof pixels);
    gl.GenTextures(1, &frameTexture);
    SetUpTexture(gl, frameTexture, screenWidth, screenHeight, GL_NEAREST, pixels);
    gl.GenFramebuffers(1, &frameTarget);
    gl.GenTextures(1, &bigTexture);
    gl.GenFramebuffers(1, &bigTarget);
    // Size 0 matches no real size, so the first Draw with a frame gives bigTexture its storage and
    // attaches it to bigTarget.
    bigW = bigH = 0;
    return Attach(frameTarget, frameTexture);
}

bool GlPicture::Attach(GLuint target, GLuint texture)
{
    gl.BindFramebuffer(GL_FRAMEBUFFER, target);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

void GlPicture::FreeTargets()
{
    gl.DeleteFramebuffers(1, &frameTarget);
    gl.DeleteFramebuffers(1, &bigTarget);
    gl.DeleteTextures(1, &frameTexture);
    gl.DeleteTextures(1, &bigTexture);
    // GL ignores the name 0 when deleting, so freeing twice does no harm.
    frameTarget = bigTarget = frameTexture = bigTexture = 0;
}

// Clears the bars around the letterbox `r` to black; the frame covers the
// rest (a software OpenGL spends real time on a whole clear).
void GlPicture::ClearBars(int w, int h, const SDL_Rect &r)
{
    // The drawable counts rows from the bottom.
    const SDL_Rect bars[4] = {{0, 0, r.x, h},
                              {r.x + r.w, 0, w - r.x - r.w, h},
                              {0, 0, w, h - r.y - r.h},
                              {0, h - r.y, w, r.y}};
    gl.Enable(GL_SCISSOR_TEST);
    for (const SDL_Rect &bar : bars) {
        // With a 1920 x 1080 drawable and r at x 240, 1440 x 1080, the side bars are 240 wide and
        // the other two have height 0 and are skipped. A negative size would be a GL error.
        if (bar.w <= 0 || bar.h <= 0) continue;
        gl.Scissor(bar.x, bar.y, bar.w, bar.h);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    // The scissor also clips blits, so leaving it on would cut the picture down to the last bar.
    gl.Disable(GL_SCISSOR_TEST);
}

// Clears the drawable to black and draws the frame into its letterbox.
void GlPicture::Draw(int w, int h, bool haveFrame)
{
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, w, h);
    gl.ClearColor(0, 0, 0, 1);
    if (!haveFrame || w <= 0 || h <= 0) {
        gl.Clear(GL_COLOR_BUFFER_BIT);
        return;
    }
    SDL_Rect r = PictureRect(w, h);
    ClearBars(w, h, r);
    // Rounds up, so the smooth step never has to enlarge. For r of 1440 x 1080, kx is 1759 / 320 =
    // 5 and ky is 1279 / 200 = 6, giving a 1600 x 1200 picture to shrink.
    int kx = (r.w + screenWidth - 1) / screenWidth;
    int ky = (r.h + screenHeight - 1) / screenHeight;
    if (kx < 1) kx = 1;
    if (ky < 1) ky = 1;
    // Storage is remade only when a multiple changes: any r.w from 1281 to 1600 keeps kx at 5.
    if (bigW != kx * screenWidth || bigH != ky * screenHeight) {
        bigW = kx * screenWidth;
        bigH = ky * screenHeight;
        SetUpTexture(gl, bigTexture, bigW, bigH, GL_LINEAR, nullptr);
        Attach(bigTarget, bigTexture);
    }
    // Whole-number scale-up, sharp.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, frameTarget);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, bigTarget);
    gl.BlitFramebuffer(0, 0, screenWidth, screenHeight, 0, 0, bigW, bigH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Down to the letterbox, smooth; row 0 of the frame is the top, and
    // the drawable counts rows from the bottom.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, bigTarget);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The destination's y runs from high to low, which turns the picture over. With h 1000, r.y 20
    // and r.h 960, row 0 lands at y 980 and the last row ends at y 20.
    gl.BlitFramebuffer(0, 0, bigW, bigH, r.x, h - r.y, r.x + r.w, h - r.y - r.h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}
