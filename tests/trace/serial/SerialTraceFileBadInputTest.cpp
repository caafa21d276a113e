// Damaged serial trace files: every refusal of the reader with its text
// (id, version, header size, bus type, link width, saved packets, block
// table order and end, lane lines, bookmark sets, tables and tail beyond
// the file, counts that claim more than the file holds, cuts at every
// table boundary and at every byte of the tail), and damaged packet
// records (a decreasing Offset, a record over 10,350 bytes, records
// outside the data section) refused when read. This program runs with an
// allocation limit: a count that sized an allocation before it was
// checked would end it.

#include "platform/io/TestFolder.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/serial/CSerialTraceFileReader.h"
#include "trace/serial/CSerialTraceLayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
// The AddressSanitizer runtime calls this hook at startup, before any test runs, and looks it up
// by its plain C name, hence extern "C". Builds without the sanitizer don't define the macro, so
// they run the same tests without the allocation limit.
extern "C" const char* __asan_default_options()
{
    // A single request above 64 MB ends the process instead of returning null. A count field of
    // 0xFFFFFFF0 would ask for about 4 GB even at one byte an item, so a reader that allocated
    // from it before checking it would stop the run here.
    return "max_allocation_size_mb=64:allocator_may_return_null=0";
}
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

// GoogleTest builds a new fixture for each test, so golden_ and bytes_ start undamaged every time.
// The tests damage copies and keep these members as the reference to compare with and restore
// from.
class SerialTraceFileBadInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qbtest::RegisterBusModels();
        // 30 is the number of the first saved packet. Expected texts and cases below depend on it,
        // such as "the first 30" and the block that ends at packet 29.
        golden_ = qbtest::MakeGoldenSerialTrace(30);
        bytes_ = qbtest::GoldenSerialFileBytes(golden_);
        // The tail is the last part of the file, so total length minus tail length gives the
        // offset where it starts.
        tail_ = bytes_.size() - qbtest::GoldenSerialTailBytes(golden_).size();
    }

    // Writes the bytes to a file that each call overwrites, opens it with a new reader and returns
    // the refusal text. Success returns "<opened>", so one string comparison covers both outcomes
    // in the case tables.
    std::string OpenError(const Bytes& bytes)
    {
        const std::string path = folder_.File("bad.str");
        if (bytes.empty()) {
            // Opening with "wb" and closing at once leaves a file of zero length, which the cut at
            // 0 needs. The test of f comes first so that fclose is not called on a null pointer.
            std::FILE* f = std::fopen(path.c_str(), "wb");
            EXPECT_TRUE(f && std::fclose(f) == 0);
        } else {
            EXPECT_TRUE(qbtest::WriteGoldenBytes(path, bytes));
        }
        CSerialTraceFileReader reader;
        if (reader.Open(path))
            return "<opened>";
        // A refused Open must also leave the reader closed, so this is checked for every damaged
        // file that passes through here.
        EXPECT_FALSE(reader.IsOpen());
        return reader.GetErrorText();
    }
    std::string OpenError(const qbtest::GoldenSerialTrace& t) { return OpenError(qbtest::GoldenSerialFileBytes(t)); }

    qbtest::GoldenSerialTrace golden_;
    Bytes bytes_;
    std::size_t tail_ = 0;
    qbtest::TestFolder folder_;
};

// These two texts are spelled out rather than taken from the reader's constants, so a change to
// the wording shown to users fails the tests.
const std::string kInvalid = "Illegal trace file. Trace file header is invalid";
const std::string kTruncated = "The trace file is incomplete: it ends before its data does";

