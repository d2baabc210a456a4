// The recorder: the retrace observer, the audio sink, the writers and the
// finishing step.
//
// A video frame is a retrace of the virtual clock in mode 13h: what screen
// memory shows through the DAC at that moment. The observer copies it and
// hands it to worker threads (the ffmpeg pipe, the PNG writers), so that the
// show, the scaling and the encoding run side by side. The music arrives from
// the offline audio sink as the clock moves; it is cut to the span of the
// recorded retraces, so that sound and picture start and end together.
#include "record/recorder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/audio.h"
#include "platform/capture.h"
#include "platform/clock.h"
#include "platform/dac.h"
#include "platform/headless/offline_sink.h"
#include "platform/shared/png.h"
#include "platform/trace.h"
#include "platform/video.h"
#include "record/process.h"
#include "record/progress.h"
#include "record/sheet.h"
#include "record/timing.h"
#include "record/video.h"
#include "record/wav.h"

namespace {
using FramePtr = RecordedFramePtr;

struct PngJob {
    FramePtr frame;
    std::string path;
    bool counts;   // one of --frames (counted for the progress report)
};

constexpr int pngWorkers = 4;

struct Session {
    RecorderOptions options;
    const uint8_t (*font)[8] = nullptr;
    Progress progress;
    std::chrono::steady_clock::time_point started;

    // The recorded span: retraces firstRetrace to lastRetrace of the clock.
    uint64_t recorded = 0;
    uint64_t firstRetrace = 0, lastRetrace = 0;
    bool ended = false;   // the show has left mode 13h
    uint64_t nextVideoFrame = 0;
    uint64_t nextSecond = 0;

    // Outputs.
    bool wantFrames = false;   // any frame copies at all
    std::map<uint64_t, std::vector<std::string>> shots;   // frame (from 1) -> files
    std::vector<SheetFrame> sheet;

    // The music: samples arrive counted from the clock's start.
    bool wantAudio = false;
    WavFile wav;
    std::string wavPath;        // --wav, or a file of our own for the video
    bool wavIsTemporary = false;
    uint64_t samplesSeen = 0;   // stereo frames the sink has had
    uint64_t audioStart = 0, audioEnd = 0;
    bool audioEndKnown = false;
    std::vector<int16_t> early;   // samples before the first recorded retrace

    // The video.
    std::string ffmpegPath;
    std::unique_ptr<VideoEncoder> video;

    // The PNG writers.
    std::unique_ptr<WorkQueue<PngJob>> pngQueue;
    std::vector<std::thread> pngThreads;
    std::atomic<uint64_t> framesDone{0};
    std::mutex errorMutex;
    std::string pngError;

    // The frame count from the counting process.
    pid_t counter = -1;
    int counterPipe = -1;
    uint64_t totalRetraces = 0;   // 0: not known yet

