// The music engine's driver files: each condition and its result code, the
// files in data/, and the operations without a driver.
#include "sound/engine/engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/audio.h"
#include "sound/engine/driver_format.h"
#include "tests/run_program.h"
#include "tests/test_files.h"
#include "tools/common/driver_writer.h"

namespace {
// The case table picks its bad values against these limits: rates 5000 to 45454 Hz, buffers 256 to
// 16384 frames, 2 channels, 16 bits. A highest rate of 4999 is refused because the lowest is 5000,
// so changing a number here can turn a bad case into a good one.
const DriverDescription sb16 = {"Sound Blaster 16", "1.00", 5000, 45454, 256, 16384, 2, 16};

// Stores the low byte first: 3999 (0x0F9F) becomes 9F 0F. Both `at` and `at + 1` must lie inside
// the vector, since the indexing is unchecked.
void SetWord(std::vector<uint8_t> *bytes, size_t at, uint16_t value)
{
    (*bytes)[at] = static_cast<uint8_t>(value);
    (*bytes)[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The first word of the entry table is the offset of the start record. The cases add the
// driverStart field offsets to it, so they follow wherever the writer puts the record.
size_t StartRecord(const std::vector<uint8_t> &bytes)
{
    return static_cast<size_t>(bytes[driverEntryTableOffset] | (bytes[driverEntryTableOffset + 1] << 8));
}

class Driver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SDL's dummy driver opens without sound hardware. It is set again for each test because
        // one of them switches to a driver that does not exist.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        path = dir + "/TEST.MSE";
    }
    void TearDown() override
    {
        // Runs even when an ASSERT ends a test early, so no open device carries over into the next
        // test. After a test's own unload it is a harmless second one.
        EngineUnloadDriver();
    }
    uint16_t Load(const std::string &file, uint32_t position = 0)
    {
        // The engine gets pointers to these three, so every load here, good or failed, also checks
        // that it leaves the caller's card settings alone.
        int16_t port = 0x220, irq = 5, dma = 1;
        // Asks for 45 kHz and 4096 frames, both within the limits of sb16.
        uint16_t result = EngineLoadDriver(file.c_str(), position, 45, 4096, &port, &irq, &dma);
        EXPECT_EQ(port, 0x220);
        EXPECT_EQ(irq, 5);
        EXPECT_EQ(dma, 1);
        return result;
    }
    // Must stay declared before `dir`: members are initialised in order of declaration, and `dir`
    // is taken from this folder's path.
    DataCopy folder_;
    std::string dir = folder_.Path(), path;
};

// `spoil` changes the bytes of a good driver file in place and may also shorten them; `result` is
// the code the load must then return.
struct DriverCase {
    const char *what;
    std::function<void(std::vector<uint8_t> *)> spoil;
    uint16_t result;
};
}  // namespace

TEST_F(Driver, EachConditionHasItsCode)
{
    // The codes fall into groups: 10 when the identification is missing or wrong, 11 when the file
    // ends too early after it, 5 for a bad entry table or record offset, 13 for limits out of
    // range. The cut decides between the first two: 80 bytes stop before the last identification
    // character at 85 and give 10, while 120 bytes hold all of it and give 11.
    const DriverCase cases[] = {
        {"a good driver", [](std::vector<uint8_t> *) {}, 0},
        {"a changed version text (not compared)", [](std::vector<uint8_t> *b) { (*b)[60] = 'X'; }, 0},
        {"an empty file", [](std::vector<uint8_t> *b) { b->clear(); }, 10},
        {"a file ending inside the identification", [](std::vector<uint8_t> *b) { b->resize(80); }, 10},
        {"first identification part wrong", [](std::vector<uint8_t> *b) { (*b)[driverIdOneOffset] = 't'; }, 10},
        {"last identification character wrong", [](std::vector<uint8_t> *b) { (*b)[85] = '2'; }, 10},
        {"ends before the entry table", [](std::vector<uint8_t> *b) { b->resize(120); }, 11},
        {"ends inside its image", [](std::vector<uint8_t> *b) { b->pop_back(); }, 11},
        {"one entry point", [](std::vector<uint8_t> *b) { (*b)[driverEntryCountOffset] = 0; }, 5},
        {"image too small for its entry table",
         [](std::vector<uint8_t> *b) { SetWord(b, driverImageSizeOffset, driverEntryTableOffset + 4); }, 5},
        {"start record outside the image",
         [](std::vector<uint8_t> *b) { SetWord(b, driverEntryTableOffset, static_cast<uint16_t>(b->size() - 8)); }, 5},
        {"stop entry at the start record",
         [](std::vector<uint8_t> *b) {
             // Copies the offset in the first entry into the second, so both entries point at one
             // place.
             SetWord(b, driverEntryTableOffset + driverEntryBytes, static_cast<uint16_t>(StartRecord(*b)));
         },
         5},
        {"lowest rate under 4000 Hz",
         [](std::vector<uint8_t> *b) { SetWord(b, StartRecord(*b) + driverStartLowestRate, 3999); }, 13},
        {"highest rate under the lowest",
         [](std::vector<uint8_t> *b) { SetWord(b, StartRecord(*b) + driverStartHighestRate, 4999); }, 13},
        {"largest buffer over 32768 frames",
         [](std::vector<uint8_t> *b) { SetWord(b, StartRecord(*b) + driverStartLargestBuffer, 40000); }, 13},
        {"smallest buffer under 64 frames",
         [](std::vector<uint8_t> *b) { SetWord(b, StartRecord(*b) + driverStartSmallestBuffer, 63); }, 13},
        {"three channels", [](std::vector<uint8_t> *b) { (*b)[StartRecord(*b) + driverStartChannels] = 3; }, 13},
        {"12-bit samples", [](std::vector<uint8_t> *b) { (*b)[StartRecord(*b) + driverStartBits] = 12; }, 13},
    };
    for (const DriverCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so that one case's damage never adds to the next.
        std::vector<uint8_t> bytes = DriverFileBytes(sb16);
        c.spoil(&bytes);
        WriteWholeFile(path, bytes);
        EXPECT_EQ(Load(path), c.result);
        // The device must be open after a good load and closed after each failure, whatever its
        // code.
        EXPECT_EQ(AudioIsOpen(), c.result == 0 ? 1 : 0);
        // Closes the device of a good case; otherwise the next failing case would find it open.
        EngineUnloadDriver();
    }
}

