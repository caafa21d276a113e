// The text export of a serial trace against golden texts (CR LF line
// ends): the packet view with its column set 1 under each layer type with
// the collapse maps' indents, ECRC present and absent, wrapped payloads,
// the handshake of a link group and an empty line after each packet; the
// data view with TRIG or HALT and a split completion; the lane view at
// every link width with a missing half; other view types; a packet read
// that fails part-way; an export of several megabytes.
#include "SerialTraceTestSource.h"
#include "SerialUploadSupport.h"
#include "model/CModelDefinition.h"
#include "platform/Files.h"
#include "setup/sequencer/ISequencerPrompt.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "model/CFieldDefinition.h"
#include "trace/CTraceField.h"
#include "trace/TraceSaveFiles.h"
#include "trace/serial/CSerialTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include <unistd.h>

namespace {

using namespace tracetest;

struct SerialExport : ::testing::Test {
    TempFolder folder;
    NoteRecorder rec;
    TestDocument doc;
    std::unique_ptr<CSerialTrace> trace;

    void SetUp() override
    {
        qbtest::RegisterBusModels();
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        ASSERT_TRUE(trace->IsValid());
        trace->SetDocument(&doc);
    }
    void TearDown() override
    {
        trace.reset();
        tracesave::SetStepProbe(nullptr);
    }
    void Open(const qbtest::GoldenSerialTrace& t)
    {
        const std::string path = folder.path + "source.str";
        ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(t)));
        OpenPath(path);
    }
    // The big test trace of DLLPs (odd ones going up, the trigger in the middle).
    void OpenBig(const std::string& path, std::uint32_t packets)
    {
        ASSERT_TRUE(qbtest::WriteBigSerialTraceFile(path, packets));
        OpenPath(path);
    }
    void OpenPath(const std::string& path)
    {
        const int loaded = rec.Count(WM_TRACE_LOADED);
        ASSERT_TRUE(trace->OpenFile(path)) << trace->GetErrorText();
        ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) > loaded; }, 60000));
    }
    int Ends()
    {
        return rec.Count(WM_TRACE_SAVE_DONE) + rec.Count(WM_TRACE_SAVE_FAILED) + rec.Count(WM_TRACE_SAVE_ABORTED);
    }
    // The export's text (its CR LF kept); failed: the failure's text.
    std::string Export(std::uint32_t first, std::uint32_t last, std::uint32_t maxDwords = 8, bool wrap = true,
                       bool collapseLink = false, std::map<int, int> linkMap = {}, bool collapseSplit = false,
                       std::map<int, int> splitMap = {}, bool* failed = nullptr)
    {
        const std::string dest = folder.path + "export.tra";
        const int before = Ends();
        EXPECT_TRUE(trace->SaveAs(dest, first, last, false, maxDwords, wrap, collapseLink, linkMap, collapseSplit,
                                  splitMap));
        // (an export of megabytes takes seconds under ThreadSanitizer on a busy machine)
        EXPECT_TRUE(WaitFor(rec, [&] { return Ends() > before; }, 60000));
        const Note* end = nullptr;
        for (auto it = rec.notes.rbegin(); it != rec.notes.rend() && !end; ++it)
            if (it->id == WM_TRACE_SAVE_DONE || it->id == WM_TRACE_SAVE_FAILED || it->id == WM_TRACE_SAVE_ABORTED)
                end = &*it;
        if (failed)
            *failed = !end || end->id != WM_TRACE_SAVE_DONE;
        if (!end || end->id != WM_TRACE_SAVE_DONE)
            return end ? end->text : std::string("no end");
        EXPECT_EQ(end->wParam & 0x7FFFFFFF, 2u);
        return plat::ReadFileText(dest).value_or("");
    }
};

// Column set 1 of every packet type: those of the names it has.
void UseColumns(CSerialTrace& trace, std::uint32_t viewType, const std::vector<std::string>& names)
{
    CModelDefinition* model = trace.GetModelDefinition();
    ASSERT_NE(model, nullptr);
    trace.ClearPacketFields(viewType);
    for (std::uint32_t t = 0; t < 41; ++t) {
        std::uint32_t at = 0;
        for (const std::string& name : names)
            if (CFieldDefinition* d = model->FindFieldDefinition(int(viewType), 0, name, int(t))) {
                auto* column = new CTraceField();
                column->Init(d, 0);
                ASSERT_TRUE(trace.InsertPacketField(at++, column, viewType, t));
            }
    }
}

