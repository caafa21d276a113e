// The serial trace grid's lines over opened golden .str files: the row and
// packet conversions of the data and lane displays, the data line's texts
// (packet numbers, TRIG and HALT, direction, handshake, fields as the bus
// model formats them), one packet read per row while a paint goes down the
// rows, and rows whose packet cannot be read.
#include "SerialTraceTestSource.h"
#include "SerialUploadSupport.h"
#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "model/CAddrMnemonic.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/CTraceField.h"
#include "trace/TraceObjectSupport.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/CSerialTraceLines.h"
#include "trace/serial/SerialGridRules.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using namespace tracetest;

// Counts the reads and fails those of chosen data rows.
class CountingLines : public CSerialTraceLines {
public:
    // For kDataLine the index is the data row, not the packet. The counter goes up before the
    // forced failure, so a refused read counts as well. Reads of other kinds pass through
    // uncounted.
    bool ReadPacket(std::uint32_t index, int kind, std::uint8_t* buffer, CSerialTraceCache::PacketData& out) override
    {
        if (kind == CSerialTraceCache::kDataLine) {
            ++dataReads;
            if (failRows.count(index))
                return false;
        }
        return CSerialTraceLines::ReadPacket(index, kind, buffer, out);
    }
    int dataReads = 0;
    std::set<std::uint32_t> failRows;
};

// Members are destroyed in reverse order: first the raw column pointers and their fields, then the
// trace, and only after it the document and recorder it was given. Keep trace below rec and doc.
struct SerialLines : ::testing::Test {
    TempFolder folder;
    NoteRecorder rec;
    TestDocument doc;
    std::unique_ptr<CSerialTrace> trace;
    std::vector<std::unique_ptr<CTraceField>> owned;
    // Raw pointers into owned, in display order; clear both vectors together.
    std::vector<CTraceField*> columns;

    void SetUp() override { qbtest::RegisterBusModels(); }
    // Returns void because the ASSERT_ macros need that. The wait accepts any LOADED note already
    // recorded, so a test that opens twice has to clear rec.notes in between.
    void Open(const qbtest::GoldenSerialTrace& t)
    {
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        trace->SetDocument(&doc);
        const std::string path = folder.path + "lines.str";
        ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(t)));
        ASSERT_TRUE(trace->OpenFile(path));
        ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) >= 1; }));
        // The data display's default columns.
        const CFieldDefinitionArray* defaults = trace->GetModelDefinition()->GetDefaultTraceFields(3, 0, 0);
        ASSERT_NE(defaults, nullptr);
        for (CFieldDefinition* d : *defaults) {
            // Each field sits in its own allocation, so the pointers kept in columns stay valid
            // when owned grows.
            owned.push_back(std::make_unique<CTraceField>());
            owned.back()->Init(d, 0);
            columns.push_back(owned.back().get());
        }
    }
    // Gives an index into a loaded line, not into columns: cell 0 is the heading cell, so
    // columns[0] is cell 1. A missing name gives -1, which callers test with "> 0".
    int ColumnOf(const std::string& name) const
    {
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i]->GetName() == name)
                return int(i) + 1;
        return -1;
    }
    // Passes the address of the fixture's column vector, so tests complete that vector before
    // calling this.
    void Prepare(CSerialTraceLines& lines, int mode = serialgrid::kDataDisplay)
    {
        lines.SetTrace(trace.get());
        lines.SetMode(mode);
        lines.SetColumns(&columns);
        lines.Refresh();
    }
};

qbtest::GoldenSerialTrace Golden(std::uint32_t firstSaved = 20)
{
    qbtest::GoldenSerialTrace t = qbtest::MakeGoldenSerialTrace(firstSaved);
    qbtest::GiveBlockLineCounts(t);
    return t;
}

