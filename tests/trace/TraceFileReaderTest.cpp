// Opening golden trace files: the header fields a trace reports, the
// records, the tables read on demand, the columns bound by name, the
// mnemonics, the bookmarks shifted to the first saved line, the tail items
// of each revision, and header and tail written back byte for byte.

#include "model/CFieldDefinition.h"
#include "platform/io/TestFolder.h"
#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "trace/CTraceFileReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

class TraceFileReaderTest : public ::testing::Test {
protected:
    void SetUp() override { qbtest::RegisterBusModels(); }

    std::string Write(const qbtest::GoldenTrace& t, const std::string& name = "golden.trc")
    {
        const std::string path = folder_.File(name);
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenFileBytes(t)));
        return path;
    }

    std::vector<std::uint8_t> FileBytes(const std::string& path)
    {
        return *plat::ReadFileBytes(path);
    }

    qbtest::TestFolder folder_;
};

TEST_F(TraceFileReaderTest, HeaderFieldsOfEachBus)
{
    for (std::uint32_t bus : {0u, 1u, 2u}) {
        SCOPED_TRACE(bus);
        qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(bus, 40, 1000);
        t.clockPeriod = 15;
        t.samplingMode = 1;
        t.primary = qbtest::GoldenDefaultColumns(bus, 1, 1);
        t.secondary = qbtest::GoldenDefaultColumns(bus, 2, 1);
        t.waitSkipped = 0;
        t.retrySkipped = 1;
        t.paritySkipped = 0;
        t.checkerSkipped = 1;
        t.decodeFlags = 7;
        t.zoom = 9;
        t.viewType = 1;
        t.viewPosition = 1010;
        CTraceFileReader reader;
        ASSERT_TRUE(reader.Open(Write(t))) << reader.GetErrorText();
        const CTraceFileHeader& h = reader.GetHeader();
        EXPECT_EQ(h.GetMainVersion(), 0u);
        EXPECT_EQ(h.GetSubVersion(), 5u);
        EXPECT_EQ(h.GetBusType(), bus);
        EXPECT_EQ(h.GetSampleWidth(), 32u);
        EXPECT_EQ(h.GetSampleCount(), 40u);
        EXPECT_EQ(h.GetFirstSavedLine(), 1000u);
        EXPECT_EQ(h.GetTriggerPosition() - h.GetFirstSavedLine(), 20u);
        EXPECT_EQ(h.GetClockPeriod(), 15u);
        EXPECT_EQ(h.GetSamplingMode(), 1u);
        EXPECT_EQ(h.GetSamplingTriggered(), 1u);
        EXPECT_EQ(h.GetWaitStatesSkipped(), 0u);
        EXPECT_EQ(h.GetIdleSkipped(), 0u);
        EXPECT_EQ(h.GetTargetRetrySkipped(), 1u);
        EXPECT_EQ(h.GetParityErrorSkipped(), 0u);
        EXPECT_EQ(h.GetCheckerErrorSkipped(), 1u);
        EXPECT_EQ(h.GetDecodeFlags(), 7u);
        EXPECT_EQ(h.GetZoomFactor(), 9u);
        EXPECT_EQ(h.GetViewPosition() - h.GetFirstSavedLine(), 10u);
        EXPECT_EQ(h.GetViewType(), 1u);
        EXPECT_EQ(h.GetTraceLength(), 1040u);
        EXPECT_EQ(h.GetOverflowBefore(), 1003);
        EXPECT_EQ(h.GetOverflowAfter(), -1);
        const TraceSystemTime trigger = h.GetTime(tracefile::kOffTriggerTime);
        EXPECT_EQ(trigger.year, 2026);
        EXPECT_EQ(trigger.second, 59);
        std::uint8_t stamp[18];
        h.GetStamp(tracefile::kOffFullStamp, stamp);
        EXPECT_EQ(0, std::memcmp(stamp, t.fullStamp.data(), 18));
        EXPECT_EQ(reader.GetModel(), model::GetModelDefinition(qbtest::GoldenModelBus(bus)));
        // Opening read nothing of the records and tables.
        EXPECT_EQ(reader.GetPages()->GetStats().misses, 0u);
    }
}

