// The stand-in's own side of the VGA: the start of a run.
#pragma once

// Starts counting flips from 0 (the key script's N counts from here) with no
// retrace waited for yet.
void VideoStart(void);
