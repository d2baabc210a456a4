// The intro's tune, "ascensio.gdm": its synthesised instruments and its score.
#pragma once
#include <vector>

#include "tools/common/gdm_writer.h"

// Sample numbers as the patterns use them (1 to ascensioSampleCount).
enum AscensioSample {
    kickSample = 1,
    snareSample,
    closedHatSample,
    openHatSample,
    crashSample,
    bassSample,
    minorPadSample,
    majorPadSample,
    stringsSample,
    leadSample,
    pluckSample,
    chipSample,
    riserSample,
    ascensioSampleCount = riserSample,
};

// The channels of the tune, left to right in the pattern.
enum AscensioChannel {
    kickChannel,
    snareChannel,
    hatChannel,
    bassChannel,
    padChannel,
    arpChannel,
    leadChannel,
    effectsChannel,   // strings, riser, crash and the lead's echo
    ascensioChannelCount,
};

// The parts of the arrangement, as a listener hears them.
enum AscensioSection {
    introSection,
    buildSection,
    themeSection,
    breakSection,
    outroSection,
};

// The section that each order of the tune belongs to, in order.
std::vector<AscensioSection> AscensioArrangement(void);

// The instruments, in sample-number order; the same every time.
std::vector<GdmSample> AscensioSamples(void);

// The whole module, the same every time.
GdmModule ComposeAscensio(void);

// Where each order of the tune starts, in seconds from its first row, as
// the module's rows, pattern breaks, speed and tempo time them (one pass);
// then the end of the pass. A player mixing at `rateHz` makes each tick a
// whole number of frames (2.5 / bpm seconds, rounded down), as libopenmpt
// does; 0 for exact ticks.
std::vector<double> AscensioOrderStarts(int rateHz);

// A module that measures a player's own mixing level: one pattern in which
// every channel of the tune, at the tune's panning, holds a pad chord tone
// at one volume. Two players' loudness on it differs by what their mixers
// add, whatever the tune's score does.
GdmModule ComposeLevelReference(void);
