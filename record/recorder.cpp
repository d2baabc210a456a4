// The recorder: the outputs got ready before the show, and the recording set
// up as it starts. Its parts: record/frames (the retraces as frames, the PNG
// writers), record/music (the WAV and the video's music), record/video (the
// encoders), record/watch (the programs watched), record/frame_count (the
// progress report's total), record/chapters (the chapters, --from and --to),
// record/own_files (the recorder's own files) and record/finish (the exit
// step and the exit code).
#include "record/recorder.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/backend.h"
#include "platform/capture.h"
#include "platform/shared/system_files.h"
#include "record/finish.h"
#include "record/frames.h"
#include "record/music.h"
#include "record/own_files.h"
#include "record/process.h"
#include "record/session.h"
#include "record/watch.h"

Session session;

void Fail(const std::string &text)
{
    session.errors.push_back(text);
    session.exitCode = 1;
}

namespace {
std::string Absolute(const std::string &path, const std::string &cwd)
{
    // From the root of its drive on Windows ("\\data") is as good: the
    // current folder it may leave stays on that drive.
    std::filesystem::path p(path);
    if (path.empty() || p.is_absolute() || p.has_root_directory()) return path;
    return cwd + "/" + path;
}

bool StartVideo(std::string *error)
{
    Session &s = session;
    VideoSettings settings;
    settings.ffmpeg = s.ffmpegPath;
    settings.path = s.options.video;
    settings.width = s.options.width;
    settings.height = s.options.height;
    settings.fps = s.options.fps;
    settings.musicRateHz = recordRateHz;
    settings.tempDir = TempFolder();
    settings.encoders = s.stretchEncoders;
    s.video = std::make_unique<VideoEncoder>();
    return s.video->Start(settings, error);
}

// Whether ffmpeg can make the --video file's container with its own codecs
// for it, the video and the music both: 16 black frames at the video's size
// and rate (enough for a codec that cannot keep the rate to show it) and
// silence, encoded into a file of that ending in the private folder.
bool CheckContainer(const RecorderOptions &o, std::string *error)
{
    size_t dot = o.video.find_last_of('.');
    std::string ending = o.video.substr(dot);
    char source[128];
    std::snprintf(source, sizeof source, "color=c=black:s=%dx%d:r=%llu/%llu,format=yuv420p", o.width, o.height,
                  static_cast<unsigned long long>(o.fps.num), static_cast<unsigned long long>(o.fps.den));
    std::string probe = std::string(TempFolder()) + "/probe" + ending;
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "quiet", "-f", "lavfi",
                                     "-i", source, "-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo",
                                     "-map", "0:v:0", "-map", "1:a:0", "-frames:v", "16", "-t", "0.3",
                                     "-vsync", "passthrough", "-y", probe};
    Program program;
    program.task = "ffmpeg trying a " + ending + " file";
    int status = -1;
    if (StartProgram(session.ffmpegPath, args, false, &program, error)) status = WaitProgram(&program);
    unlink(probe.c_str());
    if (status == 0) return true;
    *error = "--video " + o.video + ": ffmpeg cannot make a " + ending +
             " file with the show's picture and music in it; choose .mp4, .mov or .mkv (H.264 and AAC)";
    return false;
}

