// The score of "ascensio.gdm": a tune in A minor that climbs.
//
// 133 beats a minute, six ticks a row, four rows a beat, sixteen rows a bar,
// four bars a pattern (7.22 s); a pattern break ends the shorter ones. The
// arrangement, timed to the scenes of the show above it:
//   dawn          pad, chip arpeggio, bass drone; strings enter
//   first light   plucked arpeggio and hats join, the strings climb
//   climb         kick, snare, off-beat bass, a riser (three bars)
//   pulse         the riser's top and a snare roll (a beat and a bar)
//   summit        the theme (Am F C G / Am F G E), crash, lead and echo, twice
//   plateau       the break: soft hats only, bass and lead glide, chip arpeggio
//   second climb  the drums come back, a second riser and roll
//   summit        the theme again a whole tone higher (B minor)
//   descent       the drums leave, the lead fades, the chip arpeggio returns
//   dusk          pad, drone and chip arpeggio alone (three bars)
// and the last bar (G) leads back into the first (Am), so the tune loops.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/common/ascensio.h"

namespace {
constexpr int rowsPerBar = 16;
constexpr int rowsPerBeat = 4;
constexpr int barsPerPattern = 4;
constexpr uint8_t tuneBpm = 133;
constexpr uint8_t tuneSpeed = 6;

// Effect slots: the set-volume goes first, any other effect second, so that
// every player keeps both.
constexpr int volumeSlot = 0;
constexpr int effectSlot = 1;

// Levels of the parts (0 to 64).
constexpr uint8_t padVolume = 28;
constexpr uint8_t climbPadVolume = 32;
constexpr uint8_t themePadVolume = 32;
constexpr uint8_t droneVolume = 26;
constexpr uint8_t bassVolume = 42;
constexpr uint8_t leadVolume = 44;
constexpr uint8_t echoVolume = 19;
constexpr uint8_t stringsVolume = 32;
constexpr uint8_t crashVolume = 30;

// Effect parameters.
constexpr uint8_t leadVibrato = 0x81;    // speed 8, depth 1
constexpr uint8_t leadGlide = 0x02;      // tone portamento speed
constexpr uint8_t bassGlide = 0x0C;
constexpr uint8_t fadeSlide = 0x01;      // volume down 1 a tick
constexpr uint8_t padRelease = 0x01;     // volume down 1 a tick
constexpr uint8_t riserClimb = 0x01;     // portamento up a tick: two octaves a pattern
constexpr uint8_t riserSwell = 0x10;     // volume up 1 a tick
constexpr uint8_t minorArpeggio = 0x37;  // +3 and +7 semitones
constexpr uint8_t majorArpeggio = 0x47;  // +4 and +7 semitones

struct Chord {
    int root;   // 0 (C) to 11 (B)
    bool minor;
};

constexpr Chord Am{9, true}, Em{4, true}, C{0, false}, E{4, false}, F{5, false}, G{7, false}, A{9, false};

void Fault(const char *what, const char *detail)
{
    std::fprintf(stderr, "ascensio score: %s %s\n", what, detail);
    std::abort();
}

// A note name such as "A4" or "C#5" as a semitone number, octave 4's C = 48.
int NoteNumber(const char *name)
{
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7};   // A B C D E F G
    if (name[0] < 'A' || name[0] > 'G') Fault("not a note:", name);
    int semitone = semitones[name[0] - 'A'];
    int at = 1;
    if (name[at] == '#') {
        ++semitone;
        ++at;
    }
    if (name[at] < '0' || name[at] > '7' || name[at + 1] != 0) Fault("not a note:", name);
    return (name[at] - '0') * 12 + semitone;
}

GdmCell &At(GdmPattern *pattern, int row, int channel)
{
    return pattern->cells[row][channel];
}

// The mix: each channel's level as a fader, in 64ths of the volume the
// score asks for, so that the parts keep their dynamics when the balance
// changes.
constexpr int faders[ascensioChannelCount] = {
    50,   // kick
    56,   // snare
    96,   // hats
    88,   // bass
    102,  // pad
    128,  // arpeggio
    92,   // lead
    116,  // effects
};

