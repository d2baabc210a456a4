// Ctrl+C at a Windows console during a raw key read, checked from outside:
// starts PROGRAM with a console of its own, waits until the program has
// the console's input raw (no line input), sends the console Ctrl+C, and
// wants the program ended as a console program is at Ctrl+C with the
// console's input mode as it was before. Run under Wine by
// tests/windows_check.sh; the one Windows program of the tests.
//   console-check PROGRAM [ARGS...]   exit 0 when all held, 1 when not, 2 when it could not tell
#include <windows.h>

#include <cstdio>
#include <string>

namespace {
// A command line of `args` as Windows' C library splits it back.
std::string CommandLine(int count, char **args)
{
    std::string line;
    for (int i = 0; i < count; ++i) {
        if (i > 0) line += ' ';
        line += '"';
        int slashes = 0;
        for (const char *c = args[i]; *c; ++c) {
            if (*c == '\\') {
                ++slashes;
                continue;
            }
            line.append(static_cast<size_t>(*c == '"' ? slashes * 2 + 1 : slashes), '\\');
            slashes = 0;
            line += *c;
        }
        line.append(static_cast<size_t>(slashes * 2), '\\');
        line += '"';
    }
    return line;
}

// The input mode of the console this program is attached to; false when it has none.
bool InputMode(DWORD *mode)
{
    HANDLE in = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    bool ok = GetConsoleMode(in, mode);
    CloseHandle(in);
    return ok;
}
}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: console-check PROGRAM [ARGS...]\n");
        return 2;
    }
    std::string line = CommandLine(argc - 1, argv + 1);
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION child = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, &start,
                        &child)) {
        std::fprintf(stderr, "console-check: cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 2;
    }
    // On the child's console from here on, and deaf to the Ctrl+C it is sent.
    FreeConsole();
    DWORD before = 0, during = 0, after = 0;
    bool attached = false;
    for (int tries = 0; tries < 200 && !attached; ++tries) {
        attached = AttachConsole(child.dwProcessId);
        if (!attached) Sleep(50);
    }
    bool known = false;
    for (int tries = 0; attached && tries < 200 && !known; ++tries) {
        known = InputMode(&before);
        if (!known) Sleep(50);
    }
    if (!known) {
        std::fprintf(stderr, "console-check: cannot attach to the program's console (error %lu)\n", GetLastError());
        TerminateProcess(child.hProcess, 1);
        return 2;
    }
    SetConsoleCtrlHandler(nullptr, TRUE);
    // The raw read: the console's line input turned off, for up to 30 s.
    bool raw = false;
    for (int tries = 0; tries < 600 && !raw; ++tries) {
        raw = InputMode(&during) && !(during & ENABLE_LINE_INPUT);
        if (!raw) {
            if (WaitForSingleObject(child.hProcess, 50) == WAIT_OBJECT_0) break;
        }
    }
    if (!raw) {
        std::fprintf(stderr, "console-check: the program never read a raw key (mode %#lx)\n", during);
        TerminateProcess(child.hProcess, 1);
        return 2;
    }
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    if (WaitForSingleObject(child.hProcess, 10000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "console-check: the program did not end within 10 s of Ctrl+C\n");
        TerminateProcess(child.hProcess, 1);
        return 1;
    }
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    bool restored = InputMode(&after) && after == before;
    std::printf("console-check: input mode %#lx before, %#lx during the key read, %#lx after; exit code %#lx\n",
                before, during, after, code);
    return restored && code == STATUS_CONTROL_C_EXIT ? 0 : 1;
}