TEST_F(TraceFileReaderTest, RecordsAreReadOnDemand)
{
    qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 3000, 7);
    CTraceFileReader reader;
    ASSERT_TRUE(reader.Open(Write(t))) << reader.GetErrorText();
    std::uint8_t record[40];
    for (std::uint32_t i : {0u, 1u, 1637u, 2999u}) {
        ASSERT_TRUE(reader.ReadRecord(i, record)) << i;
        const auto expected = qbtest::GoldenRecordBytes(t, i);
        EXPECT_EQ(0, std::memcmp(record, expected.data(), 40)) << i;
        EXPECT_EQ(tracefile::LoadU64(record + 32), t.stamps[i]);
    }
    EXPECT_FALSE(reader.ReadRecord(3000, record));
    EXPECT_FALSE(reader.ReadRecord(0xFFFFFFFF, record));
    reader.GetPages()->ResetStats();
    for (std::uint32_t i = 0; i < 3000; ++i)
        ASSERT_TRUE(reader.ReadRecord(i, record));
    const auto s = reader.GetPages()->GetStats();
    EXPECT_LE(s.misses, 3u);   // 120 000 bytes: two 64 KiB pages
    EXPECT_GE(s.hits, 2990u);
}

TEST_F(TraceFileReaderTest, TablesOfEachBusReadAndSearch)
{
    for (std::uint32_t bus : {0u, 1u, 2u}) {
        SCOPED_TRACE(bus);
        qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(bus, 101, 50);
        CTraceFileReader reader;
        ASSERT_TRUE(reader.Open(Write(t))) << reader.GetErrorText();
        const CHeaderDataTable& data = reader.GetHeaderDataList();
        ASSERT_EQ(data.GetCount(), t.headerData.size());
        std::vector<HeaderDataReply_T> all;
        ASSERT_TRUE(data.GetRange(0, data.GetCount(), all));
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(all[i], (HeaderDataReply_T{t.headerData[i][0], t.headerData[i][1], t.headerData[i][2]}));
        EXPECT_EQ(data.Find(50 + 37), 9);   // groups of four
        EXPECT_EQ(data.Find(49), -1);
        HeaderDataReply_T last;
        ASSERT_TRUE(data.GetAt(data.GetCount() - 1, last));
        EXPECT_EQ(last.first + last.count, 151u);

        auto same = [](const CFilterTable& table, const std::vector<std::array<std::uint32_t, 2>>& golden) {
            std::vector<FilterReply_T> entries;
            if (!table.GetRange(0, table.GetCount(), entries) || entries.size() != golden.size())
                return false;
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (entries[i].first != golden[i][0] || entries[i].count != golden[i][1])
                    return false;
            return true;
        };
        EXPECT_TRUE(same(reader.GetIdleFilter(), t.idle));
        EXPECT_TRUE(same(reader.GetWaitFilter(), t.wait));
        EXPECT_TRUE(reader.GetIdleFilter().Covers(51));
        EXPECT_FALSE(reader.GetIdleFilter().Covers(53));
        EXPECT_TRUE(reader.GetWaitFilter().Covers(55));
        if (bus == 1) {
            EXPECT_FALSE(t.splitResp.empty());
            EXPECT_TRUE(same(reader.GetSplitRespFilter(), t.splitResp));
            EXPECT_TRUE(same(reader.GetSplitComplFilter(), t.splitCompl));
        } else {
            EXPECT_EQ(reader.GetSplitRespFilter().GetCount(), 0u);
            EXPECT_EQ(reader.GetSplitComplFilter().GetCount(), 0u);
        }
        std::string error;
        std::uint64_t done = 0, total = 0;
        EXPECT_TRUE(reader.CheckTables(error, [&](std::uint64_t d, std::uint64_t n) {
            done = d;
            total = n;
            return true;
        })) << error;
        EXPECT_EQ(done, total);
        EXPECT_EQ(total, t.headerData.size() + t.idle.size() + t.wait.size() + t.splitResp.size() + t.splitCompl.size());
    }
}

