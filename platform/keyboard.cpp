// The BIOS keyboard queue.
#include "platform/keyboard.h"

#include <chrono>
#include <deque>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/keyboard_internal.h"
#include "platform/machine.h"
#include "platform/timeline_internal.h"
#include "platform/video.h"

namespace {
std::deque<unsigned char> queue;

// One test or read of the keyboard, as the timeline counts them.
struct KeyTest {
    KeyTest() { TimelineKeyTest(true); }
    ~KeyTest() { TimelineKeyTest(false); }
};
}  // namespace

int KeyWaiting(void)
{
    KeyTest test;
    MachinePoll();
    return queue.empty() ? 0 : 1;
}

int KeyRead(void)
{
    KeyTest test;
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
    TimelineKeyTyped(c);
    queue.push_back(c);
}

void KeyboardQueue(unsigned char c)
{
    queue.push_back(c);
}

void KeyboardPowerOn(void)
{
    queue.clear();
}
