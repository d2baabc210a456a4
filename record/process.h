// Other programs the recorder runs (ffmpeg): found on the PATH and started
// with an argument vector, never through a shell.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

// The full path of `name` on the PATH (an executable regular file), or "" when
// there is none.
std::string FindProgram(const std::string &name, const char *path);

// A started program.
struct Program {
    pid_t pid = -1;
    int input = -1;   // the write end of its standard input when piped, else -1
};

// Starts `file` with `args` (args[0] is the program's name), in a process
// group of its own so that a Ctrl+C at the terminal reaches only us. Its
// standard input is a pipe (`pipeInput`) or /dev/null, its standard output
// /dev/null, its standard error ours. Returns true, or false with the reason.
bool StartProgram(const std::string &file, const std::vector<std::string> &args, bool pipeInput,
                  Program *program, std::string *error);

// Writes all `size` bytes to `fd`; false when the reader has gone or another
// error stops it.
bool WriteAll(int fd, const void *bytes, size_t size);

// Closes the program's input (if piped) and waits for it to end. Returns its
// exit code, or 128 + the signal that ended it.
int WaitProgram(Program *program);

// A program's end in words: "ended with exit code 1", "was killed by signal 9".
std::string DescribeEnd(int status);
