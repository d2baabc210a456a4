// The stand-in's own side of the DAC.
#pragma once

// At a power-on after the first: every entry (0, 0, 0), the indices at 0.
void DacPowerOn(void);
