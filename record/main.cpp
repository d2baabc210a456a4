// tessaly-record: the show played headless on the virtual clock and written
// to video, PNG and WAV files.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "intro/data_files.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/shared/bios_font.h"
#include "platform/shared/settings.h"
#include "platform/show.h"
#include "record/chapters.h"
#include "record/frame_count.h"
#include "record/recorder.h"
#include "record/system.h"

namespace {
// The pictures the show loads on its way; without them it would stop halfway
// and a recording of half a show would look like success.
const char *const showPictures[] = {"green_ic.dat", "quik12b.dat"};

// The stand-in with the recording's settings; false with the reason printed.
bool StartMachine(const RecorderOptions &options)
{
    MachineSettings settings = RecorderMachineSettings(options);
    char error[512];
    if (!MachineStart(&settings, error, sizeof error)) {
        std::fprintf(stderr, "tessaly-record: %s\n", error);
        return false;
    }
    return true;
}

// The show played whole with no outputs, in a process of the recorder's own
// (the run that finds the chapters, the one that counts the frames).
int PlayWithoutOutputs(const RecorderOptions &options)
{
    RecorderOptions quiet = options;
    quiet.trace.clear();
    quiet.firstFrame = 1;
    if (!StartMachine(quiet)) return 1;
    MachineRun(1);
}
}  // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    RecorderOptions options;
    std::string error;
    if (!ParseRecorderOptions(args, &options, &error)) {
        std::fprintf(stderr, "tessaly-record: %s\nTry tessaly-record --help for the options.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(RecorderUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tessaly-record %s\n", TESSALY_VERSION);
        return 0;
    }
    if (int code = RecorderPrepare(&options, &error)) {
        std::fprintf(stderr, "tessaly-record: %s\n", error.c_str());
        return code;
    }
    // The data files: from the folder --data names, else TESSALY_DATA's, else
    // the search the show makes.
    const char *dataFolder = options.dataDir.empty() ? nullptr : options.dataDir.c_str();
    const char *dataFolderBy = "--data";
    if (!dataFolder) {
        char why[512];
        if (!ReadFolderSetting("TESSALY_DATA", &dataFolder, why, sizeof why)) {
            std::fprintf(stderr, "tessaly-record: %s\n", why);
            RecorderGiveUp();
            return 2;
        }
        dataFolderBy = "TESSALY_DATA";
    }
    DataFolderChoose("tessaly-record", introDataFiles, introDataFileCount, dataFolder, dataFolderBy);
    for (const char *picture : showPictures) {
        if (FileCanOpen(picture)) continue;
        // The line before says which folders were searched.
        std::fprintf(stderr,
                     "tessaly-record: the show's data files are not in the data folder (%s is missing); give "
                     "--data with the folder that holds them (data/ in the source tree)\n",
                     picture);
        RecorderGiveUp();
        return 1;
    }
    // Nobody is at the keyboard: the show's key waits (a missing file's "Press
    // any key") find the end of input and go on, and keys come from --keys.
    InputFromNothing();
    // The show takes its sound card from BLASTER when started without arguments.
    if (options.silent) UnsetVariable("BLASTER");
    else SetVariable("BLASTER", options.blaster.c_str());

    // The chapters, for their list or for the range: from a run of the show
    // of its own, to its end.
    bool range = !options.from.empty() || !options.to.empty();
    if (options.listChapters || range) {
        pid_t run = StartChapterRun(&error);
        if (run == 0) return PlayWithoutOutputs(options);
        ShowOutline outline;
        if (run < 0 || !ReadChapterRun(run, &outline, &error)) {
            std::fprintf(stderr, "tessaly-record: %s\n", error.c_str());
            RecorderGiveUp();
            return 1;
        }
        if (options.listChapters) {
            std::fputs(ChapterListing(outline).c_str(), stdout);
            return 0;
        }
        if (int code = ResolveRecorderRange(&options, outline, &error)) {
            std::fprintf(stderr, "tessaly-record: %s\nTry tessaly-record --chapters for where the chapters are.\n",
                         error.c_str());
            RecorderGiveUp();
            return code;
        }
        uint64_t first = 0, last = 0;
        RangeVideoFrames(options, outline.lastFrame, &first, &last);
        KnowFrameCount(last - first + 1);
    }
    // The counting run: the same show, no outputs.
    if (options.progress && !range && RecorderStartFrameCount() == 0) return PlayWithoutOutputs(options);
    if (!StartMachine(options) || !RecorderStart(options, biosFont, &error)) {
        if (!error.empty()) std::fprintf(stderr, "tessaly-record: %s\n", error.c_str());
        RecorderGiveUp();
        return 1;
    }
    MachineRun(1);
}
