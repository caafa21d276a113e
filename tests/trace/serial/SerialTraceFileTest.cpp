// Opening golden serial trace files (.str): the header fields a trace
// reports, files at link widths 1 and 8 and with NAKs, the packet records
// through FirstSavedPacketOffset, the per-block
// tables, the tail of each version, the header upgrades of 4.0, 3.x and
// 0.x, the id and version checks, an empty trace, and header and tail
// written back byte for byte.

#include "platform/Files.h"
#include "platform/io/TestFolder.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/serial/CSerialTraceFileReader.h"
#include "trace/serial/SerialPacketKind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Each test builds a golden trace in memory, turns it into file bytes, writes them to the
// fixture's folder and opens the file through CSerialTraceFileReader. What the reader reports is
// then compared with the golden trace or with the raw bytes. The golden trace numbers packets as
// the whole trace does, while the reader's records and bookmarks count from the first saved
// packet, so many tests start at a nonzero packet to tell the two apart. The last test opens no
// file: it fills a header from a reply block.
class SerialTraceFileTest : public ::testing::Test {
protected:
    // Runs before each test, so no test depends on another one having registered the bus models
    // first.
    void SetUp() override { qbtest::RegisterBusModels(); }

    // Returns the path even when the write fails, because EXPECT_TRUE does not stop the test; the
    // caller's ASSERT on Open does. Calls with the default name share one path within a test, so
    // pass a name where two files must exist together.
    std::string Write(const qbtest::GoldenSerialTrace& t, const std::string& name = "golden.str")
    {
        const std::string path = folder_.File(name);
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(t)));
        return path;
    }
    // Takes finished bytes instead of a trace, for tests that damage a file or need its exact
    // contents for a later comparison.
    std::string WriteBytes(const std::vector<std::uint8_t>& bytes, const std::string& name = "bytes.str")
    {
        const std::string path = folder_.File(name);
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, bytes));
        return path;
    }

    qbtest::TestFolder folder_;
};

TEST_F(SerialTraceFileTest, TraceInfoFieldsOfTheHeader)
{
    qbtest::GoldenSerialTrace t = qbtest::MakeGoldenSerialTrace(500);
    t.linkWidth = 8;
    t.samplingPeriod = 2500;
    t.scramblingType = 1;
    t.viewType = 4;
    t.layerType = 3;
    t.laneTriggerPosition = 77;
    t.viewPosition = 503;
    CSerialTraceFileReader reader;
    ASSERT_TRUE(reader.Open(Write(t))) << reader.GetErrorText();
    const CSerialTraceFileHeader& h = reader.GetHeader();
    EXPECT_EQ(h.GetMajorVersion(), 4u);
    EXPECT_EQ(h.GetMinorVersion(), 1u);
    EXPECT_EQ(h.GetFirstSavedPacket(), 500u);
    // The last saved packet is inclusive, hence the minus 1: with three packets from 500 it would
    // be 502.
    EXPECT_EQ(h.GetLastSavedPacket(), 500u + t.packets.size() - 1);
    EXPECT_EQ(h.GetPacketCount(), t.packets.size());
    EXPECT_EQ(h.GetLinkWidth(), 8u);
    // A position in the numbering of the whole trace: 504 is the record at index 4 when the first
    // saved packet is 500.
    EXPECT_EQ(h.GetTriggerPosition(), 504u);
    EXPECT_EQ(h.GetTriggerTimeTicks(), 123456789u);
    EXPECT_EQ(h.GetSamplingPeriod(), 2500u);
    EXPECT_EQ(h.GetScramblingType(), 1u);
    EXPECT_EQ(h.GetViewType(), 4);
    EXPECT_EQ(h.GetLayerType(), 3);
    EXPECT_EQ(h.GetLaneTriggerPosition(), 77);
    EXPECT_EQ(h.GetViewPosition(), 503u);
    EXPECT_EQ(h.GetBlockTableSize(), 2u);
    // CutBlocks in the layer order tests fills the same slots: 47 with the sum of the blocks' link
    // lines, 46 with the number of non-posted requests.
    EXPECT_EQ(h.GetCounter(47), 3u);
    EXPECT_EQ(h.GetCounter(46), 2u);
    EXPECT_EQ(0, std::memcmp(h.Bytes() + serialfile::kOffBoardTrailer, t.boardTrailer.data(), 16));
    // Stamps: 18 bytes in part 1, the last 10 in part 2.
    EXPECT_EQ(0, std::memcmp(h.Bytes() + 109, t.runStamp.data(), 18));
    // Each stamp has 28 bytes, so the second part starts at its byte 18. The second parts stand
    // ten bytes apart at 481, 491 and 501; HeaderUpgrades looks at all three.
    EXPECT_EQ(0, std::memcmp(h.Bytes() + 481, t.runStamp.data() + 18, 10));
    EXPECT_EQ(0, std::memcmp(h.Bytes() + 501, t.triggerStamp.data() + 18, 10));
    // The string is read up to its first zero byte, so this also requires a zero at 175, right
    // after the eight characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.Bytes() + 167)), "5.40.000");
    ASSERT_EQ(reader.GetBlocks().size(), 2u);
    // Block ends use the whole trace's numbering too: 503 is index 3 from the first saved packet
    // 500.
    EXPECT_EQ(reader.GetBlocks()[0].LastPacket, 503u);
    EXPECT_EQ(reader.GetLineElements()[1].Packet, -1);
}