// The model's default columns of every packet type of a view type.
void UseDefaultColumns(CSerialTrace& trace, std::uint32_t viewType)
{
    CModelDefinition* model = trace.GetModelDefinition();
    ASSERT_NE(model, nullptr);
    trace.ClearPacketFields(viewType);
    for (std::uint32_t t = 0; t < 41; ++t) {
        const CFieldDefinitionArray* defaults = model->GetDefaultTraceFields(int(viewType), 0, int(t));
        std::uint32_t at = 0;
        for (CFieldDefinition* d : defaults ? *defaults : CFieldDefinitionArray{}) {
            auto* column = new CTraceField();
            column->Init(d, 0);
            ASSERT_TRUE(trace.InsertPacketField(at++, column, viewType, t));
        }
    }
}

// The text with CR LF shown as it is written in the tests.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n\"\n\"";
        else
            out += c;
    }
    return out;
}

#define EXPECT_GOLDEN(actual, golden)                                                            \
    do {                                                                                         \
        const std::string a_ = (actual);                                                         \
        EXPECT_EQ(a_, std::string(golden)) << "actual:\n\"" << Escaped(a_) << "\"";              \
    } while (0)

// A TLP with payload DWORDs and, with digest, its ECRC (the TD bit set).
std::vector<std::uint16_t> TlpWithPayload(std::uint8_t fmtType, std::uint32_t dwords, bool digest)
{
    std::vector<std::uint16_t> s = qbtest::GoldenTlp(fmtType, dwords);
    if (digest) {
        s[5] |= 0x80;
        s.insert(s.end() - 5, {0xE0, 0xE1, 0xE2, 0xE3});
    }
    return s;
}

qbtest::GoldenSerialTrace PayloadTrace()
{
    qbtest::GoldenSerialTrace t;
    t.setupBytes = qbtest::GoldenSerialSetupBytes();
    t.packets.push_back(qbtest::GoldenPacket(TlpWithPayload(0x40, 3, true), qbtest::GoldenKind(0x200, 5, 0), 1000));
    t.packets.push_back(qbtest::GoldenPacket(TlpWithPayload(0x40, 3, false), qbtest::GoldenKind(0x200, 5, 1), 1020));
    t.packets.push_back(qbtest::GoldenPacket(qbtest::GoldenDllp(0x00), qbtest::GoldenKind(0x300, 1, 0), 1040));
    t.triggerPosition = 1;
    t.blocks.push_back({2});
    t.viewType = 1;
    t.counters[0] = 2;
    t.counters[6] = 2;
    t.counters[20] = 1;
    t.counters[22] = 1;
    t.counters[48] = 2;
    qbtest::GiveBlockLineCounts(t);
    return t;
}

// The golden trace with an implicitly acknowledged write (its Ack two packets on).
qbtest::GoldenSerialTrace LinkTrace(std::uint32_t triggered = 1)
{
    qbtest::GoldenSerialTrace t = qbtest::MakeGoldenSerialTrace();
    t.packets[8].symbols = qbtest::GoldenDllp(0x00);
    t.packets[8].kind = qbtest::GoldenKind(0x300, 1, 1);
    t.packets[6].linkDistance = 0x8002;
    t.packets[8].linkDistance = 2;
    t.counters[29] = 0;
    t.counters[22] = 3;
    t.triggered = triggered;
    qbtest::GiveBlockLineCounts(t);
    return t;
}

// Four DLLPs on a link of width w: downstream, then upstream (each line
// with one half), then both at once; lane lines [0, lines) in one block.
qbtest::GoldenSerialTrace LaneTrace(std::uint32_t w)
{
    qbtest::GoldenSerialTrace t;
    t.setupBytes = qbtest::GoldenSerialSetupBytes();
    t.linkWidth = w;
    t.viewType = 4;
    const std::uint64_t times[] = {100, 200, 300, 300};
    const int directions[] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i)
        t.packets.push_back(qbtest::GoldenPacket(qbtest::GoldenDllp(0), qbtest::GoldenKind(0x300, 1, directions[i]),
                                                 times[i]));
    t.triggerPosition = 1;
    t.blocks.push_back({3});
    const std::uint32_t perPacket = (8 + w - 1) / w;
    t.lanes = {{0, 3 * perPacket, 0, 4}};
    t.blocks[0].laneLines = 3 * perPacket;
    t.counters[20] = 4;
    t.counters[22] = 4;
    t.counters[49] = 3 * perPacket;
    return t;
}

