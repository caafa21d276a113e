// The .pck file: the layout byte by byte, round trips, the refused files
// and arrays whose stored size is not their bus's.

#include "checker/protocol/BatFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using pchk::BatFileContents;
using pchk::BatFileResult;

using Bytes = std::vector<std::uint8_t>;

// Appends the low byte first: 0x80000005 becomes 05 00 00 80.
void Le32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A file laid out by hand: header text, version, bus and operating mode,
// both arrays with 16-bit counts, and the view word when given.
Bytes HandFile(const std::string& text, std::int32_t major, std::int32_t minor, std::int32_t bus, std::uint32_t mode,
               const Bytes& mask, const Bytes& violations, const std::uint32_t* view)
{
    // Built without the writer under test, so a layout mistake shared by writer and reader still
    // shows. The text length is one byte, which limits the header to 255 characters, and no
    // terminator is stored. A null `view` leaves the last word out.
    Bytes out;
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    Le32(out, static_cast<std::uint32_t>(major));
    Le32(out, static_cast<std::uint32_t>(minor));
    Le32(out, static_cast<std::uint32_t>(bus));
    Le32(out, mode);
    out.push_back(static_cast<std::uint8_t>(mask.size()));
    out.push_back(static_cast<std::uint8_t>(mask.size() >> 8));
    out.insert(out.end(), mask.begin(), mask.end());
    out.push_back(static_cast<std::uint8_t>(violations.size()));
    out.push_back(static_cast<std::uint8_t>(violations.size() >> 8));
    out.insert(out.end(), violations.begin(), violations.end());
    if (view) Le32(out, *view);
    return out;
}

// 29 characters. The conversion to std::string drops the terminator, so it does not reach the
// file.
const char kHeader[] = "Quorbit Protocol Checker File";

TEST(BatFile, WritesTheLayoutByteForByte)
{
    BatFileContents c;
    c.busMode = 0;
    c.operatingMode = 0x80000005u;
    c.checkMask = {0xFF, 0x7E, 0, 1, 2, 3};
    c.violationFlags = {0, 0, 0x10, 0, 0, 0x80};
    c.viewMode = 2;
    const std::uint32_t view = 2;
    const Bytes expected = HandFile(kHeader, 1, 0, 0, 0x80000005u, c.checkMask, c.violationFlags, &view);
    const Bytes written = pchk::BatFileBytes(c);
    EXPECT_EQ(written, expected);
    // The size must be certain before the bytes below are read: one length byte and 29 characters.
    ASSERT_GE(written.size(), 30u);
    EXPECT_EQ(written[0], 29);
    EXPECT_EQ(std::memcmp(written.data() + 1, kHeader, 29), 0);
    // 1 + 29 for the header, four 4-byte words and two 2-byte counts make 50; the two 6-byte
    // arrays and the view word bring it to 66.
    EXPECT_EQ(written.size(), 50u + 6 + 6 + 4);
}

TEST(BatFile, SaveLoadSaveIsByteIdentical)
{
    for (std::int32_t bus : {0, 1, 3, 100}) {
        // The sizes match the bus modes: 6 bytes for 0, 9 for 1, 8 for 3 and 96 for 100. With
        // another size the reader would fit the arrays and the round trip would differ.
        const std::size_t n = bus == 0 ? 6 : bus == 1 ? 9 : bus == 3 ? 8 : 96;
        BatFileContents c;
        c.busMode = bus;
        c.operatingMode = 3;
        for (std::size_t i = 0; i < n; ++i) {
            // The two arrays get different patterns, so swapping them would be noticed. The values
            // wrap at 256: for i = 7 the mask byte is 260 - 256 = 4.
            c.checkMask.push_back(static_cast<std::uint8_t>(i * 37 + 1));
            c.violationFlags.push_back(static_cast<std::uint8_t>(i * 11));
        }
        c.viewMode = 1;
        const Bytes first = pchk::BatFileBytes(c);
        BatFileContents loaded;
        ASSERT_EQ(pchk::ReadBatFileBytes(first, loaded), BatFileResult::Ok) << bus;
        EXPECT_EQ(loaded.busMode, bus);
        EXPECT_EQ(loaded.operatingMode, 3u);
        EXPECT_EQ(loaded.checkMask, c.checkMask);
        EXPECT_EQ(loaded.violationFlags, c.violationFlags);
        EXPECT_EQ(loaded.viewMode, std::optional<std::uint32_t>(1));
        EXPECT_EQ(pchk::BatFileBytes(loaded), first) << bus;
    }
}

