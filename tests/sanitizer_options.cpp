// Defaults of the sanitizer runtimes in the sanitizer build: a report ends
// the process with exit code 86, which no path of the program uses, so a test
// that expects the program's own exit code 1 cannot pass over a report.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

extern "C" const char *__asan_default_options(void)
{
    return "exitcode=86:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:"
           "check_initialization_order=1:strict_init_order=1";
}

extern "C" const char *__ubsan_default_options(void)
{
    return "print_stacktrace=1:halt_on_error=1:exitcode=86";
}

extern "C" const char *__lsan_default_options(void)
{
    return "exitcode=86:print_suppressions=0";
}

// Leaks of system libraries, not of this program: SDL's D-Bus connection
// (the screen saver's inhibition) is never shut down, so libdbus still holds
// its message buffer at exit.
extern "C" const char *__lsan_default_suppressions(void)
{
    return "leak:libdbus-1.so\n";
}

// Libraries that SDL loads at run time (X11, EGL, the GL drivers) stay loaded
// to the end. Unloaded, what they still hold at exit would be reported as
// leaks from unknown modules; loaded, it is reachable from their globals, as
// it is in a normal run. The program's own leaks are reported as before. The
// show's module is the exception: the timeline lets it go at every power
// cycle, to load it afresh.
extern "C" int dlclose(void *handle)
{
    struct link_map *map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) {
        const char *name = std::strrchr(map->l_name, '/');
        if (name && std::strcmp(name + 1, "tessaly-show.so") == 0) {
            using Close = int (*)(void *);
            static Close realClose = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
            return realClose ? realClose(handle) : 0;
        }
    }
    return 0;
}
