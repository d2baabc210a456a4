// The BIOS keyboard queue.
#include "platform/keyboard.h"

#include <chrono>
#include <deque>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/video.h"

namespace {
std::deque<unsigned char> queue;
}

int KeyWaiting(void)
{
    MachinePoll();
    return queue.empty() ? 0 : 1;
}

int KeyRead(void)
{
    MachinePoll();
    if (queue.empty() && (BiosVideoMode() != 0x13 || Machine()->display == displayNone)) return ConsoleReadKey();
    // In the window a key read waits for a key typed there.
    while (queue.empty()) {
        SleepUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
        MachinePoll();
    }
    unsigned char c = queue.front();
    queue.pop_front();
    return c;
}

void KeyPush(unsigned char c)
{
    queue.push_back(c);
}