TEST_F(SerialTraceFileBadInputTest, HeaderAndTableRefusals)
{
    // The undamaged trace must open first; otherwise the refusals below could come from something
    // other than the damage.
    EXPECT_EQ(OpenError(golden_), "<opened>");
    struct Case {
        const char* name;
        // Edits the trace description before it is serialized, so the file is otherwise written
        // normally around the damaged value.
        std::function<void(qbtest::GoldenSerialTrace&)> damage;
        std::string text;
    };
    // Limits are probed from both sides where possible: widths 12 and 32 open while 3, 17 and 33
    // are refused. With first packet 30, a last packet of 28 lies below first - 1 = 29. The packet
    // case without blocks also sets the table size to 0, so that the header and the empty table
    // agree.
    const Case cases[] = {
        {"header size", [](auto& t) { t.headerSize = 512; }, kInvalid},
        {"bus type PCI", [](auto& t) { t.busType = 0; }, serialfile::kNotPcieText},
        {"link width 0", [](auto& t) { t.linkWidth = 0; }, serialfile::kLinkWidthText},
        {"link width 3", [](auto& t) { t.linkWidth = 3; },
         "The trace file is damaged: its link width is 3, and a link has 1, 2, 4, 8, 12, 16 or 32 lanes"},
        {"link width 17", [](auto& t) { t.linkWidth = 17; },
         "The trace file is damaged: its link width is 17, and a link has 1, 2, 4, 8, 12, 16 or 32 lanes"},
        {"link width 33", [](auto& t) { t.linkWidth = 33; },
         "The trace file is damaged: its link width is 33, and a link has 1, 2, 4, 8, 12, 16 or 32 lanes"},
        {"link width 0xFFFFFFFF", [](auto& t) { t.linkWidth = 0xFFFFFFFFu; },
         "The trace file is damaged: its link width is 4294967295, and a link has 1, 2, 4, 8, 12, 16 or 32 lanes"},
        {"link width 12", [](auto& t) { t.linkWidth = 12; }, "<opened>"},
        {"link width 32", [](auto& t) { t.linkWidth = 32; }, "<opened>"},
        {"last below first - 1", [](auto& t) { t.lastSaved = 28; }, kInvalid},
        {"packets without blocks", [](auto& t) { t.blocks.clear(); t.blockTableSize = 0; }, serialfile::kBlockTableText},
        {"blocks not ascending", [](auto& t) { t.blocks[1].lastPacket = t.blocks[0].lastPacket; }, serialfile::kBlockTableText},
        {"first block before the first packet", [](auto& t) { t.blocks[0].lastPacket = 29; }, serialfile::kBlockTableText},
        {"last block short of N - 1", [](auto& t) { t.blocks[1].lastPacket -= 1; }, serialfile::kBlockTableText},
        {"last block beyond N - 1", [](auto& t) { t.blocks[1].lastPacket += 1; }, serialfile::kBlockTableText},
        {"lane lines over 69,632", [](auto& t) { t.blocks[0].laneLines = 69633; }, serialfile::kLaneLinesText},
        {"lane info over 69,632", [](auto& t) { t.lanes = {{0, 69633, 30, 34}, {}}; }, serialfile::kLaneLinesText},
        {"lane info backwards", [](auto& t) { t.lanes = {{10, 9, 30, 34}, {}}; }, serialfile::kLaneLinesText},
        {"six bookmark sets", [](auto& t) { t.bookmarkSets.resize(6); }, serialfile::kBookmarkSetsText},
        {"no bookmark sets", [](auto& t) { t.bookmarkSets.clear(); }, "<opened>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case keeps one case's damage from reaching the next.
        qbtest::GoldenSerialTrace t = golden_;
        c.damage(t);
        EXPECT_EQ(OpenError(t), c.text);
    }
    // Lane lines at the limit are fine.
    qbtest::GoldenSerialTrace t = golden_;
    // 69,632 is the largest accepted value; the table above refuses 69,633, one more.
    t.blocks[0].laneLines = 69632;
    EXPECT_EQ(OpenError(t), "<opened>");
}

// A full-length file whose header field was overwritten sends the tables
// past the file's end; the field that disagrees with the others is named
// with its value. A file cut short agrees with itself and stays
// "incomplete" (CutsAtEveryBoundaryAndInTheTail).
TEST_F(SerialTraceFileBadInputTest, FullLengthFileWithADamagedFieldNamesTheField)
{
    // The expected texts are built from the golden trace's own length, packet count and data size,
    // so they stay right if the golden content grows.
    const std::string length = std::to_string(bytes_.size());
    const std::string ends = ", and its tables would end past the file's " + length + " bytes";
    // The golden trace: first saved packet 30.
    const auto packets = static_cast<std::uint32_t>(golden_.packets.size());
    const std::string n = std::to_string(packets);
    const std::string data = std::to_string(qbtest::GoldenSerialDataSize(golden_));
    struct Case {
        const char* name;
        std::uint32_t offset;   // of the header field overwritten
        std::uint32_t value;
        std::string text;
    };
    // The value is judged against the other fields. 30 + 1000000 claims 1,000,001 packets, more
    // than the data can hold, so the packet field is named. The last case also sends the tables
    // past the end, but its value is only the true data size plus the file length, and it keeps
    // the general text.
    const Case cases[] = {
        {"last saved packet 1,000,030", 69, 30 + 1000000,
         "The trace file is damaged: its last saved packet is 1000030 (the first 30), more packets than its " + data +
             " bytes of trace data hold" + ends},
        {"last saved packet 0xFFFFFFFE", 69, 0xFFFFFFFEu,
         "The trace file is damaged: its last saved packet is 4294967294 (the first 30), more packets than its " +
             data + " bytes of trace data hold" + ends},
        {"last saved packet 0x00FF0000", 69, 0x00FF0000u,
         "The trace file is damaged: its last saved packet is 16711680 (the first 30), more packets than its " +
             data + " bytes of trace data hold" + ends},
        {"block table size 0x10000000", 217, 0x10000000u,
         "The trace file is damaged: its block table size is 268435456, more blocks than its " + n + " packets fill" + ends},
        {"block table size 1000", 217, 1000,
         "The trace file is damaged: its block table size is 1000, more blocks than its " + n + " packets fill" + ends},
        {"trace data size 0x7FFFFFFF", 29, 0x7FFFFFFFu,
         "The trace file is damaged: its trace data size is 2147483647, more bytes than the records of its " + n + " packets "
         "fill, and its tables would start past the file's " + length + " bytes"},
        {"trace data size 0xFFFFFFFF", 29, 0xFFFFFFFFu,
         "The trace file is damaged: its trace data size is 4294967295, more bytes than the records of its " + n + " packets "
         "fill, and its tables would start past the file's " + length + " bytes"},
        // Fields that agree with the others but not with the file: a cut
        // cannot be told from them, and the text stays.
        {"trace data size a little larger", 29, qbtest::GoldenSerialDataSize(golden_) + std::uint32_t(bytes_.size()),
         kTruncated},
    };
    // The texts above contain "the first 30" literally, so a golden trace that starts elsewhere
    // must stop the test here rather than look like a reader error.
    ASSERT_EQ(golden_.firstSaved, 30u);
    ASSERT_FALSE(golden_.lastSaved.has_value());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = bytes_;
        // Overwrites four bytes of the finished file instead of editing the trace, so nothing else
        // is laid out anew to match the value. The size check that follows confirms that the file
        // kept its full length.
        qbtest::golden::Put32(bytes, c.offset, c.value);
        EXPECT_EQ(bytes.size(), bytes_.size());
        EXPECT_EQ(OpenError(bytes), c.text);
    }
}

