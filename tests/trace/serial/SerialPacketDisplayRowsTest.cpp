// The packet display's rows built apart from the GUI: a layer's table
// copied compactly, the glyphs and heights of its groups with the user's
// exceptions replayed, the search display over them, a stopped or failed
// build; and the texts of a row over an opened golden .str file (one row
// per packet, "Packet" and "  Dir  ", a link header's handshake).
#include "SerialTraceTestSource.h"
#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/CTraceColumnSet.h"
#include "trace/CTraceField.h"
#include "trace/TraceDownloadSupport.h"
#include "trace/TraceMessages.h"
#include "trace/serial/CSerialPacketLayerBuild.h"
#include "trace/serial/CSerialPacketLine.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/SerialPacketLabels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <vector>

namespace {

using Table = std::vector<_SerialRemap_T>;
using LayerBuild = CSerialPacketLayerBuild;

// Serves a table as the line source of a build. It keeps a reference, so the table must outlive
// the reader. Lines are appended to out, and a range past the end returns false without touching
// out, which is how a build meets a failed read.
LayerBuild::LineReader ReaderOf(const Table& t)
{
    return [&t](std::uint64_t first, std::uint64_t count, std::vector<_SerialRemap_T>& out) {
        if (first + count > t.size())
            return false;
        out.insert(out.end(), t.begin() + std::ptrdiff_t(first), t.begin() + std::ptrdiff_t(first + count));
        return true;
    };
}

// A row state flattened for comparison: the glyphs of columns 0 and 1 and the height, one entry
// per row. Height 0 means the row is hidden.
struct Rows {
    std::vector<int> g0, g1, h;
};

Rows Read(const CSerialPacketRowState& s)
{
    Rows r;
    for (std::int32_t i = 0; i < s.RowCount(); ++i) {
        r.g0.push_back(s.Glyph(i, 0));
        r.g1.push_back(s.Glyph(i, 1));
        r.h.push_back(s.Height(i));
    }
    return r;
}

// A split with an inner link group and two members, then a packet.
const Table kSplit{{1, 0}, {3, 1}, {7, 1}, {7, 2}, {5, 3}, {5, 4}, {0, 5}};

// Builds the same seven rows under different collapse, exception and search settings. The glyphs
// follow the collapse state, while the search display changes heights and leaves glyphs alone.
TEST(SerialPacketDisplayRows, LayerBuildsWithExceptionsReplayedAndSearchDisplays)
{
    struct Case {
        const char* name;
        bool collapse;
        // Replayed over the default collapse: in the second case it turns the first glyph of row 0
        // from 2 to 3 and opens the split, yet rows 2 and 3, the members of the inner link group,
        // keep height 0.
        CSerialPacketRows::Exceptions splitExceptions;
        // The order is hide, show only, matches. Matches are packets, not rows: hiding {1, 5}
        // hides rows 1 and 2, which both belong to packet 1, and row 6. With both switches on,
        // matches and non-matches are hidden alike, so nothing is left.
        LayerBuild::SearchDisplay search;
        std::vector<int> g0, heights;
    } cases[] = {
        {"collapsed", true, {}, {}, {2, 4, 4, 4, 4, 8, 5}, {30, 0, 0, 0, 0, 0, 30}},
        // The user expanded the split: its collapsed inner link group stays hidden.
        {"split expanded by the user", true, {{0, 5}}, {}, {3, 4, 4, 4, 4, 8, 5}, {30, 30, 0, 0, 30, 30, 30}},
        {"expanded", false, {}, {}, {3, 4, 4, 4, 4, 8, 5}, {30, 30, 30, 30, 30, 30, 30}},
        // Show only packet 1: its header and the member of the same packet.
        {"show only", false, {}, {false, true, {1}}, {3, 4, 4, 4, 4, 8, 5}, {0, 30, 30, 0, 0, 0, 0}},
        {"hide", false, {}, {true, false, {1, 5}}, {3, 4, 4, 4, 4, 8, 5}, {30, 0, 0, 30, 30, 30, 0}},
        {"hide and show only", false, {}, {true, true, {1}}, {3, 4, 4, 4, 4, 8, 5}, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        LayerBuild::Request r;
        r.layer = 1;
        r.packetCount = 6;
        r.savedRange = 5;
        r.shownHeight = 30;
        // Link and split groups start in the same state here, so a row that differs from its
        // group's default can come just from the replayed exception or the search.
        r.collapseLink = r.collapseSplit = c.collapse;
        r.splitExceptions = c.splitExceptions;
        r.search = c.search;
        LayerBuild::Result result;
        std::atomic<int> progress{-1};
        ASSERT_TRUE(LayerBuild::Run(r, kSplit.size(), ReaderOf(kSplit), nullptr, &progress, result)) << c.name;
        EXPECT_EQ(progress.load(), 100) << c.name;
        // The build's own copy must give back each entry of the source table, however it is
        // stored, because rows are later looked up in the copy.
        ASSERT_EQ(result.remap->size(), kSplit.size()) << c.name;
        for (std::size_t i = 0; i < kSplit.size(); ++i)
            EXPECT_EQ((*result.remap)[i], kSplit[i]) << c.name << " row " << i;
        const Rows rows = Read(*result.state);
        EXPECT_EQ(rows.g0, c.g0) << c.name;
        EXPECT_EQ(rows.h, c.heights) << c.name;
        // A finished state must have its height sums settled, so that the display can use it
        // without a further pass.
        EXPECT_FALSE(result.state->Rows().AreSumsDeferred()) << c.name;
    }
}

// In layer 0 a row is a packet, so the build needs neither table nor reader: it is called with 0
// lines and an empty function.
TEST(SerialPacketDisplayRows, PacketLayerKeepsNothingPerRowUntilASearchHidesRows)
{
    LayerBuild::Request r;
    r.layer = 0;
    r.packetCount = 10'000'000;
    r.savedRange = r.packetCount - 1;
    r.shownHeight = 30;
    LayerBuild::Result plain;
    ASSERT_TRUE(LayerBuild::Run(r, 0, {}, nullptr, nullptr, plain));
    EXPECT_EQ(plain.state->RowCount(), 10'000'000);
    // Under 1 MiB for ten million rows is about a tenth of a byte per row, so one byte of glyph or
    // height kept for each row would already break this.
    EXPECT_LT(plain.state->MemoryBytes(), std::size_t(1) << 20);
    EXPECT_EQ(plain.state->Height(9'999'999), 30);
    // Show only three matches: every other row hidden.
    r.search.showOnly = true;
    r.search.matches = {0, 4'000'000, 9'999'999};
    LayerBuild::Result shown;
    ASSERT_TRUE(LayerBuild::Run(r, 0, {}, nullptr, nullptr, shown));
    // The matches lie at the first row, in the middle and at the last row, so an error at either
    // end of the hidden runs between them shows up in the count.
    EXPECT_EQ(shown.state->Rows().ShownCount(), 3);
    for (std::int32_t row : {0, 4'000'000, 9'999'999})
        EXPECT_EQ(shown.state->Height(row), 30) << row;
    EXPECT_EQ(shown.state->Height(1), 0);
    // A match past the saved range shows nothing more.
    r.search.matches = {12'000'000};
    LayerBuild::Result past;
    ASSERT_TRUE(LayerBuild::Run(r, 0, {}, nullptr, nullptr, past));
    EXPECT_EQ(past.state->Rows().ShownCount(), 1) << "row 0, as PacketIndexToRow gives for it";
}

TEST(SerialPacketDisplayRows, AStoppedOrFailedBuildGivesNothing)
{
    LayerBuild::Request r;
    r.layer = 2;
    r.packetCount = 6;
    r.savedRange = 5;
    // A single packet, a link header with packet 1, its members 2 and 3, and another single
    // packet. Each packet stands in one row, which the round trip at the end of the test relies
    // on.
    const Table link{{0, 0}, {2, 1}, {6, 2}, {6, 3}, {0, 4}};
    LayerBuild::Result result;
    // The stop is raised before the build starts, so both kinds of layer must notice it themselves
    // and return false instead of giving a partial result.
    std::atomic<bool> stop{true};
    EXPECT_FALSE(LayerBuild::Run(r, link.size(), ReaderOf(link), &stop, nullptr, result));
    LayerBuild::Request packets = r;
    packets.layer = 0;
    EXPECT_FALSE(LayerBuild::Run(packets, 0, {}, &stop, nullptr, result)) << "a stopped packet layer too";
    // The layer is shorter than said: the read fails.
    EXPECT_FALSE(LayerBuild::Run(r, link.size() + 1, ReaderOf(link), nullptr, nullptr, result));
    // The result object of the failed runs is used again here; a failure must not spoil it for the
    // next build.
    ASSERT_TRUE(LayerBuild::Run(r, link.size(), ReaderOf(link), nullptr, nullptr, result));
    EXPECT_EQ(Read(*result.state).g0, (std::vector<int>{1, 2, 4, 8, 5}));
    // Neither the height nor the collapse switches were set, so this also pins the defaults: 20
    // for a shown row, and the link group collapsed, with its members at 0.
    EXPECT_EQ(Read(*result.state).h, (std::vector<int>{20, 20, 0, 0, 20}));
    // Rows to packets and back through the index.
    for (std::size_t row = 0; row < link.size(); ++row)
        EXPECT_EQ(LayerBuild::PacketIndexToRow(2, *result.remap, *result.index, link[row].Packet, 0, -1, 5),
                  std::int64_t(row));
}

// Two ways to the same rows: the build with its compact copy, and the row logic applied straight
// to the table. They must agree for the split and the link layer of the golden trace.
TEST(SerialPacketDisplayRows, GoldenLayersBuildAsTheRowLogicSetsThemUp)
{
    const qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace();
    const qbtest::SerialLayers layers = qbtest::WholeFileLayers(golden);
    for (int layer : {1, 2}) {
        const Table& t = layer == 1 ? layers.split : layers.link;
        LayerBuild::Request r;
        r.layer = layer;
        r.packetCount = std::int64_t(golden.packets.size());
        r.savedRange = r.packetCount - 1;
        r.shownHeight = 24;
        LayerBuild::Result result;
        ASSERT_TRUE(LayerBuild::Run(r, t.size(), ReaderOf(t), nullptr, nullptr, result)) << layer;
        // The height must equal shownHeight above, or the two height lists could not match.
        CSerialPacketRowState direct(24);
        CSerialRemapRowsOf<Table> rows(t);
        CSerialPacketRows::ApplyCollapse(rows, layer, 0, 0, direct);
        const Rows a = Read(*result.state), b = Read(direct);
        EXPECT_EQ(a.g0, b.g0) << layer;
        EXPECT_EQ(a.g1, b.g1) << layer;
        EXPECT_EQ(a.h, b.h) << layer;
        // Packets are compared, not row numbers: a packet can stand in more than one row of the
        // split layer, as packet 1 does in kSplit, and the lookup gives one of them.
        for (std::size_t row = 0; row < t.size(); ++row)
            EXPECT_EQ(t[LayerBuild::PacketIndexToRow(layer, *result.remap, *result.index, t[row].Packet, 0, -1,
                                                r.savedRange)]
                          .Packet,
                      t[row].Packet);
    }
}

// ---- The row texts over an opened file ----

struct PacketLine : ::testing::Test {
    tracetest::TempFolder folder;
    tracetest::NoteRecorder rec;
    tracetest::TestDocument doc;
    // Declared after the recorder and the document, whose addresses it is given, so it is
    // destroyed before them.
    std::unique_ptr<CSerialTrace> trace;
    CSerialPacketLine::Columns columns;
    // Owns the fields that columns points at with raw pointers. A test that adds a column must put
    // the field here as well.
    std::vector<std::unique_ptr<CTraceField>> owned;

    void SetUp() override { qbtest::RegisterBusModels(); }
    // Writes the trace as a .str file, loads it, and fills columns with a copy of the default
    // fields of each packet type that has any.
    void Open(const qbtest::GoldenSerialTrace& t)
    {
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        trace->SetDocument(&doc);
        const std::string path = folder.path + "packets.str";
        ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(t)));
        ASSERT_TRUE(trace->OpenFile(path));
        // OpenFile returns before the load is known to be done; the fields are fetched after the
        // loaded message has arrived.
        ASSERT_TRUE(tracetest::WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) >= 1; }));
        trace->ResetPacketFields();
        for (std::uint32_t type = 0; type < 41; ++type)
            if (CTraceColumnSet* set = trace->GetPacketFields(1, type))
                for (CTraceField* f : set->GetColumns()) {
                    // Copies, so that tests can add columns without changing the trace's own sets.
                    owned.push_back(std::make_unique<CTraceField>(*f));
                    columns[type].push_back(owned.back().get());
                }
    }
    // Finds a column by its exact name, blanks included, in the set of the loaded row's packet
    // type. A row must therefore be loaded first, and the number must be looked up again for each
    // row, since types have different sets. The result is -1 when the type has no such column.
    static int ColumnOf(const CSerialPacketLine& line, const std::string& name)
    {
        for (int c = 0; c < 64; ++c)
            if (const CTraceField* f = line.Column(line.RowPacketType(), c); f && f->GetName() == name)
                return c;
        return -1;
    }
};

