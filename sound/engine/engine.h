// The music engine: sound-device drivers, modules and playback, behind the
// operations the intro calls. Every operation first writes its "engine" line
// to the trace, whatever it then does.
//
// The engine plays modules with the module player (libopenmpt) into the
// stand-in's audio output (platform/audio.h), pulled from the audio thread.
// Driver files are data describing the output (sound/engine/driver_format.h);
// nothing in them is executed.
//
// Results of EngineLoadDriver:
//   0  driver loaded, device open (paused until EngineStartOutput)
//   5  the entry points are bad: fewer than two, the entry table or a record
//      outside the image, or a record not of its kind
//   6  the audio device cannot be opened or started
//   8  no memory for the mixing buffer
//   9  no memory for the driver image
//   10 the file is missing or cannot be read as a file, or its
//      identification text is wrong (or the file ends inside it)
//   11 the file ends before its entry table or before the end of its image,
//      or reading it fails, or it holds more than 64 MiB (refused unread)
//   13 the start record asks for an output the engine cannot make (a rate
//      range outside 4000 to 65535 Hz or empty, a buffer range outside 64 to
//      32768 frames or empty, channels not 1 or 2, bits not 8 or 16)
// Results of EngineLoadModule (in the flag word):
//   0  module held
//   1  recognised but corrupt or truncated (the player cannot take it, or a
//      GDM's parts lie outside the file, or its panning map holds a value
//      other than 0 to 16 and 255)
//   2  not a module the player recognises (an empty file included), or a
//      file of more than 64 MiB (refused unread)
//   3  a GDM header ("GDM" FEh) whose format ID is not "GMFS" version 1.0,
//      or whose end-of-text bytes are wrong
//   4  no memory for the module
//   5  a GDM sample whose data is packed (the engine cannot unpack it)
#pragma once
#include <cstdint>
#include <cstdio>

// 164 bytes that EngineLoadModule fills; bytes 82 to 113 are the channel
// table, one byte per channel, 255 for a channel the module does not use.
// The rest, all little-endian, zero where a format has no such value:
//   0      1  1 for a GDM module, 2 for any other format the player reads
//   1..32     the title, zero filled
//   33..64    the musician, zero filled
//   65..68    the format's short name from the player ("gdm", "s3m", ...)
//   69..70    orders   71..72 patterns   73..74 samples   75..76 instruments
//   77        ticks per row at the start   78  beats per minute (255 at most)
//   79        master volume 0 to 64 (64 for formats without one)
//   80..81    channels the player mixes
//   82..113   channel table: a GDM's panning map (0 to 15, 16 surround, 255
//             unused); for other formats 8 (centre) for the first channels
//             the player mixes, 255 for the rest
//   114..117  length of one pass through the song in milliseconds
//   118..121  the module's size in bytes
struct ModuleHeader {
    uint8_t bytes[164];
};
constexpr int moduleChannelTable = 82;
constexpr int moduleChannelCount = 32;

// Loads and starts the driver in `fileName` at `position`. `rateSetting`
// (45: kHz) and `bufferSetting` (4096: the mixing buffer in bytes, 1,024
// frames of 16-bit stereo) are the output the
// intro asks for; the driver's limits and then the device decide what is
// used. The three settings are left as they are (the stand-in's card needs
// none of them). A driver already held is unloaded first. Result 0, or a
// driver error code (above).
uint16_t EngineLoadDriver(const char *fileName, uint32_t position, uint8_t rateSetting, uint16_t bufferSetting,
                          int16_t *basePort, int16_t *irqLine, int16_t *dmaChannel);

// 1 when an expanded-memory manager is present, else 0. The stand-in PC has
// none: always 0.
uint16_t EngineEmsPresent(void);

// Loads the module from `file` at `position` to its end; `flag` holds the
// EMS flag on entry (not needed: all memory is ordinary) and the result (0,
// or a module error code above) on return. A module already held is freed
// first. Without a driver nothing happens, `flag` and `header` included.
void EngineLoadModule(FILE *file, uint32_t position, uint16_t *flag, ModuleHeader *header);

// Starts output for `channels` channels: the device pulls, and the module's
// channels from `channels` on are left out of the mix from the player's next
// tick (0: silence).
// `second` (channels for sound effects) is 0; the engine has none. Result 0,
// or 1 without a driver.
uint16_t EngineStartOutput(uint8_t channels, uint8_t second);

// Starts the module from its beginning; it plays in the background, looping,
// until stopped.
void EngineStartMusic(void);

// Music volume 0 to 64 (higher counts as 64): the loudness is volume / 64 of
// the full, reached by a ramp of at most 5 ms, so a change never clicks.
// Kept across modules; 64 at start.
void EngineSetMusicVolume(uint8_t volume);

// Each does nothing when there is nothing to stop, free or unload, and
// nothing at all without a driver. EngineUnloadDriver also frees a module
// still held; once it returns, no audio thread is left.
void EngineStopMusic(void);
void EngineStopOutput(void);
void EngineFreeModule(void);
void EngineUnloadDriver(void);