bool CheckOutputs(RecorderOptions &o, std::string *error)
{
    char here[4096];
    if (!getcwd(here, sizeof here)) {
        *error = std::string("cannot tell the current directory: ") + std::strerror(errno);
        return false;
    }
    std::string cwd = here;
    for (std::string *path : {&o.video, &o.framesDir, &o.contactSheet, &o.wav, &o.trace, &o.dataDir})
        *path = Absolute(*path, cwd);
    for (RecorderShot &shot : o.shots) shot.path = Absolute(shot.path, cwd);

    if (!o.video.empty()) {
        if (!ProgramsCanStart(error)) return false;
        session.ffmpegPath = FindProgram("ffmpeg", std::getenv("PATH"));
        if (session.ffmpegPath.empty()) {
            *error = "--video needs the ffmpeg program, and there is none on the PATH. Install it (on Debian or "
                     "Ubuntu: sudo apt-get install ffmpeg), or record without --video: --frames, --shot, "
                     "--contact-sheet and --wav need no ffmpeg";
            return false;
        }
        if (!CheckWritable("--video", o.video, error)) return false;
        if (!MakeTempFolder(o.video, error)) return false;
    }
    if (!o.framesDir.empty()) {
        struct stat st;
        if (stat(o.framesDir.c_str(), &st) != 0) {
            if (SystemMakeFolder(o.framesDir.c_str()) != 0) {
                *error = "--frames: cannot make the folder " + o.framesDir + ": " + std::strerror(errno);
                return false;
            }
            NoteMadeFolder(o.framesDir);
        } else if (!S_ISDIR(st.st_mode)) {
            *error = "--frames " + o.framesDir + ": that is a file, not a folder; give a folder for the PNG files";
            return false;
        }
        if (access(o.framesDir.c_str(), W_OK) != 0) {
            *error = "cannot write into " + o.framesDir + " (--frames): " + std::strerror(errno) +
                     "; choose a folder you can write to";
            return false;
        }
    }
    for (const RecorderShot &shot : o.shots) {
        if (!CheckWritable("--shot", shot.path, error)) return false;
    }
    if (!o.contactSheet.empty() && !CheckWritable("--contact-sheet", o.contactSheet, error)) return false;
    if (!o.wav.empty() && !CheckWritable("--wav", o.wav, error)) return false;
    if (!o.trace.empty() && !CheckWritable("--trace", o.trace, error)) return false;
    if (!o.dataDir.empty() && chdir(o.dataDir.c_str()) != 0) {
        *error = "--data " + o.dataDir + ": cannot enter it: " + std::strerror(errno);
        return false;
    }
    return true;
}
}  // namespace

int RecorderPrepare(RecorderOptions *options, std::string *error)
{
    const char *stall = std::getenv("TESSALY_RECORD_STALL_SECONDS");
    if (stall && *stall) {
        uint64_t seconds = 0;
        if (!ParseRecorderCount(stall, 3600, &seconds)) {
            *error = std::string("TESSALY_RECORD_STALL_SECONDS must be a number of seconds from 1 to 3600, not \"") +
                     stall + "\"";
            return 2;
        }
        WatchSetStallSeconds(static_cast<double>(seconds));
    }
    // How many stretches are encoded at once; the cores decide when unset.
    const char *encoders = std::getenv("TESSALY_RECORD_ENCODERS");
    if (encoders && *encoders) {
        uint64_t count = 0;
        if (!ParseRecorderCount(encoders, 16, &count)) {
            *error = std::string("TESSALY_RECORD_ENCODERS must be a number of encoders from 1 to 16, not \"") +
                     encoders + "\"";
            return 2;
        }
        session.stretchEncoders = static_cast<int>(count);
    }
    // From here on the recorder has files of its own to remove.
    CatchFatalSignals(true);
    int code = 0;
    if (!CheckOutputs(*options, error)) code = 1;
    else if (!options->video.empty() && !VideoEncoder::TakesH264(options->video) &&
             !CheckContainer(*options, error))
        code = 2;
    if (code != 0) RecorderGiveUp();
    return code;
}

void RecorderGiveUp(void)
{
    if (session.video) session.video->Discard();
    session.video.reset();
    RemoveTempFolder();
    RemoveWhatChecksMade();
}

MachineSettings RecorderMachineSettings(const RecorderOptions &options)
{
    MachineSettings settings;
    settings.display = displayNone;
    settings.clock = clockVirtual;
    settings.pace = pacePeriod;
    settings.traceFile = options.trace.empty() ? nullptr : options.trace.c_str();
    settings.keyScript = options.haveKeys ? options.keys.c_str() : nullptr;
    // A range that starts later: the stand-in replays the show muted up to
    // that frame, and the recording starts there.
    settings.start = options.firstFrame > 1 ? options.from.c_str() : nullptr;
    return settings;
}

bool RecorderStart(const RecorderOptions &options, const uint8_t (*font)[8], std::string *error)
{
    Session &s = session;
    s.options = options;
    s.font = font;
    s.started = std::chrono::steady_clock::now();
    ProcessIgnoreBrokenPipes();   // a writer that has gone shows as a failed write
    if (!options.video.empty() && !StartVideo(error)) return false;
    if (!MusicStart(error)) return false;
    FramesStart();

    ProgressStart(&s.progress, options.progress, isatty(STDERR_FILENO) != 0, stderr);
    WatchStart(s.video.get());
    std::atexit(RecorderExitWithResult);
    SetRetraceObserver(OnRetrace, nullptr);
    MachineAtExit(RecorderFinish);
    return true;
}