TEST_F(TraceFileReaderTest, SkippedFiltersReadAsEmptyButKeepTheLayout)
{
    qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(1, 64);
    t.idleSkipped = 1;
    t.waitSkipped = 1;
    CTraceFileReader reader;
    ASSERT_TRUE(reader.Open(Write(t))) << reader.GetErrorText();
    EXPECT_EQ(reader.GetIdleFilter().GetCount(), 0u);
    EXPECT_EQ(reader.GetWaitFilter().GetCount(), 0u);
    // The split tables still sit behind the skipped ones.
    std::vector<FilterReply_T> resp;
    ASSERT_TRUE(reader.GetSplitRespFilter().GetRange(0, reader.GetSplitRespFilter().GetCount(), resp));
    ASSERT_FALSE(resp.empty());
    EXPECT_EQ(resp[0].first, t.splitResp[0][0]);
    EXPECT_EQ(reader.GetTail().hardwareInfo1, t.hardware1);
}

TEST_F(TraceFileReaderTest, ColumnsBindByNameAndUnknownNamesShowExt0)
{
    qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 16);
    ASSERT_GE(t.primary.size(), 3u);
    const std::string kept = t.primary[1].name;
    t.primary[0].flags = 0x13;
    t.primary[2].name = "NO SUCH FIELD";
    t.secondary.push_back({"", 0, 2});   // another version: read as an empty column
    CTraceFileReader reader;
    ASSERT_TRUE(reader.Open(Write(t))) << reader.GetErrorText();
    const CTraceColumnSet& primary = reader.GetTail().primary;
    ASSERT_EQ(primary.GetCount(), t.primary.size());
    EXPECT_EQ(primary.GetAt(0)->GetFlags(), 0x13u);
    EXPECT_EQ(primary.GetAt(1)->GetName(), kept);
    ASSERT_NE(primary.GetAt(1)->GetDefinition(), nullptr);
    EXPECT_EQ(primary.GetAt(1)->GetDefinition(), reader.GetModel()->FindFieldDefinition(1, 0, kept, 0));
    ASSERT_NE(primary.GetAt(2)->GetDefinition(), nullptr);
    EXPECT_EQ(primary.GetAt(2)->GetName(), "EXT0");
    const CTraceColumnSet& secondary = reader.GetTail().secondary;
    ASSERT_EQ(secondary.GetCount(), t.secondary.size());
    EXPECT_EQ(secondary.GetAt(secondary.GetCount() - 1)->GetName(), "EXT0");
    EXPECT_EQ(secondary.GetAt(secondary.GetCount() - 1)->GetFlags(), 0u);
    for (std::size_t i = 0; i + 1 < secondary.GetCount(); ++i)
        EXPECT_EQ(secondary.GetAt(i)->GetDefinition(),
                  reader.GetModel()->FindFieldDefinition(2, 0, t.secondary[i].name, 0));
}

TEST_F(TraceFileReaderTest, MnemonicsBookmarksAndRunInformation)
{
    qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(2, 200, 100);
    t.bookmarks = {40, 99, 100, 150, 298};   // 40 and 99 lie before the first saved line
    t.bookmarkTexts = {{99, "dropped"}, {100, "first"}, {298, "last but one"}};
    CTraceFileReader reader;
    ASSERT_TRUE(reader.Open(Write(t))) << reader.GetErrorText();
    const CTraceTail& tail = reader.GetTail();
    EXPECT_EQ(tail.bookmarks, (std::vector<std::uint32_t>{0, 50, 198}));
    ASSERT_EQ(tail.bookmarkTexts.size(), 2u);
    EXPECT_EQ(tail.bookmarkTexts.at(0), "first");
    EXPECT_EQ(tail.bookmarkTexts.at(198), "last but one");
    ASSERT_EQ(tail.mnemonics.size(), 2u);
    EXPECT_EQ(tail.mnemonics[0].GetName(), "Bridge window");
    EXPECT_EQ(tail.mnemonics[0].GetLowAddress(), 0xF0000000ull);
    EXPECT_EQ(tail.mnemonics[0].GetHighAddress(), 0xF00FFFFFull);
    EXPECT_EQ(tail.mnemonics[1].GetSpace(), 1u);
    EXPECT_EQ(tail.runValue1, 0u);
    EXPECT_EQ(tail.runValue2, 1u);
    EXPECT_EQ(tail.runValue3, 3u);
    EXPECT_EQ(tail.hardwareInfo1, t.hardware1);
    EXPECT_EQ(tail.hardwareInfo2, t.hardware2);
    EXPECT_EQ(tail.setup.GetName(), "Golden trace setup");
    EXPECT_EQ(tail.setup.GetBusType(), 3);
}

