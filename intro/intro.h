// The whole program, once the stand-in PC is running.
#pragma once

// Runs start-up, the show and shutdown; `argumentCount` is main's argc (only
// the count matters). Does not return.
[[noreturn]] void IntroMain(int argumentCount);
