// The window's OpenGL: the calls looked up through SDL, and the frame drawn
// with them in one pass, a fragment shader per look.
#include "platform/sdl/gl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/shared/monitor.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/note.h"
#include "platform/sdl/overlay.h"

namespace {
template <typename Fn>
bool Look(Fn *fn, const char *name)
{
    *fn = reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
    return *fn != nullptr;
}

// The picture's quad: the whole viewport, the frame's row 0 at the top.
const char *const vertexShader = R"(#version 110
attribute vec2 aPos;
varying vec2 vUv;
void main()
{
    vUv = vec2(aPos.x * 0.5 + 0.5, 0.5 - aPos.y * 0.5);
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

// Every look sees the frame (linear filtering), its size and the picture's.
#define LOOK_HEADER "#version 110\n" \
    "uniform sampler2D uFrame;\n" \
    "uniform vec2 uSource;\n" \
    "uniform vec2 uOutput;\n" \
    "varying vec2 vUv;\n"

// Each window pixel from the frame pixel under its centre; where an edge
// between two frame pixels crosses the window pixel, the two blended by the
// share of the window pixel each covers.
const char *const sharpShader = LOOK_HEADER R"(
void main()
{
    vec2 scale = uOutput / uSource;
    vec2 texel = vUv * uSource;
    vec2 base = floor(texel);
    vec2 d = texel - base - 0.5;
    vec2 inner = max(0.5 - 0.5 / scale, 0.0);
    vec2 at = base + 0.5 + (d - clamp(d, -inner, inner)) * scale;
    gl_FragColor = vec4(texture2D(uFrame, at / uSource).rgb, 1.0);
}
)";

// Whole frame pixels: the centre of the one under the window pixel.
const char *const nearestShader = LOOK_HEADER R"(
void main()
{
    vec2 at = floor(vUv * uSource) + 0.5;
    gl_FragColor = vec4(texture2D(uFrame, at / uSource).rgb, 1.0);
}
)";

// The period's VGA monitor: mode 13h's 200 rows double-scanned to 400 lines
// as the card sent them; each line a beam whose width grows with its
// brightness (dark lines thin, bright ones nearly closing the gap); a light
// aperture mask of red, green and blue columns; a gentle glow of the
// neighbourhood. Flat: no curvature.
const char *const crtShader = LOOK_HEADER R"(
vec3 Row(float x, float row)
{
    return texture2D(uFrame, vec2(x, (row + 0.5) / uSource.y)).rgb;
}

float Beam(float dist, vec3 c)
{
    float width = mix(0.20, 0.32, dot(c, vec3(0.30, 0.59, 0.11)));
    return exp(-0.5 * dist * dist / (width * width));
}

void main()
{
    float scaleX = uOutput.x / uSource.x;
    float tx = vUv.x * uSource.x;
    float bx = floor(tx);
    float d = tx - bx - 0.5;
    float inner = max(0.5 - 0.5 / scaleX, 0.0);
    float x = (bx + 0.5 + (d - clamp(d, -inner, inner)) * scaleX) / uSource.x;

    float l = vUv.y * 2.0 * uSource.y;
    float line = floor(l);
    float phase = l - line - 0.5;
    float other = phase < 0.0 ? line - 1.0 : line + 1.0;
    vec3 c0 = Row(x, floor(line / 2.0));
    vec3 c1 = Row(x, clamp(floor(other / 2.0), 0.0, uSource.y - 1.0));
    vec3 beam = c0 * Beam(abs(phase), c0) + c1 * Beam(1.0 - abs(phase), c1);

    vec2 px = 1.5 / uSource;
    vec3 glow = (texture2D(uFrame, vUv + vec2(px.x, 0.0)).rgb + texture2D(uFrame, vUv - vec2(px.x, 0.0)).rgb +
                 texture2D(uFrame, vUv + vec2(0.0, px.y)).rgb + texture2D(uFrame, vUv - vec2(0.0, px.y)).rgb) * 0.25;

    float column = mod(floor(gl_FragCoord.x), 3.0);
    vec3 mask = vec3(0.88);
    if (column < 1.0) mask.r = 1.0;
    else if (column < 2.0) mask.g = 1.0;
    else mask.b = 1.0;
    vec3 colour = (beam * 1.25 + glow * 0.08) * mask / 0.92;
    gl_FragColor = vec4(clamp(colour, 0.0, 1.0), 1.0);
}
)";