// The trace of PayloadTrace with a fourth packet of 5 payload DWORDs.
qbtest::GoldenSerialTrace PayloadTrace4()
{
    qbtest::GoldenSerialTrace p = PayloadTrace();
    p.packets.insert(p.packets.end() - 1,
                     qbtest::GoldenPacket(TlpWithPayload(0x40, 5, false), qbtest::GoldenKind(0x200, 5, 0), 1030));
    p.blocks[0].lastPacket = 3;
    p.counters[0] = 3;
    p.counters[6] = 3;
    p.counters[48] = 3;
    qbtest::GiveBlockLineCounts(p);
    return p;
}

TEST_F(SerialExport, PacketViewWithEcrcPresentOrAbsentAndWrappedPayloads)
{
    Open(PayloadTrace4());
    UseColumns(*trace, 1, {"Packet", "  Dir  ", "Payload", "ECRC"});
    const struct {
        std::uint32_t maxDwords;
        bool wrap;
        const char* golden;
    } cases[] = {
        // 3 DWORDs, wrap, at most 8: 3 a line, 18 blanks after "Payload";
        // 5 DWORDs: 4 a line (27 blanks), the fifth on a line of its own.
        {8, true,
        "  TLP     Dir   Payload                          ECRC\r\n"
        "     -1    Down ....0403 0A090807 ......0B   E3A0A1A2\r\n"
        "\r\n"
        "  TLP     Dir   Payload                     \r\n"
        "      0      Up ....0403 0A090807 ......0B  \r\n"
        "\r\n"
        "  TLP     Dir   Payload                              \r\n"
        "      1    Down ....0403 0A090807 0E0D0C0B 1211100F  \r\n"
        "                ......13  \r\n"
        "\r\n"
        "  DLLP    Dir  \r\n"
        "      2    Down\r\n"
        "\r\n"},
        // No wrap, at most 2: 2 shown, 9 blanks after "Payload".
        {2, false,
        "  TLP     Dir   Payload                 ECRC\r\n"
        "     -1    Down ....0403 0A090807-> E3A0A1A2\r\n"
        "\r\n"
        "  TLP     Dir   Payload            \r\n"
        "      0      Up ....0403 0A090807->\r\n"
        "\r\n"
        "  TLP     Dir   Payload            \r\n"
        "      1    Down ....0403 0A090807->\r\n"
        "\r\n"
        "  DLLP    Dir  \r\n"
        "      2    Down\r\n"
        "\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_GOLDEN(Export(0, 3, c.maxDwords, c.wrap), c.golden);
}

TEST_F(SerialExport, PacketNumbersWiderThanTheirSixPlacesAreWrittenWhole)
{
    // Packet numbers 9,999,998 on with the trigger at 8,765,432: numbers of
    // seven places; the trigger past them: negative numbers of eight.
    const struct {
        std::uint32_t trigger;
        const char* golden;
    } cases[] = {
        {8765432,
        "  TLP     Dir  \r\n"
        " 1234566    Down\r\n"
        "\r\n"
        "  TLP     Dir  \r\n"
        " 1234567      Up\r\n"
        "\r\n"},
        {11234567,
        "  TLP     Dir  \r\n"
        " -1234569    Down\r\n"
        "\r\n"
        "  TLP     Dir  \r\n"
        " -1234568      Up\r\n"
        "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trigger);
        trace = std::make_unique<CSerialTrace>(&rec.bus);   // (a trace opens one file)
        trace->SetDocument(&doc);
        qbtest::GoldenSerialTrace t = PayloadTrace();
        t.firstSaved = 9999998;
        t.blocks[0].lastPacket = 10000000;
        t.triggerPosition = c.trigger;
        Open(t);
        UseColumns(*trace, 1, {"Packet", "  Dir  "});
        EXPECT_GOLDEN(Export(9999998, 9999999), c.golden);
    }
}

TEST_F(SerialExport, PacketViewOfTheLinkAndSplitLayersWithTheirCollapseMaps)
{
    qbtest::GoldenSerialTrace t = LinkTrace();
    t.viewType = 1;
    Open(t);
    UseColumns(*trace, 1, {"Packet", "  Dir  ", "Handshake", "Status"});
    const struct {
        std::uint8_t layer;
        bool collapseLink;
        std::map<int, int> linkMap;
        bool collapseSplit;
        std::map<int, int> splitMap;
        const char* golden;
    } cases[] = {
        // Link layer, nothing collapsed: the transactions' lines indented by 5.
        {2, false, {}, false, {},
        "  PLP     Dir  \r\n"
        "     -4    Down\r\n"
        "\r\n"
        "  PLP     Dir  \r\n"
        "     -3      Up\r\n"
        "\r\n"
        "  LINK    Dir   Handshake\r\n"
        "     -2    Down Explicit ACK in Packet -1\r\n"
        "\r\n"
        "       TLP     Dir  \r\n"
        "          -2    Down\r\n"
        "\r\n"
        "       DLLP    Dir  \r\n"
        "          -1      Up\r\n"
        "\r\n"
        "  LINK    Dir   Handshake\r\n"
        "      0      Up Explicit ACK in Packet 1\r\n"
        "\r\n"
        "       TLP     Dir  \r\n"
        "           0      Up\r\n"
        "\r\n"
        "       DLLP    Dir  \r\n"
        "           1    Down\r\n"
        "\r\n"
        "  LINK    Dir   Handshake\r\n"
        "      2    Down Implicit ACK in Packet 4\r\n"
        "\r\n"
        "       TLP     Dir  \r\n"
        "           2    Down\r\n"
        "\r\n"
        "  PLP     Dir  \r\n"
        "      3    Down\r\n"
        "\r\n"
        "  DLLP    Dir  \r\n"
        "      4      Up\r\n"
        "\r\n"},
        // Collapse all but the transaction whose lines follow line 4.
        {2, true, {{4, 2}}, false, {},
        "  PLP     Dir  \r\n"
        "     -4    Down\r\n"
        "\r\n"
        "  PLP     Dir  \r\n"
        "     -3      Up\r\n"
        "\r\n"
        "  LINK    Dir   Handshake\r\n"
        "     -2    Down Explicit ACK in Packet -1\r\n"
        "\r\n"
        "  LINK    Dir   Handshake\r\n"
        "      0      Up Explicit ACK in Packet 1\r\n"
        "\r\n"
        "       TLP     Dir  \r\n"
        "           0      Up\r\n"
        "\r\n"
        "  LINK    Dir   Handshake\r\n"
        "      2    Down Implicit ACK in Packet 4\r\n"
        "\r\n"
        "  PLP     Dir  \r\n"
        "      3    Down\r\n"
        "\r\n"
        "  DLLP    Dir  \r\n"
        "      4      Up\r\n"
        "\r\n"},
        // Only the lines after line 4 collapsed.
        {2, false, {{4, 2}}, false, {},
        "  PLP     Dir  \r\n"
        "     -4    Down\r\n"
        "\r\n"
        "  PLP     Dir  \r\n"
        "     -3      Up\r\n"
        "\r\n"
        "  LINK    Dir   Handshake\r\n"
        "     -2    Down Explicit ACK in Packet -1\r\n"
        "\r\n"
        "       TLP     Dir  \r\n"
        "          -2    Down\r\n"
        "\r\n"
        "       DLLP    Dir  \r\n"
        "          -1      Up\r\n"
        "\r\n"
        "  LINK    Dir   Handshake\r\n"
        "      0      Up Explicit ACK in Packet 1\r\n"
        "\r\n"
        "       DLLP    Dir  \r\n"
        "           1    Down\r\n"
        "\r\n"
        "  LINK    Dir   Handshake\r\n"
        "      2    Down Implicit ACK in Packet 4\r\n"
        "\r\n"
        "       TLP     Dir  \r\n"
        "           2    Down\r\n"
        "\r\n"
        "  PLP     Dir  \r\n"
        "      3    Down\r\n"
        "\r\n"
        "  DLLP    Dir  \r\n"
        "      4      Up\r\n"
        "\r\n"},
        // Split layer: the split heads, their elements by 5, the link groups inside by 10.
        {1, false, {}, false, {},
        "  PLP     Dir  \r\n"
        "     -4    Down\r\n"
        "\r\n"
        "  PLP     Dir  \r\n"
        "     -3      Up\r\n"
        "\r\n"
        "  SPLIT Status\r\n"
        "     -2     SC\r\n"
        "\r\n"
        "       TLP     Dir  \r\n"
        "          -2    Down\r\n"
        "\r\n"
        "            TLP     Dir  \r\n"
        "               -2    Down\r\n"
        "\r\n"
        "            DLLP    Dir  \r\n"
        "               -1      Up\r\n"
        "\r\n"
        "       TLP     Dir  \r\n"
        "           0      Up\r\n"
        "\r\n"
        "            TLP     Dir  \r\n"
        "                0      Up\r\n"
        "\r\n"
        "            DLLP    Dir  \r\n"
        "                1    Down\r\n"
        "\r\n"
        "  LINK    Dir   Handshake\r\n"
        "      2    Down Implicit ACK in Packet 4\r\n"
        "\r\n"
        "       TLP     Dir  \r\n"
        "           2    Down\r\n"
        "\r\n"
        "  PLP     Dir  \r\n"
        "      3    Down\r\n"
        "\r\n"
        "  DLLP    Dir  \r\n"
        "      4      Up\r\n"
        "\r\n"},
        // The line after line 2 collapsed in the split map; of the link
        // groups only those after line 3 expanded.
        {1, true, {{3, 2}}, false, {{2, 1}},
        "  PLP     Dir  \r\n"
        "     -4    Down\r\n"
        "\r\n"
        "  PLP     Dir  \r\n"
        "     -3      Up\r\n"
        "\r\n"
        "  SPLIT Status\r\n"
        "     -2     SC\r\n"
        "\r\n"
        "            TLP     Dir  \r\n"
        "               -2    Down\r\n"
        "\r\n"
        "            DLLP    Dir  \r\n"
        "               -1      Up\r\n"
        "\r\n"
        "       TLP     Dir  \r\n"
        "           0      Up\r\n"
        "\r\n"
        "  LINK    Dir   Handshake\r\n"
        "      2    Down Implicit ACK in Packet 4\r\n"
        "\r\n"
        "  PLP     Dir  \r\n"
        "      3    Down\r\n"
        "\r\n"
        "  DLLP    Dir  \r\n"
        "      4      Up\r\n"
        "\r\n"},
    };
    // A link group inside a split element is shown only when both tests pass.
    trace->SetLayerType(1);
    const std::string both = Export(0, 8, 8, true, true, {{3, 2}}, false, {{2, 3}});
    EXPECT_EQ(both.find("               -2    Down"), std::string::npos) << both;   // its split element collapsed
    EXPECT_NE(Export(0, 8, 8, true, true, {{3, 2}}, false, {}).find("               -2    Down"), std::string::npos);
    for (const auto& c : cases) {
        trace->SetLayerType(c.layer);
        EXPECT_GOLDEN(Export(0, 8, 8, true, c.collapseLink, c.linkMap, c.collapseSplit, c.splitMap), c.golden);
    }
}

TEST_F(SerialExport, DataViewShowsTrigOrHaltAndNoEmptyLines)
{
    for (std::uint32_t triggered : {1u, 0u}) {
        trace.reset();
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        qbtest::GoldenSerialTrace t = LinkTrace(triggered);
        t.viewType = 3;
        Open(t);
        UseColumns(*trace, 3, {"Packet", "  Dir  ", "Payload", "Handshake"});
        std::string golden =
        "  Sample Packet   Dir   Payload                               Handshake\r\n"
        "       0   TRIG      Up A2A1....                                   ACK\r\n"
        "       1      2    Down ....A003                                   ACK\r\n";
        if (!triggered)
            golden.replace(golden.find("TRIG"), 4, "HALT");
        EXPECT_GOLDEN(Export(0, 1, 8, true), golden);
    }
}

// A memory read of 6 DWORDs completed in three parts (2, 1 and 3 DWORDs)
// with DLLPs between them; each part's SplitBackward leads to the one
// before, the first part's to the read.
qbtest::GoldenSerialTrace CompletionTrace()
{
    qbtest::GoldenSerialTrace t;
    t.setupBytes = qbtest::GoldenSerialSetupBytes();
    t.viewType = 3;
    std::vector<std::uint16_t> read = qbtest::GoldenWholeTlp(0x00);
    read[6] = 6;     // the length asked for
    read[10] = 0xFF; // every byte of the first and last DWORD
    const struct {
        std::vector<std::uint16_t> symbols;
        std::uint16_t kind;
        std::uint16_t forward, backward;
    } packets[] = {
        {read, qbtest::GoldenKind(0x200, 1, 0), 2, 0},                                     // 0 MRd32
        {qbtest::GoldenDllp(0x00), qbtest::GoldenKind(0x300, 1, 1), 0, 0},                // 1 Ack
        {qbtest::GoldenWholeTlp(0x4A, 2), qbtest::GoldenKind(0x200, 16, 1), 1, 2},        // 2 CplD, 2 DWs
        {qbtest::GoldenWholeTlp(0x4A, 1), qbtest::GoldenKind(0x200, 16, 1), 2, 1},        // 3 CplD, 1 DW
        {qbtest::GoldenDllp(0x00), qbtest::GoldenKind(0x300, 1, 0), 0, 0},                // 4 Ack
        {qbtest::GoldenWholeTlp(0x4A, 3), qbtest::GoldenKind(0x200, 16, 1), 0, 2},        // 5 CplD, 3 DWs
    };
    std::uint64_t time = 1000;
    for (const auto& p : packets) {
        t.packets.push_back(qbtest::GoldenPacket(p.symbols, p.kind, time));
        t.packets.back().splitForward = p.forward;
        t.packets.back().splitBackward = p.backward;
        time += 20;
    }
    t.triggerPosition = 3;
    t.blocks.push_back({5});
    t.counters[0] = 4;
    t.counters[2] = 1;
    t.counters[17] = 3;
    t.counters[20] = 2;
    t.counters[22] = 2;
    t.counters[46] = 4;
    qbtest::GiveBlockLineCounts(t);
    return t;
}

TEST_F(SerialExport, DataViewWalksASplitCompletionBackToItsRead)
{
    Open(CompletionTrace());
    ASSERT_EQ(trace->GetDataRowCount(), 3u);
    for (std::uint32_t row = 0; row < 3; ++row)
        ASSERT_EQ(trace->GetDataRowPacket(row), std::int64_t(row < 2 ? 2 + row : 5)) << row;
    UseColumns(*trace, 3, {"Packet", "  Dir  ", "Address"});
    // One line per part; each part's address is the read's moved on by the
    // payload bytes of the parts before it: 0, 8, then 8 + 4. "Sample"
    // counts from the trigger's line (line 1), as the data display's rows.
    EXPECT_GOLDEN(Export(0, 2, 8, true),
        "  Sample Packet   Dir            Address\r\n"
        "      -1     -1      Up         14151617\r\n"
        "       0   TRIG      Up         1415161F\r\n"
        "       1      2      Up         14151623\r\n");
    // A range of the lines walks the same way, numbered alike.
    EXPECT_GOLDEN(Export(2, 2, 8, true),
        "  Sample Packet   Dir            Address\r\n"
        "       1      2      Up         14151623\r\n");
}

TEST_F(SerialExport, AFailedReadPartWayEndsTheExportAndLeavesNoFile)
{
    const std::string source = folder.path + "big.str";
    constexpr std::uint32_t kPackets = 400000;
    OpenBig(source, kPackets);
    UseColumns(*trace, 1, {"Packet", "  Dir  "});
    // Once the export is under way the source loses its second half.
    std::atomic<std::uint64_t> cutAt{0};
    tracesave::SetStepProbe([&](std::uint64_t done, std::uint64_t) {
        if (done >= 1000 && cutAt == 0) {
            cutAt = done;
            ASSERT_EQ(::truncate(source.c_str(), 511 + 20ll * kPackets / 2), 0);
        }
    });
    const std::string dest = folder.path + "export.tra";
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "an existing destination" : "no destination");
        // The same bytes again (the open trace keeps its file).
        ASSERT_TRUE(qbtest::WriteBigSerialTraceFile(source, kPackets));
        if (existing) {
            ASSERT_TRUE(plat::WriteFileAtomic(dest, std::string_view("old\r\n")));
        }
        cutAt = 0;
        bool failed = false;
        const std::string text = Export(0, kPackets - 1, 8, true, false, {}, false, {}, &failed);
        EXPECT_TRUE(failed);
        // The cache's text of the read past the file's new end.
        EXPECT_EQ(text.substr(0, 100), tracefile::kTruncatedText);
        EXPECT_GE(cutAt.load(), 1000u);
        EXPECT_EQ(rec.Count(WM_TRACE_SAVE_DONE), 0);
        if (existing)
            EXPECT_EQ(plat::ReadFileText(dest).value_or(""), "old\r\n");
        else
            EXPECT_FALSE(plat::FileExists(dest));
        auto names = folder.Files();
        std::sort(names.begin(), names.end());
        const std::vector<std::string> left = existing ? std::vector<std::string>{"big.str", "export.tra"}
                                                       : std::vector<std::string>{"big.str"};
        EXPECT_EQ(names, left);
    }
    tracesave::SetStepProbe(nullptr);
}

TEST_F(SerialExport, AnExportOfSeveralMegabytesHasEveryPacketInOrder)
{
    // 70,000 DLLPs (odd ones going up, the trigger at packet 35,000): some
    // 2.5 MB of text, written through the export's buffer several times over.
    const std::string source = folder.path + "many.str";
    constexpr std::uint32_t kPackets = 70000;
    OpenBig(source, kPackets);
    UseColumns(*trace, 1, {"Packet", "  Dir  "});
    std::string expected;
    for (std::uint32_t i = 0; i < kPackets; ++i) {
        const std::string number = std::to_string(std::int64_t(i) - kPackets / 2);
        expected += "  DLLP    Dir  \r\n";
        expected += " " + std::string(6 - std::min<std::size_t>(6, number.size()), ' ') + number;
        expected += (i & 1) ? "      Up\r\n\r\n" : "    Down\r\n\r\n";
    }
    ASSERT_GT(expected.size(), 2u << 20);
    const std::string text = Export(0, kPackets - 1);
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected) << "first difference at byte "
                                  << std::mismatch(text.begin(), text.end(), expected.begin(), expected.end()).first -
                                         text.begin();
}

