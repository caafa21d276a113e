// Damaged trace files: every refusal of the file reader with its text, cuts
// at every table boundary and at every byte of the tail, counts and text
// lengths that claim more than the file holds, and tables out of order.
// This program runs with an allocation limit: a count that sized an
// allocation before it was checked would end it.

#include "platform/io/TestFolder.h"
#include "setup/analyzer/SetupFileError.h"
#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "trace/CTraceFileReader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>

#if defined(__SANITIZE_ADDRESS__)
// Checks that a trace reader turns damaged input into an error text instead of opening it or
// allocating by an unchecked count. A fixture builds one valid file in memory, together with a map
// of where its tables start; each test copies those bytes, damages or cuts the copy, writes it to
// a test folder and opens it with a fresh reader. Most tests compare the reader's error text with
// the expected one, while the table order test opens the file successfully and then asks for a
// separate check. Under AddressSanitizer the options here cap allocation size, so an oversized
// request ends the program and fails the run.
extern "C" const char* __asan_default_options()
{
    // With allocator_may_return_null=0 a request above 64 MB aborts instead of giving null, so
    // code that would survive a failed allocation cannot hide one.
    return "max_allocation_size_mb=64:allocator_may_return_null=0";
}
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

// Overwrites four bytes in place, so the file keeps its length. Offsets count from the start of
// the file, as in the error texts: 110 is the sample width in both.
void Set32(Bytes& b, std::size_t at, std::uint32_t v) { qbtest::golden::Put32(b, at, v); }

// Keeps the trace, its bytes and its layout side by side, because some offsets are not in the
// layout and have to be summed from the trace's own texts and lists.
class TraceFileBadInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qbtest::RegisterBusModels();
        // 300 samples from 20 on give the range 20 to 319 that the expected header messages quote;
        // changing these arguments changes those texts.
        golden_ = qbtest::MakeGoldenTrace(1, 300, 20);   // PCI-X: all five tables hold entries
        bytes_ = qbtest::GoldenFileBytes(golden_);
        layout_ = qbtest::GoldenLayoutOf(golden_);
        // The tests damage bytes at offsets taken from the layout, so it must agree with the bytes
        // written. A fatal failure here keeps the test body from running on wrong offsets.
        ASSERT_EQ(layout_.end, bytes_.size());
    }

    // Opens bytes as a file: the error text, or "<opened>" when it opened.
    std::string OpenError(const Bytes& bytes)
    {
        // Each call rewrites the same file, and the reader is local to the call, so no state
        // passes from one damaged input to the next.
        const std::string path = folder_.File("bad.trc");
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, bytes));
        CTraceFileReader reader;
        if (reader.Open(path))
            return "<opened>";
        // A refused file must also leave the reader closed, not half open with an error text.
        EXPECT_FALSE(reader.IsOpen());
        return reader.GetErrorText();
    }

    qbtest::GoldenTrace golden_;
    Bytes bytes_;
    qbtest::GoldenLayout layout_;
    qbtest::TestFolder folder_;
};

// The control for the other tests: if the undamaged bytes were refused, a refusal after damage
// would prove nothing.
TEST_F(TraceFileBadInputTest, TheGoldenFileOpens)
{
    EXPECT_EQ(OpenError(bytes_), "<opened>");
}