// Versions 1.1 and 2.0 are newer than 1.0 and refused as such; a header one character short or of
// another kind of file is refused as not a checker file. The error texts are compared exactly as
// spelled, "checer" included.
TEST(BatFile, RefusedFilesLeaveTheContents)
{
    const Bytes mask(6, 0xFF), none(6, 0);
    struct Case {
        Bytes file;
        BatFileResult result;
        const char* text;
    };
    const Case cases[] = {
        {HandFile(kHeader, 1, 1, 0, 4, mask, none, nullptr), BatFileResult::BadVersion, "Unknown protocol checer file version!"},
        {HandFile(kHeader, 2, 0, 0, 4, mask, none, nullptr), BatFileResult::BadVersion, "Unknown protocol checer file version!"},
        {HandFile("Quorbit Protocol Checker Fil", 1, 0, 0, 4, mask, none, nullptr), BatFileResult::NotBatFile,
         "This is not a protocol checker file!"},
        {HandFile("Quorbit Statistics Setup File", 1, 0, 0, 4, mask, none, nullptr), BatFileResult::NotBatFile,
         "This is not a protocol checker file!"},
    };
    for (const Case& c : cases) {
        BatFileContents contents;
        // A marker value that no file here holds: if it survives, the refused read did not touch
        // the contents.
        contents.busMode = 77;
        std::string error;
        EXPECT_EQ(pchk::ReadBatFileBytes(c.file, contents, &error), c.result);
        EXPECT_EQ(error, c.text);
        EXPECT_EQ(contents.busMode, 77);
        EXPECT_TRUE(contents.checkMask.empty());
    }
    // An older minor version or a negative one is not newer.
    BatFileContents contents;
    // The minor version -1 is stored as FF FF FF FF. The error text is optional and left out here.
    EXPECT_EQ(pchk::ReadBatFileBytes(HandFile(kHeader, 0, -1, 0, 4, mask, none, nullptr), contents), BatFileResult::Ok);
}

TEST(BatFile, ArraysOfAnotherSizeAreFittedToTheirBus)
{
    // A PCI file (6 bytes) whose mask holds 9 bytes and whose violations 2.
    const Bytes longMask = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Bytes shortViolations = {0xA0, 0x0B};
    BatFileContents c;
    ASSERT_EQ(pchk::ReadBatFileBytes(HandFile(kHeader, 1, 0, 0, 4, longMask, shortViolations, nullptr), c),
              BatFileResult::Ok);
    // The last three mask bytes are dropped, but the reader still has to step over all nine, or
    // the violations count would be read from the wrong place.
    EXPECT_EQ(c.checkMask, (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(c.violationFlags, (Bytes{0xA0, 0x0B, 0, 0, 0, 0}));
    EXPECT_FALSE(c.viewMode.has_value());
    // A PCI Express file with a 6-byte mask: 96 bytes, so the second
    // direction's bits (384 and up) stay inside the array.
    BatFileContents e;
    ASSERT_EQ(pchk::ReadBatFileBytes(HandFile(kHeader, 1, 0, 100, 4, Bytes(6, 0xFF), Bytes(), nullptr), e),
              BatFileResult::Ok);
    EXPECT_EQ(e.checkMask.size(), 96u);
    // An empty stored array is padded with zeros to the full size of its bus.
    EXPECT_EQ(e.violationFlags, Bytes(96, 0));
    // A bus mode of no checker bus is sized as PCI.
    BatFileContents o;
    // Mode 42 belongs to no bus, so both empty arrays are filled up to the 6 bytes of PCI.
    ASSERT_EQ(pchk::ReadBatFileBytes(HandFile(kHeader, 1, 0, 42, 4, Bytes(), Bytes(), nullptr), o), BatFileResult::Ok);
    EXPECT_EQ(o.checkMask.size(), 6u);
}

TEST(BatFile, ACutAtEveryByteIsRefusedOrReadsWhatIsThere)
{
    const std::uint32_t view = 1;
    // 72 bytes in all: 30 of header, 16 of words, 2 + 9 for each array and 4 for the view. A cut
    // at 68 loses just the view word; cuts at 69 to 71 leave a part of it and still read as Ok.
    const Bytes whole = HandFile(kHeader, 1, 0, 1, 4, Bytes(9, 0x5A), Bytes(9, 0xA5), &view);
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        BatFileContents c;
        const BatFileResult r = pchk::ReadBatFileBytes(part, c);
        // Only the view word may be missing.
        if (cut == whole.size() - 4) {
            ASSERT_EQ(r, BatFileResult::Ok);
            EXPECT_FALSE(c.viewMode.has_value());
        } else if (cut > whole.size() - 4) {
            EXPECT_EQ(r, BatFileResult::Ok) << cut;
        } else {
            EXPECT_NE(r, BatFileResult::Ok) << cut;
            // Holds even for cuts from 57 on, where the whole mask was readable: the contents are
            // filled only once both arrays have been read.
            EXPECT_TRUE(c.checkMask.empty()) << cut;
        }
    }
    // A count far past the end allocates nothing and is refused.
    Bytes huge = HandFile(kHeader, 1, 0, 0, 4, Bytes(), Bytes(), nullptr);
    // Keeps the 30 header bytes and the four words and drops both zero counts. The 0xFFFF put in
    // their place announces a 32-bit count, here 0xFFFFFFF0, which must be held against the bytes
    // left before anything is sized by it.
    huge.resize(46);
    huge.push_back(0xFF);
    huge.push_back(0xFF);
    Le32(huge, 0xFFFFFFF0u);
    BatFileContents c;
    EXPECT_EQ(pchk::ReadBatFileBytes(huge, c), BatFileResult::Damaged);
}

} // namespace
