// The program as a Windows console process: its standard streams, its files
// binary, the DLL search without the current folder, the console's control
// events that end it in order, and its end as Ctrl+C ends a console program.
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>

#include "platform/backend.h"
#include "platform/machine_internal.h"

namespace {
// Every file the C library opens is binary unless its mode says otherwise,
// the traces and pictures byte for byte as on other systems; the standard
// streams, opened before this, stay text as the DOS console was (a line
// ends in CR LF). Set before main, so that no file is opened before it.
const bool binaryFiles = [] {
    _fmode = _O_BINARY;
    return true;
}();

// On the console's thread for its events: Ctrl+C and Ctrl+Break end the
// show in order as SIGINT does elsewhere; the console window closed, the
// user logging off or the system shutting down as SIGTERM. For the last
// three Windows ends the process once this returns (and within seconds
// whatever it does): it waits for the main thread's orderly end instead,
// which comes at the next poll.
BOOL WINAPI OnControlEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        MachineSignalArrived(SIGINT);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        MachineSignalArrived(SIGTERM);
        Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}
}  // namespace

void ProcessStart(void)
{
    (void)binaryFiles;
    // DLLs named without a folder (SDL's own loads of the system's) come
    // from the program's folder and the system's, never the current folder
    // or the PATH.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    // A standard stream that started closed reads as the null device, so
    // that no file opened later takes its number and gets console text
    // written into it or read as keys.
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) >= 0) continue;
        int null = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (null >= 0 && null != fd) {
            _dup2(null, fd);
            _close(null);
        }
    }
    SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

// Windows has no SIGPIPE: a write to a pipe whose reader has gone fails.
void ProcessIgnoreBrokenPipes(void) {}

void ProcessEndBySignal(int)
{
    // How Windows ends a console program at Ctrl+C or a closed console.
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

// The desktop's show is had afresh (its DLL loaded anew) instead: the program
// itself never restarts.
bool ProcessCanRestart(void)
{
    return false;
}

void ProcessRestart(const char *)
{
    std::fprintf(stderr, "tessaly: this program cannot restart itself\n");
    ExitProcess(70);
}