TEST_F(PacketLine, OneRowPerPacketWithTypeNameDirectionAndTheHandshakeOfALinkHeader)
{
    const qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace();
    Open(golden);
    CSerialPacketLine line;
    line.SetTrace(trace.get());
    line.SetColumns(&columns);
    // The packet layer has no remap table: row and packet are the same number, so a null table and
    // the packet count are enough.
    line.SetLayer(0, nullptr, golden.packets.size());
    ASSERT_EQ(line.GetRowCount(), 9);
    EXPECT_GT(line.GetMaxColumns(), 1);
    for (std::int64_t row = 0; row < 9; ++row) {
        ASSERT_TRUE(line.LoadRow(row)) << row;
        EXPECT_EQ(line.RowPacket(), row);
        const int packet = ColumnOf(line, "Packet");
        ASSERT_GE(packet, 0) << row;
        EXPECT_EQ(line.Texts()[std::size_t(packet)], line.TypeName(line.RowPacketType())) << row;
        EXPECT_FALSE(line.Texts()[std::size_t(packet)].empty()) << row;
        const int dir = ColumnOf(line, "  Dir  ");
        const bool up = (golden.packets[std::size_t(row)].kind & 0x1000) != 0;
        // Not each packet type has a direction column; where it is missing, the direction is still
        // checked through IsUpstream below.
        if (dir >= 0) {
            EXPECT_EQ(line.Texts()[std::size_t(dir)], up ? "1" : "0") << row;
        }
        EXPECT_EQ(line.IsUpstream(), up) << row;
    }
    // Hints of the last row's ordinary fields differ from their cells; the
    // label half is the field's description.
    int hints = 0;
    // The line still holds row 8, the last one loaded. Its hints may be empty, so those that are
    // not are counted, and the check after the loop makes sure there was one.
    for (int c = 0; c < int(line.Texts().size()); ++c) {
        const std::string hint = line.ValueHint(c);
        EXPECT_NE(hint, line.Texts()[std::size_t(c)]) << c;
        hints += hint.empty() ? 0 : 1;
        EXPECT_EQ(line.LabelHint(c), line.Column(line.RowPacketType(), c)->GetDefinition()->GetDescription(0)) << c;
    }
    EXPECT_GT(hints, 0);
    EXPECT_EQ(line.ValueHint(99), "");
    EXPECT_FALSE(line.LoadRow(9)) << "past the last row";
    EXPECT_FALSE(line.LoadRow(-1));
    // The link layer: the MRd32's header row names its Ack (packet 3, the
    // trigger at 4: -1).
    LayerBuild::Request r;
    r.layer = 2;
    r.packetCount = 9;
    r.savedRange = 8;
    LayerBuild::Result result;
    // Adapts the trace to the reader a build expects, so the layer is built from the opened file
    // rather than from a table in the test.
    const auto read = [&](std::uint64_t first, std::uint64_t count, std::vector<_SerialRemap_T>& out) {
        return trace->CopyLayerLines(2, first, count, out);
    };
    ASSERT_TRUE(LayerBuild::Run(r, trace->GetLayerLineCount(2), read, nullptr, nullptr, result));
    // The line gets a raw pointer to the table, so result has to stay alive for as long as the
    // line uses this layer.
    line.SetLayer(2, result.remap.get(), std::int64_t(result.remap->size()));
    const std::int64_t header = LayerBuild::PacketIndexToRow(2, *result.remap, *result.index, 2, 0, -1, 8);
    // Kind 2 is a link header, as in the small link table above. Without this check, a lookup that
    // landed on a member row would make the handshake check below misleading.
    ASSERT_EQ(CSerialPacketRows::RowKind(*result.remap, 2, header), 2);
    ASSERT_TRUE(line.LoadRow(header));
    EXPECT_EQ(line.RowPacket(), 2);
    const int handshake = ColumnOf(line, "Handshake");
    if (handshake >= 0)
        EXPECT_EQ(line.Texts()[std::size_t(handshake)], "Explicit ACK in Packet -1");
    else
        ADD_FAILURE() << "no Handshake column for " << line.TypeName(line.RowPacketType());
}