void SetVolume(GdmPattern *pattern, int row, int channel, int volume)
{
    int mixed = (volume * faders[channel] + 32) / 64;
    if (mixed > 64) Fault("a volume beyond 64 after the fader on channel", std::to_string(channel).c_str());
    At(pattern, row, channel).effects[volumeSlot] = {gdmSetVolume, static_cast<uint8_t>(mixed)};
}

void Effect(GdmPattern *pattern, int row, int channel, uint8_t command, uint8_t param)
{
    GdmEffect &slot = At(pattern, row, channel).effects[effectSlot];
    if (slot.command != gdmNoEffect && (slot.command != command || slot.param != param)) {
        Fault("two effects in one cell", "");
    }
    slot = {command, param};
}

// Strikes `note` (a semitone number) with `sample` at `volume`.
void Play(GdmPattern *pattern, int row, int channel, int note, int sample, int volume)
{
    GdmCell &cell = At(pattern, row, channel);
    if (cell.note != 0) Fault("two notes in one cell", "");
    cell.note = GdmNote(note / 12, note % 12);
    cell.sample = static_cast<uint8_t>(sample);
    SetVolume(pattern, row, channel, volume);
}

int FirstRow(int bar)
{
    return bar * rowsPerBar;
}

// The chord's root in the octave from F-3 to E-4 (the pads) or F-1 to E-2
// (the bass), moved by `transpose` semitones.
int RootNear(const Chord &chord, int transpose, int lowF)
{
    int pitch = (chord.root + transpose) % 12;
    return lowF + (pitch - 5 + 12) % 12;
}

int PadRoot(const Chord &chord, int transpose)
{
    return RootNear(chord, transpose, 3 * 12 + 5);
}

int BassRoot(const Chord &chord, int transpose)
{
    return RootNear(chord, transpose, 1 * 12 + 5);
}

// A chord for the bar; it is let go over the bar's last row, so that the
// next chord takes over from a release rather than a cut.
void PadBar(GdmPattern *pattern, int bar, const Chord &chord, int transpose, int volume)
{
    int sample = chord.minor ? minorPadSample : majorPadSample;
    Play(pattern, FirstRow(bar), padChannel, PadRoot(chord, transpose), sample, volume);
    Effect(pattern, FirstRow(bar) + rowsPerBar - 1, padChannel, gdmVolumeSlide, padRelease);
}

// A slow volume slide down over the second half of the bar.
void PadFade(GdmPattern *pattern, int bar)
{
    for (int row = 8; row < rowsPerBar; row += 2) Effect(pattern, FirstRow(bar) + row, padChannel, gdmVolumeSlide, fadeSlide);
}

void BassDrone(GdmPattern *pattern, int bar, const Chord &chord, int transpose, int volume)
{
    Play(pattern, FirstRow(bar), bassChannel, BassRoot(chord, transpose), bassSample, volume);
}

// Eighths that jump between the root and its octave.
void BassEighths(GdmPattern *pattern, int bar, const Chord &chord, int transpose, int volume)
{
    int root = BassRoot(chord, transpose);
    for (int row = 0; row < rowsPerBar; row += 2) {
        bool up = row % 4 == 2;
        Play(pattern, FirstRow(bar) + row, bassChannel, up ? root + 12 : root, bassSample, up ? volume - 8 : volume);
    }
}

// The root on every off-beat, between the kicks.
void BassOffbeats(GdmPattern *pattern, int bar, const Chord &chord, int transpose, int volume)
{
    int root = BassRoot(chord, transpose);
    for (int row = 2; row < rowsPerBar; row += 4) {
        Play(pattern, FirstRow(bar) + row, bassChannel, root, bassSample, volume);
        Play(pattern, FirstRow(bar) + row + 1, bassChannel, root + 12, bassSample, volume - 14);
    }
}

