// The recorder's own dealings with the system it runs on: the standard input
// it gives the show, the variables it sets, the stop signal it holds and
// what it sees of a file. record/system_posix.cpp or record/windows/system.cpp,
// the one record/CMakeLists.txt builds for the system.
#pragma once
#include <cstdint>
#include <string>

// From here on standard input reads the null device: nobody is at the
// keyboard.
void InputFromNothing(void);

// Sets the environment variable `name` to `value`, or removes it.
void SetVariable(const char *name, const char *value);
void UnsetVariable(const char *name);

// Holds the stop signals from here on and returns the one that has asked the
// recorder to stop (the stand-in's, or one that came since and is held), 0
// when none has.
int HeldStopSignal(void);

// What a look at a file sees of it: whether it is there, which file it is,
// its size and the time of its last write as finely as the system keeps it.
struct FileLook {
    bool there = false;
    uint64_t device = 0;
    uint64_t file = 0;
    uint64_t size = 0;
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    bool operator==(const FileLook &) const = default;
};
FileLook LookAtFile(const std::string &path);
