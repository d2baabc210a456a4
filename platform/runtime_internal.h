// The stand-in's own side of the C run-time.
#pragma once

// At a power-on after the first: rand unseeded again.
void RunTimePowerOn(void);
