// Starting the stand-in headless inside a test program.
#pragma once
#include <gtest/gtest.h>

#include "platform/machine.h"

// Starts the stand-in with `settings`, headless whatever they say; fails the
// test when it will not start.
inline void StartHeadlessMachine(MachineSettings settings)
{
    settings.display = displayNone;
    char error[256];
    ASSERT_EQ(MachineStart(&settings, error, sizeof error), 1) << error;
}
