// The three firmware image readers, on good images, on images one field or
// one character off, and on every truncation of them: none reads past the
// end of its input.
#include "comm/FirmwareImageReaders.h"

#include "comm/FirmwareImageWriter.h"

#include "plugins/simulator/Simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// 0x8008D000, as the first test below pins it. Addresses stored inside the image are this value
// plus an offset into the file.
const std::uint32_t kMain25x = CeImageLoadAddress(kCeImageMain, true);

// Exactly sized copies, so that a read past the end is caught.
bool CeVersion(const Bytes& image, std::uint32_t load, std::uint16_t (&version)[2])
{
    Bytes copy(image.begin(), image.end());
    std::size_t offset = 0;
    // The offset is valid only when the search succeeds, so the order matters. The parser gets
    // everything from there to the end of the image, and the result is true only if both steps
    // succeed.
    return FindCeVersionFile(copy.data(), copy.size(), load, offset) &&
           ParseVersionDefines(copy.data() + offset, copy.size() - offset, version);
}

// Stores the low byte first: 0x8008D000 becomes 00 D0 08 80. There is no bounds check, so at + 4
// must not exceed the size of b.
void PutLe32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(FirmwareImageReaders, LoadAddressesByGeneration)
{
    EXPECT_EQ(CeImageLoadAddress(kCeImageBootloader, true), 0x8006D000u);
    EXPECT_EQ(CeImageLoadAddress(kCeImageMain, true), 0x8008D000u);
    EXPECT_EQ(CeImageLoadAddress(kCeImageBootloader, false), 0x80020000u);
    EXPECT_EQ(CeImageLoadAddress(kCeImageMain, false), 0x80100000u);
}

// Each bad image differs from the good one in one place, so a failing row points at the check that
// should have refused it.
TEST(FirmwareImageReaders, CeImageCases)
{
    const Bytes good = qbfw::BuildCeImage(kMain25x, 5, 40);
    struct Case {
        const char* name;
        Bytes image;
        std::uint32_t load;
        bool found;
    };
    Bytes badSignature = good;
    // The signature starts at offset 64. The word after it, at 68, holds the address of the ROM
    // header, which lies at 0x60 in these images.
    badSignature[64] = 'F';
    Bytes otherName = good;
    {
        const auto at = std::search(otherName.begin(), otherName.end(), std::begin("version.h"), std::end("version.h") - 1);
        // Index 8 is the final 'h', so the name becomes version.i and keeps its length.
        at[8] = 'i';
    }
    Bytes hugeFileCount = good;
    // The file count is the word at 48 in the ROM header; the module count below is the one at 16.
    PutLe32(hugeFileCount, 0x60 + 48, 0xFFFFFFFFu);
    Bytes hugeModuleCount = good;
    // A module entry takes 32 bytes, so this many come to exactly 2^32 bytes. A size computed in
    // 32 bits would wrap to 0 and look like an empty table.
    PutLe32(hugeModuleCount, 0x60 + 16, 0x08000000u);
    Bytes nameBeyondEnd = good;
    // The first file entry follows the 84-byte ROM header, with its name address at 20 and its
    // data address at 24. Load address plus image size is the first address past the end, the
    // smallest value that must be refused.
    PutLe32(nameBeyondEnd, 0x60 + 84 + 20, kMain25x + static_cast<std::uint32_t>(good.size()));
    Bytes dataBeyondEnd = good;
    PutLe32(dataBeyondEnd, 0x60 + 84 + 24, kMain25x + static_cast<std::uint32_t>(good.size()));
    Bytes headerBelowLoad = good;
    // Subtracting the load address from this in 32 bits gives 0xFFFFFFFC, not a negative offset,
    // so the reader has to notice that the address is too low.
    PutLe32(headerBelowLoad, 68, kMain25x - 4);

    const std::string oneDefine = "#define VERSION_MAJOR 5\r\n";
    Bytes single = good;
    // The text starts after the ROM header (84 bytes), one file entry (28) and the padded name
    // (12). Blanking it to the end keeps the image size and leaves version.h findable, so this row
    // fails only in ParseVersionDefines, for want of a minor number.
    std::memset(single.data() + 0x60 + 84 + 28 + 12, ' ', single.size() - (0x60 + 84 + 28 + 12));
    std::memcpy(single.data() + 0x60 + 84 + 28 + 12, oneDefine.data(), oneDefine.size());

    // In the second row the image's addresses start at 0x8008D000 while the reader is told
    // 0x80100000, so they fall below the load address.
    const Case cases[] = {
        {"good", good, kMain25x, true},
        {"built for another load address", good, CeImageLoadAddress(kCeImageMain, false), false},
        {"signature one character off", badSignature, kMain25x, false},
        {"version.h one character off", otherName, kMain25x, false},
        {"file count beyond the file", hugeFileCount, kMain25x, false},
        {"module count beyond the file", hugeModuleCount, kMain25x, false},
        {"name beyond the file", nameBeyondEnd, kMain25x, false},
        {"data beyond the file", dataBeyondEnd, kMain25x, false},
        {"ROM header below the load address", headerBelowLoad, kMain25x, false},
        {"one #define only", single, kMain25x, false},
    };
    for (const Case& c : cases) {
        std::uint16_t version[2] = {0, 0};
        EXPECT_EQ(CeVersion(c.image, c.load, version), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(version[0], 5);
            EXPECT_EQ(version[1], 40);
        }
    }
    // Every truncation stays inside its bytes; only the last digit may be lost.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::uint16_t version[2] = {0, 0};
        if (CeVersion(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), kMain25x, version)) {
            // A cut between the digits of 40 still parses, as minor 4, so only the major number is
            // compared.
            EXPECT_EQ(version[0], 5) << n;
        }
    }
}