// "IdleTime" comes from the packet table, not the record (whose low bits
// are the time stamp), and "PktLen" is the decoded length; the first
// packet's idle time has no predecessor. Symbol time 4000 ps. Their hints
// are the tool tips of the same values (the other time unit), none where
// that is the cell's text.
TEST_F(PacketLine, IdleTimeFromThePacketTableAndPktLenFromTheDecodedLengthInCellsAndHints)
{
    qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace();
    // Each packet gets a different idle time, so a value taken from the wrong packet shows: 3 + 5
    // * 3 = 18 for row 3, 28 for row 5 and 43 for row 8.
    for (std::size_t i = 0; i < golden.packets.size(); ++i)
        golden.packets[i].idle = std::uint32_t(3 + 5 * i);
    Open(golden);
    CSerialPacketLine line;
    line.SetTrace(trace.get());
    line.SetColumns(&columns);
    line.SetLayer(0, nullptr, golden.packets.size());
    // Every packet type gets the two columns (decoded), the first packet (a TS1) too.
    for (const char* name : {"IdleTime", "PktLen"}) {
        // Packet type 17 is that of the Ack. Its definition is reused for the columns of the other
        // types too, so the same two cells can be read on any row.
        CFieldDefinition* definition = trace->GetModelDefinition()->FindFieldDefinition(1, 0, name, 17);
        ASSERT_NE(definition, nullptr) << name;
        for (auto& set : columns) {
            owned.push_back(std::make_unique<CTraceField>());
            owned.back()->Init(definition, CTraceField::kFlagDecode);
            set.push_back(owned.back().get());
        }
    }
    // The column sets have grown since the layer was first set, so it is set again before a row is
    // loaded.
    line.SetLayer(0, nullptr, golden.packets.size());
    // The flag values 35 and 33 differ in bit 2, which selects seconds: 18 symbols show as 18 * 4
    // = 72ns with it and as 18 sym without it, and the hint has the other unit. 0x22 lacks bit 1,
    // so the cell is raw hexadecimal, 1C for 28, while the hint is still decoded.
    const struct {
        std::uint32_t decode;
        std::int64_t row;
        const char* idle;
        const char* length;   // null: the decoded length in symbols
        const char* idleHint;
        bool lengthHintInNs;  // else none
    } cases[] = {
        {35, 0, ".", nullptr, "", true},                  // the first packet
        {35, 3, "72ns", nullptr, "18 sym", true},         // the Ack: 18 symbol times of 4 ns
        {35, 5, "112ns", nullptr, "28 sym", true},        // the second Ack: 28
        {35, 8, "172ns", nullptr, "43 sym", true},        // the last packet: 43
        {33, 3, "18 sym", nullptr, "72ns", true},         // symbols when times are not in seconds
        {33, 0, ".", nullptr, "", true},
        {0x22, 5, "          1C", "          ", "112ns", true},   // raw without decoding
    };
    for (const auto& c : cases) {
        // The texts are made when a row is loaded, so the flags have to be set before LoadRow.
        line.SetDecodeFlags(c.decode);
        ASSERT_TRUE(line.LoadRow(c.row)) << c.row;
        const int idle = ColumnOf(line, "IdleTime");
        const int length = ColumnOf(line, "PktLen");
        ASSERT_GE(idle, 0) << c.row;
        ASSERT_GE(length, 0) << c.row;
        EXPECT_EQ(line.Texts()[std::size_t(idle)], c.idle) << c.decode << " row " << c.row;
        const std::size_t symbols = golden.packets[std::size_t(c.row)].symbols.size();
        // With decoding off, the first ten characters of the length cell must be blank; what
        // follows them is not compared. Elsewhere the expected text comes from the number of
        // symbols in the packet.
        if (c.length)
            EXPECT_EQ(line.Texts()[std::size_t(length)].substr(0, 10), c.length) << c.decode << " row " << c.row;
        else
            EXPECT_EQ(line.Texts()[std::size_t(length)], std::to_string(symbols) + " sym") << c.decode << " row " << c.row;
        EXPECT_EQ(line.ValueHint(idle), c.idleHint) << c.decode << " row " << c.row;
        EXPECT_EQ(line.ValueHint(length), c.lengthHintInNs ? std::to_string(4 * symbols) + "ns" : "")
            << c.decode << " row " << c.row;
    }
}