TEST_F(SerialTraceFileBadInputTest, CountsClaimingMoreThanTheFile)
{
    // Offsets inside the tail of the counts: the first column set's count
    // (0), the mnemonic count, the first bookmark set's count and the
    // comment count, found from a tail without those items.
    qbtest::GoldenSerialTrace probe = golden_;
    // With these items removed, the end of the tail has a fixed size, while everything before the
    // mnemonic count keeps its place. That lets the count's offset be found by counting back from
    // the end: 4 + 4 + 4 + 2 + 4 = 18 bytes.
    probe.mnemonics.clear();
    probe.bookmarkSets.clear();
    probe.comments.clear();
    probe.fileName1.clear();
    probe.fileName2.clear();
    // ... mnemonic count, set count, comment count, two empty texts, run word 3.
    const std::size_t mnemonicAt = qbtest::GoldenSerialTailBytes(probe).size() - (4 + 4 + 4 + 2 + 4);
    // Each mnemonic takes one byte, its name and 24 more bytes; a name of 5 characters takes 30.
    std::size_t mnemonics = 0;
    for (const auto& m : golden_.mnemonics)
        mnemonics += 1 + m.name.size() + 24;
    const std::size_t setsAt = mnemonicAt + 4 + mnemonics;
    // Starts at 4 for the count of sets itself. Each set then adds its own 4-byte count and 4
    // bytes an entry, so a set of 3 entries adds 16.
    std::size_t sets = 4;
    for (const auto& set : golden_.bookmarkSets)
        sets += 4 + 4 * set.size();
    // setsAt + 4 skips the number of sets and lands on the first set's own count, so the golden
    // trace must have at least one set. setsAt + sets is the first byte after the last set, where
    // the comment count is.
    for (std::size_t at : {std::size_t(0), mnemonicAt, setsAt + 4, setsAt + sets}) {
        SCOPED_TRACE(at);
        Bytes bytes = bytes_;
        qbtest::golden::Put32(bytes, tail_ + at, 0xFFFFFFF0u);
        EXPECT_EQ(OpenError(bytes), kTruncated);
        // The place held the count the golden writer put there.
        std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(tail_ + at),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(tail_ + at + 4),
                  bytes.begin() + static_cast<std::ptrdiff_t>(tail_ + at));
        // Opening again after the restore shows that these four bytes alone caused the refusal.
        EXPECT_EQ(OpenError(bytes), "<opened>");
    }
}