TEST_F(SerialExport, ViewTypesOtherThanDataAndLaneExportThePacketView)
{
    qbtest::GoldenSerialTrace t = LinkTrace();
    t.viewType = 1;
    Open(t);
    UseColumns(*trace, 1, {"Packet", "  Dir  "});
    const std::string packetView = Export(0, 2);
    EXPECT_GOLDEN(packetView,
        "  PLP     Dir  \r\n"
        "     -4    Down\r\n"
        "\r\n"
        "  PLP     Dir  \r\n"
        "     -3      Up\r\n"
        "\r\n"
        "  TLP     Dir  \r\n"
        "     -2    Down\r\n"
        "\r\n");
    for (std::uint32_t view : {0u, 2u, 5u, 255u}) {
        trace->SetViewType(view);
        EXPECT_EQ(Export(0, 2), packetView) << view;
    }
}

TEST_F(SerialExport, LaneViewAtEveryLinkWidthWithAMissingHalf)
{
    const std::map<std::uint32_t, std::string> goldens = {
        {1,
         "                   Downstream          Upstream             \r\n"
         "           AbsTime Packet#          Ln0 Packet#          Ln0\r\n"
         "   -0.493 826 756s      -1          15C\r\n"
         "   -0.493 826 752s                  000\r\n"
         "   -0.493 826 748s                  000\r\n"
         "   -0.493 826 744s                  001\r\n"
         "   -0.493 826 740s                  002\r\n"
         "   -0.493 826 736s                  03C\r\n"
         "   -0.493 826 732s                  05A\r\n"
         "   -0.493 826 728s                  1FD\r\n"
         "   -0.493 826 356s                         TRIG          15C\r\n"
         "   -0.493 826 352s                                       000\r\n"
         "   -0.493 826 348s                                       000\r\n"
         "   -0.493 826 344s                                       001\r\n"
         "   -0.493 826 340s                                       002\r\n"
         "   -0.493 826 336s                                       03C\r\n"
         "   -0.493 826 332s                                       05A\r\n"
         "   -0.493 826 328s                                       1FD\r\n"
         "   -0.493 825 956s       1          15C       2          15C\r\n"
         "   -0.493 825 952s                  000                  000\r\n"
         "   -0.493 825 948s                  000                  000\r\n"
         "   -0.493 825 944s                  001                  001\r\n"
         "   -0.493 825 940s                  002                  002\r\n"
         "   -0.493 825 936s                  03C                  03C\r\n"
         "   -0.493 825 932s                  05A                  05A\r\n"
         "   -0.493 825 928s                  1FD                  1FD\r\n"},
        {4,
         "                   Downstream                                                 Upstream                                                    \r\n"
         "           AbsTime Packet#          Ln0          Ln1          Ln2          Ln3 Packet#          Ln0          Ln1          Ln2          Ln3\r\n"
         "   -0.493 826 756s      -1          15C          000          000          001\r\n"
         "   -0.493 826 752s                  002          03C          05A          1FD\r\n"
         "   -0.493 826 356s                                                                TRIG          15C          000          000          001\r\n"
         "   -0.493 826 352s                                                                              002          03C          05A          1FD\r\n"
         "   -0.493 825 956s       1          15C          000          000          001       2          15C          000          000          001\r\n"
         "   -0.493 825 952s                  002          03C          05A          1FD                  002          03C          05A          1FD\r\n"},
    };
    for (std::uint32_t w : {1u, 2u, 4u, 8u, 12u, 16u, 32u}) {
        SCOPED_TRACE(testing::Message() << "x" << w);
        trace.reset();
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        Open(LaneTrace(w));
        UseDefaultColumns(*trace, 4);
        const std::uint32_t perPacket = (8 + w - 1) / w;
        const std::string text = Export(0, 3 * perPacket - 1);
        if (goldens.count(w)) {
            EXPECT_GOLDEN(text, goldens.at(w));
        }
        // Two heading lines and one line per symbol time.
        std::vector<std::string> lines;
        for (std::size_t at = 0, nl; (nl = text.find("\r\n", at)) != std::string::npos; at = nl + 2)
            lines.push_back(text.substr(at, nl - at));
        ASSERT_EQ(lines.size(), 2 + 3 * perPacket);
        const std::size_t down = lines[0].find("Downstream"), up = lines[0].find("Upstream");
        ASSERT_NE(down, std::string::npos);
        ASSERT_NE(up, std::string::npos);
        // Columns: the time (17), per half a label (7) and w lanes (12), a blank before each.
        const std::size_t half = 8 + 13 * w;
        EXPECT_EQ(lines[1].size(), 18 + 2 * half);
        // Per lane line: a line without upstream packet ends after the
        // downstream half; one without downstream packet has the blank
        // downstream half after the upstream packet's time; the labels are
        // the packets from the trigger (TRIG for it) on a packet's first line.
        auto label = [](std::int32_t packet, std::int16_t offset) {
            const std::string text = offset > 0 ? std::string() : packet == 1 ? "TRIG" : std::to_string(packet - 1);
            return std::string(8 - text.size(), ' ') + text;
        };
        int halves[3] = {0, 0, 0};   // lines with downstream only, upstream only, both
        for (std::uint32_t j = 0; j < 3 * perPacket; ++j) {
            const SerialLaneLine_T lane = trace->GetLaneLine(j);
            const std::string& line = lines[2 + j];
            if (lane.Packet0 < 0 && lane.Packet1 < 0) {
                EXPECT_EQ(line, std::string(half, ' ')) << j;
                continue;
            }
            ASSERT_EQ(line.size(), lane.Packet1 >= 0 ? 18 + 2 * half : 18 + half) << j;
            if (lane.Packet0 >= 0)
                EXPECT_EQ(line.substr(18, 8), label(lane.Packet0, lane.Offset0)) << j;
            else
                EXPECT_EQ(line.substr(18, half), std::string(half, ' ')) << j;
            if (lane.Packet1 >= 0) {
                EXPECT_EQ(line.substr(18 + half, 8), label(lane.Packet1, lane.Offset1)) << j;
            }
            ++halves[lane.Packet0 >= 0 && lane.Packet1 >= 0 ? 2 : lane.Packet0 >= 0 ? 0 : 1];
        }
        // Every width shows each half alone and both at once (no packet lost
        // on links wider than a packet).
        EXPECT_GT(halves[0], 0);
        EXPECT_GT(halves[1], 0);
        EXPECT_GT(halves[2], 0);
    }
    // A link width that no link has (and no lane column set): the file is
    // refused when it opens, with the text; nothing is exported.
    trace.reset();
    trace = std::make_unique<CSerialTrace>(&rec.bus);
    const std::string odd = folder.path + "x3.str";
    ASSERT_TRUE(qbtest::WriteGoldenBytes(odd, qbtest::GoldenSerialFileBytes(LaneTrace(3))));
    EXPECT_FALSE(trace->OpenFile(odd));
    EXPECT_EQ(trace->GetErrorText(),
              "The trace file is damaged: its link width is 3, and a link has 1, 2, 4, 8, 12, 16 or 32 lanes");
}

} // namespace
