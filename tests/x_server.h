// A private X server (Xvfb) for tests that need a real window, and the user's
// close button: the window manager's WM_DELETE_WINDOW message, sent as a
// window manager would. libX11 is loaded at run time, so the tests need no
// link to it.
#pragma once

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "tests/run_program.h"

namespace x_server {

// Starts Xvfb on a free display number with a screen of `screen`
// ("WxHxDEPTH"); `display` is empty when it cannot.
struct Xvfb {
    run_program::Program server;
    std::string display;

    explicit Xvfb(const std::string &screen = "1280x1024x24")
    {
        run_program::Options options;
        options.program = run_program::FindOnPath("Xvfb");
        options.args = {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", screen};
        options.input = run_program::Input::null;
        if (options.program.empty() || !server.Start(options)) return;
        // It names its display once it is ready.
        if (server.WaitFor("\n", 30000)) display = ":" + server.Out().substr(0, server.Out().find('\n'));
    }

    ~Xvfb()
    {
        server.Signal(SIGTERM);
        server.Finish(30000);
    }
};

// The few libX11 calls the close button needs.
struct Xlib {
    void *handle = nullptr;
    Display *(*OpenDisplay)(const char *) = nullptr;
    int (*CloseDisplay)(Display *) = nullptr;
    Window (*RootOf)(Display *) = nullptr;
    Status (*QueryTree)(Display *, Window, Window *, Window *, Window **, unsigned *) = nullptr;
    Status (*FetchName)(Display *, Window, char **) = nullptr;
    Atom (*InternAtom)(Display *, const char *, Bool) = nullptr;
    Status (*SendEvent)(Display *, Window, Bool, long, XEvent *) = nullptr;
    int (*Flush)(Display *) = nullptr;
    int (*Free)(void *) = nullptr;

    Xlib()
    {
        handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        OpenDisplay = reinterpret_cast<decltype(OpenDisplay)>(dlsym(handle, "XOpenDisplay"));
        CloseDisplay = reinterpret_cast<decltype(CloseDisplay)>(dlsym(handle, "XCloseDisplay"));
        RootOf = reinterpret_cast<decltype(RootOf)>(dlsym(handle, "XDefaultRootWindow"));
        QueryTree = reinterpret_cast<decltype(QueryTree)>(dlsym(handle, "XQueryTree"));
        FetchName = reinterpret_cast<decltype(FetchName)>(dlsym(handle, "XFetchName"));
        InternAtom = reinterpret_cast<decltype(InternAtom)>(dlsym(handle, "XInternAtom"));
        SendEvent = reinterpret_cast<decltype(SendEvent)>(dlsym(handle, "XSendEvent"));
        Flush = reinterpret_cast<decltype(Flush)>(dlsym(handle, "XFlush"));
        Free = reinterpret_cast<decltype(Free)>(dlsym(handle, "XFree"));
    }
    bool Ready() const
    {
        return OpenDisplay && CloseDisplay && RootOf && QueryTree && FetchName && InternAtom &&
               SendEvent && Flush && Free;
    }
    // dlclose is left out on purpose: libX11 registers handlers that must
    // stay loaded until the test program ends.
};

// The top-level window titled `title`, or 0.
inline Window FindWindow(Xlib &x, Display *d, const char *title)
{
    Window root = x.RootOf(d), parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!x.QueryTree(d, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char *name = nullptr;
        if (x.FetchName(d, children[i], &name) && name) {
            if (std::strcmp(name, title) == 0) found = children[i];
            x.Free(name);
        }
    }
    if (children) x.Free(children);
    return found;
}

// Presses the close button of the window titled `title` on `display`:
// sends WM_DELETE_WINDOW as a window manager does. Waits up to `seconds`
// for the window to appear; false when it never did.
inline bool CloseWindow(const std::string &display, const char *title, double seconds)
{
    static Xlib x;
    if (!x.Ready()) return false;
    Display *d = x.OpenDisplay(display.c_str());
    if (!d) return false;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Window w = 0;
    while (!(w = FindWindow(x, d, title)) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (w) {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = x.InternAtom(d, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(x.InternAtom(d, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        x.SendEvent(d, w, False, NoEventMask, &event);
        x.Flush(d);
    }
    x.CloseDisplay(d);
    return w != 0;
}

}  // namespace x_server