TEST_F(SerialTraceFileBadInputTest, CutsAtEveryBoundaryAndInTheTail)
{
    const std::uint64_t n = golden_.packets.size(), m = golden_.blocks.size();
    const std::uint64_t data = qbtest::GoldenSerialDataSize(golden_);
    // The boundaries add up from the 511-byte header: the data, then 10 bytes a packet, 28 a
    // block, 6 more a packet (16 n), 16 more a block (44 m) and 24 more a block (68 m). The last
    // cut is one byte short of that end. A change to any table's entry size must be carried into
    // these sums.
    for (std::uint64_t cut : std::vector<std::uint64_t>{0, 10, 16, 20, 300, 510, 511, 511 + data, 511 + data + 10 * n,
                              511 + data + 10 * n + 28 * m, 511 + data + 16 * n + 28 * m, 511 + data + 16 * n + 44 * m,
                              511 + data + 16 * n + 68 * m - 1}) {
        SCOPED_TRACE(cut);
        const Bytes b(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(cut));
        const std::string error = OpenError(b);
        // Both texts are accepted because some of these cuts fall inside the header and others
        // after it.
        EXPECT_TRUE(error == kTruncated || error == kInvalid) << error;
    }
    // Starts with the whole tail missing and stops one byte short of the full file, which would
    // open. ASSERT ends the loop at the first wrong cut instead of reporting every later one too.
    for (std::size_t cut = tail_; cut < bytes_.size(); ++cut) {
        const Bytes b(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(cut));
        ASSERT_EQ(OpenError(b), kTruncated) << cut;
    }
}