    std::vector<std::string> errors;
    int exitCode = 0;
};

Session session;

// The counting process's own state.
uint64_t countedRetraces = 0;
int countPipe = -1;

// ---------------------------------------------------------------- helpers

std::string Absolute(const std::string &path, const std::string &cwd)
{
    if (path.empty() || path[0] == '/') return path;
    return cwd + "/" + path;
}

// ---------------------------------------------------------------- the private folder

// The video's own files (its stretches, its music, the WAV a video without
// --wav needs) go into one private folder made beside the video: they add up
// to the size of the video, so they belong on the disk chosen for it, not in
// a /tmp that may be small or held in memory. It is removed on every end the
// process sees: the show's end, a stop by a signal, a failure before the
// show, and a crash. Only SIGKILL leaves it.
char tempDirPath[4096] = "";
int tempDirFd = -1;

std::string DirectoryOf(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

bool MakeTempFolder(const std::string &video, std::string *error)
{
    std::string pattern = DirectoryOf(video) + "/.tessaly-record-XXXXXX";
    if (pattern.size() >= sizeof tempDirPath) {
        *error = "--video " + video + ": the folder's name is too long";
        return false;
    }
    std::memcpy(tempDirPath, pattern.c_str(), pattern.size() + 1);
    if (!mkdtemp(tempDirPath)) {
        *error = "cannot make a folder for the video's own files in " + DirectoryOf(video) + ": " +
                 std::strerror(errno);
        tempDirPath[0] = '\0';
        return false;
    }
    tempDirFd = open(tempDirPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return true;
}

// Empties and removes the private folder. Only async-signal-safe calls: a
// crash handler runs it too.
void RemoveTempFolder()
{
    if (tempDirPath[0] == '\0') return;
    if (tempDirFd >= 0) {
        alignas(8) char entries[4096];
        bool removed = true;
        while (removed) {
            removed = false;
            lseek(tempDirFd, 0, SEEK_SET);
            long n = syscall(SYS_getdents64, tempDirFd, entries, sizeof entries);
            for (long at = 0; at < n;) {
                const auto *e = reinterpret_cast<const struct dirent64 *>(entries + at);
                const char *name = e->d_name;
                bool dots = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
                if (!dots && unlinkat(tempDirFd, name, 0) == 0) removed = true;
                at += e->d_reclen;
            }
        }
        close(tempDirFd);
        tempDirFd = -1;
    }
    rmdir(tempDirPath);
    tempDirPath[0] = '\0';
}

// Files and folders the checks below made, removed again when a later check fails.
std::vector<std::string> madeByChecks;

void RemoveWhatChecksMade()
{
    for (auto it = madeByChecks.rbegin(); it != madeByChecks.rend(); ++it) remove(it->c_str());
    madeByChecks.clear();
}

// The files the checks made that are still empty, and the folders still
// empty: nothing of a recording that ended before writing them. Only
// async-signal-safe calls.
void RemoveEmptyMadeFiles()
{
    for (auto it = madeByChecks.rbegin(); it != madeByChecks.rend(); ++it) {
        struct stat st;
        if (stat(it->c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) rmdir(it->c_str());
        else if (S_ISREG(st.st_mode) && st.st_size == 0) unlink(it->c_str());
    }
}

// A crash of the recorder's own, or a signal before the stand-in handles
// signals: the programs it started are ended and its files removed, then the
// signal ends the process as it would have.
void OnFatalSignal(int sig)
{
    EndProgramsFromSignal();
    RemoveTempFolder();
    RemoveEmptyMadeFiles();
    signal(sig, SIG_DFL);
    raise(sig);
}

const int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void CatchFatalSignals(bool catching)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = catching ? OnFatalSignal : SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : fatalSignals) sigaction(sig, &action, nullptr);
}

// Checks that `path` can be written by creating it (empty) if it is missing.
bool CheckWritable(const std::string &option, const std::string &path, std::string *error)
{
    struct stat st;
    bool existed = stat(path.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        *error = option + " " + path + ": that is a folder; give a file name";
        return false;
    }
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = "cannot write " + path + " (" + option + "): " + std::strerror(errno) +
                 "; choose a file in a folder you can write to";
        return false;
    }
    close(fd);
    if (!existed) madeByChecks.push_back(path);
    return true;
}

uint64_t Done()
{
    Session &s = session;
    uint64_t done = s.nextVideoFrame;
    if (s.video) done = std::min(done, s.video->FramesDone());
    if (!s.options.framesDir.empty()) done = std::min(done, s.framesDone.load());
    return done;
}

uint64_t TotalFrames()
{
    Session &s = session;
    if (s.counterPipe >= 0 && s.totalRetraces == 0) {
        struct pollfd p = {s.counterPipe, POLLIN, 0};
        if (poll(&p, 1, 0) > 0) {
            uint64_t n = 0;
            if (read(s.counterPipe, &n, sizeof n) == static_cast<ssize_t>(sizeof n)) s.totalRetraces = n;
            close(s.counterPipe);
            s.counterPipe = -1;
        }
    }
    return s.totalRetraces ? VideoFramesOfRetraces(s.options.fps, s.totalRetraces) : 0;
}

void Fail(const std::string &text)
{
    session.errors.push_back(text);
    session.exitCode = 1;
}

// ---------------------------------------------------------------- the music

// The samples of [audioStart, audioEnd) that are among [from, from + frames).
void AudioTake(const int16_t *samples, uint64_t from, uint64_t frames)
{
    Session &s = session;
    uint64_t lo = std::max(from, s.audioStart);
    uint64_t hi = from + frames;
    if (s.audioEndKnown) hi = std::min(hi, s.audioEnd);
    if (hi <= lo) return;
    WavWrite(&s.wav, samples + (lo - from) * 2, hi - lo);
    if (s.video) s.video->PushMusic(samples + (lo - from) * 2, hi - lo);
}

// The end of the recorded span is known once the show has left mode 13h.
void AudioNoteEnd()
{
    Session &s = session;
    if (s.audioEndKnown || s.recorded == 0) return;
    s.audioEnd = SampleAtRetrace(s.lastRetrace + 1, recordRateHz);
    s.audioEndKnown = true;
}

void OnAudio(const int16_t *samples, int frames, void *)
{
    Session &s = session;
    if (frames <= 0) return;
    uint64_t from = s.samplesSeen;
    s.samplesSeen += static_cast<uint64_t>(frames);
    if (s.recorded == 0) {
        // Not started yet: keep them until the first retrace says where the show begins.
        s.early.insert(s.early.end(), samples, samples + frames * 2);
        return;
    }
    if (BiosVideoMode() != 0x13) AudioNoteEnd();
    AudioTake(samples, from, static_cast<uint64_t>(frames));
}

// The music of a run that keeps none: no device is opened, nothing is heard.
void DiscardAudio(const int16_t *, int, void *)
{
}

void AudioBegin()
{
    Session &s = session;
    s.audioStart = SampleAtRetrace(s.firstRetrace, recordRateHz);
    AudioTake(s.early.data(), s.samplesSeen - s.early.size() / 2, s.early.size() / 2);
    s.early.clear();
    s.early.shrink_to_fit();
}

// ---------------------------------------------------------------- workers

void PngWorker()
{
    Session &s = session;
    PngJob job;
    while (s.pngQueue->Pop(&job)) {
        bool ok = WritePalettedPng(job.path.c_str(), job.frame->screen, screenWidth, screenHeight, job.frame->dac, 5,
                                   6);
        if (!ok) {
            int saved = errno;
            std::lock_guard<std::mutex> lock(s.errorMutex);
            if (s.pngError.empty()) s.pngError = "cannot write " + job.path + ": " + std::strerror(saved ? saved : EIO);
        }
        if (job.counts) ++s.framesDone;
    }
}

std::string FramePath(uint64_t frame)
{
    char name[64];
    std::snprintf(name, sizeof name, "/frame-%06llu.png", static_cast<unsigned long long>(frame));
    return session.options.framesDir + name;
}

// ---------------------------------------------------------------- the observer

void OnRetrace(uint64_t retrace, void *)
{
    Session &s = session;
    if (BiosVideoMode() != 0x13) {
        if (s.recorded > 0 && !s.ended) {
            s.ended = true;
            AudioNoteEnd();
        }
        return;
    }
    // The show enters mode 13h once; a later stretch would not join the video.
    if (s.ended) return;
    uint64_t index = s.recorded++;
    if (index == 0) {
        s.firstRetrace = retrace;
        AudioBegin();
    }
    s.lastRetrace = retrace;

    FramePtr frame;
    auto copy = [&]() {
        if (frame) return;
        auto f = std::make_shared<RecordedFrame>();
        std::memcpy(f->screen, VideoMemory(), screenBytes);
        std::memcpy(f->dac, DacBytes(), 768);
        frame = f;
    };
    if (!s.options.contactSheet.empty() && RetraceOfVideoFrame({1, 1}, s.nextSecond) == index) {
        SheetFrame sf;
        sf.second = s.nextSecond++;
        sf.screen.assign(VideoMemory(), VideoMemory() + screenBytes);
        sf.dac.assign(DacBytes(), DacBytes() + 768);
        s.sheet.push_back(std::move(sf));
    }
    while (RetraceOfVideoFrame(s.options.fps, s.nextVideoFrame) == index) {
        uint64_t number = ++s.nextVideoFrame;   // frames are numbered from 1
        if (!s.wantFrames) continue;
        copy();
        if (s.video) s.video->Push(frame);
        if (!s.options.framesDir.empty()) s.pngQueue->Push({frame, FramePath(number), true});
        auto shot = s.shots.find(number);
        if (shot != s.shots.end()) {
            for (const std::string &path : shot->second) s.pngQueue->Push({frame, path, false});
            s.shots.erase(shot);
        }
    }
    ProgressUpdate(&s.progress, Done(), TotalFrames());
}

// ---------------------------------------------------------------- the watch

// A thread that keeps the recorder from waiting for ever on its programs.
// An ffmpeg that takes nothing for the stall bound is ended and the run
// fails. After a signal the encoders are told to stop at once (the show's
// thread must not wait on a full queue), the programs still running after
// the grace are ended, and after the limit every one is.
struct Watch {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool end = false;
    VideoEncoder *video = nullptr;   // under mutex
    double stallSeconds = recordStallSeconds;
    std::vector<std::string> stalled;   // under mutex: what was ended for taking nothing
};
Watch watch;
int stretchEncoders = 0;   // 0: as many as the cores allow

void WatchLoop()
{
    int64_t stopAt = 0;
    std::unique_lock<std::mutex> lock(watch.mutex);
    while (!watch.end) {
        watch.wake.wait_for(lock, std::chrono::milliseconds(10));
        if (watch.end) break;
        int64_t now = ProgramClockNow();
        if (stopAt == 0 && MachineStopSignal() != 0) {
            stopAt = now;
            if (watch.video) watch.video->Stop();
        }
        if (stopAt != 0) {
            if (now - stopAt > static_cast<int64_t>(recordStopGraceSeconds * 1e9)) EndPrograms(stopAt, false);
            if (now - stopAt > static_cast<int64_t>(recordStopLimitSeconds * 1e9)) EndPrograms(0, true);
        } else if (EndStalledPrograms(watch.stallSeconds, &watch.stalled) > 0) {
            if (watch.video) watch.video->Stop();
        }
    }
}

void WatchStart(VideoEncoder *video)
{
    watch.video = video;
    watch.thread = std::thread(WatchLoop);
}

// Ends the watch; returns what it ended for taking nothing.
std::vector<std::string> WatchEnd()
{
    {
        std::lock_guard<std::mutex> lock(watch.mutex);
        watch.end = true;
        watch.video = nullptr;
    }
    watch.wake.notify_all();
    if (watch.thread.joinable()) watch.thread.join();
    return watch.stalled;
}

// ---------------------------------------------------------------- finishing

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
    settings.tempDir = tempDirPath;
    settings.encoders = stretchEncoders;
    s.video = std::make_unique<VideoEncoder>();
    return s.video->Start(settings, error);
}