TEST_F(Driver, MissingOrUnreadableFilesGiveTen)
{
    EXPECT_EQ(Load(dir + "/NOSUCH.MSE"), 10);
    // On Linux a directory can be opened for reading, but reading from it fails, so this takes
    // another path to the same code as the missing file.
    std::filesystem::create_directory(dir + "/DIR.MSE");
    EXPECT_EQ(Load(dir + "/DIR.MSE"), 10);
    EXPECT_EQ(AudioIsOpen(), 0);
}

TEST_F(Driver, IsReadAtItsPosition)
{
    std::vector<uint8_t> driver = DriverFileBytes(sb16);
    // The driver sits behind 1000 filler bytes. Position 0 therefore meets filler, and 1001 misses
    // the first identification byte; only the exact position loads.
    std::vector<uint8_t> bytes(1000 + driver.size(), 0x90);
    std::copy(driver.begin(), driver.end(), bytes.begin() + 1000);
    WriteWholeFile(path, bytes);
    EXPECT_EQ(Load(path, 0), 10);
    EXPECT_EQ(Load(path, 1000), 0);
    EXPECT_EQ(Load(path, 1001), 10);
}

TEST_F(Driver, ADeviceThatCannotOpenGivesSix)
{
    WriteWholeFile(path, DriverFileBytes(sb16));
    // The file is good, so the 6 can only come from opening the device.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(Load(path), 6);
    EXPECT_EQ(AudioIsOpen(), 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The same file loads once the device can open, so the failed try must leave nothing behind
    // that blocks a later one.
    EXPECT_EQ(Load(path), 0);
}

TEST_F(Driver, TheFilesInDataAreTheOnesTheToolWrites)
{
    std::string made = dir + "/made";
    std::filesystem::create_directory(made);
    run_program::Options tool;
    tool.program = std::string(TESSALY_TOOLS_DIR) + "/make-drivers";
    tool.args = {made};
    run_program::Outcome o = run_program::Run(tool);
    // Without the tool's output the comparisons below would mean nothing, so the test stops here.
    ASSERT_EQ(o.ExitCode(), 0) << run_program::Describe(o);
    for (const char *name : {"GUS.MSE", "SB1X.MSE", "SB2X.MSE", "SBPRO.MSE", "SB16.MSE", "PAS.MSE"}) {
        SCOPED_TRACE(name);
        std::string file = std::string(TESSALY_DATA_DIR) + "/" + name;
        // Compared byte for byte: a change to the tool that alters its output needs the files in
        // data/ written again.
        EXPECT_EQ(ReadWholeFile(file), ReadWholeFile(made + "/" + name));
        EXPECT_EQ(Load(file), 0);
        EngineUnloadDriver();
    }
}

TEST_F(Driver, WithoutADriverEveryOperationDoesNothing)
{
    // 77 and the 0xAB fill below are marks: if either changes, the load wrote to its results
    // although no driver was there.
    uint16_t flag = 77;
    ModuleHeader header;
    std::memset(header.bytes, 0xAB, sizeof header.bytes);
    // A real module that opens, so the untouched flag comes from the absent driver and not from a
    // bad file.
    FILE *module = std::fopen((std::string(TESSALY_DATA_DIR) + "/ascensio.gdm").c_str(), "rb");
    ASSERT_NE(module, nullptr);
    EngineLoadModule(module, 0, &flag, &header);
    std::fclose(module);
    EXPECT_EQ(flag, 77);
    EXPECT_EQ(header.bytes[moduleChannelTable], 0xAB);
    // Starting the output is the one call here that reports the absent driver: 1, where success is
    // 0.
    EXPECT_EQ(EngineStartOutput(4, 0), 1);
    EngineStartMusic();
    EngineSetMusicVolume(10);
    EngineStopMusic();
    EngineStopOutput();
    EngineFreeModule();
    EngineUnloadDriver();
    EXPECT_EQ(AudioIsOpen(), 0);
    EXPECT_EQ(EngineEmsPresent(), 0);
}

TEST_F(Driver, StopFreeAndUnloadTwiceAreHarmless)
{
    WriteWholeFile(path, DriverFileBytes(sb16));
    ASSERT_EQ(Load(path), 0);
    // Nothing started, nothing loaded: each stop and free has nothing to do.
    EngineStopMusic();
    EngineStopOutput();
    EngineFreeModule();
    // Stopping and freeing leave the device open; it is the unload that closes it.
    EXPECT_EQ(AudioIsOpen(), 1);
    EngineUnloadDriver();
    EXPECT_EQ(AudioIsOpen(), 0);
    EngineUnloadDriver();
    EngineStopOutput();
    EXPECT_EQ(AudioIsOpen(), 0);
}
