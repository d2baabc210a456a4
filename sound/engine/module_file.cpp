// The music engine's module reader: a module from an open file, checked and
// handed to the module player, and the ModuleHeader it fills.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sound/engine/engine_internal.h"
#include "sound/engine/gdm_format.h"

namespace {
// Reads a whole module file into memory, tells a GDM from other formats by its first four bytes,
// builds a libopenmpt player from it and describes it in the 164-byte header. ReadModuleFile
// drives the work: ReadAll supplies the bytes, CheckGdm tests a GDM while other formats go through
// libopenmpt's probe, then MakePlayer and FillFromPlayer do the rest. The header is composed in a
// local buffer and handed over only on success.
constexpr uint8_t unusedChannel = 255;

uint32_t Word(const uint8_t *at)
{
    return static_cast<uint32_t>(at[0] | (at[1] << 8));
}

uint32_t Long(const uint8_t *at)
{
    return Word(at) | (Word(at + 2) << 16);
}

void PutWord(uint8_t *at, uint64_t value)
{
    // A value too large is stored as the highest one, not cut to its low bits: 70,000 becomes
    // 65,535 rather than 4,464.
    value = std::min<uint64_t>(value, 0xFFFF);
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void PutLong(uint8_t *at, uint64_t value)
{
    value = std::min<uint64_t>(value, 0xFFFFFFFFu);
    // The mask is needed because PutWord would clamp the whole value to FFFFh; 0x12345678 is
    // stored as 78 56 34 12.
    PutWord(at, value & 0xFFFF);
    PutWord(at + 2, value >> 16);
}

// Reads the file from `position` to its end into a new block (std::free).
// Returns 0, 4 when memory runs out, 1 on a read error, 2 (not a module) for
// a file that holds more than largestFileBytes: refused unread when its size
// says so, else as soon as the reading passes the bound.
uint16_t ReadAll(FILE *file, uint32_t position, uint8_t **data, size_t *size)
{
    *data = nullptr;
    *size = 0;
    if (FileTooLarge(file, position)) return 2;
    if (std::fseek(file, static_cast<long>(position), SEEK_SET) != 0) return 1;
    size_t capacity = 0;
    uint8_t *block = nullptr;
    while (true) {
        if (*size == capacity) {
            // The block doubles from 64 KiB, but stops one byte above the bound: a file of exactly
            // 64 MiB still gets room for the read that finds its end, and one byte more shows that
            // the file is too large.
            capacity = std::min<size_t>(capacity ? capacity * 2 : 65536, largestFileBytes + 1);
            // The result goes to a second pointer because a failed realloc leaves the old block
            // allocated, and it must still be freed.
            uint8_t *grown = static_cast<uint8_t *>(std::realloc(block, capacity));
            if (!grown) {
                std::free(block);
                return 4;
            }
            block = grown;
        }
        size_t got = std::fread(block + *size, 1, capacity - *size, file);
        *size += got;
        // Only a read of nothing ends the loop, be it end of file or error; ferror below tells
        // them apart.
        if (got == 0) break;
        if (*size > largestFileBytes) {
            std::free(block);
            *size = 0;
            return 2;
        }
    }
    if (std::ferror(file)) {
        std::free(block);
        *size = 0;
        return 1;
    }
    *data = block;
    return 0;
}

// The length is compared with what remains after the offset, so no sum can overflow. With a size
// of 100, offset 90 takes a length of 10 but not 11.
bool Inside(uint64_t offset, uint64_t length, size_t size)
{
    return offset <= size && length <= size - offset;
}

// The checks of a file that starts with the GDM ID: 0, or a module result.
uint16_t CheckGdm(const uint8_t *d, size_t size)
{
    // The caller has seen only four bytes, so this must precede every read of a header field.
    if (size < static_cast<size_t>(gdmHeaderBytes)) return 1;
    static const uint8_t eof[3] = {13, 10, 26};
    if (std::memcmp(d + gdmEofOffset, eof, 3) != 0 || std::memcmp(d + gdmFormatIdOffset, "GMFS", 4) != 0 ||
        d[gdmFormatVersionOffset] != 1 || d[gdmFormatVersionOffset + 1] != 0) {
        return 3;
    }
    for (int c = 0; c < moduleChannelCount; ++c) {
        uint8_t pan = d[gdmPanMapOffset + c];
        if (pan > 16 && pan != unusedChannel) return 1;
    }
    if (!Inside(Long(d + gdmOrderOffsetField), d[gdmLastOrderField] + 1u, size)) return 1;
    // The header stores the last number, not a count: 0 means one sample, 255 means 256.
    uint32_t samples = d[gdmLastSampleField] + 1u;
    uint32_t headers = Long(d + gdmSampleHeaderOffsetField);
    if (!Inside(headers, static_cast<uint64_t>(samples) * gdmSampleBytes, size)) return 1;
    // The samples' data lies in one run, so the lengths are summed and checked once. 64 bits hold
    // 256 lengths of 32 bits without wrapping.
    uint64_t sampleBytes = 0;
    for (uint32_t s = 0; s < samples; ++s) {
        const uint8_t *h = d + headers + s * gdmSampleBytes;
        if (h[gdmSampleFlagsField] & gdmSampleFlagPacked) return 5;
        sampleBytes += Long(h + gdmSampleLengthField);
    }
    if (!Inside(Long(d + gdmSampleDataOffsetField), sampleBytes, size)) return 1;
    uint64_t at = Long(d + gdmPatternOffsetField);
    // The counter is wider than the field, so that the loop still ends when the last pattern
    // number is 255.
    for (uint32_t p = 0; p <= d[gdmLastPatternField]; ++p) {
        if (!Inside(at, 2, size)) return 1;
        // A pattern's length counts its own two bytes, so less than 2 is corrupt; a length of 0
        // would leave `at` on the same pattern. Adding it gives the next pattern's place.
        uint32_t length = Word(d + at);
        if (length < 2 || !Inside(at, length, size)) return 1;
        at += length;
    }
    return 0;
}

// Copies up to the first zero or `most` bytes and adds no terminator: the rest of the field relies
// on the caller having zeroed it, and a text that fills the field has no zero after it.
void PutText(uint8_t *at, const uint8_t *text, size_t most)
{
    size_t n = 0;
    while (n < most && text[n]) ++n;
    std::memcpy(at, text, n);
}

void PutMeta(uint8_t *at, openmpt_module *player, const char *key, size_t most)
{
    const char *text = openmpt_module_get_metadata(player, key);
    if (text) PutText(at, reinterpret_cast<const uint8_t *>(text), most);
    // libopenmpt allocates the text it returns, so it must be released with the library's own
    // function.
    openmpt_free_string(text);
}

// The player's part of the header: its counts, pace and length.
void FillFromPlayer(uint8_t *h, openmpt_module *player)
{
    PutMeta(h + 65, player, "type", 4);
    // Without the lower limit a negative count would turn into a huge unsigned number and be
    // stored as 65,535.
    PutWord(h + 69, static_cast<uint64_t>(std::max(0, openmpt_module_get_num_orders(player))));
    PutWord(h + 71, static_cast<uint64_t>(std::max(0, openmpt_module_get_num_patterns(player))));
    PutWord(h + 73, static_cast<uint64_t>(std::max(0, openmpt_module_get_num_samples(player))));
    PutWord(h + 75, static_cast<uint64_t>(std::max(0, openmpt_module_get_num_instruments(player))));
    // Speed and tempo are those at the song's start only because nothing has been played yet.
    h[77] = static_cast<uint8_t>(std::clamp(openmpt_module_get_current_speed(player), 0, 255));
    h[78] = static_cast<uint8_t>(std::clamp(openmpt_module_get_current_tempo(player), 0, 255));
    PutWord(h + 80, static_cast<uint64_t>(std::max(0, openmpt_module_get_num_channels(player))));
    double ms = openmpt_module_get_duration_seconds(player) * 1000.0;
    PutLong(h + 114, ms > 0 ? static_cast<uint64_t>(std::llround(ms)) : 0);
}

uint16_t MakePlayer(const uint8_t *data, size_t size, HeldModule *module)
{
    int error = OPENMPT_ERROR_OK;
    openmpt_module_ext *ext = openmpt_module_ext_create_from_memory(
        data, size, openmpt_log_func_silent, nullptr, openmpt_error_func_store, nullptr, &error, nullptr, nullptr);
    // The error code was stored by the error callback, which lets lack of memory be told from a
    // module the player rejects.
    if (!ext) return error == OPENMPT_ERROR_OUT_OF_MEMORY ? 4 : 1;
    module->ext = ext;
    // This handle belongs to `ext` and goes with it; it must not be destroyed by itself.
    module->player = openmpt_module_ext_get_module(ext);
    std::memset(&module->interactive, 0, sizeof module->interactive);
    openmpt_module_ext_get_interface(ext, LIBOPENMPT_EXT_C_INTERFACE_INTERACTIVE, &module->interactive,
                                     sizeof module->interactive);
    module->playerChannels = openmpt_module_get_num_channels(module->player);
    // The music lasts the whole show: the player loops at the song's end.
    openmpt_module_set_repeat_count(module->player, -1);
    return 0;
}
}  // namespace

uint16_t ReadModuleFile(FILE *file, uint32_t position, ModuleHeader *header, HeldModule *module)
{
    module->ext = nullptr;
    module->player = nullptr;
    module->playerChannels = 0;
    uint8_t *data = nullptr;
    size_t size = 0;
    uint16_t result = ReadAll(file, position, &data, &size);
    if (result != 0) return result;

    uint8_t h[sizeof header->bytes];
    std::memset(h, 0, sizeof h);
    PutLong(h + 118, size);
    bool gdm = size >= 4 && std::memcmp(data, "GDM\xFE", 4) == 0;
    if (gdm) {
        // A GDM that fails here is not offered to the probe, so its own result codes, such as 3
        // and 5, reach the caller.
        result = CheckGdm(data, size);
        if (result == 0) {
            h[0] = 1;
            PutText(h + 1, data + gdmTitleOffset, 32);
            PutText(h + 33, data + gdmMusicianOffset, 32);
            std::memcpy(h + moduleChannelTable, data + gdmPanMapOffset, moduleChannelCount);
            bool anyUsed = std::any_of(h + moduleChannelTable, h + moduleChannelTable + moduleChannelCount,
                                       [](uint8_t pan) { return pan != unusedChannel; });
            // A module that uses no channel needs no player: it plays silence.
            if (anyUsed) result = MakePlayer(data, size, module);
            if (result == 0 && module->player) FillFromPlayer(h, module->player);
            else if (result == 0) {
                // With no player to ask, the counts and pace come from the file; the mixed
                // channels and the length stay 0.
                std::memcpy(h + 65, "gdm", 3);
                PutWord(h + 69, data[gdmLastOrderField] + 1u);
                PutWord(h + 71, data[gdmLastPatternField] + 1u);
                PutWord(h + 73, data[gdmLastSampleField] + 1u);
                h[77] = data[gdmTempoOffset];
                h[78] = data[gdmBpmOffset];
            }
            h[79] = data[gdmMasterVolumeOffset];
        }
    } else {
        int error = OPENMPT_ERROR_OK;
        int probe = openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, data, size, size,
                                              openmpt_log_func_silent, nullptr, openmpt_error_func_store, nullptr,
                                              &error, nullptr);
        // Any answer but success, a call for more data included, counts as not a module, unless
        // memory ran out.
        if (probe == OPENMPT_PROBE_FILE_HEADER_RESULT_SUCCESS) result = MakePlayer(data, size, module);
        else result = error == OPENMPT_ERROR_OUT_OF_MEMORY ? 4 : 2;
        if (result == 0) {
            h[0] = 2;
            PutMeta(h + 1, module->player, "title", 32);
            PutMeta(h + 33, module->player, "artist", 32);
            FillFromPlayer(h, module->player);
            h[79] = 64;
            for (int c = 0; c < moduleChannelCount; ++c) {
                // A four-channel module gets 8 in bytes 82 to 85 and 255 in bytes 86 to 113.
                h[moduleChannelTable + c] = c < module->playerChannels ? 8 : unusedChannel;
            }
        }
    }
    // The player does not need the file's bytes once it is made, so they go on success and failure
    // alike.
    std::free(data);
    if (result != 0) return result;
    std::memcpy(header->bytes, h, sizeof h);
    return 0;
}

void ReleaseModule(HeldModule *module)
{
    // Destroying `ext` also ends `player`. The cleared pointers make a second release do nothing,
    // and a module without a player passes through too.
    if (module->ext) openmpt_module_ext_destroy(module->ext);
    module->ext = nullptr;
    module->player = nullptr;
    module->playerChannels = 0;
}