// Waits for the workers, keeping the progress report going.
void DrainWorkers()
{
    Session &s = session;
    if (s.video) s.video->CloseInput();
    if (s.pngQueue) s.pngQueue->Close();
    std::atomic<bool> joined{false};
    std::thread joiner([&] {
        for (std::thread &t : s.pngThreads) t.join();
        joined = true;
    });
    while (!joined || (s.video && !s.video->Finished())) {
        ProgressUpdate(&s.progress, Done(), TotalFrames());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    joiner.join();
    ProgressUpdate(&s.progress, Done(), TotalFrames());
}

void FinishVideo(bool audioOk)
{
    Session &s = session;
    if (!audioOk) {
        s.video->Discard();
        return;
    }
    ProgressNote(&s.progress, ("putting the music into " + s.options.video).c_str());
    std::string error;
    if (!s.video->Finish(s.wavPath, &error)) Fail(error);
    else if (s.video->FramesKept() < s.nextVideoFrame)
        Fail(s.options.video + " holds the show up to frame " + std::to_string(s.video->FramesKept()));
}

void StopCounter()
{
    Session &s = session;
    if (s.counterPipe >= 0) close(s.counterPipe);
    s.counterPipe = -1;
    if (s.counter > 0) {
        if (waitpid(s.counter, nullptr, WNOHANG) == 0) {
            kill(s.counter, SIGTERM);
            waitpid(s.counter, nullptr, 0);
        }
        s.counter = -1;
    }
}

// The exit step: everything the show's end leaves to do.
void Finish(void)
{
    Session &s = session;
    const RecorderOptions &o = s.options;
    SetRetraceObserver(nullptr, nullptr);
    bool interrupted = s.recorded > 0 && !s.ended && BiosVideoMode() == 0x13;
    s.ended = true;
    AudioNoteEnd();
    // The music of the recorded span is all there: the video's music is
    // made whole (silence up to the span's end, as in the WAV) and ends now.
    uint64_t audioWanted = 0;
    if (s.wantAudio) {
        if (!s.audioEndKnown) s.audioEnd = s.audioStart;
        audioWanted = s.audioEnd > s.audioStart ? s.audioEnd - s.audioStart : 0;
        if (s.video && s.wav.frames < audioWanted) {
            std::vector<int16_t> silence((audioWanted - s.wav.frames) * 2, 0);
            s.video->PushMusic(silence.data(), audioWanted - s.wav.frames);
        }
    }
    if (s.video) s.video->EndMusic();
    DrainWorkers();
    StopCounter();
    ProgressStop(&s.progress);
    if (interrupted) Fail("the show was stopped before its end; the files hold it up to frame " +
                          std::to_string(s.nextVideoFrame));
    if (s.recorded == 0) Fail("the show never switched to mode 13h, so there are no frames to record");

    if (!s.pngError.empty()) Fail(s.pngError);
    for (auto &shot : s.shots) {
        for (const std::string &path : shot.second) {
            Fail("--shot " + std::to_string(shot.first) + ": the show has only " + std::to_string(s.nextVideoFrame) +
                 " frames");
            unlink(path.c_str());
        }
    }

    bool audioOk = true;
    if (s.wantAudio) {
        if (s.wav.frames < audioWanted) WavWriteSilence(&s.wav, audioWanted - s.wav.frames);
        std::string error;
        if (!WavFinish(&s.wav, &error)) {
            Fail(error);
            audioOk = false;
        }
    }
    if (!o.contactSheet.empty()) {
        std::string error;
        if (!WriteContactSheet(o.contactSheet, s.sheet, SheetLayout{}, s.font, &error)) Fail(error);
    }
    size_t videoErrors = s.errors.size();
    if (!o.video.empty()) FinishVideo(audioOk);
    // A program that stalled comes first: the video's own errors follow from it.
    std::vector<std::string> stalled;
    for (const std::string &task : WatchEnd()) {
        stalled.push_back(task + " took nothing in " + std::to_string(static_cast<int>(watch.stallSeconds)) +
                          " s and was ended");
        s.exitCode = 1;
    }
    s.errors.insert(s.errors.begin() + static_cast<std::ptrdiff_t>(videoErrors), stalled.begin(), stalled.end());
    s.video.reset();
    if (s.wavIsTemporary) unlink(s.wavPath.c_str());
    RemoveTempFolder();
    // The trace's writer has said what failed; the exit code says it too.
    if (TraceFailed()) s.exitCode = 1;

    for (const std::string &e : s.errors) std::fprintf(stderr, "tessaly-record: %s\n", e.c_str());
    if (s.progress.enabled && s.exitCode == 0) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.started).count();
        std::fprintf(stderr, "tessaly-record: recorded %llu frames (%s of the show) in %.1f s\n",
                     static_cast<unsigned long long>(s.nextVideoFrame),
                     MinutesSeconds(static_cast<uint64_t>(static_cast<double>(s.recorded) / retraceHz + 0.5)).c_str(),
                     seconds);
    }
}