// Two kinds of refusal meet here. A field that is wrong in itself gets a text naming its offset
// and value, while a count that is only too large for the file gets the general truncation text.
TEST_F(TraceFileBadInputTest, EachRefusalOfTheHeaderWithItsText)
{
    const std::string invalid = tracefile::kInvalidHeaderText;
    const std::string truncated = tracefile::kTruncatedText;
    // A damaged field is named with its offset and value; the golden file is
    // PCI-X (modes "TRANSFER", "STANDARD", "CLOCK") with samples 20 to 319.
    const std::string field = "Illegal trace file. The trace file header's ";
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        std::string text;
    } cases[] = {
        {"wrong id", [](Bytes& b) { b[8] = 'Y'; }, invalid},
        {"id without its zero byte", [](Bytes& b) { b[13] = 'V'; }, invalid},
        {"version 1", [](Bytes& b) { Set32(b, 14, 1); }, tracefile::kIncompatibleVersionText},
        {"cut inside the id", [](Bytes& b) { b.resize(10); }, "The trace file is shorter than its header: 10 of 242 bytes"},
        {"cut inside the header", [](Bytes& b) { b.resize(200); },
         "The trace file is shorter than its header: 200 of 242 bytes"},
        {"empty file", [](Bytes& b) { b.clear(); }, "The trace file is empty"},
        {"bus type 7", [](Bytes& b) { Set32(b, 106, 7); },
         "Illegal trace file. Unknown bus type 7 in the trace file header (offset 106)"},
        {"bus type 3", [](Bytes& b) { Set32(b, 106, 3); },
         "Illegal trace file. Unknown bus type 3 in the trace file header (offset 106)"},
        {"W 31", [](Bytes& b) { Set32(b, 110, 31); }, field + "sample width (offset 110) is 31; it must be 32"},
        {"W 40", [](Bytes& b) { Set32(b, 110, 40); }, field + "sample width (offset 110) is 40; it must be 32"},
        {"W 0xFFFFFFF8", [](Bytes& b) { Set32(b, 110, 0xFFFFFFF8u); },
         field + "sample width (offset 110) is 4294967288; it must be 32"},
        {"header size 241", [](Bytes& b) { Set32(b, 58, 241); }, field + "header size (offset 58) is 241; it must be 242"},
        {"header size 0", [](Bytes& b) { Set32(b, 58, 0); }, field + "header size (offset 58) is 0; it must be 242"},
        {"last two below first", [](Bytes& b) { Set32(b, 54, 17); },
         field + "last saved line (offset 54) is 17; it must not lie below the first saved line 20"},
        {"last far below first", [](Bytes& b) { Set32(b, 50, 0xFFFFFF00u); Set32(b, 54, 5); },
         field + "last saved line (offset 54) is 5; it must not lie below the first saved line 4294967040"},
        {"sampling mode 0x7FFFFFFF", [](Bytes& b) { Set32(b, 134, 0x7FFFFFFFu); },
         field + "sampling mode (offset 134) is 2147483647; the bus has modes 0 to 2"},
        {"sampling mode 3", [](Bytes& b) { Set32(b, 134, 3); }, field + "sampling mode (offset 134) is 3; the bus has modes 0 to 2"},
        {"trigger position 0x7FFFFFFF", [](Bytes& b) { Set32(b, 118, 0x7FFFFFFFu); },
         field + "trigger position (offset 118) is 2147483647; the trace has samples 0 to 319"},
        {"trigger position past the trace", [](Bytes& b) { Set32(b, 118, 320); },
         field + "trigger position (offset 118) is 320; the trace has samples 0 to 319"},
        {"more samples than the file", [](Bytes& b) { Set32(b, 54, 20 + 301); }, truncated},
        {"4 G samples", [](Bytes& b) { Set32(b, 50, 0); Set32(b, 54, 0xFFFFFFFEu); }, truncated},
        {"header data count 2^32-1", [](Bytes& b) { Set32(b, 62, 0xFFFFFFFFu); }, truncated},
        {"wait count 2^32-1", [](Bytes& b) { Set32(b, 66, 0xFFFFFFFFu); }, truncated},
        {"idle count 2^32-1", [](Bytes& b) { Set32(b, 70, 0xFFFFFFFFu); }, truncated},
        {"split response count 2^32-1", [](Bytes& b) { Set32(b, 74, 0xFFFFFFFFu); }, truncated},
        {"split completion count 2^32-1", [](Bytes& b) { Set32(b, 78, 0xFFFFFFFFu); }, truncated},
        {"every count beyond the file", [](Bytes& b) { for (int o = 62; o <= 78; o += 4) Set32(b, o, 0x80000000u); }, truncated},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so damage does not add up and each text belongs to one
        // cause.
        Bytes b = bytes_;
        c.damage(b);
        EXPECT_EQ(OpenError(b), c.text) << c.what;
    }
    // The last good values of the checked fields open.
    for (const auto& [offset, value] : std::vector<std::pair<std::size_t, std::uint32_t>>{{134, 2}, {118, 319}, {118, 0}}) {
        Bytes b = bytes_;
        Set32(b, offset, value);
        EXPECT_EQ(OpenError(b), "<opened>") << "offset " << offset << " value " << value;
    }
}

