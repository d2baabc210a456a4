// The show's chapters: the steps of the timeline in scenes.cpp, each found
// by what it does first to the PC, so that a key that shortens a scene moves
// the later chapters with it.
#include "intro/chapters.h"

const ChapterCue showChapters[showChapterCount] = {
    // The switch to mode 13h: the first frame.
    {"throb", "the cube throbbing in", cueShowStart, nullptr, 1, cueAny, false},
    // The second scene sets the fire palette again (the first scene's set
    // comes after the switch).
    {"alight", "the screen alight", cuePaletteLoad, nullptr, 2, cueAny, false},
    // The burn-out's frames are the first that wait for no retrace.
    {"dying", "the fire dying", cueUnpacedFlip, nullptr, 1, cueAny, false},
    // The ray fan's blue palette.
    {"fan", "the ray fan", cuePaletteLoad, nullptr, 1, cueAny, false},
    // The circle's 500 frames each test the keyboard once; the wave's first
    // test is the 501st. A key waiting ends the circle and leaves the wave out.
    {"wave", "the wave", cueKeyTest, nullptr, 501, cueAny, true},
    // The spinning cube's yellow palette.
    {"cube", "the yellow cube", cuePaletteLoad, nullptr, 1, cueAny, false},
    // The picture pulses load the board, unless a key is waiting.
    {"pulses", "the board pulses", cueFileOpen, "green_ic.dat", 1, cueAny, true},
    // The credits load the glyph sheet.
    {"credits", "the credits", cueFileOpen, "quik12b.dat", 1, cueAny, false},
    // The credits begin with the board and its palette, and the ripple too,
    // each before its first key test; a page of credit lines done reloads the
    // board before its retrace wait.
    {"ripple", "the ripple", cuePaletteLoad, nullptr, 2, cueKeyTest, false},
};