// The show itself always ends with exit code 1; the recorder reports its own
// result instead. Registered as the show starts, this runs after every exit
// handler the show registers, once the stand-in has closed the trace.
void ExitWithResult(void)
{
    std::fflush(nullptr);
    // The trace is closed after the exit step: its close may fail as well.
    _exit(session.exitCode == 0 && TraceFailed() ? 1 : session.exitCode);
}

// ---------------------------------------------------------------- the counting process

void CountRetrace(uint64_t, void *)
{
    if (BiosVideoMode() == 0x13) ++countedRetraces;
}

void ReportCount(void)
{
    uint64_t n = countedRetraces;
    if (countPipe >= 0) WriteAll(countPipe, &n, sizeof n);
}

// ---------------------------------------------------------------- before the show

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
    std::string probe = std::string(tempDirPath) + "/probe" + ending;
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
            if (mkdir(o.framesDir.c_str(), 0777) != 0) {
                *error = "--frames: cannot make the folder " + o.framesDir + ": " + std::strerror(errno);
                return false;
            }
            madeByChecks.push_back(o.framesDir);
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
        watch.stallSeconds = static_cast<double>(seconds);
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
        stretchEncoders = static_cast<int>(count);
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
    Session &s = session;
    if (s.video) s.video->Discard();
    s.video.reset();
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
    return settings;
}

