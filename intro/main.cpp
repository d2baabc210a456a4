// The program's entry: set up the stand-in PC, then run the intro on it.
#include <cstdio>

#include "platform/machine.h"
#include "platform/show.h"

int main(int argc, char **)
{
    MachineSettings settings;
    char error[512];
    if (!ReadMachineSettings(&settings, error, sizeof error) || !MachineStart(&settings, error, sizeof error)) {
        std::fprintf(stderr, "tessaly: %s\n", error);
        return 64;
    }
    MachineRun(argc);
}