// One long note; with `glide` it glides in from the note before (a few
// semitones away at most, so that the glide arrives within the beat).
void BassGlide(GdmPattern *pattern, int bar, const Chord &chord, int transpose, int volume, bool glide)
{
    int row = FirstRow(bar);
    Play(pattern, row, bassChannel, BassRoot(chord, transpose), bassSample, volume);
    if (!glide) return;
    for (int i = 0; i < 4; ++i) Effect(pattern, row + i, bassChannel, gdmTonePorta, bassGlide);
}

// The chord's tones climbing in sixteenths through two octaves.
void PluckBar(GdmPattern *pattern, int bar, const Chord &chord, int transpose, int volume)
{
    int root = PadRoot(chord, transpose) + 12;
    int third = chord.minor ? 3 : 4;
    const int tones[] = {0, third, 7, 12, third + 12, 19, 24};
    const int steps[rowsPerBar] = {0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 4};
    for (int row = 0; row < rowsPerBar; ++row) {
        int level = row % 4 == 0 ? volume : volume - 8;
        Play(pattern, FirstRow(bar) + row, arpChannel, root + tones[steps[row]], pluckSample, level);
    }
}

// One chip note a bar with the arpeggio effect running the chord, its volume
// moving from `fromVolume` to `toVolume` across the bar.
void ChipBar(GdmPattern *pattern, int bar, const Chord &chord, int transpose, int fromVolume, int toVolume)
{
    int root = PadRoot(chord, transpose) + 12;
    int row = FirstRow(bar);
    Play(pattern, row, arpChannel, root, chipSample, fromVolume);
    for (int i = 0; i < rowsPerBar; ++i) {
        Effect(pattern, row + i, arpChannel, gdmArpeggio, chord.minor ? minorArpeggio : majorArpeggio);
        if (i > 0 && i % 4 == 0) SetVolume(pattern, row + i, arpChannel, fromVolume + (toVolume - fromVolume) * i / 12);
    }
}

// A drum bar from 16 letters, one a row: '.' is a rest, '1' to '9' strike
// `sample` at 7 times that volume, 'a' to 'i' strike `otherSample` likewise.
void DrumBar(GdmPattern *pattern, int bar, int channel, const char *hits, int sample, int otherSample)
{
    if (std::strlen(hits) != rowsPerBar) Fault("a drum bar needs 16 letters:", hits);
    for (int row = 0; row < rowsPerBar; ++row) {
        char c = hits[row];
        if (c == '.') continue;
        if (c >= '1' && c <= '9') {
            Play(pattern, FirstRow(bar) + row, channel, 4 * 12, sample, (c - '0') * 7);
        } else if (c >= 'a' && c <= 'i') {
            Play(pattern, FirstRow(bar) + row, channel, 4 * 12, otherSample, (c - 'a' + 1) * 7);
        } else {
            Fault("not a drum letter:", hits);
        }
    }
}

void Kick(GdmPattern *pattern, int bar, const char *hits)
{
    DrumBar(pattern, bar, kickChannel, hits, kickSample, kickSample);
}

void Snare(GdmPattern *pattern, int bar, const char *hits)
{
    DrumBar(pattern, bar, snareChannel, hits, snareSample, snareSample);
}

// Hats: digits are the closed hat, letters the open one.
void Hats(GdmPattern *pattern, int bar, const char *hits)
{
    DrumBar(pattern, bar, hatChannel, hits, closedHatSample, openHatSample);
}

// Noise that climbs and swells from row `from` up to `to`; `strike` starts it
// from C-3 there, else it goes on from the pattern before.
void RiserRows(GdmPattern *pattern, int from, int to, bool strike)
{
    if (strike) Play(pattern, from, effectsChannel, 3 * 12, riserSample, 4);
    for (int row = from; row < to; ++row) {
        if (row % 4 == 3) Effect(pattern, row, effectsChannel, gdmVolumeSlide, riserSwell);
        else Effect(pattern, row, effectsChannel, gdmPortaUp, riserClimb);
    }
}

