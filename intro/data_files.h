// The show's data files by name: what a folder holds to be its data folder.
#pragma once

// The pictures, the music and the sound cards' driver files the show reads.
extern const char *const introDataFiles[];
extern const int introDataFileCount;
