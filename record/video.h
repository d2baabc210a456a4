// The recorder's video: frames scaled sharp and encoded by ffmpeg, several
// stretches of the show at once, then joined with the music into one file.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dac.h"
#include "record/process.h"
#include "record/timing.h"
#include "platform/video.h"

// One recorded screen: what screen memory and the DAC held at a retrace.
struct RecordedFrame {
    uint8_t screen[screenBytes];
    uint8_t dac[dacBytes];
};
using RecordedFramePtr = std::shared_ptr<const RecordedFrame>;

// A queue between the recorder and a worker thread; Push waits while it is
// full, and drops the item once the queue is closed.
template <typename T> class WorkQueue {
public:
    explicit WorkQueue(size_t capacity) : capacity_(capacity) {}
    void Push(T item)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        notFull_.wait(lock, [&] { return items_.size() < capacity_ || closed_; });
        if (closed_) return;
        items_.push_back(std::move(item));
        notEmpty_.notify_one();
    }
    // False once the queue is closed and empty.
    bool Pop(T *item)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        notEmpty_.wait(lock, [&] { return !items_.empty() || closed_; });
        if (items_.empty()) return false;
        *item = std::move(items_.front());
        items_.pop_front();
        notFull_.notify_one();
        return true;
    }
    void Close()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        notEmpty_.notify_all();
        notFull_.notify_all();
    }
    // Closes the queue and drops what it holds: Pop returns false at once.
    void Abort()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        items_.clear();
        notEmpty_.notify_all();
        notFull_.notify_all();
    }

private:
    size_t capacity_;
    std::deque<T> items_;
    bool closed_ = false;
    std::mutex mutex_;
    std::condition_variable notEmpty_, notFull_;
};

// What to make.
struct VideoSettings {
    std::string ffmpeg;   // the program
    std::string path;     // the output; its ending names the container
    std::string tempDir;  // a private folder for the stretches and the music
    int width = 1280, height = 960;
    FrameRate fps = nativeFrameRate;
    int encoders = 0;     // stretches encoded at once; 0: one a core, at most 16
    int musicRateHz = 0;  // the rate of the music given to PushMusic (stereo 16-bit); 0: none
};

// The encoding of one video. H.264 outputs (.mp4, .m4v, .mov, .mkv) are cut
// into stretches of `chunkFrames` frames, each encoded by its own ffmpeg,
// several at once, while one more ffmpeg encodes the music to AAC as it comes;
// the last step joins them all without re-encoding. Other containers take
// ffmpeg's own codecs for them in a single run, the music from the WAV file.
class VideoEncoder {
public:
    // Frames in one stretch of an H.264 output (3.65 s at 70.086 a second).
    static constexpr uint64_t chunkFrames = 256;

    ~VideoEncoder();

    // Gets the workers ready. Returns true, or false with the reason.
    bool Start(const VideoSettings &settings, std::string *error);

    // The next frame, in order; waits while the encoders are behind.
    void Push(RecordedFramePtr frame);

    // The next stretch of music (interleaved stereo), in order; kept for an
    // H.264 output, which encodes it at once, and ignored by the others.
    void PushMusic(const int16_t *samples, uint64_t frames);

    // No more music: its encoder finishes while the stretches still encode.
    void EndMusic();

    // Frames encoded so far.
    uint64_t FramesDone() const { return done_; }

    // No more frames: lets the encoders finish; true when they all are.
    void CloseInput();
    bool Finished() const { return running_ == 0; }

    // The recording stops short (a signal, an encoder that stalled): the
    // frames not encoded yet are dropped and Push and PushMusic no longer
    // wait. Finish then joins the stretches that were finished, from the
    // start up to the first one that was not, and the music as far as they
    // go. Safe from any thread.
    void Stop();

    // The frames in the output Finish made.
    uint64_t FramesKept() const { return kept_; }

    // Waits for the encoders, then joins their stretches with the music
    // (encoded from PushMusic's samples, or else from `wavPath`) into the
    // output. Returns true, or false with the reason (the output is then
    // removed if this run made it or wrote into it: RemoveOutput). The
    // stretches are removed either way.
    bool Finish(const std::string &wavPath, std::string *error);

    // Waits for the encoders and removes what they made, and the output if
    // this run made it.
    void Discard();

    // A file of the recording's own, `name` in the private folder.
    std::string TempFile(const std::string &name) const { return settings_.tempDir + "/" + name; }

    // True when `path` (a video's file name) ends in a container that takes
    // H.264 and AAC: .mp4, .m4v, .mov, .mkv.
    static bool TakesH264(const std::string &path);

private:
    struct Chunk {
        std::string path;
        uint64_t frames = 0;
        int status = -1;   // the ffmpeg run's end; 0 is success
    };
    struct Worker {
        std::unique_ptr<WorkQueue<RecordedFramePtr>> queue;
        std::thread thread;
    };

    void Work(int worker);
    void EncodeMusic();
    bool FinishMusic(std::string *error);
    // Finish's steps, each true or false with the reason: the first `used`
    // stretches and their `frames` go into the output (a recording stopped
    // short keeps those finished from the start on); their list for ffmpeg;
    // the run that joins them with the music, cut at `cutFrames` (0: not cut).
    bool KeptStretches(bool stopped, size_t *used, uint64_t *frames, std::string *error) const;
    bool WriteStretchList(size_t used, std::string *error) const;
    bool JoinStretches(size_t used, uint64_t cutFrames, const std::string &wavPath, std::string *error);
    std::string ChunkPath(uint64_t chunk) const;
    std::vector<std::string> EncodeArgs(const std::string &out) const;
    void JoinWorkers();
    void Cleanup();

    VideoSettings settings_;
    bool h264_ = false;
    uint64_t framesPerChunk_ = 0;   // 0: one stretch for everything
    int threadsEach_ = 0;
    std::vector<Worker> workers_;
    uint64_t pushed_ = 0;
    std::atomic<uint64_t> done_{0};
    std::atomic<int> running_{0};
    std::mutex chunksMutex_;
    std::vector<Chunk> chunks_;
    std::string firstError_;
    std::atomic<bool> stopped_{false};
    uint64_t kept_ = 0;
    bool outputWritten_ = false;   // the joining ffmpeg wrote the output (or made it)

    // The music's encoder, for H.264 outputs given a music rate.
    std::unique_ptr<WorkQueue<std::vector<int16_t>>> musicQueue_;
    std::thread musicThread_;
    Program music_;
    bool musicBroken_ = false;   // the encoder stopped taking samples
    std::string musicError_;
};