// The riser through the whole pattern.
void Riser(GdmPattern *pattern)
{
    RiserRows(pattern, 0, barsPerPattern * rowsPerBar, true);
}

// Ends the pattern after `rows` rows: the next order starts at its first row.
// The kick's effect column is free (its notes carry only their volume).
void EndAfter(GdmPattern *pattern, int rows)
{
    Effect(pattern, rows - 1, kickChannel, gdmPatternBreak, 0);
}

void Crash(GdmPattern *pattern)
{
    Play(pattern, 0, effectsChannel, 4 * 12, crashSample, crashVolume);
}

// How a melody is played.
struct Voicing {
    int sample;
    int volume;
    int vibratoAfter;   // rows a note is held before its vibrato starts; 0 for none
};

// A melody of four bars, one token a row, separated by spaces: a note name
// strikes it ("~" before it glides there from the note before), "." holds,
// "-" silences, ">" starts a fade that runs until the next note. The whole
// line is moved by `transpose` semitones and `delay` rows; rows before
// `fromRow` and rows moved past the pattern are left out.
void Melody(GdmPattern *pattern, int channel, const char *const bars[barsPerPattern], int transpose,
            const Voicing &voicing, int delay, int fromRow)
{
    int row = 0;
    int held = 0;
    int glideRows = 0;
    bool sounding = false;
    bool fading = false;
    for (int bar = 0; bar < barsPerPattern; ++bar) {
        char text[256];
        std::snprintf(text, sizeof text, "%s", bars[bar]);
        int tokens = 0;
        for (char *token = std::strtok(text, " "); token; token = std::strtok(nullptr, " ")) {
            int at = row + delay;
            bool written = at >= fromRow && at < barsPerPattern * rowsPerBar;
            if (std::strcmp(token, ".") == 0) {
                ++held;
                if (written && sounding) {
                    if (glideRows > 0) Effect(pattern, at, channel, gdmTonePorta, leadGlide);
                    else if (fading) Effect(pattern, at, channel, gdmVolumeSlide, fadeSlide);
                    else if (voicing.vibratoAfter > 0 && held >= voicing.vibratoAfter) {
                        Effect(pattern, at, channel, gdmVibrato, leadVibrato);
                    }
                }
                if (glideRows > 0) --glideRows;
            } else if (std::strcmp(token, "-") == 0) {
                if (written) SetVolume(pattern, at, channel, 0);
                sounding = false;
            } else if (std::strcmp(token, ">") == 0) {
                // The note fading may have been struck in the pattern before.
                if (written) Effect(pattern, at, channel, gdmVolumeSlide, fadeSlide);
                sounding = true;
                fading = true;
            } else {
                bool glide = token[0] == '~';
                int note = NoteNumber(glide ? token + 1 : token) + transpose;
                if (written) {
                    Play(pattern, at, channel, note, voicing.sample, voicing.volume);
                    if (glide) Effect(pattern, at, channel, gdmTonePorta, leadGlide);
                }
                glideRows = glide ? 4 : 0;
                held = 0;
                sounding = true;
                fading = false;
            }
            ++row;
            ++tokens;
        }
        if (tokens != rowsPerBar) Fault("a melody bar needs 16 tokens:", bars[bar]);
    }
}

constexpr Voicing lead{leadSample, leadVolume, 3};
constexpr Voicing echo{leadSample, echoVolume, 3};
constexpr Voicing strings{stringsSample, stringsVolume, 0};
constexpr int echoDelay = 3;

void LeadAndEcho(GdmPattern *pattern, const char *const bars[barsPerPattern], int transpose, int echoFrom)
{
    Melody(pattern, leadChannel, bars, transpose, lead, 0, 0);
    Melody(pattern, effectsChannel, bars, transpose, echo, echoDelay, echoFrom);
}

