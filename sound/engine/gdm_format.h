// The GDM module format: the places in its file that the engine and the
// module writer both know. Numbers are little-endian.
#pragma once

constexpr int gdmHeaderBytes = 157;
constexpr int gdmIdOffset = 0;             // "GDM" FEh
constexpr int gdmTitleOffset = 4;          // 32 bytes
constexpr int gdmMusicianOffset = 36;      // 32 bytes
constexpr int gdmEofOffset = 68;           // 13, 10, 26
constexpr int gdmFormatIdOffset = 71;      // "GMFS"
constexpr int gdmFormatVersionOffset = 75; // major 1, minor 0
constexpr int gdmTrackerOffset = 77;       // tracker ID (2), its version (2)
constexpr int gdmPanMapOffset = 81;        // 32 bytes: 0 to 15, 16 surround, 255 unused
constexpr int gdmMasterVolumeOffset = 113;
constexpr int gdmTempoOffset = 114;        // ticks per row
constexpr int gdmBpmOffset = 115;
constexpr int gdmOriginalFormatOffset = 116;
constexpr int gdmOrderOffsetField = 118;   // 32-bit offset, then the last order number
constexpr int gdmLastOrderField = 122;
constexpr int gdmPatternOffsetField = 123; // 32-bit offset, then the last pattern number
constexpr int gdmLastPatternField = 127;
constexpr int gdmSampleHeaderOffsetField = 128;
constexpr int gdmSampleDataOffsetField = 132;
constexpr int gdmLastSampleField = 136;
constexpr int gdmMessageField = 137;       // offset and length of three texts, to byte 156

constexpr int gdmSampleBytes = 62;         // one sample header
constexpr int gdmSampleLengthField = 45;   // 32-bit, in bytes
constexpr int gdmSampleLoopBeginField = 49;
constexpr int gdmSampleLoopEndField = 53;
constexpr int gdmSampleFlagsField = 57;
constexpr int gdmSampleFlagLoop = 0x01;
constexpr int gdmSampleFlag16Bit = 0x02;
constexpr int gdmSampleFlagVolume = 0x04;
constexpr int gdmSampleFlagPanning = 0x08;
constexpr int gdmSampleFlagPacked = 0x10;  // LZW-packed sample data
