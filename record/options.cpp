// The recorder's command line.
#include "record/options.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "intro/chapters.h"
#include "platform/keyscript.h"
#include "platform/shared/number.h"
#include "platform/timeline.h"

namespace {
// `path` as one name for its place: absolute (from the current folder), with
// no "." or ".." steps and no doubled slashes.
std::string PlainPath(const std::string &path)
{
    // Works on the text alone and never asks the file system about the path, because an output
    // usually does not exist yet. Symbolic links are therefore not followed here; SameFile's stat
    // covers those. Example: /a/b/../c.png becomes the steps a, b, then loses b, then gains c.png,
    // which gives /a/c.png.
    std::string whole = path;
    if (whole.empty() || whole[0] != '/') {
        char here[4096];
        whole = std::string(getcwd(here, sizeof here) ? here : ".") + "/" + whole;
    }
    std::vector<std::string> steps;
    size_t at = 0;
    // The bound includes whole.size() so that a path ending in a slash takes one more turn with an
    // empty step, which is dropped. After the last step, at is one past the size and the loop
    // ends.
    while (at <= whole.size()) {
        size_t slash = whole.find('/', at);
        if (slash == std::string::npos) slash = whole.size();
        std::string step = whole.substr(at, slash - at);
        if (step == "..") {
            // At the root there is nothing to go up from, so an extra ".." is ignored, as the
            // system does with /.. itself.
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
    // The names are compared first because that works for files not yet made, for example out.wav
    // and ./out.wav.
    if (PlainPath(a) == PlainPath(b)) return true;
    struct stat sa, sb;
    // Device and inode together identify a file, so this finds two names joined by a symbolic or
    // hard link. If either file does not exist, stat fails and the two count as different.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// True when `path` names a file in `dir` that --frames writes (frame-NNNNNN.png).
bool AFrameOf(const std::string &dir, const std::string &path)
{
    std::string plain = PlainPath(path);
    size_t slash = plain.find_last_of('/');
    std::string name = plain.substr(slash + 1);
    // The folder goes through SameFile too, so a linked name of the --frames folder is recognised.
    // A file directly under the root has its slash at 0, where the cut would leave an empty folder
    // name; "/" stands in for it.
    if (!SameFile(slash == 0 ? "/" : plain.substr(0, slash), dir)) return false;
    // 16 characters are "frame-" (6), the digits (6) and ".png" (4). The length is checked first,
    // which keeps substr(12) and the digit loop within the name. The pattern must stay in step
    // with FramePath in record/frames.cpp, which makes these names.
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
    // Holds the outputs that are one file each. --frames names a folder, so it is not in the list
    // but is checked against each entry further down. Every --shot has an entry of its own, so two
    // shots into one file are refused as well.
    std::vector<Output> files;
    if (!o.video.empty()) files.push_back({"--video", o.video});
    for (const RecorderShot &shot : o.shots) files.push_back({"--shot " + std::to_string(shot.frame), shot.path});
    if (!o.contactSheet.empty()) files.push_back({"--contact-sheet", o.contactSheet});
    if (!o.wav.empty()) files.push_back({"--wav", o.wav});
    if (!o.trace.empty()) files.push_back({"--trace", o.trace});
    for (size_t i = 0; i < files.size(); ++i) {
        // Starting at i + 1 compares each pair once and never a file with itself.
        for (size_t j = i + 1; j < files.size(); ++j) {
            if (!SameFile(files[i].path, files[j].path)) continue;
            *error = files[i].option + " " + files[i].path + " and " + files[j].option + " " + files[j].path +
                     " name the same file; give each output a file of its own";
            return false;
        }
        if (o.framesDir.empty()) continue;
        // An output may not be the --frames folder itself, nor have a name of the kind written
        // there, whether or not the recording would reach that frame number. Other names inside
        // the folder are fine, such as DIR/sheet.png.
        if (SameFile(files[i].path, o.framesDir) || AFrameOf(o.framesDir, files[i].path)) {
            *error = files[i].option + " " + files[i].path + " is a file --frames " + o.framesDir +
                     " writes; give each output a file of its own";
            return false;
        }
    }
    return true;
}

// Writes width and height only when the whole text is accepted, so a refused size leaves the
// caller's values as they were.
bool ParseSize(const std::string &text, int *width, int *height, std::string *error)
{
    size_t x = text.find_first_of("xX");
    uint64_t w = 0, h = 0;
    // The test for a missing x has to come first: with x at npos, x + 1 wraps round to 0 and the
    // second substr would take the whole text as the height. The upper limit of 8192 also keeps
    // both numbers well within an int for the casts below.
    if (x == std::string::npos || !ParseWholeNumber(text.substr(0, x), 1, 8192, &w) ||
        !ParseWholeNumber(text.substr(x + 1), 1, 8192, &h)) {
        *error = "--size: \"" + text + "\" is not a size; give width x height in pixels, such as 1280x960";
        return false;
    }
    // A second step with its own message, for text that is a size but not a usable one: 101x200
    // passes the check above and is refused here because 101 is odd.
    if (w % 2 || h % 2 || w < 64 || h < 48) {
        *error = "--size: " + text + " will not do; width and height must be even and at least 64x48";
        return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// The command line as read so far.
struct Parsed {
    // Filled option by option and copied to the caller only when the whole command line has
    // passed.
    RecorderOptions options;
    // Kept apart from the value, because a --blaster that repeats the default text could not be
    // told from none at all. The check against --silent needs to know.
    bool blasterGiven = false;
};

// Takes an option's value into `p`: true, or false with the reason.
using TakeValue = bool (*)(const std::string &value, Parsed *p, std::string *error);

// One option: how it is read and its lines in --help. An option with a value
// has it checked and kept by `take`, or else kept as it is in `text`; a
// switch (no value) sets `flag` to `flagValue`.
struct OptionRow {
    const char *section;    // not null: the --help section this option opens
    const char *name;       // "--video"
    const char *alias;      // another name for it, not shown in --help; null: none
    const char *valueName;  // the value's name in --help; null: a switch
    const char *needs;      // what the value is, for "--video needs a file name, such as show.mp4"
    // Where this is false, an empty value still goes on to take, which decides about it.
    bool textNeeded;        // an empty value is refused
    // A row with a valueName needs either this or text, since the parser uses text without a check
    // when take is null.
    TakeValue take;
    std::string RecorderOptions::*text;
    // A switch row must set this: the parser goes by the null valueName and then writes through
    // flag unchecked.
    bool RecorderOptions::*flag;
    // Lets a switch turn something off as well as on: --no-progress sets progress to false, while
    // --silent sets silent to true.
    bool flagValue;
    const char *help;       // its description, lines separated by \n
};

// Checks only that there is an ending; whether ffmpeg knows the container is not decided here.
bool TakeVideo(const std::string &value, Parsed *p, std::string *error)
{
    size_t slash = value.find_last_of('/');
    size_t dot = value.find_last_of('.');
    // A dot before the last slash belongs to a folder, so out.d/show has no ending and is refused.
    // A dot as the last character, as in "show.", names nothing and is refused too.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == value.size()) {
        *error = "--video " + value + ": the file name needs an ending that names the container, such as .mp4";
        return false;
    }
    p->options.video = value;
    return true;
}

bool TakeShot(const std::string &value, Parsed *p, std::string *error)
{
    // Only the first colon separates, so the file name may contain more of them: 300:a:b.png is
    // frame 300 into a:b.png. Without a colon, substr(0, npos) takes the whole value as the
    // number.
    size_t colon = value.find(':');
    RecorderShot shot{};
    std::string number = value.substr(0, colon);
    if (!ParseWholeNumber(number, 1, 1000000000000ULL, &shot.frame)) {
        *error = "--shot: \"" + number + "\" is not a frame number; frames count from 1";
        return false;
    }
    // "300" alone gives shot-300.png, while "300:" gives an empty path, which is refused below
    // instead of falling back to the default name.
    shot.path = colon == std::string::npos ? "shot-" + number + ".png" : value.substr(colon + 1);
    if (shot.path.empty()) {
        *error = "--shot " + value + ": the file name after the colon is empty";
        return false;
    }
    // Added to the list, not replaced, which is what lets --shot be given more than once. For the
    // other options with a value, a later one overwrites the earlier.
    p->options.shots.push_back(shot);
    return true;
}

bool TakeFps(const std::string &value, Parsed *p, std::string *error)
{
    std::string why;
    // The parser's reason comes without the option's name, which is put in front here so that the
    // user sees which value is meant.
    if (ParseFrameRate(value, &p->options.fps, &why)) return true;
    *error = "--fps: " + why;
    return false;
}

bool TakeSize(const std::string &value, Parsed *p, std::string *error)
{
    return ParseSize(value, &p->options.width, &p->options.height, error);
}

bool TakeKeys(const std::string &value, Parsed *p, std::string *error)
{
    // The script is parsed only to refuse a bad one before anything starts. The items are dropped
    // at the end of this function and the options carry the text.
    std::vector<KeyScriptItem> items;
    std::string why;
    if (!ParseKeyScript(value, &items, &why)) {
        *error = "--keys: " + why;
        return false;
    }
    // Says that a script was given at all, separately from what its text is.
    p->options.haveKeys = true;
    p->options.keys = value;
    return true;
}

bool TakeBlaster(const std::string &value, Parsed *p, std::string *)
{
    // Taken without a check, even when empty; main puts it into the BLASTER variable for the show
    // to read.
    p->options.blaster = value;
    p->blasterGiven = true;
    return true;
}

// A place in the show for `option` (--from, --to): a chapter or a time.
bool TakePlace(const char *option, const std::string &value, std::string *place, std::string *error)
{
    // Both results are needed for the call but not kept. The first frame of a chapter is known
    // only after a run of the show, so the place stays as text until ResolveRecorderRange reads it
    // against the outline.
    long frame = 0;
    int chapter = -1;
    if (ParseStart(value.c_str(), showChapters, showChapterCount, &frame, &chapter)) {
        *place = value;
        return true;
    }
    std::string names;
    // The names come from the show's own table, so the message stays right when a chapter is added
    // or renamed.
    for (const ChapterCue &cue : showChapters) names += std::string(names.empty() ? "" : ", ") + cue.name;
    *error = std::string(option) + ": \"" + value + "\" is neither a chapter (" + names +
             ") nor a time of the show (seconds, such as 12.5, or minutes:seconds, such as 0:12.5)";
    return false;
}

bool TakeFrom(const std::string &value, Parsed *p, std::string *error)
{
    return TakePlace("--from", value, &p->options.from, error);
}

bool TakeTo(const std::string &value, Parsed *p, std::string *error)
{
    return TakePlace("--to", value, &p->options.to, error);
}

using O = RecorderOptions;

// The options in the order --help lists them.
const OptionRow optionRows[] = {
    {"Outputs (at least one)", "--video", nullptr, "FILE", "a file name, such as show.mp4", true, TakeVideo, nullptr,
     nullptr, false,
     "the show with its music through the ffmpeg program; the\n"
     "container comes from FILE's ending (.mp4, .mov, .mkv:\n"
     "H.264 and AAC; others: ffmpeg's own choice for them)"},
    {nullptr, "--frames", nullptr, "DIR", "a directory", true, nullptr, &O::framesDir, nullptr, false,
     "one PNG per video frame, DIR/frame-000001.png on, each the\n"
     "exact 320 x 200 screen with its 256-colour palette;\n"
     "named by the show's frame numbers (with --from credits,\n"
     "the first is frame-001543.png)"},
    {nullptr, "--shot", nullptr, "N[:FILE]", "a frame number, such as 300 or 300:frame.png", true, TakeShot, nullptr,
     nullptr, false,
     "video frame N of the show (from 1, also with --from) as\n"
     "such a PNG, to FILE (default shot-N.png); may be given\n"
     "more than once; one outside --from and --to is refused"},
    {nullptr, "--contact-sheet", nullptr, "FILE", "a file name, such as sheet.png", true, nullptr, &O::contactSheet,
     nullptr, false,
     "a PNG of small frames, one per second of the show, each\n"
     "labelled with its time"},
    {nullptr, "--wav", nullptr, "FILE", "a file name, such as music.wav", true, nullptr, &O::wav, nullptr, false,
     "the music as the show plays it, 16-bit stereo 44,100 Hz"},
    {nullptr, "--trace", nullptr, "FILE", "a file name", true, nullptr, &O::trace, nullptr, false,
     "the trace of the run (as TESSALY_TRACE writes it)"},
    {"Part of the show", "--from", nullptr, "WHERE", "a chapter or a time, such as credits or 12.5", true, TakeFrom,
     nullptr, nullptr, false,
     "record from WHERE on: a chapter (--chapters lists them)\n"
     "or a time of the show, in seconds (12.5) or minutes and\n"
     "seconds (0:12.5), as TESSALY_START takes it; from its\n"
     "first frame (the default: the show's first)"},
    {nullptr, "--to", nullptr, "WHERE", "a chapter or a time, such as ripple or 0:30", true, TakeTo, nullptr, nullptr,
     false,
     "stop before WHERE (a chapter or a time after --from):\n"
     "the outputs end with the frame before its first (the\n"
     "default: the show's end; so does a WHERE past it)"},
    {nullptr, "--chapters", nullptr, nullptr, nullptr, false, nullptr, nullptr, &O::listChapters, true,
     "list each chapter's first frame and time, then the\n"
     "show's last frame and its length, for the show as\n"
     "--keys, --blaster and --silent set it (a key moves the\n"
     "chapters after it), and write nothing else"},
    {"Video", "--fps", nullptr, "RATE", "a frame rate, such as 60", false, TakeFps, nullptr, nullptr, false,
     "frames a second: 70.086, the VGA's own (default, one frame\n"
     "per retrace), or lower, such as 60; each frame then shows\n"
     "the retrace on screen at its time"},
    {nullptr, "--size", nullptr, "WxH", "a size, such as 1280x960", false, TakeSize, nullptr, nullptr, false,
     "the video's size (default 1280x960, both even); the picture\n"
     "is scaled sharp to 4:3 and centred"},
    {"The show", "--keys", nullptr, "SCRIPT", "a key script, such as 300:x", false, TakeKeys, nullptr, nullptr, false,
     "key presses, as TESSALY_KEYS has them: N:TEXT items,\n"
     "separated by commas; TEXT is typed after the Nth flip"},
    {nullptr, "--blaster", nullptr, "VALUE", "the value BLASTER would have, such as \"A220 I5 D1\"", false,
     TakeBlaster, nullptr, nullptr, false,
     "the sound card, as the BLASTER variable gives it\n"
     "(default \"A220 I5 D1\", a Sound Blaster 16)"},
    {nullptr, "--silent", nullptr, nullptr, nullptr, false, nullptr, nullptr, &O::silent, true,
     "no sound card: the show runs without music"},
    {nullptr, "--data", nullptr, "DIR", "the folder with the data files", true, nullptr, &O::dataDir, nullptr, false,
     "the folder with the show's data files (default: the one\n"
     "TESSALY_DATA names, else the first holding any of them\n"
     "of: the current folder, data/ beside the program,\n"
     "~/.local/share/tessaly, the XDG data folders' tessaly/\n"
     "and the install's own share/tessaly)"},
    {"Other", "--no-progress", nullptr, nullptr, nullptr, false, nullptr, nullptr, &O::progress, false,
     "no progress report on stderr"},
    {nullptr, "--help", "-h", nullptr, nullptr, false, nullptr, nullptr, &O::help, true, "this text"},
    {nullptr, "--version", nullptr, nullptr, nullptr, false, nullptr, nullptr, &O::version, true,
     "the recorder's version"},
};

const char usageHead[] =
    "Usage: tessaly-record OUTPUT... [OPTION]...\n"
    "   or: tessaly-record --chapters [OPTION]...\n"
    "Plays the show headless on the virtual clock, at the pace of a PC of its time,\n"
    "and writes what the outputs ask for. Every run with the same options gives the\n"
    "same PNG, WAV and trace files, byte for byte.\n";

const char usageTail[] =
    "The intro's console text goes to stdout; progress and errors to stderr.\n"
    "Exit status: 0 when every output was written; 1 when one could not be; 2 for a\n"
    "command line that is not understood or cannot be honoured. SIGINT, SIGTERM,\n"
    "SIGHUP and SIGQUIT finish the files as far as the show went, then end the\n"
    "recorder by the signal.\n";

// The column where the options' descriptions start in --help.
constexpr size_t helpColumn = 24;

// Builds the options' part from optionRows, so a new row shows up in --help by itself. A row's
// place in the table matters: it is listed under the last section opened before it.
std::string MakeUsage()
{
    std::string text = usageHead;
    for (const OptionRow &row : optionRows) {
        if (row.section) text += std::string("\n") + row.section + ":\n";
        std::string head = std::string("  ") + row.name + (row.valueName ? std::string(" ") + row.valueName : "");
        // Pads the name to the description column, or leaves two spaces after a name too long for
        // it. "  --contact-sheet FILE" is 22 wide and just fits the 24; a longer head would push
        // only its own first line to the right.
        head.resize(std::max(head.size() + 2, helpColumn), ' ');
        std::string help = row.help;
        // Goes through the description line by line. The first follows the option's name, the
        // others are indented by the column's width. When no further \n is found, min turns npos
        // into the text's size, and the step past it ends the loop.
        for (size_t at = 0; at <= help.size();) {
            size_t end = std::min(help.find('\n', at), help.size());
            text += (at == 0 ? head : std::string(helpColumn, ' ')) + help.substr(at, end - at) + "\n";
            at = end + 1;
        }
    }
    return text + "\n" + usageTail;
}

const OptionRow *FindOption(const std::string &name)
{
    // Names must match in full; a shortened form such as --vid is not found.
    for (const OptionRow &row : optionRows) {
        if (name == row.name || (row.alias && name == row.alias)) return &row;
    }
    return nullptr;
}
}  // namespace

bool ParseRecorderOptions(const std::vector<std::string> &args, RecorderOptions *options, std::string *error)
{
    // Everything is gathered here and handed over at the very end, so on failure the caller's
    // options stay untouched.
    Parsed p;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        size_t equals = name.find('=');
        // Only names with two dashes are split, and at the first equals sign, so a value may hold
        // others: --wav=a=b.wav gives the name --wav and the value a=b.wav. "-h=x" stays whole and
        // is then an unknown option.
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            inlineValue = true;
        }
        const OptionRow *row = FindOption(name);
        if (!row) {
            // By now a "--name=value" has lost its value, so the message shows the name alone.
            if (name.rfind("-", 0) == 0) *error = "unknown option " + name;
            else
                *error = "unexpected argument \"" + name + "\"; every output is named by an option, such as --video " +
                         name;
            return false;
        }
        if (!row->valueName) {
            // inlineValue is needed here because "--silent=" has an empty value, which could not
            // be told from no value by the text.
            if (inlineValue) {
                *error = name + " takes no value";
                return false;
            }
            p.options.*row->flag = row->flagValue;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                *error = name + " needs " + row->needs;
                return false;
            }
            // The next argument is the value whatever it looks like, and the extra step keeps the
            // loop from reading it as an option.
            value = args[++i];
        }
        if (row->textNeeded && value.empty()) {
            *error = name + " needs " + row->needs + ", not an empty text";
            return false;
        }
        // Rows without a take function need no check beyond the one for empty text, so their value
        // goes straight into the member that text points to.
        if (!row->take) p.options.*row->text = value;
        else if (!row->take(value, &p, error)) return false;
    }
    // The checks between options wait until all arguments are read, so the order on the command
    // line makes no difference to them.
    const RecorderOptions &o = p.options;
    if (o.silent && p.blasterGiven) {
        *error = "--silent and --blaster contradict each other; give one of them";
        return false;
    }
    // A trace counts as an output by itself, so --trace alone is a complete command line.
    bool anyOutput = !o.video.empty() || !o.framesDir.empty() || !o.shots.empty() || !o.contactSheet.empty() ||
                     !o.wav.empty() || !o.trace.empty();
    if (o.listChapters && (anyOutput || !o.from.empty() || !o.to.empty())) {
        *error = "--chapters lists the chapters and records nothing; give it without outputs, --from and --to";
        return false;
    }
    // --help, --version and --chapters are the uses that need no output. The loop above has
    // already refused bad arguments by then, so --help beside an unknown option still fails.
    if (!o.help && !o.version && !o.listChapters && !anyOutput) {
        *error = "nothing to write; give at least one of --video, --frames, --shot, --contact-sheet, --wav, --trace";
        return false;
    }
    // Comes last because it needs the complete list of outputs, and because it may ask the file
    // system about each of them.
    if (!CheckDistinctOutputs(o, error)) return false;
    *options = o;
    return true;
}

bool ParseRecorderCount(const std::string &text, uint64_t limit, uint64_t *value)
{
    // The lower bound is fixed at 1, so a count of 0 is refused; the caller chooses only the upper
    // limit.
    return ParseWholeNumber(text, 1, limit, value);
}

const char *RecorderUsage(void)
{
    // Built at the first call and kept for the rest of the program, so the pointer returned stays
    // valid and the caller must not free it.
    static const std::string usage = MakeUsage();
    return usage.c_str();
}