TEST(FirmwareImageReaders, VersionDefines)
{
    struct Case {
        const char* text;
        bool found;
        std::uint16_t major, minor;
    };
    // The third row fails but still expects major 4: a false result can leave half a version
    // behind, so callers must go by the return value. 70000 does not fit 16 bits and would turn
    // into 4464 if it were cut down; the row expects a refusal instead.
    const Case cases[] = {
        {"#define VERSION_MAJOR 4\n#define VERSION_MINOR 17\n", true, 4, 17},
        {"#define CE_VERSION_MAJOR\t  12\r\n#define CE_VERSION_MINOR 3", true, 12, 3},
        {"#define VERSION_MAJOR 4\n", false, 4, 0},
        {"#define VERSION_MAJOR\n", false, 0, 0},
        {"#define VERSION_MAJOR x\n#define VERSION_MINOR 1\n", false, 0, 0},
        {"#define VERSION_MAJOR 70000\n#define VERSION_MINOR 1\n", false, 0, 0},
        {"#define", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        // The terminating zero is left out, so the parser has only the size to stop it. For the
        // empty text, data() may even be null.
        const Bytes bytes(c.text, c.text + std::strlen(c.text));
        std::uint16_t version[2] = {0, 0};
        EXPECT_EQ(ParseVersionDefines(bytes.data(), bytes.size(), version), c.found) << c.text;
        EXPECT_EQ(version[0], c.major) << c.text;
        EXPECT_EQ(version[1], c.minor) << c.text;
    }
}

TEST(FirmwareImageReaders, PldHeaderCases)
{
    const Bytes good = qbfw::BuildPldImage(0x12345678);
    Bytes oneOff = good;
    // Index 18 is the last character of the header text and 19 its zero. The version word fills 20
    // to 23, which makes 24 bytes the shortest input accepted and 23 one too few.
    oneOff[18] = 'E';
    Bytes noZero = good;
    noZero[19] = 'X';
    struct Case {
        const char* name;
        Bytes bytes;
        bool found;
        std::uint32_t version;
    };
    const Case cases[] = {
        {"good", good, true, 0x12345678},
        {"header text one character off", oneOff, false, 0},
        {"header text without its zero", noZero, false, 0},
        {"header only", Bytes(good.begin(), good.begin() + 24), true, 0x12345678},
        {"cut inside the version word", Bytes(good.begin(), good.begin() + 23), false, 0},
        {"empty", {}, false, 0},
    };
    for (const Case& c : cases) {
        Bytes copy(c.bytes);
        // Starts at a value no row expects, so the failing rows prove that the reader sets the
        // version to 0 instead of leaving it alone.
        std::uint32_t version = 99;
        EXPECT_EQ(ParsePldHeader(copy.data(), copy.size(), version), c.found) << c.name;
        EXPECT_EQ(version, c.version) << c.name;
    }
}

TEST(FirmwareImageReaders, BitstreamHeaderCases)
{
    // The longest design name accepted: with its terminating zero it takes 32 bytes, and one more
    // character must be refused, not cut off.
    const std::string name31(31, 'n');
    const Bytes good = qbfw::BuildBitstream("halvarex_pci.ncd", "2v3000ff1152", "2008/01/07", "13:30:41");
    Bytes noE = good;
    // The image ends with the 'e', a 4-byte length and 64 bytes of data, so the 'e' stands 69
    // bytes before the end.
    noE[noE.size() - 64 - 5] = 'f';
    struct Case {
        const char* name;
        Bytes bytes;
        bool found;
    };
    const Case cases[] = {
        {"good", good, true},
        {"design name of 31 characters", qbfw::BuildBitstream(name31, "d", "x", "y"), true},
        {"design name of 32 characters", qbfw::BuildBitstream(name31 + "n", "d", "x", "y"), false},
        {"device type of 20 characters", qbfw::BuildBitstream("n", std::string(20, 'd'), "x", "y"), false},
        {"time of 16 characters", qbfw::BuildBitstream("n", "d", "x", std::string(16, 't')), false},
        {"no 'e' after the fields", noE, false},
    };
    for (const Case& c : cases) {
        Bytes copy(c.bytes);
        HwImageEntry_T entry{};
        EXPECT_EQ(ParseBitstreamHeader(copy.data(), copy.size(), entry), c.found) << c.name;
        // Expected in the failing rows too: present does not tell whether the header could be
        // parsed, only the return value does.
        EXPECT_EQ(entry.present, 1u) << c.name;
    }
    HwImageEntry_T entry{};
    ASSERT_TRUE(ParseBitstreamHeader(good.data(), good.size(), entry));
    EXPECT_STREQ(entry.designFile, "halvarex_pci.ncd");
    EXPECT_STREQ(entry.deviceType, "2v3000ff1152");
    EXPECT_STREQ(entry.buildDate, "2008/01/07");
    EXPECT_STREQ(entry.buildTime, "13:30:41");

    // A header behind 1000 bytes of filler is not looked for.
    Bytes late(1000, 0xF0);
    late.insert(late.end(), good.begin(), good.end());
    EXPECT_FALSE(ParseBitstreamHeader(late.data(), late.size(), entry));

    // Every truncation before the 'e' fails, inside its bytes.
    const std::size_t e = good.size() - 64 - 5;
    // n is a length, so at n == e the cut holds all the fields and stops just short of the 'e'.
    // That last case is why the loop runs to e inclusive.
    for (std::size_t n = 0; n <= e; ++n) {
        Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        HwImageEntry_T part{};
        EXPECT_FALSE(ParseBitstreamHeader(cut.data(), cut.size(), part)) << n;
    }
}

TEST(FirmwareImageReaders, FilesAreMappedAndRead)
{
    // The process id keeps test processes running at the same time out of each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qb_image_readers_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string pld = (folder / "a.vvf").string(), bit = (folder / "a.bin").string(),
                      empty = (folder / "empty.nb0").string();
    ASSERT_TRUE(qbfw::WriteImage(pld, qbfw::BuildPldImage(77)));
    ASSERT_TRUE(qbfw::WriteImage(bit, qbfw::BuildBitstream("d", "v", "c", "t")));
    ASSERT_TRUE(qbfw::WriteImage(empty, {}));

    std::uint32_t word = 5;
    EXPECT_EQ(ReadPldImageVersion(pld, word), 1);
    EXPECT_EQ(word, 77u);
    EXPECT_EQ(ReadPldImageVersion((folder / "missing.vvf").string(), word), 0);
    // The 77 from the previous read must not survive a failed one.
    EXPECT_EQ(word, 0u);
    HwImageEntry_T entry{};
    EXPECT_EQ(ReadBitstreamInfo(bit, entry), 1);
    EXPECT_STREQ(entry.buildTime, "t");
    std::uint16_t version[2] = {0, 0};
    // The file exists but has no bytes; the result is 0, as for the missing file above.
    EXPECT_EQ(ReadCeImageVersion(empty, kCeImageMain, true, version), 0);

    // The image the build ships for the 25x simulator carries its version.
    EXPECT_EQ(ReadCeImageVersion(QB_TEST_PROGRAM_DIR "/Firmware/PXA25X/Halvarex25x.nb0", kCeImageMain, true, version), 1);
    // Ties the shipped image to the simulator's own constants: changing the version in one place
    // but not the other fails here.
    EXPECT_EQ(version[0], sim::CSimulator::kVersionMajor);
    EXPECT_EQ(version[1], sim::CSimulator::kVersionMinor);
    std::filesystem::remove_all(folder);
}

} // namespace