// A payload column's compared text is emptied when the payloads differ:
// the copy's CplD (packet 4, a whole 3-DW header and one payload double
// word) has one payload byte changed.
TEST_F(PacketLine, ADifferingPayloadEmptiesTheComparedPayloadText)
{
    qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace();
    // Replaced before the copy is taken, so both files hold the same whole completion and differ
    // in one byte alone.
    golden.packets[4].symbols = qbtest::GoldenWholeTlp(0x4A, 1);
    qbtest::GoldenSerialTrace changed = golden;
    auto& cpl = changed.packets[4].symbols;
    // Index 1 + 2 + 12 = 15 is the first payload byte, so 16 is the second. The old value is
    // checked so that a change in the packet's layout stops the test instead of damaging a header
    // byte.
    ASSERT_EQ(cpl[16], 1u);
    cpl[16] = 0x5A;   // STP, two sequence bytes, 12 header bytes: the second payload byte
    Open(golden);
    // The second trace reports to its own recorder; with a shared one, the first trace's loaded
    // message would end the wait too early.
    tracetest::NoteRecorder otherRec;
    CSerialTrace other(&otherRec.bus);
    other.SetDocument(&doc);
    const std::string otherPath = folder.path + "payload.str";
    ASSERT_TRUE(qbtest::WriteGoldenBytes(otherPath, qbtest::GoldenSerialFileBytes(changed)));
    ASSERT_TRUE(other.OpenFile(otherPath));
    ASSERT_TRUE(tracetest::WaitFor(otherRec, [&] { return otherRec.Count(WM_TRACE_LOADED) >= 1; }));
    CSerialPacketLine line;
    line.SetTrace(trace.get());
    line.SetColumns(&columns);
    line.SetLayer(0, nullptr, golden.packets.size());
    line.SetCompareTrace(&other, 0);
    const struct {
        std::int64_t row;
        bool differs;
    } cases[] = {
        {4, true},    // the CplD: only its payload differs
        {6, false},   // the MWr: the same payload
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(line.LoadRow(c.row)) << c.row;
        const int payload = ColumnOf(line, "Payload");
        ASSERT_GE(payload, 0) << c.row << ": " << line.TypeName(line.RowPacketType());
        const auto& mine = line.Texts();
        const auto& theirs = line.CompareTexts();
        ASSERT_EQ(theirs.size(), mine.size()) << c.row;
        EXPECT_EQ(line.RowDiffers(), c.differs) << c.row;
        EXPECT_FALSE(mine[std::size_t(payload)].empty()) << c.row;
        // An empty text marks a payload that differs as a whole; an equal one is shown in full, as
        // in this line's own cell.
        if (c.differs)
            EXPECT_EQ(theirs[std::size_t(payload)], "") << c.row;
        else
            EXPECT_EQ(theirs[std::size_t(payload)], mine[std::size_t(payload)]) << c.row;
        // Only the payload column is emptied (a data column showing the byte just differs).
        for (std::size_t col = 0; col < mine.size(); ++col)
            if (int(col) != payload) {
                // Emptiness is compared, not the text, because a data column may show the changed
                // byte and then rightly differs.
                EXPECT_EQ(theirs[col].empty(), mine[col].empty()) << c.row << " column " << col;
            }
    }
}