// Golden files at link widths 1 and 8 and with NAKs: header width, every
// record with its L x 8 / 10 - 8 symbols, the Kind the classification gives
// the record at that width, and the link fields.
TEST_F(SerialTraceFileTest, GoldenFilesOfEachWidthAndWithNaks)
{
    // The name does three jobs: it labels failures, names the file, and by its "naks" prefix sets
    // how many NAKs are expected below.
    struct Case {
        const char* name;
        qbtest::GoldenSerialTrace trace;
    };
    // The two helpers take their arguments in opposite order: MakeGoldenSerialTrace wants the
    // first saved packet and then the width, MakeGoldenSerialNakTrace the width and then the first
    // packet.
    const Case cases[] = {
        {"x1", qbtest::MakeGoldenSerialTrace(0, 1)},
        {"x8", qbtest::MakeGoldenSerialTrace(40, 8)},
        {"naks x1", qbtest::MakeGoldenSerialNakTrace(1)},
        {"naks x4", qbtest::MakeGoldenSerialNakTrace(4, 30)},
        {"naks x8", qbtest::MakeGoldenSerialNakTrace(8, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qbtest::GoldenSerialTrace& t = c.trace;
        CSerialTraceFileReader reader;
        ASSERT_TRUE(reader.Open(Write(t, std::string(c.name) + ".str"))) << reader.GetErrorText();
        EXPECT_EQ(reader.GetHeader().GetLinkWidth(), t.linkWidth);
        EXPECT_EQ(reader.GetHeader().GetFirstSavedPacket(), t.firstSaved);
        // ASSERT, not EXPECT, since the loop below uses the golden packet count to index the
        // reader's records.
        ASSERT_EQ(reader.GetPacketCount(), t.packets.size());
        EXPECT_EQ(reader.GetBlocks().size(), t.blocks.size());
        int naks = 0;
        // The index starts at 0 whatever the first saved packet is: in the "naks x4" case index 0
        // is packet 30.
        for (std::uint32_t i = 0; i < t.packets.size(); ++i) {
            SCOPED_TRACE(i);
            const qbtest::GoldenSerialPacket& p = t.packets[i];
            std::vector<std::uint8_t> record;
            std::string error;
            ASSERT_TRUE(reader.ReadPacketRecord(i, record, &error)) << error;
            EXPECT_EQ(record, qbtest::GoldenSerialRecordBytes(p));
            // A symbol takes 10 bits, and 8 symbols' worth (10 bytes) is not packet data. The
            // integer division drops bits left over at the end: 42 bytes give 336 / 10 = 33, less
            // 8 leaves 25 symbols.
            EXPECT_EQ(record.size() * 8 / 10 - 8, p.symbols.size());
            // The direction is handed in from the golden kind, so what is tested here is the rest
            // of the kind, worked out from the record's bytes and the link width.
            EXPECT_EQ(serialkind::ClassifyRecordKind(serialkind::KindDirection(p.kind), record.data(),
                                                     static_cast<std::uint32_t>(record.size()), t.linkWidth),
                      p.kind);
            _SerialTracePacketInfo info;
            _SerialFilter_T link;
            ASSERT_TRUE(reader.GetPacketInfo(i, info));
            ASSERT_TRUE(reader.GetPacketLink(i, link));
            EXPECT_EQ(info.Kind, p.kind);
            EXPECT_EQ(link.LinkDistance, p.linkDistance);
            EXPECT_EQ(link.SplitForward, p.splitForward);
            EXPECT_EQ(link.SplitBackward, p.splitBackward);
            // The mask keeps class 0x300 and code 2 and drops the four bits above them, so a NAK
            // counts whatever those bits hold.
            naks += (p.kind & 0xFFF) == 0x302 ? 1 : 0;
        }
        // rfind with position 0 can only match at the start, so this is a prefix test: "naks x4"
        // expects 2, "x8" expects 0.
        EXPECT_EQ(naks, std::string(c.name).rfind("naks", 0) == 0 ? 2 : 0);
    }
}

TEST_F(SerialTraceFileTest, RecordsThroughTheFirstSavedPacketOffset)
{
    // One origin equal to the header size, one far above it and one below it. The origin is only
    // the base of the stored positions; the records themselves must be found at the same place in
    // the file each time.
    for (std::uint32_t origin : {511u, 9000u, 100u}) {
        SCOPED_TRACE(origin);
        qbtest::GoldenSerialTrace t = qbtest::MakeGoldenSerialTrace(20);
        t.firstSavedOffset = origin;
        CSerialTraceFileReader reader;
        ASSERT_TRUE(reader.Open(Write(t))) << reader.GetErrorText();
        for (std::uint32_t i = 0; i < t.packets.size(); ++i) {
            std::vector<std::uint8_t> record;
            std::string error;
            ASSERT_TRUE(reader.ReadPacketRecord(i, record, &error)) << error;
            EXPECT_EQ(record, qbtest::GoldenSerialRecordBytes(t.packets[i]));
            // A record of L bytes holds L x 8 / 10 - 8 symbols.
            EXPECT_EQ(record.size() * 8 / 10 - 8, t.packets[i].symbols.size());
            // The symbols start after the record's first 10 bytes, the same 10 that the "- 8"
            // above takes off. ASSERT stops at the first wrong symbol instead of reporting every
            // one after it.
            for (std::uint32_t k = 0; k < t.packets[i].symbols.size(); ++k)
                ASSERT_EQ(serialkind::StoredSymbol(record.data() + 10, static_cast<std::uint32_t>(record.size() - 10), k),
                          t.packets[i].symbols[k]);
            _SerialTracePacketInfo info;
            _SerialFilter_T link;
            ASSERT_TRUE(reader.GetPacketInfo(i, info));
            ASSERT_TRUE(reader.GetPacketLink(i, link));
            EXPECT_EQ(info.Kind, t.packets[i].kind);
            EXPECT_EQ(link.LinkDistance, t.packets[i].linkDistance);
            EXPECT_EQ(link.SplitForward, t.packets[i].splitForward);
            EXPECT_EQ(link.SplitBackward, t.packets[i].splitBackward);
        }
        std::vector<std::uint8_t> record;
        // An index equal to the packet count is one past the end and must be refused, here also
        // without an error string passed.
        EXPECT_FALSE(reader.ReadPacketRecord(static_cast<std::uint32_t>(t.packets.size()), record));
        // The last record ends at HeaderSize + TraceDataSize.
        std::uint64_t position = 0;
        std::uint32_t length = 0;
        ASSERT_TRUE(reader.GetPacketRecordRange(static_cast<std::uint32_t>(t.packets.size() - 1), position, length));
        // The sum uses the fixed 511 and not the origin, so an origin of 9000 or 100 that leaked
        // into the file position would show here.
        EXPECT_EQ(position + length, 511u + reader.GetHeader().GetTraceDataSize());
    }
}

TEST_F(SerialTraceFileTest, TailItemsAndBookmarksShifted)
{
    qbtest::GoldenSerialTrace t = qbtest::MakeGoldenSerialTrace(100);
    // The reader takes the first saved packet off each bookmark and drops those below it: 101 -
    // 100 = 1 stays, while 50 has no index and must not wrap to a huge one.
    t.bookmarkSets[1] = {50, 101};   // 50 lies below the first saved packet
    // Comments are keyed by packet and follow the same rule, so 40 disappears and only the comment
    // at index 4 remains.
    t.comments.push_back({40, "dropped"});
    CSerialTraceFileReader reader;
    ASSERT_TRUE(reader.Open(Write(t))) << reader.GetErrorText();
    const CSerialTraceTail& tail = reader.GetTail();
    EXPECT_EQ(tail.Columns(0, 0).GetCount(), 2u);
    EXPECT_EQ(tail.Columns(3, 1).GetCount(), 1u);
    EXPECT_EQ(tail.Columns(4, 40).GetCount(), 0u);
    EXPECT_EQ(tail.runWord1, 1u);
    EXPECT_EQ(tail.runWord2, 2u);
    EXPECT_EQ(tail.runWord3, 7u);
    ASSERT_EQ(tail.mnemonics.size(), 1u);
    EXPECT_EQ(tail.bookmarks[0], (std::vector<std::uint32_t>{2, 4}));
    EXPECT_EQ(tail.bookmarks[1], (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(tail.bookmarks[3], (std::vector<std::uint32_t>{8}));
    EXPECT_EQ(tail.bookmarkComments.size(), 1u);
    EXPECT_EQ(tail.bookmarkComments.at(4), "completion");
    EXPECT_EQ(tail.fileName1, "run.qas");
    EXPECT_EQ(tail.fileName2, "run.qsq");
}

TEST_F(SerialTraceFileTest, TailOfEachVersion)
{
    struct Case {
        std::uint32_t major, minor;
        bool extended;
        std::uint32_t run3;
    };
    // The tail differs in two steps. 0.0 has no mnemonics, second file name or bookmarks, while
    // 0.1 has them; the third run word is read as 7 from 4.0 on and is reported as 1 for the older
    // versions listed.
    for (const Case c : {Case{0, 0, false, 1}, Case{0, 1, true, 1}, Case{3, 2, true, 1}, Case{4, 0, true, 7},
                         Case{4, 1, true, 7}}) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        qbtest::GoldenSerialTrace t = qbtest::MakeGoldenSerialTrace();
        t.major = c.major;
        t.minor = c.minor;
        CSerialTraceFileReader reader;
        ASSERT_TRUE(reader.Open(Write(t))) << reader.GetErrorText();
        EXPECT_EQ(reader.GetTail().runWord3, c.run3);
        EXPECT_EQ(reader.GetTail().mnemonics.size(), c.extended ? 1u : 0u);
        EXPECT_EQ(reader.GetTail().fileName2, c.extended ? "run.qsq" : "");
        EXPECT_EQ(reader.GetTail().bookmarks[0].size(), c.extended ? 2u : 0u);
    }
}

TEST_F(SerialTraceFileTest, HeaderUpgrades)
{
    qbtest::GoldenSerialTrace t = qbtest::MakeGoldenSerialTrace();
    // Gives counters 50 to 59 four equal nonzero bytes each, such as 0x32323232 for 50, so that
    // clearing them or copying them elsewhere can be seen in any byte.
    for (int i = 50; i < 60; ++i)
        t.counters[i] = 0x01010101u * static_cast<std::uint32_t>(i);
    // A missing stamp part is 0xFF followed by nine zeros. All ten bytes are tested, so a part
    // only half overwritten does not pass as missing.
    const auto stampMissing = [](const std::uint8_t* p) {
        if (p[0] != 0xFF)
            return false;
        for (int i = 1; i < 10; ++i)
            if (p[i] != 0)
                return false;
        return true;
    };
    struct Case {
        std::uint32_t major, minor;
        bool stampsMissing, moved, cleared;
    };
    // 4.1 is left alone and 4.0 only gets its stamps marked missing. 1.0 and 3.5 also have 16
    // bytes moved and the counters cleared, while 0.3 has the counters cleared without the move.
    for (const Case c : {Case{4, 1, false, false, false}, Case{4, 0, true, false, false}, Case{3, 5, true, true, true},
                         Case{1, 0, true, true, true}, Case{0, 3, true, false, true}}) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        t.major = c.major;
        t.minor = c.minor;
        const std::vector<std::uint8_t> raw = qbtest::GoldenSerialHeaderBytes(t);
        CSerialTraceFileReader reader;
        ASSERT_TRUE(reader.Open(Write(t))) << reader.GetErrorText();
        const std::uint8_t* h = reader.GetHeader().Bytes();
        for (std::uint32_t off : {481u, 491u, 501u})
            EXPECT_EQ(stampMissing(h + off), c.stampsMissing) << off;
        // The 16 bytes come from 425, inside the range that is cleared as well, so the upgrade
        // must copy them before it clears; the other way round 465 would hold zeros.
        if (c.moved)
            EXPECT_EQ(0, std::memcmp(h + 465, raw.data() + 425, 16));
        else if (!c.stampsMissing || c.major == 4)
            EXPECT_EQ(0, std::memcmp(h + 465, raw.data() + 465, 16));
        else
            EXPECT_EQ(0, std::memcmp(h + 465, raw.data() + 465, 16));   // 0.x: nothing moves
        // These 40 bytes are counters 50 to 59, four bytes each.
        for (std::uint32_t off = 425; off < 465; ++off)
            ASSERT_EQ(h[off], c.cleared ? 0 : raw[off]) << off;
    }
}

TEST_F(SerialTraceFileTest, IdAndVersionChecks)
{
    const qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace();
    std::vector<std::uint8_t> bytes = qbtest::GoldenSerialFileBytes(golden);
    // One reader serves all the attempts, so each Open must replace the error text of the one
    // before and work again after a failure.
    CSerialTraceFileReader reader;
    // The 17th byte must be zero even when the 16 characters match.
    auto b = bytes;
    b[16] = 'X';
    EXPECT_FALSE(reader.Open(WriteBytes(b)));
    EXPECT_EQ(reader.GetErrorText(), "Illegal trace file. Trace file header is invalid");
    b = bytes;
    b[3] = 'x';
    EXPECT_FALSE(reader.Open(WriteBytes(b)));
    EXPECT_EQ(reader.GetErrorText(), "Illegal trace file. Trace file header is invalid");
    qbtest::GoldenSerialTrace t = golden;
    t.major = 5;
    EXPECT_FALSE(reader.Open(Write(t)));
    EXPECT_EQ(reader.GetErrorText(), "The trace file version is not compatible with this version of Quorbit");
    // 0.0 is the lowest version and must open, with the same reader that has just refused 5.
    t.major = 0;
    t.minor = 0;
    EXPECT_TRUE(reader.Open(Write(t))) << reader.GetErrorText();
    EXPECT_FALSE(reader.Open(""));
    EXPECT_EQ(reader.GetErrorText(), "File name is empty");
    EXPECT_FALSE(reader.Open(folder_.File("missing.str")));
    EXPECT_EQ(reader.GetErrorText(), "File " + folder_.File("missing.str") + " does not exist");
}

TEST_F(SerialTraceFileTest, EmptyTrace)
{
    qbtest::GoldenSerialTrace t = qbtest::MakeGoldenSerialTrace(10);
    t.packets.clear();
    t.blocks.clear();
    // The last packet is inclusive, so an empty trace is stored with last = first - 1: 9 - 10 + 1
    // = 0 packets.
    t.lastSaved = 9;
    t.origTracePackets = 0;
    CSerialTraceFileReader reader;
    ASSERT_TRUE(reader.Open(Write(t))) << reader.GetErrorText();
    EXPECT_EQ(reader.GetPacketCount(), 0u);
    EXPECT_TRUE(reader.GetBlocks().empty());
    // The tail must still be found when there are no records or blocks in front of it.
    EXPECT_EQ(reader.GetTail().fileName1, "run.qas");
    std::vector<std::uint8_t> record;
    EXPECT_FALSE(reader.ReadPacketRecord(0, record));
}

// Header and tail written back into a copy of the body give the same bytes.
TEST_F(SerialTraceFileTest, HeaderAndTailRoundTripByteForByte)
{
    struct Case {
        std::uint32_t major, minor, first;
    };
    // Starting at 300 makes the tail's writer add back what the reader took off the bookmarks. 0.0
    // requires the tail to be written in its old, shorter form.
    for (const Case c : {Case{4, 1, 0}, Case{4, 1, 300}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.major * 10 + c.minor);
        qbtest::GoldenSerialTrace t = qbtest::MakeGoldenSerialTrace(c.first);
        t.major = c.major;
        t.minor = c.minor;
        // Opening an older file upgrades its header in memory, so the bytes can only match if the
        // source already looks upgraded. This does not imitate the 16-byte move of 1.x to 3.x, so
        // a case of those versions would need that as well.
        if (c.major < 4) {
            // What the upgrade of an older header writes: stamps marked
            // missing, counters 50-59 zero.
            for (auto* stamp : {&t.runStamp, &t.fullStamp, &t.triggerStamp}) {
                std::fill(stamp->begin() + 18, stamp->end(), 0);
                (*stamp)[18] = 0xFF;
            }
            for (int i = 50; i < 60; ++i)
                t.counters[i] = 0;
        }
        const std::vector<std::uint8_t> bytes = qbtest::GoldenSerialFileBytes(t);
        CSerialTraceFileReader reader;
        ASSERT_TRUE(reader.Open(WriteBytes(bytes, "source.str"))) << reader.GetErrorText();
        const std::string copyPath = folder_.File("copy.str");
        {
            // The inner scope ends the life of the open copy before the file is read back and
            // compared.
            CTraceFile copy;
            ASSERT_TRUE(copy.Open(copyPath, CTraceFile::kReadWrite | CTraceFile::kCreate | CTraceFile::kTruncate));
            const std::uint64_t tail = reader.GetHeader().GetTailOffset();
            // Only the body is copied, from the end of the 511-byte header up to the tail;
            // everything else in the copy must come from the two Write calls.
            ASSERT_TRUE(copy.WriteAt(511, bytes.data() + 511, tail - 511));
            CSerialTraceFileHeader header = reader.GetHeader();
            ASSERT_TRUE(header.Write(&copy));
            std::string error;
            ASSERT_TRUE(reader.GetTail().Write(copy, header, error)) << error;
        }
        // Comparing whole vectors compares their lengths too, so a tail written too short or too
        // long fails as well.
        EXPECT_EQ(*plat::ReadFileBytes(copyPath), bytes);
    }
}

TEST_F(SerialTraceFileTest, InitFromTheTraceHeaderReply)
{
    // Fields not set below stay zero.
    std::vector<std::uint8_t> reply(304, 0);
    qbtest::golden::Put32(reply, 0, 4);        // bus type
    qbtest::golden::Put32(reply, 4, 123456);   // length
    qbtest::golden::Put32(reply, 8, 900);      // packets
    qbtest::golden::Put32(reply, 12, 17);      // trigger
    // This zero outweighs the trigger of 17 given above: the header must then take the last
    // packet, 900 - 1 = 899.
    qbtest::golden::Put32(reply, 32, 0);       // not triggered
    qbtest::golden::Put32(reply, 44, 4);       // link width
    CSerialTraceFileHeader h;
    h.Init(reply.data());
    // The text has exactly 16 characters, so the string ends here only if the 17th byte is zero,
    // which Open also demands.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.Bytes())), "Veltramond 5.X V");
    EXPECT_EQ(h.GetMajorVersion(), 4u);
    EXPECT_EQ(h.GetMinorVersion(), 1u);
    EXPECT_EQ(h.GetHeaderSize(), 511u);
    EXPECT_EQ(h.GetFirstSavedPacket(), 0u);
    EXPECT_EQ(h.GetLastSavedPacket(), 899u);
    EXPECT_EQ(h.GetFirstSavedPacketOffset(), 511u);
    EXPECT_EQ(h.GetTraceDataSize(), 123456u);
    EXPECT_EQ(h.GetTriggerPosition(), 899u);   // an untriggered trace: its last packet
    EXPECT_EQ(h.GetLinkWidth(), 4u);
    CSerialTraceFileHeader empty;
    // A null reply is accepted and still gives a full-sized header; the last packet must be 0 and
    // not wrap around from 0 - 1.
    empty.Init(nullptr);
    EXPECT_EQ(empty.GetLastSavedPacket(), 0u);
    EXPECT_EQ(empty.GetHeaderSize(), 511u);
}

} // namespace
