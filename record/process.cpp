// Starting and waiting for other programs.
#include "record/process.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The programs running: a slot each, taken at the start and given back after
// the wait has seen the end but before the process is reaped, so that a pid
// in a slot is never one the system may have given to another process.
struct Slot {
    // 0 marks a free slot.
    std::atomic<pid_t> pid{0};
    std::atomic<int64_t> since{0};     // started (steady nanoseconds)
    std::atomic<int64_t> waiting{0};   // a write or wait blocked since then; 0: none
    std::string task;                  // under slotsMutex
};
constexpr int slotCount = 32;
Slot slots[slotCount];
std::mutex slotsMutex;
// EndPrograms sets it and nothing clears it, so the refusal lasts for the rest of the run.
bool refusing = false;   // under slotsMutex

// SlotOf(0) finds a free slot; null then means that all are taken. Callers hold slotsMutex, so the
// answer stays true while they act on it.
Slot *SlotOf(pid_t pid)
{
    for (Slot &slot : slots) {
        if (slot.pid.load() == pid) return &slot;
    }
    return nullptr;
}

// Marks the program's slot as waiting from now on, until WaitOver.
Slot *WaitBegins(pid_t pid)
{
    std::lock_guard<std::mutex> lock(slotsMutex);
    Slot *slot = SlotOf(pid);
    if (slot) slot->waiting = ProgramClockNow();
    return slot;
}

// Needs no lock: the field is atomic, and WaitProgram gives the slot back only after this call.
void WaitOver(Slot *slot)
{
    if (slot) slot->waiting = 0;
}
}  // namespace

int64_t ProgramClockNow(void)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool ProgramsCanStart(std::string *)
{
    return true;
}

bool StartProgram(const std::string &file, const std::vector<std::string> &args, bool pipeInput,
                  Program *program, std::string *error)
{
    std::unique_lock<std::mutex> lock(slotsMutex);
    if (refusing) {
        *error = "not starting " + file + ": the recorder is stopping";
        return false;
    }
    Slot *slot = SlotOf(0);
    if (!slot) {
        *error = "cannot start " + file + ": too many programs running";
        return false;
    }
    int fds[2] = {-1, -1};
    if (pipeInput) {
        if (pipe2(fds, O_CLOEXEC) != 0) {
            *error = std::string("cannot make a pipe: ") + std::strerror(errno);
            return false;
        }
        // A bigger pipe lets whole frames through in fewer steps.
        fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    }
    ChildPlan plan;
    plan.program = file;
    plan.args = args;
    if (pipeInput) plan.streams[0] = {ChildStream::descriptor, fds[0], "", 0};
    else plan.streams[0].kind = ChildStream::null;
    plan.streams[1].kind = ChildStream::null;
    plan.ownProcessGroup = true;
    pid_t pid = StartChild(plan, error);
    if (pipeInput) close(fds[0]);
    if (pid < 0) {
        if (pipeInput) close(fds[1]);
        return false;
    }
    slot->task = program->task.empty() ? file : program->task;
    slot->since = ProgramClockNow();
    slot->waiting = 0;
    slot->pid = pid;
    lock.unlock();
    program->pid = pid;
    program->input = pipeInput ? fds[1] : -1;
    return true;
}

bool WriteAll(int fd, const void *bytes, size_t size)
{
    const char *p = static_cast<const char *>(bytes);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A pipe may take only part of the bytes, so the rest goes round again.
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteToProgram(Program *program, const void *bytes, size_t size)
{
    // One stamp covers the whole WriteAll, however many partial writes it needs.
    Slot *slot = WaitBegins(program->pid);
    bool ok = WriteAll(program->input, bytes, size);
    WaitOver(slot);
    return ok;
}

int WaitProgram(Program *program)
{
    if (program->input >= 0) {
        close(program->input);
        program->input = -1;
    }
    if (program->pid < 0) return -1;
    // Seen ended, not reaped yet: the slot goes back while the pid is still ours.
    Slot *slot = WaitBegins(program->pid);
    siginfo_t info;
    while (waitid(P_PID, static_cast<id_t>(program->pid), &info, WEXITED | WNOWAIT) < 0) {
        if (errno != EINTR) break;
    }
    WaitOver(slot);
    {
        std::lock_guard<std::mutex> lock(slotsMutex);
        if (Slot *seen = SlotOf(program->pid)) seen->pid = 0;
    }
    int status = 0;
    while (waitpid(program->pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    program->pid = -1;
    return ChildExitCode(status);
}

std::string DescribeEnd(int status)
{
    if (status > 128) return "was ended by signal " + std::to_string(status - 128);
    return "ended with exit code " + std::to_string(status);
}

int EndStalledPrograms(double seconds, std::vector<std::string> *tasks)
{
    std::lock_guard<std::mutex> lock(slotsMutex);
    int64_t now = ProgramClockNow();
    int ended = 0;
    for (Slot &slot : slots) {
        pid_t pid = slot.pid.load();
        int64_t since = slot.waiting.load();
        // A program that runs while nobody waits for it has a stamp of 0 and is left alone,
        // however long it takes.
        if (pid <= 0 || since == 0 || static_cast<double>(now - since) < seconds * 1e9) continue;
        kill(pid, SIGKILL);
        // Keeps the next call from counting and reporting the same wait again.
        slot.waiting = 0;
        tasks->push_back(slot.task);
        ++ended;
    }
    return ended;
}

void EndPrograms(int64_t since, bool refuseMore)
{
    std::lock_guard<std::mutex> lock(slotsMutex);
    if (refuseMore) refusing = true;
    for (Slot &slot : slots) {
        pid_t pid = slot.pid.load();
        // Strictly earlier, so a program started at or after the given time survives.
        if (pid > 0 && (since == 0 || slot.since.load() < since)) kill(pid, SIGKILL);
    }
}

void EndProgramsFromSignal(void)
{
    // Takes no lock, since the interrupted thread may be holding slotsMutex and would never
    // release it.
    for (Slot &slot : slots) {
        pid_t pid = slot.pid.load();
        if (pid > 0) kill(pid, SIGKILL);
    }
}