// The theme's two phrases.
const char *const firstPhrase[barsPerPattern] = {
    "A4 . . C5 . . E5 . . . . . D5 . E5 .",
    "F5 . . E5 . . C5 . . . . . A4 . C5 .",
    "G5 . . E5 . . C5 . . . D5 . E5 . . .",
    "D5 . . . . . B4 . . . G4 . . . . .",
};
const char *const secondPhrase[barsPerPattern] = {
    "A4 . . C5 . . E5 . . . . . A5 . G5 .",
    "A5 . . G5 . . F5 . . . . . E5 . F5 .",
    "G5 . . F5 . . D5 . . . . . B4 . D5 .",
    "E5 . . . . . . . D5 . . . B4 . G#4 .",
};
const Chord firstChords[barsPerPattern] = {Am, F, C, G};
const Chord secondChords[barsPerPattern] = {Am, F, G, E};

// The drums of the theme; `fill` ends the pattern with a snare fill.
void ThemeDrums(GdmPattern *pattern, bool fill)
{
    for (int bar = 0; bar < barsPerPattern; ++bar) {
        Kick(pattern, bar, "9...9...9...9...");
        bool last = bar == barsPerPattern - 1;
        Snare(pattern, bar, fill && last ? "....8.......8.67" : "....8.......8...");
        Hats(pattern, bar, "43c343c343c343c4");
    }
}

// One pass of the theme: `second` picks the phrase, `transpose` the key;
// `crash` opens it with a crash (the echo then waits a bar).
GdmPattern Summit(bool second, int transpose, bool crash, bool fill)
{
    GdmPattern pattern{};
    const Chord *chords = second ? secondChords : firstChords;
    for (int bar = 0; bar < barsPerPattern; ++bar) {
        PadBar(&pattern, bar, chords[bar], transpose, themePadVolume);
        BassEighths(&pattern, bar, chords[bar], transpose, bassVolume);
        PluckBar(&pattern, bar, chords[bar], transpose, 26);
    }
    ThemeDrums(&pattern, fill);
    if (crash) Crash(&pattern);
    LeadAndEcho(&pattern, second ? secondPhrase : firstPhrase, transpose, crash ? rowsPerBar : 0);
    return pattern;
}

GdmPattern Dawn(void)
{
    GdmPattern pattern{};
    const char *const rising[barsPerPattern] = {
        ". . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . .",
        "E4 . . . . . . . . . . . . . . .",
        "D4 . . . . . . . E4 . . . . . . .",
    };
    for (int bar = 0; bar < barsPerPattern; ++bar) {
        PadBar(&pattern, bar, firstChords[bar], 0, padVolume);
        BassDrone(&pattern, bar, firstChords[bar], 0, droneVolume);
        ChipBar(&pattern, bar, firstChords[bar], 0, 8 + 4 * bar, 12 + 4 * bar);
    }
    Melody(&pattern, effectsChannel, rising, 0, strings, 0, 0);
    // The tune's speed, set where it starts so that every loop starts alike.
    Effect(&pattern, 0, leadChannel, gdmSetSpeed, tuneSpeed);
    Effect(&pattern, 0, effectsChannel, gdmSetTempo, tuneBpm);
    return pattern;
}

GdmPattern FirstLight(void)
{
    GdmPattern pattern{};
    // The strings hold the E struck at the end of the dawn across the change.
    const char *const climbing[barsPerPattern] = {
        ". . . . . . . . . . . . . . . .",
        "F4 . . . . . . . . . . . . . . .",
        "G4 . . . . . . . . . . . . . . .",
        "B4 . . . . . . . D5 . . . . . . .",
    };
    for (int bar = 0; bar < barsPerPattern; ++bar) {
        PadBar(&pattern, bar, firstChords[bar], 0, padVolume);
        if (bar < 3) BassDrone(&pattern, bar, firstChords[bar], 0, droneVolume);
        else BassOffbeats(&pattern, bar, firstChords[bar], 0, bassVolume - 6);
        PluckBar(&pattern, bar, firstChords[bar], 0, 16 + 4 * bar);
        Hats(&pattern, bar, bar < 3 ? "..3...3...3...3." : "..3...3...3.2.33");
    }
    Melody(&pattern, effectsChannel, climbing, 0, strings, 0, 0);
    return pattern;
}

