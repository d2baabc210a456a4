// The recorder's video: parallel ffmpeg runs over stretches of the show, and
// the run that joins them with the music.
#include "record/video.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/shared/system_files.h"
#include "record/own_files.h"
#include "record/process.h"
#include "record/scale.h"
#include "record/system.h"

namespace {
std::string Ending(const std::string &path)
{
    size_t dot = path.find_last_of('.');
    std::string ending = dot == std::string::npos ? "" : path.substr(dot);
    for (char &c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ending;
}

// A file name inside single quotes, as ffmpeg's concat list reads it.
std::string Quoted(const std::string &path)
{
    std::string q = "'";
    for (char c : path) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

// The time of video frame `frame` in whole microseconds (rounded).
int64_t FrameMicroseconds(const FrameRate &fps, uint64_t frame)
{
    ClockWide top = static_cast<ClockWide>(frame) * fps.den * 1000000u * 2 + fps.num;
    return static_cast<int64_t>(top / (static_cast<ClockWide>(fps.num) * 2));
}
}  // namespace

VideoEncoder::~VideoEncoder()
{
    JoinWorkers();
}

void VideoEncoder::JoinWorkers()
{
    CloseInput();
    for (Worker &w : workers_) {
        if (w.thread.joinable()) w.thread.join();
    }
    if (musicQueue_) musicQueue_->Close();
    if (musicThread_.joinable()) musicThread_.join();
}

void VideoEncoder::Discard()
{
    JoinWorkers();
    std::string ignored;
    FinishMusic(&ignored);
    Cleanup();
    RemoveOutput(settings_.path, false);
}

bool VideoEncoder::TakesH264(const std::string &path)
{
    std::string ending = Ending(path);
    return ending == ".mp4" || ending == ".m4v" || ending == ".mov" || ending == ".mkv";
}

void VideoEncoder::Stop()
{
    stopped_ = true;
    for (Worker &w : workers_) {
        if (w.queue) w.queue->Abort();
    }
    // The music that is queued goes in still: it is what the kept frames play to.
    if (musicQueue_) musicQueue_->Close();
}

bool VideoEncoder::Start(const VideoSettings &settings, std::string *error)
{
    settings_ = settings;
    h264_ = TakesH264(settings.path);
    int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Each stretch's encoder has the threads of a share of the cores, a
    // third of them encoding at once (at most six). The file's bytes depend
    // on the number, so it stays whatever number of stretches is encoded at
    // once.
    int shares = std::clamp(cores / 3, 1, 6);
    threadsEach_ = std::max(2, (cores + shares - 1) / shares);
    // As many stretches at once as there are cores: the whole show's twelve
    // on a machine of twelve or more, so that the last stretches, the
    // busiest to encode, start as soon as the show has made their frames
    // instead of after the stretches before them.
    int encoders = settings.encoders > 0 ? settings.encoders : std::clamp(cores, 1, 16);
    if (!h264_) encoders = 1;
    framesPerChunk_ = h264_ ? chunkFrames : 0;

    workers_.resize(static_cast<size_t>(encoders));
    running_ = encoders;
    for (int i = 0; i < encoders; ++i) {
        // A whole stretch fits, so that the others keep encoding while one fills.
        workers_[static_cast<size_t>(i)].queue =
            std::make_unique<WorkQueue<RecordedFramePtr>>(framesPerChunk_ ? framesPerChunk_ : 64);
    }
    for (int i = 0; i < encoders; ++i) workers_[static_cast<size_t>(i)].thread = std::thread(&VideoEncoder::Work, this, i);

    if (h264_ && settings.musicRateHz > 0) {
        char rate[16];
        std::snprintf(rate, sizeof rate, "%d", settings.musicRateHz);
        std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-nostats",
                                         "-f", "s16le", "-ar", rate, "-ac", "2", "-i", "pipe:0", "-vn",
                                         "-c:a", "aac", "-b:a", "192k", "-y", TempFile("music.m4a")};
        music_.task = "ffmpeg encoding the music of " + settings_.path;
        if (!StartProgram(settings_.ffmpeg, args, true, &music_, error)) return false;
        musicQueue_ = std::make_unique<WorkQueue<std::vector<int16_t>>>(1 << 16);
        musicThread_ = std::thread(&VideoEncoder::EncodeMusic, this);
    }
    return true;
}

void VideoEncoder::PushMusic(const int16_t *samples, uint64_t frames)
{
    if (!musicQueue_ || frames == 0) return;
    musicQueue_->Push(std::vector<int16_t>(samples, samples + frames * 2));
}

void VideoEncoder::EndMusic()
{
    if (musicQueue_) musicQueue_->Close();
}

void VideoEncoder::EncodeMusic()
{
    std::vector<int16_t> samples;
    while (musicQueue_->Pop(&samples)) {
        if (!musicBroken_ && !WriteToProgram(&music_, samples.data(), samples.size() * sizeof(int16_t)))
            musicBroken_ = true;
    }
    // The end of the music: the encoder finishes now, not when the frames' encoders have.
    close(music_.input);
    music_.input = -1;
}

// Ends the music's encoder once every sample has gone in.
bool VideoEncoder::FinishMusic(std::string *error)
{
    if (musicQueue_) musicQueue_->Close();
    if (musicThread_.joinable()) musicThread_.join();
    if (music_.pid <= 0) return true;
    int status = WaitProgram(&music_);
    if (status != 0 || musicBroken_) {
        *error = "ffmpeg " + (status != 0 ? DescribeEnd(status) : std::string("stopped taking the music")) +
                 " while encoding the music of " + settings_.path + " (its messages are above)";
        return false;
    }
    return true;
}

void VideoEncoder::Push(RecordedFramePtr frame)
{
    uint64_t chunk = framesPerChunk_ ? pushed_ / framesPerChunk_ : 0;
    ++pushed_;
    workers_[chunk % workers_.size()].queue->Push(std::move(frame));
}

void VideoEncoder::CloseInput()
{
    for (Worker &w : workers_) {
        if (w.queue) w.queue->Close();
    }
}

std::string VideoEncoder::ChunkPath(uint64_t chunk) const
{
    char name[48];
    std::snprintf(name, sizeof name, "part%04llu", static_cast<unsigned long long>(chunk));
    return TempFile(name + (h264_ ? std::string(".mp4") : Ending(settings_.path)));
}

std::vector<std::string> VideoEncoder::EncodeArgs(const std::string &out) const
{
    char size[32], rate[64], threads[16];
    std::snprintf(size, sizeof size, "%dx%d", settings_.width, settings_.height);
    std::snprintf(rate, sizeof rate, "%llu/%llu", static_cast<unsigned long long>(settings_.fps.num),
                  static_cast<unsigned long long>(settings_.fps.den));
    std::snprintf(threads, sizeof threads, "%d", threadsEach_);
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-nostats",
                                     "-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", size,
                                     "-framerate", rate, "-i", "pipe:0", "-an",
                                     // Every frame once, even where a codec's time base cannot hold the rate.
                                     "-vsync", "passthrough"};
    if (h264_) {
        // The fastest preset with arithmetic coding back on: half the work of
        // the next preset for a file about a fifth larger.
        for (const char *a : {"-c:v", "libx264", "-preset", "ultrafast", "-x264-params", "cabac=1", "-crf", "20",
                              "-pix_fmt", "yuv420p", "-threads"})
            args.push_back(a);
        args.push_back(threads);
    }
    for (const char *a : {"-color_range", "tv", "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                          "bt709", "-y"})
        args.push_back(a);
    args.push_back(out);
    return args;
}

void VideoEncoder::Work(int worker)
{
    WorkQueue<RecordedFramePtr> &queue = *workers_[static_cast<size_t>(worker)].queue;
    FrameScaler scaler;
    FrameScalerInit(&scaler, settings_.width, settings_.height);
    std::vector<uint8_t> yuv(static_cast<size_t>(Yuv420Bytes(scaler)));
    uint64_t chunk = static_cast<uint64_t>(worker);
    Program program;
    bool broken = false;   // this stretch's ffmpeg failed: its frames are dropped
    uint64_t inChunk = 0;

    auto endChunk = [&]() {
        int status = broken ? -1 : WaitProgram(&program);
        if (broken && program.pid > 0) WaitProgram(&program);
        std::lock_guard<std::mutex> lock(chunksMutex_);
        if (chunks_.size() <= chunk) chunks_.resize(chunk + 1);
        chunks_[chunk].path = ChunkPath(chunk);
        chunks_[chunk].frames = inChunk;
        chunks_[chunk].status = status;
        chunk += workers_.size();
        inChunk = 0;
        broken = false;
    };

    RecordedFramePtr frame;
    while (queue.Pop(&frame)) {
        if (inChunk == 0 && !broken) {
            std::string error;
            program.task = "ffmpeg encoding frames " + std::to_string(chunk * framesPerChunk_ + 1) + " on of " +
                           settings_.path;
            if (!StartProgram(settings_.ffmpeg, EncodeArgs(ChunkPath(chunk)), true, &program, &error)) {
                broken = true;
                std::lock_guard<std::mutex> lock(chunksMutex_);
                if (firstError_.empty()) firstError_ = error;
            }
        }
        if (!broken) {
            ScaleToYuv420(&scaler, frame->screen, frame->dac, yuv.data());
            if (!WriteToProgram(&program, yuv.data(), yuv.size())) broken = true;
        }
        ++inChunk;
        ++done_;
        if (framesPerChunk_ && inChunk == framesPerChunk_) endChunk();
    }
    if (inChunk > 0) endChunk();
    --running_;
}

void VideoEncoder::Cleanup()
{
    for (const Chunk &c : chunks_) {
        if (!c.path.empty()) unlink(c.path.c_str());
    }
    unlink(TempFile("parts.txt").c_str());
    if (musicQueue_) unlink(TempFile("music.m4a").c_str());
}

bool VideoEncoder::Finish(const std::string &wavPath, std::string *error)
{
    JoinWorkers();
    bool stopped = stopped_;
    size_t used = 0;
    uint64_t frames = 0;
    bool ok = FinishMusic(error) && KeptStretches(stopped, &used, &frames, error) && WriteStretchList(used, error) &&
              JoinStretches(used, stopped ? frames : 0, wavPath, error);
    Cleanup();
    if (!ok) RemoveOutput(settings_.path, outputWritten_);
    kept_ = ok ? frames : 0;
    return ok;
}

bool VideoEncoder::KeptStretches(bool stopped, size_t *used, uint64_t *frames, std::string *error) const
{
    const std::string &out = settings_.path;
    uint64_t total = 0;
    for (size_t i = 0; i < chunks_.size(); ++i) {
        const Chunk &c = chunks_[i];
        if (c.status != 0) {
            if (stopped && total > 0) break;
            *error = firstError_.empty() ? "ffmpeg " + (c.status < 0 ? std::string("stopped taking frames")
                                                                     : DescribeEnd(c.status)) +
                                               " while encoding " + out + " (its messages are above)"
                                         : firstError_;
            if (stopped) *error = "no stretch of " + out + " was finished before the recording stopped";
            return false;
        }
        total += c.frames;
        *used = i + 1;
        if (stopped && c.frames < framesPerChunk_) break;
    }
    if (total == 0) {
        *error = "no frames to encode into " + out;
        return false;
    }
    *frames = total;
    return true;
}

bool VideoEncoder::WriteStretchList(size_t used, std::string *error) const
{
    // Each stretch with its exact length, so that the joined video keeps
    // every frame on the clock.
    std::string list = TempFile("parts.txt");
    FILE *f = SystemOpenStream(list.c_str(), "w");
    if (!f) {
        *error = "cannot write " + list + ": " + std::strerror(errno);
        return false;
    }
    std::fprintf(f, "ffconcat version 1.0\n");
    uint64_t start = 0;
    for (size_t i = 0; i < used; ++i) {
        const Chunk &c = chunks_[i];
        int64_t us = FrameMicroseconds(settings_.fps, start + c.frames) - FrameMicroseconds(settings_.fps, start);
        std::fprintf(f, "file %s\nduration %lld.%06lld\n", Quoted(c.path).c_str(), static_cast<long long>(us / 1000000),
                     static_cast<long long>(us % 1000000));
        start += c.frames;
    }
    std::fclose(f);
    return true;
}

bool VideoEncoder::JoinStretches(size_t used, uint64_t cutFrames, const std::string &wavPath, std::string *error)
{
    const std::string &out = settings_.path;
    std::string ending = Ending(out);
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-nostats"};
    // One stretch goes in as it is (its own time base kept), several through the list.
    if (used == 1) {
        args.insert(args.end(), {"-i", chunks_[0].path});
    } else {
        args.insert(args.end(), {"-f", "concat", "-safe", "0", "-i", TempFile("parts.txt")});
    }
    if (musicQueue_) {
        // The music is encoded already. Its file's edit list would cut the
        // last AAC frame short on the way in, so it is read as it is stored,
        // the encoder's 1,024 samples of priming put back before the start:
        // the output is the same, byte for byte, as encoding the music here.
        char priming[32];
        std::snprintf(priming, sizeof priming, "%.6f", -1024.0 / settings_.musicRateHz);
        args.insert(args.end(), {"-ignore_editlist", "1", "-itsoffset", priming, "-i", TempFile("music.m4a"),
                                 "-map", "0:v:0", "-map", "1:a:0", "-c", "copy"});
    } else {
        args.insert(args.end(), {"-i", wavPath, "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy"});
        if (h264_) {
            for (const char *a : {"-c:a", "aac", "-b:a", "192k"}) args.push_back(a);
        }
    }
    if (cutFrames > 0) {
        // The music as far as the frames kept.
        int64_t us = FrameMicroseconds(settings_.fps, cutFrames);
        char length[32];
        std::snprintf(length, sizeof length, "%lld.%06lld", static_cast<long long>(us / 1000000),
                      static_cast<long long>(us % 1000000));
        args.insert(args.end(), {"-t", length});
    }
    if (ending == ".mp4" || ending == ".m4v" || ending == ".mov") {
        args.push_back("-movflags");
        args.push_back("+faststart");
    }
    args.push_back("-y");
    args.push_back(out);
    Program mux;
    mux.task = "ffmpeg putting the music into " + out;
    // Written when it is there now and was not, or not as it was: the same
    // file, not written in between.
    FileLook before = LookAtFile(out);
    if (!StartProgram(settings_.ffmpeg, args, false, &mux, error)) return false;
    int status = WaitProgram(&mux);
    FileLook after = LookAtFile(out);
    outputWritten_ = after.there && (!before.there || before != after);
    if (status == 0) return true;
    *error = "ffmpeg " + DescribeEnd(status) + " while putting the music into " + out + " (its messages are above)";
    return false;
}