// The compare: packet p meets packet p + offset of the other trace, its
// texts made with this line's columns; the row differs without a compared
// packet, for another packet type or a differing text.
TEST_F(PacketLine, ComparedRowsDifferByTypeTextOrAMissingPacket)
{
    const qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace();
    qbtest::GoldenSerialTrace changed = golden;
    // Just this packet's time moves. The packet after it is compared below and must still be
    // equal, so the change must not spread to its cells.
    changed.packets[5].time += 7;   // the second Ack's AbsTime
    Open(golden);
    tracetest::NoteRecorder otherRec;
    CSerialTrace other(&otherRec.bus);
    other.SetDocument(&doc);
    const std::string otherPath = folder.path + "changed.str";
    ASSERT_TRUE(qbtest::WriteGoldenBytes(otherPath, qbtest::GoldenSerialFileBytes(changed)));
    ASSERT_TRUE(other.OpenFile(otherPath));
    ASSERT_TRUE(tracetest::WaitFor(otherRec, [&] { return otherRec.Count(WM_TRACE_LOADED) >= 1; }));
    CSerialPacketLine line;
    line.SetTrace(trace.get());
    line.SetColumns(&columns);
    line.SetLayer(0, nullptr, golden.packets.size());
    ASSERT_TRUE(line.LoadRow(5));
    ASSERT_EQ(line.RowPacketType(), 17);
    const int timeColumn = ColumnOf(line, "AbsTime");
    ASSERT_GT(timeColumn, 1);
    // Before a compare trace is set, a loaded row has no compared texts, and the line says that it
    // is not comparing.
    EXPECT_FALSE(line.IsComparing());
    EXPECT_TRUE(line.CompareTexts().empty());

    const struct {
        const char* name;
        CSerialTrace* with;
        std::int64_t offset;
        std::int64_t row;
        bool differs;
        // A column number demands that this column and no other differs. The value -2 is for pairs
        // of packets where many cells may differ, and -1 also serves the cases without a compared
        // packet, which leave the loop before it is read.
        int differingColumn;   // the one column whose texts differ, -1 none, -2 at least one
    } cases[] = {
        {"itself, same packet", trace.get(), 0, 4, false, -1},
        {"the changed copy, an Ack before the change", &other, 0, 3, false, -1},
        {"the changed copy, the packet after the change", &other, 0, 6, false, -1},
        {"the changed copy, its changed AbsTime", &other, 0, 5, true, timeColumn},
        {"itself one on: TS1 against TS2", trace.get(), 1, 0, true, -2},
        {"itself one on: the Ack against the CplD (another type)", trace.get(), 1, 3, true, -2},
        {"past the other trace's packets", &other, 9, 0, true, -1},
        {"before the other trace's first packet", &other, -1, 0, true, -1},
    };
    for (const auto& c : cases) {
        // Set before the row is loaded, because LoadRow makes the compared texts together with the
        // row's own.
        line.SetCompareTrace(c.with, c.offset);
        ASSERT_TRUE(line.LoadRow(c.row)) << c.name;
        EXPECT_TRUE(line.IsComparing()) << c.name;
        EXPECT_EQ(line.RowDiffers(), c.differs) << c.name;
        const auto& mine = line.Texts();
        const auto& theirs = line.CompareTexts();
        // Row 0 plus 9 is past packet 8, and 0 - 1 is before packet 0. A missing partner makes the
        // row differ but leaves no texts to walk through.
        if (c.offset == 9 || c.offset == -1) {
            EXPECT_TRUE(theirs.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(theirs.size(), mine.size()) << c.name << ": the compared texts use this row's columns";
        // Counts the differing columns and remembers the last one. More than one turns into -3 in
        // the check below, which matches no expected value, so an unexpected second difference
        // fails.
        int differing = -1, count = 0;
        for (std::size_t col = 0; col < mine.size(); ++col)
            if (mine[col] != theirs[col]) {
                differing = int(col);
                ++count;
            }
        if (c.differingColumn == -2)
            EXPECT_GE(count, 1) << c.name;
        else
            EXPECT_EQ(count == 1 ? differing : count == 0 ? -1 : -3, c.differingColumn) << c.name;
    }
    // Outside the packet layer nothing is compared.
    line.SetCompareTrace(&other, 0);
    // The compare trace is still set, so it is the change of layer that must switch the comparison
    // off.
    line.SetLayer(2, nullptr, golden.packets.size());
    ASSERT_TRUE(line.LoadRow(5));
    EXPECT_FALSE(line.RowDiffers());
    EXPECT_TRUE(line.CompareTexts().empty());
    // Ended.
    line.SetCompareTrace(nullptr, 0);
    line.SetLayer(0, nullptr, golden.packets.size());
    ASSERT_TRUE(line.LoadRow(5));
    EXPECT_FALSE(line.IsComparing());
    EXPECT_FALSE(line.RowDiffers());
}

TEST_F(PacketLine, AWrongCrcCellHintsItsCalculatedValue)
{
    const qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace();
    Open(golden);
    CSerialPacketLine line;
    line.SetTrace(trace.get());
    line.SetColumns(&columns);
    line.SetLayer(0, nullptr, golden.packets.size());
    // ECRC and LCRC are 32-bit values and need eight hexadecimal digits; the narrow form is for
    // the 16-bit CRC with four. Matching the whole hint also pins the table around the value.
    const std::regex wide("<table border=1><tr><td><font color=red style=b>(ECRC|LCRC) error</font></td>"
                          "<td><font color=red style=b>Calculated value [0-9A-F]{8}</font></td></tr></table>");
    const std::regex narrow("<table border=1><tr><td><font color=red style=b>CRC error</font></td>"
                            "<td><font color=red style=b>Calculated value [0-9A-F]{4}</font></td></tr></table>");
    // crcCells proves that CRC columns were met at all and wrong that some of them had a hint;
    // without these counts, the loop could pass on rows that have neither.
    int wrong = 0, crcCells = 0;
    std::vector<std::int64_t> wrongRows;
    for (std::int64_t row = 0; row < line.GetRowCount(); ++row) {
        ASSERT_TRUE(line.LoadRow(row)) << row;
        bool anyWrong = false;
        for (int c = 0; c < int(line.Texts().size()); ++c) {
            const std::string name = line.Column(line.RowPacketType(), c)->GetName();
            const std::string hint = line.CrcHint(c);
            // The hint belongs to the three CRC columns by name; any other column must give none,
            // even on a row with a CRC error.
            if (name != "ECRC" && name != "LCRC" && name != "CRC") {
                EXPECT_EQ(hint, "") << row << " " << name;
                continue;
            }
            ++crcCells;
            // An empty hint on a CRC column means the value in the packet is the calculated one.
            if (hint.empty())
                continue;
            anyWrong = true;
            ++wrong;
            EXPECT_TRUE(std::regex_match(hint, name == "CRC" ? narrow : wide)) << hint;
            EXPECT_NE(hint.find(name + " error"), std::string::npos) << hint;
        }
        // Checked in both directions: a row marked as wrong must have a hint, and a row not marked
        // must have none.
        EXPECT_EQ(anyWrong, line.IsCrcError()) << "row " << row << ": the hints follow the cell's colour";
        if (anyWrong)
            wrongRows.push_back(row);
    }
    EXPECT_GT(crcCells, 0);
    EXPECT_GT(wrong, 0) << "the fixture's CRC bytes are not the calculated ones";
    EXPECT_EQ(wrongRows, (std::vector<std::int64_t>{2, 3, 5, 8})) << "the packets the verification finds";
    EXPECT_EQ(line.CrcHint(99), "");
}

TEST_F(PacketLine, AStatusHintIsTheToolTipOfTheTransactionsLastPacketAndNoneWithoutAForwardDistance)
{
    const qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace();
    Open(golden);
    CSerialPacketLine line;
    line.SetTrace(trace.get());
    line.SetColumns(&columns);
    LayerBuild::Request r;
    r.layer = 1;
    r.packetCount = 9;
    r.savedRange = 8;
    // Link and split groups are both left open in this build; the loop below goes through all rows
    // of the split layer.
    r.collapseLink = r.collapseSplit = false;
    LayerBuild::Result result;
    const auto read = [&](std::uint64_t first, std::uint64_t count, std::vector<_SerialRemap_T>& out) {
        return trace->CopyLayerLines(1, first, count, out);
    };
    ASSERT_TRUE(LayerBuild::Run(r, trace->GetLayerLineCount(1), read, nullptr, nullptr, result));
    line.SetLayer(1, result.remap.get(), std::int64_t(result.remap->size()));
    int statusCells = 0, hints = 0;
    for (std::int64_t row = 0; row < line.GetRowCount(); ++row) {
        // Rows that do not load and rows without a Status column are passed over, so the two
        // counts at the end guard against a loop that checked nothing.
        if (!line.LoadRow(row))
            continue;
        const int c = ColumnOf(line, "Status");
        if (c < 0)
            continue;
        ++statusCells;
        // A copy, not a reference: it is compared again after StatusHint and a second LoadRow have
        // run, to show that neither changed the cell.
        const std::string text = line.Texts()[std::size_t(c)];
        const std::string hint = line.StatusHint(c);
        if (text == serialpacketlabels::kStatusNone || text.empty())
            EXPECT_EQ(hint, "") << "row " << row << ": no forward distance, no hint";
        else
            EXPECT_FALSE(hint.empty()) << "row " << row << " shows " << text;
        hints += hint.empty() ? 0 : 1;
        // The row is still the loaded one: its cells are unchanged.
        ASSERT_TRUE(line.LoadRow(row));
        EXPECT_EQ(line.Texts()[std::size_t(c)], text);
    }
    EXPECT_GT(statusCells, 0);
    EXPECT_GT(hints, 0) << "a split transaction's status";
}


// A TLP without a digest (TD, record bit 137, clear) shows no ECRC value;
// one with a digest shows it (the record read here).
TEST_F(PacketLine, AnEcrcOnlyWhereThePacketCarriesOne)
{
    qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace();
    Open(golden);
    CSerialPacketLine line;
    line.SetTrace(trace.get());
    line.SetColumns(&columns);
    line.SetLayer(0, nullptr, golden.packets.size());
    int with = 0, without = 0;
    // Big enough for the largest packet record, since GetPacketData is given just the start of the
    // buffer and no size.
    std::vector<std::uint8_t> record(serialfile::kMaxPacketRecord);
    for (std::int64_t row = 0; row < line.GetRowCount(); ++row) {
        ASSERT_TRUE(line.LoadRow(row)) << row;
        const int ecrc = ColumnOf(line, "ECRC");
        if (ecrc < 0 || ecrc >= int(line.Texts().size()))
            continue;
        CSerialTraceCache::PacketData data;
        ASSERT_TRUE(trace->GetPacketData(std::uint32_t(line.RowPacket()), 0, record.data(), data));
        // Bits count from the lowest bit of byte 0: 137 / 8 = 17 and 137 % 8 = 1, so this is bit 1
        // of byte 17.
        const bool td = (record[137 / 8] >> (137 % 8)) & 1;
        EXPECT_EQ(line.Texts()[std::size_t(ecrc)].empty(), !td) << "row " << row;
        ++(td ? with : without);
    }
    EXPECT_GT(without, 0) << "the fixture has TLPs without a digest";
}

// A packet whose record flags protocol errors (record bit 66) hints at the
// checks it breaks. Every packet here has the flag; packets 2, 6, 10 ... also
// have header bit 127 set, a bit no TLP may carry, so their TLP rows name
// "Reserved field in TLP header not zero" and the other TLP rows do not.
TEST_F(PacketLine, AProtocolErrorCellHintsTheChecksThePacketBreaks)
{
    qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace();
    for (std::size_t k = 0; k < golden.packets.size(); ++k) {
        qbtest::GoldenSerialPacket& p = golden.packets[k];
        // recordBits begins at record bit 48, so record bit 66 is its bit 18.
        p.recordBits |= 1u << (66 - 48);
        // The size test keeps symbols[4] within short packets. The shift is 127 - 80 - 40 = 7, so
        // bit 0x80 of that symbol is set.
        if (k % 4 == 2 && p.symbols.size() > 4)
            p.symbols[4] |= 1u << (127 - 80 - 40);
    }
    Open(golden);
    // The cell is not in the default layout: insert it as Insert Field(s) does.
    CModelDefinition* model = trace->GetModelDefinition();
    ASSERT_NE(model, nullptr);
    for (std::size_t type = 0; type < columns.size(); ++type) {
        std::vector<CTraceField*>& set = columns[type];
        // A type counts as a TLP when its default columns include FmtType. Other types, and types
        // without a PChkErr definition, get no cell and are passed over in the loop below.
        const bool tlp = std::any_of(set.begin(), set.end(), [](const CTraceField* f) { return f->GetName() == "FmtType"; });
        CFieldDefinition* d = model->FindFieldDefinition(1, int(golden.samplingMode), "PChkErr", int(type));
        if (!tlp || !d)
            continue;
        owned.push_back(std::make_unique<CTraceField>());
        owned.back()->SetDefinition(d);
        set.push_back(owned.back().get());
    }
    CSerialPacketLine line;
    line.SetTrace(trace.get());
    line.SetColumns(&columns);
    line.SetLayer(0, nullptr, golden.packets.size());
    const std::string reserved = "<tr><td>Reserved field in TLP header not zero</td></tr>";
    const std::string heading =
        "<table border=1><tr><td><center><h2>Protocol Error(s) in this packet</h2></center></td></tr>";
    int named = 0, unnamed = 0;
    for (std::int64_t row = 0; row < line.GetRowCount(); ++row) {
        ASSERT_TRUE(line.LoadRow(row)) << row;
        const int c = ColumnOf(line, "PChkErr");
        if (c < 0)
            continue;
        EXPECT_TRUE(line.HasProtocolErrors(c)) << "row " << row;
        const bool tlp = ColumnOf(line, "FmtType") >= 0;
        const std::size_t k = std::size_t(line.RowPacket());
        // Must be the same condition as the one that set the header bit above, or the wrong rows
        // would be expected to name the check.
        const bool flipped = k % 4 == 2 && golden.packets[k].symbols.size() > 4;
        const std::string hint = line.ProtocolErrorHint(c);
        if (tlp && flipped) {
            // rfind from position 0 returns 0 just when the hint begins with the heading, so
            // nothing may stand before it.
            EXPECT_EQ(hint.rfind(heading, 0), 0u) << hint;
            EXPECT_NE(hint.find(reserved), std::string::npos) << "row " << row << ": " << hint;
            ++named;
        } else {
            EXPECT_EQ(hint.find(reserved), std::string::npos) << "row " << row << ": " << hint;
            // Counts TLP rows with the flag but without the changed header bit. They show that the
            // flag alone does not bring up the reserved-field message, and that the header is what
            // decides it.
            unnamed += tlp ? 1 : 0;
        }
        const int other = ColumnOf(line, "Dir");
        if (other >= 0)
            EXPECT_EQ(line.ProtocolErrorHint(other), "") << "only the PChkErr cell hints";
    }
    EXPECT_GT(named, 0);
    EXPECT_GT(unnamed, 0);
}

} // namespace