TEST_F(TraceFileReaderTest, TailItemsFollowTheRevision)
{
    struct Case {
        std::uint32_t main, sub;
        bool mnemonics, bookmarks, second;
        std::uint32_t run3;
    } cases[] = {
        {0, 0, false, false, false, 1}, {0, 1, true, false, false, 1}, {0, 2, true, false, true, 1},
        {0, 3, true, true, true, 1},    {0, 4, true, true, true, 1},   {0, 5, true, true, true, 3},
        {1, 0, true, true, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.main << "." << c.sub);
        qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 20, 5);
        t.mainVersion = c.main;
        t.subVersion = c.sub;
        CTraceFileReader reader;
        ASSERT_TRUE(reader.Open(Write(t))) << reader.GetErrorText();
        const CTraceTail& tail = reader.GetTail();
        EXPECT_EQ(tail.mnemonics.size(), c.mnemonics ? 2u : 0u);
        EXPECT_EQ(tail.hardwareInfo1, c.mnemonics ? t.hardware1 : "");
        EXPECT_EQ(tail.bookmarks.size(), c.bookmarks ? 2u : 0u);
        EXPECT_EQ(tail.bookmarkTexts.size(), c.bookmarks ? 2u : 0u);
        EXPECT_EQ(tail.hardwareInfo2, c.second ? t.hardware2 : "");
        EXPECT_EQ(tail.runValue3, c.run3);
        EXPECT_EQ(tail.primary.GetCount(), t.primary.size());
        EXPECT_EQ(tail.runValue2, 1u);
        // Only revision 0.0 loses its trigger time and stamps.
        const bool zero = c.main == 0 && c.sub == 0;
        std::uint8_t stamp[18];
        reader.GetHeader().GetStamp(tracefile::kOffRunStamp, stamp);
        EXPECT_EQ(stamp[0], zero ? 0 : t.runStamp[0]);
        reader.GetHeader().GetStamp(tracefile::kOffTriggerStamp, stamp);
        EXPECT_EQ(stamp[17], zero ? 0 : t.triggerStamp[17]);
        EXPECT_EQ(reader.GetHeader().GetTime(tracefile::kOffTriggerTime).year, zero ? 0 : 2026);
        EXPECT_EQ(reader.GetHeader().GetTime(tracefile::kOffRunTime).year, 2026);   // kept
    }
}

TEST_F(TraceFileReaderTest, OlderFileIdOpens)
{
    qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 12);
    t.fileId = "Quorbit 4.0 V";
    t.mainVersion = 0;
    t.subVersion = 0;
    t.programVersion = "4.10.000";
    CTraceFileReader reader;
    ASSERT_TRUE(reader.Open(Write(t))) << reader.GetErrorText();
    EXPECT_EQ(reader.GetTail().runValue3, 1u);
    EXPECT_TRUE(reader.GetTail().mnemonics.empty());
}

TEST_F(TraceFileReaderTest, EmptyTraceOpensWithoutRecords)
{
    qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 0);
    t.lastSaved = 0xFFFFFFFFu;   // what a download of no samples writes
    CTraceFileReader reader;
    ASSERT_TRUE(reader.Open(Write(t))) << reader.GetErrorText();
    EXPECT_EQ(reader.GetHeader().GetSampleCount(), 0u);
    std::uint8_t record[40];
    EXPECT_FALSE(reader.ReadRecord(0, record));
}