// Cuts up to the start of the tail must give the exact truncation text; cuts inside the tail are
// only required to be refused.
TEST_F(TraceFileBadInputTest, EveryCutAtATableBoundaryOrInTheTailIsRefused)
{
    // 242 leaves the header alone, 242 + 40 ends inside the second 32-byte sample, and headerData
    // - 1 takes one byte from the data before the first table.
    const std::uint64_t boundaries[] = {242, 242 + 40, layout_.headerData - 1, layout_.headerData,
                                        layout_.idle, layout_.wait, layout_.splitResp, layout_.splitCompl,
                                        layout_.tail - 4, layout_.tail};
    for (std::uint64_t cut : boundaries) {
        Bytes b(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(OpenError(b), tracefile::kTruncatedText) << "cut at " << cut;
    }
    // Every byte of the tail: the tail always ends with an item to read.
    // Inside the setup's own body (whose reader has its own test of every
    // cut) every 17th byte, its first and last 64 bytes all.
    const auto setup = std::search(bytes_.begin() + static_cast<std::ptrdiff_t>(layout_.tail), bytes_.end(),
                                   golden_.setupBytes.begin(), golden_.setupBytes.end());
    // Without a match the stride below would start past the end of the file and the thinning would
    // apply to the wrong bytes.
    ASSERT_NE(setup, bytes_.end());
    // 64 bytes at each end are cut one by one, so the body must be longer than 128 for the stride
    // to have a middle part.
    ASSERT_GT(golden_.setupBytes.size(), 256u);
    const std::uint64_t strideFrom = static_cast<std::uint64_t>(setup - bytes_.begin()) + 64;
    // Ends 64 bytes before the end of the setup. For a body of 400 bytes the stride spans 272
    // bytes, and strictly inside it only the cuts at 17, 34 and so on up to 255 are tried, 15 in
    // all.
    const std::uint64_t strideTo = strideFrom + golden_.setupBytes.size() - 128;
    int refused = 0, tried = 0;
    // Starts one past the tail because the cut at the tail itself is among the boundaries above,
    // and stops before the end because that would be the whole file.
    for (std::uint64_t cut = layout_.tail + 1; cut < layout_.end; ++cut) {
        if (cut > strideFrom && cut < strideTo && (cut - strideFrom) % 17 != 0)
            continue;
        Bytes b(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(cut));
        const std::string error = OpenError(b);
        EXPECT_NE(error, "<opened>") << "cut at " << cut;
        refused += error != "<opened>";
        ++tried;
    }
    EXPECT_EQ(refused, tried);
}

// The counts in the tail have no fixed offsets, since texts of varying length come before them.
// The test works them out from both ends and confirms each one before doing damage.
TEST_F(TraceFileBadInputTest, CountsAndTextsClaimingMoreThanTheFileHolds)
{
    const std::size_t tail = static_cast<std::size_t>(layout_.tail);
    const std::size_t end = bytes_.size();
    // Where the items sit: the hardware texts and run value 3 close the tail.
    const std::size_t run3 = end - 4;
    // A text is one length byte followed by its characters, so stepping back over both finds the
    // length byte. This holds only for short texts, as 0xFF in that place announces a longer
    // length field.
    const std::size_t hw2 = run3 - 1 - golden_.hardware2.size();
    const std::size_t hw1 = hw2 - 1 - golden_.hardware1.size();
    // Offsets of the counts after the setup: recompute from the pieces.
    std::size_t columnsSize = 0;
    // Each column set is a 4-byte count and then its columns, each 4 bytes, a length byte, the
    // name and 4 more bytes. A column named "RelTime" would take 4 + 1 + 7 + 4 = 16.
    for (const auto* set : {&golden_.primary, &golden_.secondary}) {
        columnsSize += 4;
        for (const auto& c : *set)
            columnsSize += 4 + 1 + c.name.size() + 4;
    }
    // The setup follows the two column sets directly, and 8 more bytes lie between it and the
    // mnemonic count.
    const std::size_t mnemonicCount = tail + columnsSize + golden_.setupBytes.size() + 8;
    std::size_t mnemonicsSize = 4;
    for (const auto& m : golden_.mnemonics)
        mnemonicsSize += 1 + m.name.size() + 24;
    const std::size_t bookmarkCount = mnemonicCount + mnemonicsSize;
    // Skips the bookmark count and 4 bytes for each bookmark.
    const std::size_t textCount = bookmarkCount + 4 + 4 * golden_.bookmarks.size();
    const std::string truncated = tracefile::kTruncatedText;

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"primary column count 2^32-1", [&](Bytes& b) { Set32(b, tail, 0xFFFFFFFFu); }},
        {"primary column count 2^30", [&](Bytes& b) { Set32(b, tail, 1u << 30); }},
        {"mnemonic count 2^32-1", [&](Bytes& b) { Set32(b, mnemonicCount, 0xFFFFFFFFu); }},
        {"mnemonic count 2^26", [&](Bytes& b) { Set32(b, mnemonicCount, 1u << 26); }},
        {"bookmark count 2^32-1", [&](Bytes& b) { Set32(b, bookmarkCount, 0xFFFFFFFFu); }},
        {"bookmark text count 2^32-1", [&](Bytes& b) { Set32(b, textCount, 0xFFFFFFFFu); }},
        {"hardware text claiming 4 GiB", [&](Bytes& b) {
             // 0xFF, 0xFFFF, then the u32 length 0xFFFFFFFF in place of the length byte.
             b.erase(b.begin() + static_cast<std::ptrdiff_t>(hw1));
             const std::uint8_t claim[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
             b.insert(b.begin() + static_cast<std::ptrdiff_t>(hw1), claim, claim + sizeof claim);
         }},
        {"hardware text claiming 64 KiB", [&](Bytes& b) {
             b.erase(b.begin() + static_cast<std::ptrdiff_t>(hw2));
             // 0xFF followed by the little-endian 16-bit length 0xFFFD claims 65533 characters. It
             // stays below 0xFFFF, which would announce a 32-bit length instead.
             const std::uint8_t claim[] = {0xFF, 0xFD, 0xFF};
             b.insert(b.begin() + static_cast<std::ptrdiff_t>(hw2), claim, claim + sizeof claim);
         }},
    };
    // Confirms the computed offsets against the known sizes. If the format gained a field, the
    // damage would otherwise land elsewhere and could be refused for another reason.
    ASSERT_EQ(bytes_[hw1], golden_.hardware1.size());
    ASSERT_EQ(bytes_[hw2], golden_.hardware2.size());
    ASSERT_EQ(tracefile::LoadU32(bytes_.data() + mnemonicCount), golden_.mnemonics.size());
    ASSERT_EQ(tracefile::LoadU32(bytes_.data() + bookmarkCount), golden_.bookmarks.size());
    ASSERT_EQ(tracefile::LoadU32(bytes_.data() + textCount), golden_.bookmarkTexts.size());
    for (const Case& c : cases) {
        Bytes b = bytes_;
        c.damage(b);
        EXPECT_EQ(OpenError(b), truncated) << c.what;
    }
}

