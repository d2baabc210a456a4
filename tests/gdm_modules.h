// Small modules for the music tests, built with the GDM writer.
#pragma once

#include "tools/common/gdm_writer.h"

// One pattern, one channel (in the middle), one note of sample 1 at row 0.
inline GdmModule OneNote(GdmSample sample)
{
    GdmModule m = EmptyGdmModule();
    m.panning[0] = 8;
    m.orders = {0};
    m.patterns.resize(1);
    m.patterns[0].cells[0][0].note = GdmNote(4, 0);
    m.patterns[0].cells[0][0].sample = 1;
    m.samples.push_back(sample);
    return m;
}