TEST_F(TraceFileReaderTest, HeaderAndTailWriteBackByteForByte)
{
    for (std::uint32_t rev : {5u, 2u, 0u}) {
        for (std::uint32_t bus : {0u, 1u, 2u}) {
            SCOPED_TRACE(testing::Message() << "bus " << bus << " revision 0." << rev);
            qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(bus, 33, 9);
            t.subVersion = rev;
            t.bookmarks.erase(t.bookmarks.begin());   // one below the first saved line is not kept
            if (rev == 0) {   // such a file holds no trigger time and stamps
                t.triggerTime = {};
                t.runStamp = t.fullStamp = t.triggerStamp = {};
            }
            const std::string path = Write(t);
            CTraceFileReader reader;
            ASSERT_TRUE(reader.Open(path)) << reader.GetErrorText();
            const std::string copyPath = folder_.File("copy.trc");
            {
                CTraceFile copy;
                ASSERT_TRUE(copy.Open(copyPath, CTraceFile::kReadWrite | CTraceFile::kCreate | CTraceFile::kTruncate));
                ASSERT_TRUE(reader.GetHeader().Write(&copy));
                const std::uint64_t body = reader.GetHeader().GetTailOffset() - 242;
                std::vector<std::uint8_t> middle(static_cast<std::size_t>(body));
                ASSERT_TRUE(reader.GetPages()->Read(242, middle.data(), middle.size()));
                ASSERT_TRUE(copy.WriteAt(242, middle.data(), middle.size()));
                std::string error;
                ASSERT_TRUE(reader.GetTail().Write(copy, reader.GetHeader(), error)) << error;
            }
            const auto copied = FileBytes(copyPath), original = FileBytes(path);
            ASSERT_EQ(copied.size(), original.size());
            const auto diff = std::mismatch(copied.begin(), copied.end(), original.begin());
            EXPECT_TRUE(diff.first == copied.end()) << "first difference at " << (diff.first - copied.begin())
                                                    << " of " << copied.size() << ", tail at "
                                                    << reader.GetHeader().GetTailOffset();
        }
    }
}

TEST_F(TraceFileReaderTest, InitBuildsTheHeaderOfADownload)
{
    TraceHeaderReply_T reply;
    reply.mainVersion = 7;   // the instrument's words are replaced by the revision
    reply.subVersion = 7;
    reply.busType = 1;
    reply.sampleWidth = 32;
    reply.traceLength = 5000;
    reply.triggerPosition = 3000;
    reply.clockPeriod = 7;
    CTraceFileHeader header;
    header.SetSplitRespFilterCount(4);   // kept by Init
    header.Init(&reply);
    EXPECT_EQ(header.GetMainVersion(), 0u);
    EXPECT_EQ(header.GetSubVersion(), 5u);
    EXPECT_EQ(header.GetFirstSavedLine(), 0u);
    EXPECT_EQ(header.GetLastSavedLine(), 4999u);
    EXPECT_EQ(header.GetViewPosition(), 3000u);
    EXPECT_EQ(header.GetDecodeFlags(), 3u);
    EXPECT_EQ(header.GetSplitRespFilterCount(), 4u);
    EXPECT_EQ(header.GetBusType(), 1u);
    EXPECT_EQ(header.GetClockPeriod(), 7u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.Bytes().data())), "Quorbit 5.X V");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.Bytes().data() + 232)), "5.40.000");
    EXPECT_EQ(header.GetFileSize(), 242u + 5000u * 40u);
    std::string error;
    EXPECT_TRUE(header.CheckLayout(header.GetTailOffset(), error)) << error;
    // An empty trace: last saved line 0xFFFFFFFF, no records.
    reply.traceLength = 0;
    CTraceFileHeader empty;
    empty.Init(&reply);
    EXPECT_EQ(empty.GetLastSavedLine(), 0xFFFFFFFFu);
    EXPECT_EQ(empty.GetSampleCount(), 0u);
    EXPECT_EQ(empty.GetFileSize(), 242u);
    // A fresh header without a reply.
    CTraceFileHeader fresh;
    fresh.Init(nullptr);
    EXPECT_EQ(fresh.GetHeaderSize(), 242u);
    EXPECT_EQ(fresh.GetSubVersion(), 5u);
}

} // namespace
