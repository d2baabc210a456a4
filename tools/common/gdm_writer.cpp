// The module writer: GDM files from a description in code.
//
// Layout written: the 157-byte header, the order list, the sample headers
// (62 bytes each), the patterns, then the sample data, all little-endian.
// Sample data is unsigned PCM, as the format stores it.
#include "tools/common/gdm_writer.h"

#include <cstdio>
#include <cstring>

namespace {
// Serialises a GdmModule into one growing byte vector and optionally saves it. WriteGdm checks the
// counts, samples and panning map first, then appends the header with zeros for the section
// offsets, and patches each offset with the current size when its section begins. The Put helpers
// append at the end, while the Set helpers overwrite bytes already there. PutPattern uses the same
// trick for its length word and does its own checks as it goes, so a module can still be refused
// halfway through. Failures travel up as false, with the reason set by Fail.
void Put8(std::vector<uint8_t> *out, uint32_t value)
{
    out->push_back(static_cast<uint8_t>(value));
}

void Put16(std::vector<uint8_t> *out, uint32_t value)
{
    Put8(out, value);
    Put8(out, value >> 8);
}

void Put32(std::vector<uint8_t> *out, uint32_t value)
{
    Put16(out, value);
    Put16(out, value >> 16);
}

void Set16(std::vector<uint8_t> *out, size_t at, uint32_t value)
{
    (*out)[at] = static_cast<uint8_t>(value);
    (*out)[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Set32(std::vector<uint8_t> *out, size_t at, uint32_t value)
{
    Set16(out, at, value);
    Set16(out, at + 2, value >> 16);
}

// A text field of `size` bytes, cut or padded with zeros.
void PutText(std::vector<uint8_t> *out, const std::string &text, size_t size)
{
    // Text that fills the field has no terminating zero; a reader has to stop at `size`.
    for (size_t i = 0; i < size; ++i) Put8(out, i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// Must agree with the effect test in PutPattern: a cell that passes as non-empty there has to
// yield a note, a sample or at least one effect, or its channel byte would carry no flag.
bool CellIsEmpty(const GdmCell &cell)
{
    if (cell.note != 0 || cell.sample != 0) return false;
    for (const GdmEffect &e : cell.effects) {
        if (e.command != gdmNoEffect || e.param != 0) return false;
    }
    return true;
}

bool Fail(std::string *error, const std::string &why)
{
    // `error` may be null when the caller does not want the reason. The constant false lets
    // callers write `return Fail(...)`.
    if (error) *error = why;
    return false;
}

// Appends one pattern: its length word (counting itself), then each row's
// channel entries and the row's end byte 0.
bool PutPattern(std::vector<uint8_t> *out, const GdmPattern &pattern, size_t sampleCount, int index,
                std::string *error)
{
    size_t start = out->size();
    // Placeholder for the length word, patched once the rows are written. A pattern with no cells
    // in use comes to 2 + 64 = 66 bytes.
    Put16(out, 0);
    for (int row = 0; row < gdmRows; ++row) {
        for (int channel = 0; channel < gdmChannels; ++channel) {
            const GdmCell &cell = pattern.cells[row][channel];
            if (CellIsEmpty(cell)) continue;
            // Sample numbers count from 1, so one equal to sampleCount is valid, and 0 passes as
            // "no sample".
            if (cell.sample > sampleCount) {
                return Fail(error, "pattern " + std::to_string(index) + " row " + std::to_string(row) +
                                       " uses sample " + std::to_string(cell.sample) + " of " +
                                       std::to_string(sampleCount));
            }
            // Slot numbers of the effects in use, gathered first because the channel byte needs to
            // know whether there are any, and each effect byte whether another follows.
            int effects[4];
            int effectCount = 0;
            for (int slot = 0; slot < 4; ++slot) {
                const GdmEffect &e = cell.effects[slot];
                // A larger number would spill into bit 5, the "more follows" flag, and the slot
                // bits above it.
                if (e.command > 0x1F) {
                    return Fail(error, "pattern " + std::to_string(index) + " has effect number " +
                                           std::to_string(e.command) + " above 31");
                }
                if (e.command != gdmNoEffect || e.param != 0) effects[effectCount++] = slot;
            }
            bool noteAndSample = cell.note != 0 || cell.sample != 0;
            // The channel takes the low five bits. Channel 5 with a note and an effect gives 0x05
            // | 0x20 | 0x40 = 0x65. A non-empty cell sets at least one flag, so even channel 0
            // cannot produce the 0 that ends a row.
            Put8(out, static_cast<uint32_t>(channel) | (noteAndSample ? 0x20u : 0u) | (effectCount ? 0x40u : 0u));
            if (noteAndSample) {
                Put8(out, cell.note);
                Put8(out, cell.sample);
            }
            for (int i = 0; i < effectCount; ++i) {
                const GdmEffect &e = cell.effects[effects[i]];
                bool more = i + 1 < effectCount;
                // The top two bits keep the original slot, so gaps survive. Volume slide in slot 0
                // followed by set speed in slot 2 gives 0x0A | 0x20 = 0x2A, then 0x0F | 0x80 =
                // 0x8F.
                Put8(out, e.command | (more ? 0x20u : 0u) | static_cast<uint32_t>(effects[i] << 6));
                Put8(out, e.param);
            }
        }
        Put8(out, 0);
    }
    // At most 11 bytes a cell: a pattern always fits its 16-bit length.
    Set16(out, start, static_cast<uint32_t>(out->size() - start));
    return true;
}

bool CheckSample(const GdmSample &s, size_t index, std::string *error)
{
    std::string which = "sample " + std::to_string(index + 1);
    // Widened to 64 bits before doubling, so the limit test cannot wrap. Passing it means the
    // length fits the 32-bit field in the sample header.
    uint64_t bytes = static_cast<uint64_t>(s.frames.size()) * (s.sixteenBit ? 2 : 1);
    if (bytes > 0xFFFFFFFFull) return Fail(error, which + " is too long");
    // The strict first comparison also refuses empty loops, and with them looping on a sample
    // without frames. Loop bounds are ignored when `loop` is off.
    if (s.loop && !(s.loopBegin < s.loopEnd && s.loopEnd <= s.frames.size())) {
        return Fail(error, which + " loops outside its " + std::to_string(s.frames.size()) + " frames");
    }
    if (s.volume > 64 && s.volume != gdmNoVolume) return Fail(error, which + " has a volume above 64");
    if (s.panning > gdmSurround && s.panning != gdmNoPanning) return Fail(error, which + " has a panning above 16");
    return true;
}
}  // namespace

GdmModule EmptyGdmModule(void)
{
    // The panning map is the one member without a default, hence the memset. The three lists start
    // empty, so WriteGdm refuses the result until orders, patterns and samples are added.
    GdmModule module;
    std::memset(module.panning, gdmUnusedChannel, sizeof module.panning);
    return module;
}

bool WriteGdm(const GdmModule &module, std::vector<uint8_t> *bytes, std::string *error)
{
    // The three counts are stored in one byte as count - 1: 256 becomes 255, while 0 would wrap to
    // 255 as well, so empty lists are refused here.
    if (module.orders.empty() || module.orders.size() > 256) return Fail(error, "a module needs 1 to 256 orders");
    if (module.patterns.empty() || module.patterns.size() > 256) return Fail(error, "a module needs 1 to 256 patterns");
    if (module.samples.empty() || module.samples.size() > 256) return Fail(error, "a module needs 1 to 256 samples");
    if (module.masterVolume > 64) return Fail(error, "the master volume is above 64");
    for (size_t i = 0; i < module.samples.size(); ++i) {
        if (!CheckSample(module.samples[i], i, error)) return false;
    }
    for (int c = 0; c < gdmChannels; ++c) {
        uint8_t p = module.panning[c];
        if (p > gdmSurround && p != gdmUnusedChannel) {
            return Fail(error, "channel " + std::to_string(c) + " has panning " + std::to_string(p));
        }
    }

    // Built in a local vector and moved out at the end, so `bytes` stays untouched on failure.
    std::vector<uint8_t> out;
    out.insert(out.end(), {'G', 'D', 'M', 0xFE});
    PutText(&out, module.title, 32);
    PutText(&out, module.musician, 32);
    out.insert(out.end(), {13, 10, 26});
    out.insert(out.end(), {'G', 'M', 'F', 'S'});
    Put8(&out, 1);    // format version 1.0
    Put8(&out, 0);
    Put16(&out, 0);   // tracker ID, then its version
    Put8(&out, 1);
    Put8(&out, 0);
    out.insert(out.end(), module.panning, module.panning + gdmChannels);
    Put8(&out, module.masterVolume);
    Put8(&out, module.tempo);
    Put8(&out, module.bpm);
    Put16(&out, module.originalFormat);
    // The fields before this one take 118 bytes, so this placeholder begins at offset 118. Adding
    // or reordering header fields would shift the places that the Set32 calls below patch.
    Put32(&out, 0);   // order offset, filled in below
    Put8(&out, static_cast<uint32_t>(module.orders.size() - 1));
    Put32(&out, 0);   // pattern offset
    Put8(&out, static_cast<uint32_t>(module.patterns.size() - 1));
    Put32(&out, 0);   // sample header offset
    Put32(&out, 0);   // sample data offset
    Put8(&out, static_cast<uint32_t>(module.samples.size() - 1));
    Put32(&out, 0);   // no song message, scrolly script or text graphic
    Put32(&out, 0);
    Put32(&out, 0);
    Put16(&out, 0);
    Put32(&out, 0);
    Put16(&out, 0);

    Set32(&out, gdmOrderOffsetField, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), module.orders.begin(), module.orders.end());

    Set32(&out, gdmSampleHeaderOffsetField, static_cast<uint32_t>(out.size()));
    for (const GdmSample &s : module.samples) {
        PutText(&out, s.name, 32);
        PutText(&out, s.fileName, 12);
        Put8(&out, 0);   // EMS handle, the player's business
        // The length is in bytes, whereas the loop bounds that follow are in frames.
        Put32(&out, static_cast<uint32_t>(s.frames.size() * (s.sixteenBit ? 2 : 1)));
        Put32(&out, s.loop ? s.loopBegin : 0);
        // The format keeps the loop's end one further on than the frame after it.
        Put32(&out, s.loop ? s.loopEnd + 1 : 0);
        // The flags tell whether the volume and panning bytes below count, as both are written
        // either way. A looped 16-bit sample with volume 64 and no panning gives 0x01 | 0x02 |
        // 0x04 = 0x07.
        uint32_t flags = (s.loop ? 0x01u : 0u) | (s.sixteenBit ? 0x02u : 0u) |
                         (s.volume != gdmNoVolume ? 0x04u : 0u) | (s.panning != gdmNoPanning ? 0x08u : 0u);
        Put8(&out, flags);
        Put16(&out, s.c4Hz);
        Put8(&out, s.volume);
        Put8(&out, s.panning);
    }

    Set32(&out, gdmPatternOffsetField, static_cast<uint32_t>(out.size()));
    for (size_t i = 0; i < module.patterns.size(); ++i) {
        if (!PutPattern(&out, module.patterns[i], module.samples.size(), static_cast<int>(i), error)) return false;
    }

    Set32(&out, gdmSampleDataOffsetField, static_cast<uint32_t>(out.size()));
    // Samples follow each other without gaps in header order. Only the start of the first is
    // stored, so the others are found by adding up the lengths.
    for (const GdmSample &s : module.samples) {
        for (int16_t v : s.frames) {
            // Flipping the top bit turns signed into unsigned: -32768 becomes 0, 0 becomes 0x8000
            // and 32767 becomes 0xFFFF. The 8-bit form keeps the high byte, so silence is 0x80.
            uint16_t u = static_cast<uint16_t>(static_cast<uint16_t>(v) ^ 0x8000u);
            if (s.sixteenBit) Put16(&out, u);
            else Put8(&out, u >> 8);
        }
    }
    // The offsets were narrowed to 32 bits before this test, but none exceeds the final size, so
    // passing it proves them all intact.
    if (out.size() > 0xFFFFFFFFull) return Fail(error, "the module is larger than 4 GB");
    *bytes = std::move(out);
    return true;
}

bool WriteGdmFile(const GdmModule &module, const char *path, std::string *error)
{
    std::vector<uint8_t> bytes;
    // Encoding comes before fopen, so a refused module leaves an existing file at `path` as it
    // was.
    if (!WriteGdm(module, &bytes, error)) return false;
    FILE *file = std::fopen(path, "wb");
    if (!file) return Fail(error, std::string("cannot write ") + path);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing can fail when buffered data is flushed, so its result counts too; it stands first so
    // that it runs even after a short write.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) return Fail(error, std::string("cannot write ") + path);
    return true;
}