TEST_F(SerialLines, DataDisplayConversions)
{
    const qbtest::GoldenSerialTrace t = Golden();
    Open(t);
    const std::vector<std::uint32_t> data = qbtest::WholeFileLayers(t).data;
    CSerialTraceLines lines;
    Prepare(lines);
    ASSERT_EQ(lines.GetRowCount(), std::int32_t(data.size()));
    ASSERT_GE(data.size(), 2u);
    // In the data display a packet has one row, so the first-row (false) and last-row (true)
    // lookups must agree, and both must undo RowToPacketIndex.
    for (std::size_t r = 0; r < data.size(); ++r) {
        EXPECT_EQ(lines.RowToPacketIndex(std::int64_t(r)), data[r]) << r;
        EXPECT_EQ(lines.PacketToRow(data[r], false), std::int64_t(r)) << r;
        EXPECT_EQ(lines.PacketToRow(data[r], true), std::int64_t(r)) << r;
    }
    // A packet between two listed ones maps to the next listed row.
    EXPECT_EQ(lines.PacketToRow(data[1] - 1, false), 1);
    // Beyond the last index: 0; outside the table: 0.
    EXPECT_EQ(lines.PacketToRow(std::int64_t(t.packets.size()), false), 0);
    EXPECT_EQ(lines.PacketToRow(100000, true), 0);
    EXPECT_EQ(lines.RowToPacketIndex(std::int64_t(data.size()) + 5), 0);
    // Trigger packet 4 is the first data row.
    EXPECT_EQ(lines.GetTriggerRow(), lines.PacketToRow(4, false));
    // Other modes map one to one.
    EXPECT_EQ(lines.PacketToRow(3, false, 1), 3);
}

TEST_F(SerialLines, NoTriggerPositionGivesTriggerRowMinusOne)
{
    qbtest::GoldenSerialTrace t = Golden(0);
    // An index far past the golden's few packets, so no row can hold the trigger. Row 0 is then
    // headed by its plain row number.
    t.triggerPosition = 5000;
    Open(t);
    CSerialTraceLines lines;
    Prepare(lines);
    EXPECT_EQ(lines.GetTriggerRow(), -1);
    EXPECT_EQ(serialgrid::RowHeadingText(0, lines.GetTriggerRow()), "0");
}

