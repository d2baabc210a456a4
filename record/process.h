// The programs the recorder runs (ffmpeg), each watched so that none can hold
// it up for ever; started through record/spawn.h.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "record/spawn.h"

// A started program.
struct Program {
    pid_t pid = -1;
    int input = -1;     // the write end of its standard input when piped, else -1
    std::string task;   // what it does, for reports ("ffmpeg encoding show.mp4"); set before StartProgram
};

// Whether this build can start other programs at all (ffmpeg, for --video):
// true, or false with the reason said for --video (the Windows build starts
// none: record/windows/programs.cpp).
bool ProgramsCanStart(std::string *why);

// Starts `file` with `args` (args[0] is the program's name), in a process
// group of its own so that a Ctrl+C at the terminal reaches only us. Its
// standard input is a pipe (`pipeInput`) or /dev/null, its standard output
// /dev/null, its standard error ours. Returns true, or false with the reason.
bool StartProgram(const std::string &file, const std::vector<std::string> &args, bool pipeInput,
                  Program *program, std::string *error);

// Writes all `size` bytes to `fd`; false when the reader has gone or another
// error stops it.
bool WriteAll(int fd, const void *bytes, size_t size);

// The same into a program's input; the time it waits counts as the program's
// (see EndStalledPrograms).
bool WriteToProgram(Program *program, const void *bytes, size_t size);

// Closes the program's input (if piped) and waits for it to end. Returns its
// exit code, or 128 + the signal that ended it.
int WaitProgram(Program *program);

// Every program started and not yet waited for is watched, so that none can
// hold the recorder up for ever. These may be called from any thread.
//
// Kills each program that a write or a wait has been waiting for, without a
// byte taken or an end, for `seconds` or more. Returns how many, with their
// tasks appended to `tasks`.
int EndStalledPrograms(double seconds, std::vector<std::string> *tasks);

// Kills the programs started before `since` (a steady_clock time in
// nanoseconds; 0: every one); with `refuseMore`, StartProgram then refuses
// to start another.
void EndPrograms(int64_t since, bool refuseMore);

// The steady clock in nanoseconds, as EndPrograms takes it.
int64_t ProgramClockNow(void);

// Kills every program still running, from a signal handler: only
// async-signal-safe calls.
void EndProgramsFromSignal(void);

// A program's end in words: "ended with exit code 1", "was killed by signal 9".
std::string DescribeEnd(int status);