// The climb's E: a bar on the beat, then the snare roll.
void ClimbTopBar(GdmPattern *pattern, int bar, bool roll)
{
    BassOffbeats(pattern, bar, E, 0, bassVolume - 4);
    PluckBar(pattern, bar, E, 0, 26);
    Kick(pattern, bar, "9...9...9...9...");
    Snare(pattern, bar, roll ? "5...5...6.6.7789" : "....7.......7...");
    Hats(pattern, bar, "2232a2322232a232");
}

constexpr int climbBars = 3;
constexpr int pulseRows = rowsPerBar + rowsPerBeat;

// F G Am: the drums and the riser start.
GdmPattern Climb(void)
{
    GdmPattern pattern{};
    const Chord chords[climbBars] = {F, G, Am};
    for (int bar = 0; bar < climbBars; ++bar) {
        PadBar(&pattern, bar, chords[bar], 0, climbPadVolume);
        BassOffbeats(&pattern, bar, chords[bar], 0, bassVolume - 4);
        PluckBar(&pattern, bar, chords[bar], 0, 26);
        Kick(&pattern, bar, "9...9...9...9...");
        Snare(&pattern, bar, "....7.......7...");
        Hats(&pattern, bar, bar < 2 ? "..3...3...3...3." : "2232a2322232a232");
    }
    RiserRows(&pattern, 0, climbBars * rowsPerBar, true);
    EndAfter(&pattern, climbBars * rowsPerBar);
    return pattern;
}

// E under the picture's pulses: the last beat of a bar on the beat, then the
// bar of the snare roll; the riser goes on up to its top, the pad holds the
// chord and lets it go on the last row.
GdmPattern Pulse(void)
{
    GdmPattern bars{};
    ClimbTopBar(&bars, 0, false);
    ClimbTopBar(&bars, 1, true);
    GdmPattern pattern{};
    const int from = 2 * rowsPerBar - pulseRows;
    for (int row = 0; row < pulseRows; ++row) {
        for (int channel = 0; channel < ascensioChannelCount; ++channel) {
            pattern.cells[row][channel] = bars.cells[from + row][channel];
        }
    }
    Play(&pattern, 0, padChannel, PadRoot(E, 0), majorPadSample, climbPadVolume);
    Effect(&pattern, pulseRows - 1, padChannel, gdmVolumeSlide, padRelease);
    RiserRows(&pattern, 0, pulseRows, false);
    EndAfter(&pattern, pulseRows);
    return pattern;
}

GdmPattern Plateau(void)
{
    GdmPattern pattern{};
    const Chord chords[barsPerPattern] = {F, G, Em, Am};
    const char *const gliding[barsPerPattern] = {
        "A4 . . . . . . . C5 . . . . . . .",
        "~D5 . . . . . . . B4 . . . . . . .",
        "~E5 . . . . . . . G5 . . . . . . .",
        "~A5 . . . . . . . . . . . E5 . . .",
    };
    for (int bar = 0; bar < barsPerPattern; ++bar) {
        PadBar(&pattern, bar, chords[bar], 0, padVolume - 4);
        BassGlide(&pattern, bar, chords[bar], 0, bassVolume - 18, bar > 0);
        ChipBar(&pattern, bar, chords[bar], 0, 16, 16);
        Hats(&pattern, bar, "..2...2...2...2.");
    }
    Melody(&pattern, leadChannel, gliding, 0, lead, 0, 0);
    Melody(&pattern, effectsChannel, gliding, 0, echo, echoDelay, 0);
    return pattern;
}

