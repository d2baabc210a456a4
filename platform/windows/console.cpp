// The console's keyboard and screen in a Windows console: a raw key read,
// the clear of the text screen, and the console's input mode put back
// however the program ends.
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "platform/backend.h"
#include "platform/machine.h"

namespace {
// The input mode before a raw key read; `modeChanged` is set once it is
// kept and cleared before it is put back, so that a restore from another
// thread (a lost display's) puts it back once.
DWORD savedMode = 0;
std::atomic<bool> modeChanged{false};

// The modifier and lock keys: pressed alone they are no key to a DOS program.
bool IsModifier(WORD key)
{
    switch (key) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
    case VK_LWIN: case VK_RWIN: case VK_APPS:
        return true;
    default:
        return false;
    }
}
}  // namespace

// A console's reads block, and a pipe's or a file's end when they end.
void ConsoleAwaitInput(void) {}

int ConsoleFreshKey(void)
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    if (in == nullptr || in == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode)) return -2;
    // Raw: no line editing and no echo. Ctrl+C stays a control event (the
    // console's processed input), never a key.
    savedMode = mode;
    modeChanged = true;
    SetConsoleMode(in, (mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT);
    // What a typed line left behind is not the key: the console's events
    // and what the C library holds of them.
    FlushConsoleInputBuffer(in);
    std::fflush(stdin);
    int result = -1;
    while (true) {
        DWORD ready = WaitForSingleObject(in, 50);
        MachinePoll();
        if (ready == WAIT_TIMEOUT) continue;
        if (ready != WAIT_OBJECT_0) break;
        INPUT_RECORD event;
        DWORD got = 0;
        if (!ReadConsoleInputA(in, &event, 1, &got)) break;
        if (got != 1 || event.EventType != KEY_EVENT || !event.Event.KeyEvent.bKeyDown) continue;
        const KEY_EVENT_RECORD &key = event.Event.KeyEvent;
        // A character in the console's code page, as DOS gave it; a key with
        // none (an arrow, a function key) reads as DOS's extended key's 0.
        if (key.uChar.AsciiChar != 0) {
            result = static_cast<unsigned char>(key.uChar.AsciiChar);
            break;
        }
        if (!IsModifier(key.wVirtualKeyCode)) {
            result = 0;
            break;
        }
    }
    TerminalRestore();
    return result;
}

void ConsoleClearScreen(void)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (out == nullptr || out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &screen)) return;
    // The window's rows, blank in the colours in use, the cursor at its top
    // left: what the terminal's clear does.
    const SMALL_RECT &w = screen.srWindow;
    DWORD width = static_cast<DWORD>(w.Right - w.Left + 1);
    for (SHORT row = w.Top; row <= w.Bottom; ++row) {
        COORD at = {w.Left, row};
        DWORD done;
        FillConsoleOutputCharacterA(out, ' ', width, at, &done);
        FillConsoleOutputAttribute(out, screen.wAttributes, width, at, &done);
    }
    SetConsoleCursorPosition(out, COORD{w.Left, w.Top});
}

void TerminalRestore(void)
{
    if (!modeChanged.exchange(false)) return;
    SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), savedMode);
}
