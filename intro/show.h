// The intro as the stand-in runs it (platform/show.h).
#pragma once

#include "platform/show.h"

// The intro: IntroMain and its chapters.
const ShowProgram *IntroShow(void);