TEST_F(SerialLines, DataLineTextsFollowTheModel)
{
    struct Case {
        const char* name;
        std::uint32_t triggered;
        const char* triggerText;
        // When false, the packet that the completion links to is given another kind, and the
        // handshake cell must fall back to ".".
        bool ackIsDllp;
    };
    const Case cases[] = {{"triggered", 1, "TRIG", true}, {"halted", 0, "HALT", true},
                          {"acknowledger not a DLLP", 1, "TRIG", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qbtest::GoldenSerialTrace t = Golden();
        t.triggered = c.triggered;
        if (!c.ackIsDllp)
            t.packets[5].kind = qbtest::GoldenKind(0x400, 1, 0);   // the completion's acknowledger
        // The fields go before the trace, since they were set up from its model definition. The
        // trace must be closed before Open writes lines.str again, because an open trace denies
        // writes to its file. Dropping the old notes keeps an earlier LOADED from ending the new
        // wait at once.
        owned.clear();
        columns.clear();
        rec.notes.clear();
        trace.reset();
        Open(t);
        const std::vector<std::uint32_t> data = qbtest::WholeFileLayers(t).data;
        CSerialTraceLines lines;
        Prepare(lines);
        CAddrMnemonicArray mnemonics;
        for (const auto& m : trace->GetAddrMnemonics())
            mnemonics.push_back(*m);
        // Packet and Dir must be among the default columns; Handshake may be missing, and its
        // check is then skipped.
        const int packetCol = ColumnOf("Packet"), dirCol = ColumnOf("  Dir  "), handCol = ColumnOf("Handshake");
        ASSERT_GT(packetCol, 0);
        ASSERT_GT(dirCol, 0);
        for (std::size_t r = 0; r < data.size(); ++r) {
            SCOPED_TRACE(r);
            ASSERT_TRUE(lines.LoadLine(std::int64_t(r)));
            const auto& line = lines.GetLine();
            ASSERT_EQ(line.size(), columns.size() + 1);
            EXPECT_EQ(line[0], "");
            const std::uint32_t p = data[r];
            // Packet numbers count from the trigger, packet 4: packet 0 reads "-4" and packet 6
            // reads "2", while packet 4 itself shows the trigger text. The cast to int keeps the
            // subtraction from wrapping for packets before the trigger.
            EXPECT_EQ(line[std::size_t(packetCol)], p == 4 ? std::string(c.triggerText) : std::to_string(int(p) - 4));
            const bool up = (t.packets[p].kind & 0x1000) != 0;
            EXPECT_EQ(line[std::size_t(dirCol)], up ? "1" : "0");
            if (handCol > 0) {
                // The low 15 bits give the distance forward to the acknowledging packet, and 0
                // means there is none. With distance d, packet p is answered by packet p + d.
                const std::uint16_t d = t.packets[p].linkDistance & 0x7FFF;
                const std::uint16_t ack = d == 0 ? 0 : t.packets[p + d].kind;
                // Only an acknowledger with 3 in bits 8 to 11 of its kind counts; its low byte
                // then decides, 1 for ACK and anything else for NACK.
                const char* expected = d == 0 || ((ack >> 8) & 0xF) != 3 ? "."
                                       : (ack & 0xFF) == 1              ? "ACK"
                                                                        : "NACK";
                EXPECT_EQ(line[std::size_t(handCol)], expected);
            }
            // An ordinary column equals the model's own formatting.
            for (std::size_t i = 0; i < columns.size(); ++i) {
                CFieldDefinition* def = columns[i]->GetDefinition();
                const std::string& n = def->GetName();
                // These columns are not compared with a single plain FormatValue call; RelTime,
                // for one, also needs the row before.
                if ((def->GetFlags() & 0x40000) || n == "RelTime" || n == "Payload")
                    continue;
                std::vector<std::uint8_t> rec8 = qbtest::GoldenSerialRecordBytes(t.packets[p]);
                // Zero padding covers the word count used below, which rounds up and adds one
                // word. For a maximum of N bytes the words span at most N + 7 bytes, within the N
                // + 8 held here.
                rec8.resize(serialfile::kMaxPacketRecord + 8, 0);
                const SampleWords words(reinterpret_cast<const std::uint32_t*>(rec8.data()),
                                        (serialfile::kMaxPacketRecord + 3) / 4 + 1);
                DecodeContext ctx{};
                ctx.LinkWidth = 4;
                trace->GetModelDefinition()->InitDecodeContext(ctx, words);
                // Set after InitDecodeContext so that this value stands: the low 48 bits of the
                // trigger time.
                ctx.TimeZero = std::int64_t(t.triggerTimeTicks & 0xFFFFFFFFFFFFull);
                // A completion's reference is the request before it.
                std::vector<std::uint8_t> ref8;
                // Stays empty for a packet without a backward split link. Otherwise it covers as
                // many words as the record itself, which is why ref8 is resized to the same
                // length.
                SampleWords related;
                if (t.packets[p].splitBackward != 0) {
                    ref8 = qbtest::GoldenSerialRecordBytes(t.packets[p - t.packets[p].splitBackward]);
                    ref8.resize(rec8.size(), 0);
                    related = SampleWords(reinterpret_cast<const std::uint32_t*>(ref8.data()), words.size());
                }
                std::string expected;
                const bool decoded = (columns[i]->GetFlags() & CTraceField::kFlagDecode) != 0;
                // The last flag argument is true for the first row only, which has no row before
                // it.
                def->FormatValue(expected, words, serialgrid::DataCellFlags(2147, decoded, r == 0), t.samplingPeriod,
                                 &mnemonics, &ctx, related);
                EXPECT_EQ(line[i + 1], expected) << n;
            }
        }
    }
}

TEST_F(SerialLines, OnePacketReadPerRowWhileAPaintGoesDown)
{
    Open(Golden());
    // With a "RelTime" column, which also formats the row before.
    bool relTime = false;
    for (CTraceField* f : columns)
        relTime = relTime || f->GetName() == "RelTime";
    if (!relTime) {
        // Looked up with the same leading arguments, 3 and 0, as the default columns, so the added
        // field belongs to the same display.
        CFieldDefinition* d = trace->GetModelDefinition()->FindFieldDefinition(3, 0, "RelTime", 0);
        ASSERT_NE(d, nullptr);
        owned.push_back(std::make_unique<CTraceField>());
        owned.back()->Init(d, 0);
        columns.push_back(owned.back().get());
    }
    CountingLines lines;
    Prepare(lines);
    ASSERT_GE(lines.GetRowCount(), 2);
    // A paint asks every cell of each row in turn.
    for (int paint = 0; paint < 2; ++paint) {
        lines.dataReads = 0;
        // Drops the cached line so that each paint starts with nothing loaded and its count stands
        // alone.
        lines.InvalidateLine();
        for (std::int64_t r = 0; r < lines.GetRowCount(); ++r)
            for (int c = 0; c < lines.GetColCount(); ++c)
                ASSERT_TRUE(lines.LoadLine(r));
        // N rows must cost N reads, however many cells ask for them. Reading the previous row
        // again for RelTime would give 2N - 1.
        EXPECT_EQ(lines.dataReads, lines.GetRowCount()) << "paint " << paint;
    }
}

TEST_F(SerialLines, AnUnreadableRowStaysEmptyAndTheCacheUnchanged)
{
    Open(Golden());
    CountingLines lines;
    Prepare(lines);
    ASSERT_TRUE(lines.LoadLine(0));
    // A copy, not a reference; otherwise the later comparison would set the cached line against
    // itself.
    const auto before = lines.GetLine();
    // Row 1 fails only from here on, with row 0 already cached. The failed load must leave both
    // the cached row number and its texts as they were.
    lines.failRows = {1};
    EXPECT_FALSE(lines.LoadLine(1));
    EXPECT_EQ(lines.GetCachedRow(), 0);
    EXPECT_EQ(lines.GetLine(), before);
    // The row count is one past the last row, so this and -1 probe both ends of the range.
    EXPECT_FALSE(lines.LoadLine(lines.GetRowCount()));
    EXPECT_FALSE(lines.LoadLine(-1));
    EXPECT_EQ(lines.GetCellHint(1, 1), "");
}

TEST_F(SerialLines, CompareWithAShorterTraceMarksMissingRowsDiffering)
{
    Open(Golden());
    // Both sides show the same trace. The shorter one is imitated further down by a row offset as
    // large as the row count, which takes row 0 past the other's end.
    CSerialTraceLines lines, other;
    Prepare(lines);
    Prepare(other);
    lines.SetCompare(&other, 0, 0);
    ASSERT_TRUE(lines.LoadLine(0));
    EXPECT_FALSE(lines.LineDiffers());
    EXPECT_EQ(lines.GetCompareLine(), lines.GetLine());
    // The other trace's rows end before this row: no compared line.
    lines.SetCompare(&other, other.GetRowCount(), 0);
    // Row 0 is already cached here, so this also requires a changed binding to take effect on a
    // row that was loaded before it.
    ASSERT_TRUE(lines.LoadLine(0));
    EXPECT_TRUE(lines.LineDiffers());
    EXPECT_TRUE(lines.GetCompareLine().empty());
    lines.SetCompare(nullptr, 0, 0);
    ASSERT_TRUE(lines.LoadLine(0));
    EXPECT_FALSE(lines.LineDiffers());
}

// Both sides bound to each other, the other showing the lane display: the
// compared line is built in this side's mode and columns, without asking
// the other side for its line (which would ask this side back), and the
// other side's cached line stays its own.
TEST_F(SerialLines, BothSidesBoundInOtherModesCompareInTheirOwnMode)
{
    Open(Golden());
    // plain is never bound to another side; it supplies the reference text for the compared line.
    CSerialTraceLines data, lane, plain;
    Prepare(data);
    Prepare(plain);
    Prepare(lane, serialgrid::kLaneDisplay);
    ASSERT_GE(data.GetRowCount(), 2);
    // With offset 1, row r of data meets row r + 1 of the other trace. Binding lane back to data
    // closes the loop that must not recurse.
    data.SetCompare(&lane, 1, 0);
    lane.SetCompare(&data, 0, -1);
    ASSERT_TRUE(plain.LoadLine(1));
    ASSERT_TRUE(data.LoadLine(0));
    EXPECT_EQ(data.GetCompareLine(), plain.GetLine()) << "row 1 of the other trace as a data line";
    EXPECT_FALSE(data.GetCompareLine().empty());
    EXPECT_EQ(lane.GetCachedRow(), CSerialTraceLines::kNoRow) << "the other side was not asked for a line";
    // Row 1 meets the other's row 2, past its rows: no compared line.
    ASSERT_TRUE(data.LoadLine(data.GetRowCount() - 1));
    EXPECT_TRUE(data.LineDiffers());
    EXPECT_TRUE(data.GetCompareLine().empty());
    // The same trace at offset 0: equal lines, nothing differs.
    data.SetCompare(&lane, 0, 0);
    ASSERT_TRUE(data.LoadLine(1));
    EXPECT_FALSE(data.LineDiffers());
    EXPECT_EQ(data.GetCompareLine(), data.GetLine());
}

TEST_F(SerialLines, LaneDisplayConversionsAcrossBlocks)
{
    trace = std::make_unique<CSerialTrace>(&rec.bus);
    trace->SetDocument(&doc);
    const std::string path = folder.path + "lanes.str";
    // 100 packets in blocks of 32 give four blocks, the last holding 4 packets, so the rows cross
    // three block borders.
    ASSERT_TRUE(qbtest::WriteBigSerialTraceFile(path, 100, 32));
    ASSERT_TRUE(trace->OpenFile(path));
    ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) >= 1; }));
    // Declared before lines, so it outlives the object that is given its address.
    std::vector<CTraceField*> none;
    CSerialTraceLines lines;
    lines.SetTrace(trace.get());
    lines.SetMode(serialgrid::kLaneDisplay);
    lines.SetColumns(&none);
    lines.Refresh();
    ASSERT_EQ(lines.GetRowCount(), 200);   // the lane view length counter
    int checked = 0;
    for (std::int64_t row = 0; row < lines.GetRowCount(); ++row) {
        SCOPED_TRACE(row);
        const std::int64_t packet = lines.RowToPacketIndex(row);
        // A negative result marks a lane row that belongs to no packet, so there is nothing to
        // convert back.
        if (packet < 0)
            continue;
        // A packet may cover several lane rows: false asks for its first row and true for its
        // last, and the row started from must lie between them.
        const std::int64_t first = lines.PacketToRow(packet, false);
        const std::int64_t last = lines.PacketToRow(packet, true);
        EXPECT_LE(first, row);
        EXPECT_GE(last, row);
        EXPECT_LE(first, last);
        EXPECT_EQ(lines.RowToPacketIndex(first), packet);
        ++checked;
    }
    // Keeps the loop from passing on skipped rows alone. With only 100 packets, more than 100
    // checked rows also means that some packet spans at least two rows.
    EXPECT_GT(checked, 100);
    // Beyond the last packet: 0.
    EXPECT_EQ(lines.PacketToRow(100, false), 0);
    EXPECT_EQ(lines.PacketToRow(100, true), 0);
}

} // namespace