// The setup starts with its version, right after the column sets. The trace reader must pass on
// the setup's own message rather than report a truncated file.
TEST_F(TraceFileBadInputTest, ASetupThatCannotBeTakenGivesItsMessage)
{
    Bytes b = bytes_;
    std::size_t columnsSize = 0;
    for (const auto* set : {&golden_.primary, &golden_.secondary}) {
        columnsSize += 4;
        for (const auto& c : *set)
            columnsSize += 4 + 1 + c.name.size() + 4;
    }
    Set32(b, static_cast<std::size_t>(layout_.tail) + columnsSize, 99);   // the setup's version
    EXPECT_EQ(OpenError(b), setup::kUnknownVersionText);
}

// Opening accepts unsorted tables, and only CheckTables finds them, so both results are asserted
// for each table.
TEST_F(TraceFileBadInputTest, TablesOutOfOrderAreRefusedByTheCheck)
{
    struct Case {
        const char* what;
        // Must not be a table's first entry, because the test reads the entry before it, entrySize
        // bytes back.
        std::uint64_t offset;   // of the entry whose first sample goes back
        std::uint32_t entrySize;
    } cases[] = {
        {"header data", layout_.headerData + 12 * 5, 12},
        {"idle filter", layout_.idle + 8 * 3, 8},
        {"wait filter", layout_.wait + 8 * (golden_.wait.size() - 1), 8},
        {"split response filter", layout_.splitResp + 8, 8},
        {"split completion filter", layout_.splitCompl + 8 * 2, 8},
    };
    for (const Case& c : cases) {
        // Two passes: the entry starts one sample before its predecessor, then on the same sample.
        // After a predecessor at 100 it gets 99, then 100, and both are refused, so first samples
        // must strictly increase.
        for (int equal = 0; equal < 2; ++equal) {
            Bytes b = bytes_;
            const std::size_t at = static_cast<std::size_t>(c.offset);
            const std::uint32_t before = tracefile::LoadU32(b.data() + at - c.entrySize);
            Set32(b, at, equal ? before : before - 1);
            const std::string path = folder_.File("unsorted.trc");
            ASSERT_TRUE(qbtest::WriteGoldenBytes(path, b));
            CTraceFileReader reader;
            ASSERT_TRUE(reader.Open(path)) << c.what << ": " << reader.GetErrorText();   // opening does not scan
            std::string error;
            EXPECT_FALSE(reader.CheckTables(error)) << c.what;
            EXPECT_EQ(error, tracefile::kUnsortedTableText) << c.what;
        }
    }
}

} // namespace
