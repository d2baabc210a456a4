// The recorder's command line.
#include "record/options.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/keyscript.h"
#include "platform/shared/number.h"

namespace {
const char usage[] =
    "Usage: tessaly-record OUTPUT... [OPTION]...\n"
    "Plays the show headless on the virtual clock, at the pace of a PC of its time,\n"
    "and writes what the outputs ask for. Every run with the same options gives the\n"
    "same PNG, WAV and trace files, byte for byte.\n"
    "\n"
    "Outputs (at least one):\n"
    "  --video FILE          the show with its music through the ffmpeg program; the\n"
    "                        container comes from FILE's ending (.mp4, .mov, .mkv:\n"
    "                        H.264 and AAC; others: ffmpeg's own choice for them)\n"
    "  --frames DIR          one PNG per video frame, DIR/frame-000001.png on, each the\n"
    "                        exact 320 x 200 screen with its 256-colour palette\n"
    "  --shot N[:FILE]       video frame N (from 1) as such a PNG, to FILE (default\n"
    "                        shot-N.png); may be given more than once\n"
    "  --contact-sheet FILE  a PNG of small frames, one per second of the show, each\n"
    "                        labelled with its time\n"
    "  --wav FILE            the music as the show plays it, 16-bit stereo 44,100 Hz\n"
    "  --trace FILE          the trace of the run (as TESSALY_TRACE writes it)\n"
    "\n"
    "Video:\n"
    "  --fps RATE            frames a second: 70.086, the VGA's own (default, one frame\n"
    "                        per retrace), or lower, such as 60; each frame then shows\n"
    "                        the retrace on screen at its time\n"
    "  --size WxH            the video's size (default 1280x960, both even); the picture\n"
    "                        is scaled sharp to 4:3 and centred\n"
    "\n"
    "The show:\n"
    "  --keys SCRIPT         key presses, as TESSALY_KEYS has them: N:TEXT items,\n"
    "                        separated by commas; TEXT is typed after the Nth flip\n"
    "  --blaster VALUE       the sound card, as the BLASTER variable gives it\n"
    "                        (default \"A220 I5 D1\", a Sound Blaster 16)\n"
    "  --silent              no sound card: the show runs without music\n"
    "  --data DIR            the folder with the show's data files (default: the one\n"
    "                        TESSALY_DATA names, else the first holding any of them\n"
    "                        of: the current folder, data/ beside the program,\n"
    "                        ~/.local/share/tessaly, the XDG data folders' tessaly/\n"
    "                        and the install's own share/tessaly)\n"
    "\n"
    "Other:\n"
    "  --no-progress         no progress report on stderr\n"
    "  --help                this text\n"
    "  --version             the recorder's version\n"
    "\n"
    "The intro's console text goes to stdout; progress and errors to stderr.\n"
    "Exit status: 0 when every output was written; 1 when one could not be; 2 for a\n"
    "command line that is not understood or cannot be honoured. SIGINT, SIGTERM,\n"
    "SIGHUP and SIGQUIT finish the files as far as the show went, then end the\n"
    "recorder by the signal.\n";

// `path` as one name for its place: absolute (from the current folder), with
// no "." or ".." steps and no doubled slashes.
std::string PlainPath(const std::string &path)
{
    std::string whole = path;
    if (whole.empty() || whole[0] != '/') {
        char here[4096];
        whole = std::string(getcwd(here, sizeof here) ? here : ".") + "/" + whole;
    }
    std::vector<std::string> steps;
    size_t at = 0;
    while (at <= whole.size()) {
        size_t slash = whole.find('/', at);
        if (slash == std::string::npos) slash = whole.size();
        std::string step = whole.substr(at, slash - at);
        if (step == "..") {
            if (!steps.empty()) steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        at = slash + 1;
    }
    std::string plain;
    for (const std::string &step : steps) plain += "/" + step;
    return plain.empty() ? "/" : plain;
}

// Two outputs that would be written to one file: the same name, or two names
// of one existing file.
bool SameFile(const std::string &a, const std::string &b)
{
    if (PlainPath(a) == PlainPath(b)) return true;
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// True when `path` names a file in `dir` that --frames writes (frame-NNNNNN.png).
bool AFrameOf(const std::string &dir, const std::string &path)
{
    std::string plain = PlainPath(path);
    size_t slash = plain.find_last_of('/');
    std::string name = plain.substr(slash + 1);
    if (!SameFile(slash == 0 ? "/" : plain.substr(0, slash), dir)) return false;
    if (name.size() != 16 || name.rfind("frame-", 0) != 0 || name.substr(12) != ".png") return false;
    for (size_t i = 6; i < 12; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
}

// Every output goes to a file of its own.
bool CheckDistinctOutputs(const RecorderOptions &o, std::string *error)
{
    struct Output {
        std::string option, path;
    };
    std::vector<Output> files;
    if (!o.video.empty()) files.push_back({"--video", o.video});
    for (const RecorderShot &shot : o.shots) files.push_back({"--shot " + std::to_string(shot.frame), shot.path});
    if (!o.contactSheet.empty()) files.push_back({"--contact-sheet", o.contactSheet});
    if (!o.wav.empty()) files.push_back({"--wav", o.wav});
    if (!o.trace.empty()) files.push_back({"--trace", o.trace});
    for (size_t i = 0; i < files.size(); ++i) {
        for (size_t j = i + 1; j < files.size(); ++j) {
            if (!SameFile(files[i].path, files[j].path)) continue;
            *error = files[i].option + " " + files[i].path + " and " + files[j].option + " " + files[j].path +
                     " name the same file; give each output a file of its own";
            return false;
        }
        if (o.framesDir.empty()) continue;
        if (SameFile(files[i].path, o.framesDir) || AFrameOf(o.framesDir, files[i].path)) {
            *error = files[i].option + " " + files[i].path + " is a file --frames " + o.framesDir +
                     " writes; give each output a file of its own";
            return false;
        }
    }
    return true;
}

bool ParseSize(const std::string &text, int *width, int *height, std::string *error)
{
    size_t x = text.find_first_of("xX");
    uint64_t w = 0, h = 0;
    if (x == std::string::npos || !ParseWholeNumber(text.substr(0, x), 1, 8192, &w) ||
        !ParseWholeNumber(text.substr(x + 1), 1, 8192, &h)) {
        *error = "--size: \"" + text + "\" is not a size; give width x height in pixels, such as 1280x960";
        return false;
    }
    if (w % 2 || h % 2 || w < 64 || h < 48) {
        *error = "--size: " + text + " will not do; width and height must be even and at least 64x48";
        return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}
}  // namespace

bool ParseRecorderOptions(const std::vector<std::string> &args, RecorderOptions *options, std::string *error)
{
    RecorderOptions o;
    bool blasterGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        size_t equals = name.find('=');
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            inlineValue = true;
        }
        auto takeValue = [&](const char *what) {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) {
                *error = name + " needs " + what;
                return false;
            }
            value = args[++i];
            return true;
        };
        auto noValue = [&]() {
            if (!inlineValue) return true;
            *error = name + " takes no value";
            return false;
        };
        auto needText = [&](const char *what) {
            if (!takeValue(what)) return false;
            if (!value.empty()) return true;
            *error = name + " needs " + what + ", not an empty text";
            return false;
        };

        if (name == "--help" || name == "-h") {
            if (!noValue()) return false;
            o.help = true;
        } else if (name == "--version") {
            if (!noValue()) return false;
            o.version = true;
        } else if (name == "--video") {
            if (!needText("a file name, such as show.mp4")) return false;
            size_t slash = value.find_last_of('/');
            size_t dot = value.find_last_of('.');
            if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == value.size()) {
                *error = "--video " + value + ": the file name needs an ending that names the container, such as .mp4";
                return false;
            }
            o.video = value;
        } else if (name == "--frames") {
            if (!needText("a directory")) return false;
            o.framesDir = value;
        } else if (name == "--shot") {
            if (!needText("a frame number, such as 300 or 300:frame.png")) return false;
            size_t colon = value.find(':');
            RecorderShot shot{};
            std::string number = value.substr(0, colon);
            if (!ParseWholeNumber(number, 1, 1000000000000ULL, &shot.frame)) {
                *error = "--shot: \"" + number + "\" is not a frame number; frames count from 1";
                return false;
            }
            shot.path = colon == std::string::npos ? "shot-" + number + ".png" : value.substr(colon + 1);
            if (shot.path.empty()) {
                *error = "--shot " + value + ": the file name after the colon is empty";
                return false;
            }
            o.shots.push_back(shot);
        } else if (name == "--contact-sheet") {
            if (!needText("a file name, such as sheet.png")) return false;
            o.contactSheet = value;
        } else if (name == "--wav") {
            if (!needText("a file name, such as music.wav")) return false;
            o.wav = value;
        } else if (name == "--trace") {
            if (!needText("a file name")) return false;
            o.trace = value;
        } else if (name == "--fps") {
            if (!takeValue("a frame rate, such as 60")) return false;
            std::string why;
            if (!ParseFrameRate(value, &o.fps, &why)) {
                *error = "--fps: " + why;
                return false;
            }
        } else if (name == "--size") {
            if (!takeValue("a size, such as 1280x960")) return false;
            if (!ParseSize(value, &o.width, &o.height, error)) return false;
        } else if (name == "--keys") {
            if (!takeValue("a key script, such as 300:x")) return false;
            std::vector<KeyScriptItem> items;
            std::string why;
            if (!ParseKeyScript(value, &items, &why)) {
                *error = "--keys: " + why;
                return false;
            }
            o.haveKeys = true;
            o.keys = value;
        } else if (name == "--blaster") {
            if (!takeValue("the value BLASTER would have, such as \"A220 I5 D1\"")) return false;
            o.blaster = value;
            blasterGiven = true;
        } else if (name == "--silent") {
            if (!noValue()) return false;
            o.silent = true;
        } else if (name == "--data") {
            if (!needText("the folder with the data files")) return false;
            o.dataDir = value;
        } else if (name == "--no-progress") {
            if (!noValue()) return false;
            o.progress = false;
        } else if (name.rfind("-", 0) == 0) {
            *error = "unknown option " + name;
            return false;
        } else {
            *error = "unexpected argument \"" + name + "\"; every output is named by an option, such as --video " +
                     name;
            return false;
        }
    }
    if (o.silent && blasterGiven) {
        *error = "--silent and --blaster contradict each other; give one of them";
        return false;
    }
    if (!o.help && !o.version && o.video.empty() && o.framesDir.empty() && o.shots.empty() && o.contactSheet.empty() &&
        o.wav.empty() && o.trace.empty()) {
        *error = "nothing to write; give at least one of --video, --frames, --shot, --contact-sheet, --wav, --trace";
        return false;
    }
    if (!CheckDistinctOutputs(o, error)) return false;
    *options = o;
    return true;
}

bool ParseRecorderCount(const std::string &text, uint64_t limit, uint64_t *value)
{
    return ParseWholeNumber(text, 1, limit, value);
}

const char *RecorderUsage(void)
{
    return usage;
}