pid_t RecorderStartFrameCount(void)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        // The recorder's files are not this process's to remove.
        CatchFatalSignals(false);
        tempDirPath[0] = '\0';
        madeByChecks.clear();
        close(fds[0]);
        countPipe = fds[1];
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            close(null);
        }
        SetRetraceObserver(CountRetrace, nullptr);
        AudioUseOfflineSink(recordRateHz, DiscardAudio, nullptr);
        MachineAtExit(ReportCount);
        return 0;
    }
    close(fds[1]);
    session.counter = pid;
    session.counterPipe = fds[0];
    return pid;
}

bool RecorderStart(const RecorderOptions &options, const uint8_t (*font)[8], std::string *error)
{
    Session &s = session;
    s.options = options;
    s.font = font;
    s.started = std::chrono::steady_clock::now();
    std::signal(SIGPIPE, SIG_IGN);   // a writer that has gone shows as a failed write
    for (const RecorderShot &shot : options.shots) s.shots[shot.frame].push_back(shot.path);
    s.wantFrames = !options.video.empty() || !options.framesDir.empty() || !options.shots.empty();

    if (!options.video.empty() && !StartVideo(error)) return false;
    s.wantAudio = !options.wav.empty() || !options.video.empty();
    if (s.wantAudio) {
        s.wavPath = options.wav;
        if (s.wavPath.empty()) {
            s.wavPath = s.video->TempFile("audio.wav");
            s.wavIsTemporary = true;
        }
        if (!WavOpen(&s.wav, s.wavPath, recordRateHz, error)) return false;
        // The sink counts from where the clock stands (its start).
        s.samplesSeen = static_cast<uint64_t>(std::floor(ClockSeconds() * recordRateHz));
        AudioUseOfflineSink(recordRateHz, OnAudio, nullptr);
    } else {
        AudioUseOfflineSink(recordRateHz, DiscardAudio, nullptr);
    }
    if (!options.framesDir.empty() || !options.shots.empty()) {
        s.pngQueue = std::make_unique<WorkQueue<PngJob>>(64);
        for (int i = 0; i < pngWorkers; ++i) s.pngThreads.emplace_back(PngWorker);
    }

    ProgressStart(&s.progress, options.progress, isatty(STDERR_FILENO) != 0, stderr);
    WatchStart(s.video.get());
    std::atexit(ExitWithResult);
    SetRetraceObserver(OnRetrace, nullptr);
    MachineAtExit(Finish);
    return true;
}
