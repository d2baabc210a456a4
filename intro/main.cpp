// The program's entry: set up the stand-in PC, choose the data folder, then
// run the intro on it.
#include <cstdio>

#include "intro/data_files.h"
#include "platform/files.h"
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
    DataFolderChoose("tessaly", introDataFiles, introDataFileCount, settings.dataFolder, "TESSALY_DATA");
    MachineRun(argc);
}