const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
}  // namespace

bool LookUpGl(GlCalls *gl, const char **missing)
{
    struct Entry {
        bool found;
        const char *name;
    } entries[] = {
        {Look(&gl->GetString, "glGetString"), "glGetString"},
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
        {Look(&gl->DrawArrays, "glDrawArrays"), "glDrawArrays"},
        {Look(&gl->CreateShader, "glCreateShader"), "glCreateShader"},
        {Look(&gl->ShaderSource, "glShaderSource"), "glShaderSource"},
        {Look(&gl->CompileShader, "glCompileShader"), "glCompileShader"},
        {Look(&gl->GetShaderiv, "glGetShaderiv"), "glGetShaderiv"},
        {Look(&gl->GetShaderInfoLog, "glGetShaderInfoLog"), "glGetShaderInfoLog"},
        {Look(&gl->DeleteShader, "glDeleteShader"), "glDeleteShader"},
        {Look(&gl->CreateProgram, "glCreateProgram"), "glCreateProgram"},
        {Look(&gl->AttachShader, "glAttachShader"), "glAttachShader"},
        {Look(&gl->BindAttribLocation, "glBindAttribLocation"), "glBindAttribLocation"},
        {Look(&gl->LinkProgram, "glLinkProgram"), "glLinkProgram"},
        {Look(&gl->GetProgramiv, "glGetProgramiv"), "glGetProgramiv"},
        {Look(&gl->DeleteProgram, "glDeleteProgram"), "glDeleteProgram"},
        {Look(&gl->UseProgram, "glUseProgram"), "glUseProgram"},
        {Look(&gl->GetUniformLocation, "glGetUniformLocation"), "glGetUniformLocation"},
        {Look(&gl->Uniform1i, "glUniform1i"), "glUniform1i"},
        {Look(&gl->Uniform2f, "glUniform2f"), "glUniform2f"},
        {Look(&gl->VertexAttribPointer, "glVertexAttribPointer"), "glVertexAttribPointer"},
        {Look(&gl->EnableVertexAttribArray, "glEnableVertexAttribArray"), "glEnableVertexAttribArray"},
    };
    for (const Entry &e : entries) {
        if (!e.found) {
            *missing = e.name;
            return false;
        }
    }
    return true;
}

bool IsSoftwareRenderer(const char *renderer)
{
    return std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
           std::strstr(renderer, "swrast");
}

void ChooseSoftwareRasteriserThreads(void)
{
    SDL_DisplayMode mode;
    long long pixels = 1600LL * 1200;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        SDL_Rect r = PictureRect(mode.w, mode.h);
        pixels = static_cast<long long>(r.w) * r.h;
    }
    long long threads = std::clamp((pixels + 999999) / 1000000, 2LL, static_cast<long long>(SDL_GetCPUCount()));
    char count[24];
    std::snprintf(count, sizeof count, "%lld", threads);
    SDL_setenv("LP_NUM_THREADS", count, 0);
}