TEST_F(SerialTraceFileBadInputTest, DamagedPacketRecordsRefusedWhenRead)
{
    struct Case {
        const char* name;
        std::function<void(qbtest::GoldenSerialTrace&)> damage;
        // A zero-based index into the file's packets, not the saved number: packet 8 here is saved
        // as number 38.
        std::uint32_t packet;
        std::string text;
    };
    // A record ends where the next one begins, so damage to one offset can make the packet before
    // it unreadable. Moving packet 3 back to 600 is seen when reading packet 2, and starting
    // packet 2 four bytes after packet 1 leaves packet 1 only 4 bytes. For the long record, 8300
    // symbols at 10 bits each are 10,375 bytes, and with the 10-byte head 10,385, over the limit
    // of 10,350.
    const Case cases[] = {
        {"decreasing offset", [](auto& t) { t.packets[3].offset = 600; }, 2, serialfile::kPacketOffsetText},
        {"before the data", [](auto& t) { t.packets[0].offset = 100; }, 0, serialfile::kPacketOffsetText},
        {"beyond the data", [](auto& t) { t.packets[8].offset = 0x7FFFFFFF; }, 8, serialfile::kPacketOffsetText},
        {"shorter than its head", [](auto& t) { t.packets[2].offset = *t.packets[1].offset + 4; }, 1,
         serialfile::kPacketOffsetText},
        {"record over 10,350 bytes",
         [](auto& t) {
             t.packets[4].symbols.assign(8300, 0x55);
             t.packets[4].kind = 0xF00;
         },
         4, serialfile::kPacketLengthText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qbtest::GoldenSerialTrace t = golden_;
        // Fix every packet's offset first so the damage is the only change.
        std::uint32_t position = 511;
        for (auto& p : t.packets) {
            p.offset = position;
            position += static_cast<std::uint32_t>(qbtest::GoldenSerialRecordBytes(p).size());
        }
        c.damage(t);
        // This case changes a record's size, so the offsets after it must be laid out again; with
        // the old ones the record would still seem to have its former length. The other cases must
        // skip this step, since it would overwrite the damaged offset.
        if (std::string(c.name) == "record over 10,350 bytes") {
            std::uint32_t pos = 511;
            for (auto& p : t.packets) {
                p.offset = pos;
                pos += static_cast<std::uint32_t>(qbtest::GoldenSerialRecordBytes(p).size());
            }
        }
        const std::string path = folder_.File("records.str");
        ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(t)));
        CSerialTraceFileReader reader;
        // Open must succeed here: these faults are found only when the record is read, not when
        // the file is opened.
        ASSERT_TRUE(reader.Open(path)) << reader.GetErrorText();
        std::vector<std::uint8_t> record;
        std::string error;
        EXPECT_FALSE(reader.ReadPacketRecord(c.packet, record, &error));
        EXPECT_EQ(error, c.text);
    }
    // A record of exactly 10,350 bytes reads.
    qbtest::GoldenSerialTrace t = golden_;
    // Solves the record size for the symbol count: (10350 - 10) * 8 / 10 = 8272 symbols, which
    // take 8272 * 10 / 8 = 10,340 bytes after the 10-byte head.
    t.packets[4].symbols.assign((10350 - 10) * 8 / 10, 0x55);
    t.packets[4].offset.reset();
    // No explicit offset may remain, because one fixed for the shorter record would misplace the
    // packets after it.
    for (auto& p : t.packets)
        p.offset.reset();
    // Confirms the arithmetic above, so that the read below really tests the exact limit.
    ASSERT_EQ(qbtest::GoldenSerialRecordBytes(t.packets[4]).size(), 10350u);
    const std::string path = folder_.File("long.str");
    ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(t)));
    CSerialTraceFileReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.GetErrorText();
    std::vector<std::uint8_t> record;
    EXPECT_TRUE(reader.ReadPacketRecord(4, record));
}

TEST_F(SerialTraceFileBadInputTest, LayersOfDamagedFilesNeverReadOutside)
{
    // Huge distances and counts: the layers stay inside their sizes.
    qbtest::GoldenSerialTrace t = golden_;
    // Distances of 32,767 and counts of 65,535 point far beyond the few packets of the trace in
    // both directions. In a sanitizer build, an access outside a layer's heap memory that follows
    // them ends the run.
    for (auto& p : t.packets) {
        p.linkDistance = 0x7FFF;
        p.splitForward = 0xFFFF;
        p.splitBackward = 0xFFFF;
        p.kind = 0x201;
    }
    t.counters[47] = 0;
    t.counters[46] = 0;
    t.counters[48] = 0;
    const std::string path = folder_.File("layers.str");
    ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(t)));
    CSerialTraceFileReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.GetErrorText();
    CSerialTraceLayers layers;
    // The layers take the header and block table from the opened reader, so Reset comes after Open
    // and before the rebuild.
    layers.Reset(reader.GetHeader(), reader.GetBlocks());
    std::string error;
    EXPECT_TRUE(layers.RebuildLayers(reader, nullptr, error)) << error;
    // The link layer must still have one entry for each packet, however far the stored distances
    // reach.
    EXPECT_EQ(layers.GetLinkLayer().size(), t.packets.size());
    // Each block is also built on its own, so the damaged values pass through this path as well as
    // the full rebuild.
    for (std::uint32_t b = 0; b < layers.GetBlockCount(); ++b)
        EXPECT_TRUE(layers.BuildBlock(reader, b, nullptr, error)) << error;
}

} // namespace
