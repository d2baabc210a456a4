// The recorder's programs on Windows: it starts none (ffmpeg for --video
// cannot be run from this build), so there is never one to write to, wait
// for or end.
#include <chrono>
#include <cerrno>
#include <io.h>

#include "record/process.h"
#include "record/spawn.h"

namespace {
// Fixed answers stand in for running programs: starting one fails with this shared message,
// writing and waiting report failure, and the ending calls do nothing. Callers such as the watch
// loop can therefore run unchanged. WriteAll and ProgramClockNow still do real work, on a plain
// descriptor and the steady clock.
constexpr char noPrograms[] =
    "--video needs ffmpeg, which the Windows build of tessaly-record does not run; record --frames and --wav "
    "and make the video from them with ffmpeg";
}  // namespace

bool ProgramsCanStart(std::string *why)
{
    *why = noPrograms;
    return false;
}

bool StartProgram(const std::string &, const std::vector<std::string> &, bool, Program *, std::string *error)
{
    *error = noPrograms;
    return false;
}

bool WriteAll(int fd, const void *bytes, size_t size)
{
    const char *p = static_cast<const char *>(bytes);
    while (size > 0) {
        // The count is unsigned but the result is an int, so a piece is capped at 0x40000000
        // bytes; 3 GiB takes at least three calls.
        int n = _write(fd, p, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteToProgram(Program *, const void *, size_t)
{
    return false;
}

int WaitProgram(Program *)
{
    return -1;
}

int EndStalledPrograms(double, std::vector<std::string> *)
{
    // Zero keeps WatchLoop from stopping the encoder over a stall.
    return 0;
}

void EndPrograms(int64_t, bool) {}

int64_t ProgramClockNow(void)
{
    // Nanoseconds, matching the seconds * 1e9 bounds in WatchLoop.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void EndProgramsFromSignal(void) {}

std::string DescribeEnd(int status)
{
    return "ended with exit code " + std::to_string(status);
}

std::string FindProgram(const std::string &, const char *)
{
    return "";
}
