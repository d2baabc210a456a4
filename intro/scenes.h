// The show: the fixed timeline of scenes between start-up and shutdown.
#pragma once

// Runs every step of the timeline in order.
void RunScenes(void);