bool GlPicture::Open(SDL_Window *into, bool vsync, char *error, size_t size)
{
    window = into;
    swapsWait = vsync;
    renderer[0] = '\0';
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
    const GLubyte *name = gl.GetString(GL_RENDERER);
    std::snprintf(renderer, sizeof renderer, "%s", name ? reinterpret_cast<const char *>(name) : "");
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

bool GlPicture::Begin(char *error, size_t size)
{
    current = SDL_GL_MakeCurrent(window, context) == 0;
    if (!current) {
        std::snprintf(error, size, "the OpenGL context cannot be used (%s)", SDL_GetError());
        return false;
    }
    // Vsync where the display offers it (unless told not to wait); without
    // it, frames still come only as the show makes them.
    SDL_GL_SetSwapInterval(swapsWait ? 1 : 0);
    swapInterval = SDL_GL_GetSwapInterval();
    std::memset(pixels, 0, sizeof pixels);
    gl.GenTextures(1, &frameTexture);
    gl.BindTexture(GL_TEXTURE_2D, frameTexture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Colour only (the looks never read alpha), and unsized, so that the
    // OpenGL keeps it as it comes: Mesa's software rasteriser then stores it
    // as the drawable is (blue, green, red, pad) and filters it a good deal
    // cheaper than the RGBA it stores for GL_RGBA8.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, screenWidth, screenHeight, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                  pixels);
    return MakePrograms(error, size);
}

bool GlPicture::MakePrograms(char *error, size_t size)
{
    const char *const fragments[lookCount] = {sharpShader, crtShader, nearestShader};
    auto compile = [&](GLenum kind, const char *source) {
        GLuint shader = gl.CreateShader(kind);
        gl.ShaderSource(shader, 1, &source, nullptr);
        gl.CompileShader(shader);
        GLint ok = 0;
        gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[200] = "";
            gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
            for (char *c = log; *c; ++c)
                if (*c == '\n') *c = ' ';
            std::snprintf(error, size, "the display's OpenGL cannot compile the window's shader (%s)", log);
            gl.DeleteShader(shader);
            shader = 0;
        }
        return shader;
    };
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexShader);
    if (!vertex) return false;
    bool ok = true;
    for (int i = 0; i < lookCount && ok; ++i) {
        GLuint fragment = compile(GL_FRAGMENT_SHADER, fragments[i]);
        if (!fragment) {
            ok = false;
            break;
        }
        GLuint program = gl.CreateProgram();
        gl.AttachShader(program, vertex);
        gl.AttachShader(program, fragment);
        gl.BindAttribLocation(program, 0, "aPos");
        gl.LinkProgram(program);
        gl.DeleteShader(fragment);
        GLint linked = 0;
        gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        programs[i] = program;
        if (!linked) {
            std::snprintf(error, size, "the display's OpenGL cannot link the window's shader");
            ok = false;
            break;
        }
        gl.UseProgram(program);
        gl.Uniform1i(gl.GetUniformLocation(program, "uFrame"), 0);
        gl.Uniform2f(gl.GetUniformLocation(program, "uSource"), screenWidth, screenHeight);
    }
    gl.DeleteShader(vertex);
    gl.UseProgram(0);
    return ok;
}

void GlPicture::Take(const Frame &frame, const Overlay &overlay, const char *note)
{
    ScreenToPixels(frame.screen, frame.dac, pixels);
    DrawOverlay(pixels, overlay);
    DrawNote(pixels, note);
    gl.BindTexture(GL_TEXTURE_2D, frameTexture);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, screenWidth, screenHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     pixels);
}

void GlPicture::SetLook(LookKind shownWith)
{
    look = shownWith;
}

void GlPicture::Show(int w, int h, bool haveFrame)
{
    Draw(w, h, haveFrame);
    SDL_GL_SwapWindow(window);
}

void GlPicture::End()
{
    if (current) FreeObjects();
    SDL_GL_MakeCurrent(window, nullptr);
    current = false;
}

void GlPicture::FreeObjects()
{
    gl.UseProgram(0);
    for (GLuint &program : programs) {
        if (program) gl.DeleteProgram(program);
        program = 0;
    }
    if (frameTexture) gl.DeleteTextures(1, &frameTexture);
    frameTexture = 0;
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
        if (bar.w <= 0 || bar.h <= 0) continue;
        gl.Scissor(bar.x, bar.y, bar.w, bar.h);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    gl.Disable(GL_SCISSOR_TEST);
}

// Clears the drawable to black and draws the frame into its letterbox: one
// pass of the look's shader over the letterbox.
void GlPicture::Draw(int w, int h, bool haveFrame)
{
    gl.Viewport(0, 0, w, h);
    gl.ClearColor(0, 0, 0, 1);
    if (!haveFrame || w <= 0 || h <= 0) {
        gl.Clear(GL_COLOR_BUFFER_BIT);
        return;
    }
    SDL_Rect r = LookRect(look, w, h);
    ClearBars(w, h, r);
    GLuint program = programs[look];
    gl.UseProgram(program);
    gl.Uniform2f(gl.GetUniformLocation(program, "uOutput"), static_cast<float>(r.w), static_cast<float>(r.h));
    gl.Viewport(r.x, h - r.y - r.h, r.w, r.h);
    gl.BindTexture(GL_TEXTURE_2D, frameTexture);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    gl.EnableVertexAttribArray(0);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.UseProgram(0);
}
