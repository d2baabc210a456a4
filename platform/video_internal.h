// The stand-in's own side of the VGA: the start of a run.
#pragma once

// Starts with no retrace waited for yet.
void VideoStart(void);

// At a power-on after the first: screen memory all 0 and mode 3 again; the
// window is left open.
void VideoPowerOn(void);