GdmPattern SecondClimb(void)
{
    GdmPattern pattern{};
    const Chord chords[barsPerPattern] = {F, G, A, A};
    const char *const rising[barsPerPattern] = {
        "> . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . .",
        "E4 . . . A4 . . . C#5 . . . E5 . . .",
        "F#5 . . . . . . . E5 . . . . . . .",
    };
    for (int bar = 0; bar < barsPerPattern; ++bar) {
        PadBar(&pattern, bar, chords[bar], 0, climbPadVolume);
        BassOffbeats(&pattern, bar, chords[bar], 0, bassVolume - 4);
        PluckBar(&pattern, bar, chords[bar], 0, 26);
        Kick(&pattern, bar, bar < 2 ? "9.......9......." : "9...9...9...9...");
        if (bar == 2) Snare(&pattern, bar, "....7.......7...");
        if (bar == 3) Snare(&pattern, bar, "5...5...6.6.7789");
        Hats(&pattern, bar, bar < 2 ? "..3...3...3...3." : "2232a2322232a232");
    }
    Riser(&pattern);
    Melody(&pattern, leadChannel, rising, 0, lead, 0, 0);
    return pattern;
}

GdmPattern Descent(void)
{
    GdmPattern pattern{};
    const Chord chords[barsPerPattern] = {G, A, F, G};
    const char *const falling[barsPerPattern] = {
        "B4 . . . . . . . D5 . . . . . . .",
        "C#5 . . . . . . . . . . . E5 . . .",
        "C5 . . . . . . . A4 . . . . . . .",
        "B4 . . . > . . . . . . . . . . .",
    };
    for (int bar = 0; bar < barsPerPattern; ++bar) {
        PadBar(&pattern, bar, chords[bar], 0, padVolume);
        if (bar < 2) {
            BassEighths(&pattern, bar, chords[bar], 0, bassVolume - 4);
            PluckBar(&pattern, bar, chords[bar], 0, 24 - 4 * bar);
            Kick(&pattern, bar, "8...8...8...8...");
        } else {
            BassDrone(&pattern, bar, chords[bar], 0, droneVolume);
            ChipBar(&pattern, bar, chords[bar], 0, 28 - 8 * (bar - 2), 20 - 8 * (bar - 2));
        }
        if (bar < 3) Hats(&pattern, bar, bar == 0 ? "43c343c343c343c4" : bar == 1 ? "2.b.2.b.2.b.2.b." : "..2...2...1...1.");
    }
    PadFade(&pattern, 3);
    Crash(&pattern);
    Melody(&pattern, leadChannel, falling, 0, lead, 0, 0);
    Melody(&pattern, effectsChannel, falling, 0, echo, echoDelay, rowsPerBar);
    return pattern;
}
constexpr int duskBars = 3;

// Am F G: the pad, the drone and a chip arpeggio that falls to the dawn's
// level, so the loop back to the dawn is no change of level; the pad sinks
// over the last half bar, as at the end of the descent.
GdmPattern Dusk(void)
{
    GdmPattern pattern{};
    const Chord chords[duskBars] = {Am, F, G};
    for (int bar = 0; bar < duskBars; ++bar) {
        PadBar(&pattern, bar, chords[bar], 0, padVolume);
        BassDrone(&pattern, bar, chords[bar], 0, droneVolume);
        ChipBar(&pattern, bar, chords[bar], 0, 20 - 4 * bar, 16 - 4 * bar);
        if (bar < 2) Hats(&pattern, bar, "..2...2...1...1.");
    }
    PadFade(&pattern, duskBars - 1);
    EndAfter(&pattern, duskBars * rowsPerBar);
    return pattern;
}

enum Pattern {
    dawn, firstLight, climb, pulse, summitA1, summitA2, summitA3, plateau, secondClimb, summitB1, summitB2, descent, dusk
};

struct Order {
    Pattern pattern;
    AscensioSection section;
};

const Order arrangement[] = {
    {dawn, introSection},       {firstLight, introSection}, {climb, buildSection},
    {pulse, buildSection},      {summitA1, themeSection},   {summitA2, themeSection},
    {summitA3, themeSection},   {summitA2, themeSection},   {plateau, breakSection},
    {secondClimb, buildSection}, {summitB1, themeSection},  {summitB2, themeSection},
    {descent, outroSection},    {dusk, outroSection},
};
}  // namespace

std::vector<AscensioSection> AscensioArrangement(void)
{
    std::vector<AscensioSection> sections;
    for (const Order &order : arrangement) sections.push_back(order.section);
    return sections;
}

namespace {
// The header of the tune and of its level reference: the title, the
// channels' panning, full master volume, the starting speed.
GdmModule AscensioHeader(void)
{
    GdmModule module = EmptyGdmModule();
    module.title = "Ascensio";
    module.musician = "Keltor / Grimhold";
    // Left to right: kick, snare, hats, bass, pad, arpeggio, lead, effects.
    const uint8_t panning[ascensioChannelCount] = {8, 7, 12, 8, 3, 13, 8, 2};
    for (int channel = 0; channel < ascensioChannelCount; ++channel) module.panning[channel] = panning[channel];
    module.masterVolume = 64;
    module.tempo = tuneSpeed;
    module.bpm = tuneBpm;
    module.originalFormat = 3;   // played by the rules of a Scream Tracker 3 module
    module.samples = AscensioSamples();
    return module;
}
}  // namespace

GdmModule ComposeAscensio(void)
{
    GdmModule module = AscensioHeader();
    // In the order of the Pattern names.
    module.patterns = {
        Dawn(),
        FirstLight(),
        Climb(),
        Pulse(),
        Summit(false, 0, true, false),
        Summit(true, 0, false, false),
        Summit(false, 0, false, true),
        Plateau(),
        SecondClimb(),
        Summit(false, 2, true, false),
        Summit(true, 2, false, true),
        Descent(),
        Dusk(),
    };
    for (const Order &order : arrangement) module.orders.push_back(static_cast<uint8_t>(order.pattern));
    return module;
}

std::vector<double> AscensioOrderStarts(int rateHz)
{
    GdmModule module = ComposeAscensio();
    std::vector<double> starts;
    double seconds = 0;
    int speed = module.tempo;
    int bpm = module.bpm;
    for (uint8_t order : module.orders) {
        starts.push_back(seconds);
        const GdmPattern &pattern = module.patterns[order];
        for (int row = 0; row < gdmRows; ++row) {
            bool last = false;
            for (int channel = 0; channel < gdmChannels; ++channel) {
                for (const GdmEffect &e : pattern.cells[row][channel].effects) {
                    if (e.command == gdmSetSpeed) speed = e.param;
                    if (e.command == gdmSetTempo) bpm = e.param;
                    if (e.command == gdmPatternBreak) last = true;
                }
            }
            // A tick lasts 2.5 / bpm seconds.
            double tick = 2.5 / bpm;
            if (rateHz > 0) tick = std::floor(tick * rateHz) / rateHz;
            seconds += speed * tick;
            if (last) break;
        }
    }
    starts.push_back(seconds);
    return starts;
}

GdmModule ComposeLevelReference(void)
{
    GdmModule module = AscensioHeader();
    module.title = "Ascensio level reference";
    module.masterVolume = 64;   // full, whatever the tune's: a player that honours it then adds nothing
    // An A minor chord spread over the channels, so no two voices are in phase.
    const char *const tones[ascensioChannelCount] = {"A3", "C4", "E4", "A4", "C5", "E5", "A5", "E3"};
    GdmPattern pattern{};
    for (int channel = 0; channel < ascensioChannelCount; ++channel) {
        GdmCell &cell = At(&pattern, 0, channel);
        cell.note = GdmNote(NoteNumber(tones[channel]) / 12, NoteNumber(tones[channel]) % 12);
        cell.sample = minorPadSample;
        cell.effects[volumeSlot] = {gdmSetVolume, 24};
    }
    module.patterns = {pattern};
    module.orders = {0};
    return module;
}
