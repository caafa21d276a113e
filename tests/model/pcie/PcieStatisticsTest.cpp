// The PCI Express statistics: counter and chart census, the per-packet
// accumulation over generated packets, the step's covered time.
#include "model/pcie/CPCIeModelDefinition.h"

#include "setup/CLex.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"
#include "statistics/CStatisticsCounterDefinition.h"
#include "support/GoldenSerialTraceFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// One expected counter. The index is both the row's place in the table and the slot the definition
// has to report; the kind and the two texts are compared with the model's values as they stand.
struct CounterGolden {
    int index;
    const char* name;
    std::uint32_t kind;
    const char* description;
};

// The rows must follow the model's order, because ExpectCensus pairs them by position and stops
// when a row's index differs from its place. Descriptions are compared character for character,
// double blanks and spelling included. The row numbers are also the counter numbers used in the
// chart equations and in the later tests.
const CounterGolden kCounterGolden[] = {
    {0, "SymbolTime", 1, "The PCIe symbol period in ps (pico-seconds)."},
    {1, "Total", 2, "Total number of PCIe symbols per sample."},
    {2, "NoPackets", 0, "Number of packets."},
    {3, "NoEventSamples", 8, "Number of samples in trace."},
    {4, "EvExp0", 12, "Event expression counter 0 (name specified in the counter expression)."},
    {5, "EvExp1", 12, "Event expression counter 1 (name specified in the counter expression)."},
    {6, "EvExp2", 12, "Event expression counter 2 (name specified in the counter expression)."},
    {7, "EvExp3", 12, "Event expression counter 3 (name specified in the counter expression)."},
    {8, "EvExp4", 12, "Event expression counter 4 (name specified in the counter expression)."},
    {9, "EvExp5", 12, "Event expression counter 5 (name specified in the counter expression)."},
    {10, "EvExp6", 12, "Event expression counter 6 (name specified in the counter expression)."},
    {11, "EvExp7", 12, "Event expression counter 7 (name specified in the counter expression)."},
    {12, "Transactions", 8, "Number of symbols not IDLE."},
    {13, "Payload", 8, "Number of payload symbols."},
    {14, "BlockPayload", 8, "Number of payload symbols in packets with payload length > 1."},
    {15, "BusXferRate0", 0, "Transfer rate in bytes for requester ID 0 (defined in the  Statistics Setup Options dialog box). NOTE: The counter ignores the requester ID hardware mask."},
    {16, "BusXferRate1", 0, "Transfer rate in bytes for requester ID 1 (defined in the  Statistics Setup Options dialog box). NOTE: The counter ignores the requester ID hardware mask."},
    {17, "BusXferRate2", 0, "Transfer rate in bytes for requester ID 2 (defined in the  Statistics Setup Options dialog box). NOTE: The counter ignores the requester ID hardware mask."},
    {18, "BusXferRate3", 0, "Transfer rate in bytes for requester ID 3 (defined in the  Statistics Setup Options dialog box). NOTE: The counter ignores the requester ID hardware mask."},
    {19, "BusXferRateUnknown", 0, "Transfer rate in bytes for unknown requester IDs. NOTE: The counter ignores the requester ID hardware mask."},
    {20, "PayloadLen0", 0, "Number of TLP packets with no payload."},
    {21, "PayloadLen1", 0, "Number of TLP packets with payload length 1."},
    {22, "PayloadLen2_7", 0, "Number of TLP packets with payload length bewtween 2 and 7."},
    {23, "PayloadLen8_31", 0, "Number of TLP packets with payload length bewtween 8 and 31."},
    {24, "PayloadLen32_63", 0, "Number of TLP packets with payload length bewtween 32 and 63."},
    {25, "PayloadLen64_127", 0, "Number of TLP packets with payload length bewtween 64 and 127."},
    {26, "PayloadLen128_511", 0, "Number of TLP packets with payload length bewtween 128 and 511."},
    {27, "PayloadLen512-1024", 0, "Number of TLP packets with payload length bewtween 512 and 1024."},
    {28, "Tlps", 0, "Number of TLP packets."},
    {29, "TlpReserved", 0, "Number of TLP Reserved type of packets."},
    {30, "TlpMRd", 0, "Number of TLP MRd 32bit type of packets."},
    {31, "TlpMRd64", 0, "Number of TLP MRd 64bit type of packets."},
    {32, "TlpMRdlk", 0, "Number of TLP MRdlk 32bit type of packets."},
    {33, "TlpMRdlk64", 0, "Number of TLP MRdlk 64bit type of packets."},
    {34, "TlpMWr", 0, "Number of TLP MWr 32bit type of packets."},
    {35, "TlpMWr64", 0, "Number of TLP MWr 64bit type of packets."},
    {36, "TlpIORd", 0, "Number of TLP IORd type of packets."},
    {37, "TlpIOWr", 0, "Number of TLP IOWr type of packets."},
    {38, "TlpCfgRd0", 0, "Number of TLP CfgRd0 type of packets."},
    {39, "TlpCfgWr0", 0, "Number of TLP CfgWr0 type of packets."},
    {40, "TlpCfgRd1", 0, "Number of TLP CfgRd1 type of packets."},
    {41, "TlpCfgWr1", 0, "Number of TLP CfgWr1 type of packets."},
    {42, "TlpMsg", 0, "Number of TLP Msg type of packets."},
    {43, "TlpMsgD", 0, "Number of TLP MsgD type of packets."},
    {44, "TlpCpl", 0, "Number of TLP Cpl type of packets."},
    {45, "TlpCplD", 0, "Number of TLP CplD type of packets."},
    {46, "TlpCplLk", 0, "Number of TLP CplLk type of packets."},
    {47, "TlpCplDLk", 0, "Number of TLP CplDLk type of packets."},
    {48, "Dllps", 8, "Number of DLLP packets."},
    {49, "DllpReserved", 8, "Number of DLLP Reserved Type of packets."},
    {50, "DllpAck", 8, "Number of DLLP Ack Type of packets."},
    {51, "DllpNack", 8, "Number of DLLP Nack Type of packets."},
    {52, "DllpPM_Enter_L1", 8, "Number of DLLP PM_Enter_L1 Type of packets."},
    {53, "DllpPM_Enter_L23", 8, "Number of DLLP PM_Enter_L23 Type of packets."},
    {54, "DllpPM_AS_Req_L1", 8, "Number of DLLP PM_AS_Req_L1 Type of packets."},
    {55, "DllpPM_REQ_Ack", 8, "Number of DLLP PM_Req_Ack Type of packets."},
    {56, "DllpVendor", 8, "Number of DLLP Vendor Type of packets."},
    {57, "DllpInitFC1_P", 8, "Number of DLLP InitFC1_P Type of packets."},
    {58, "DllpInitFC1_NP", 8, "Number of DLLP InitFC1_NP Type of packets."},
    {59, "DllpInitFC1_Cpl", 8, "Number of DLLP InitFC1_CPL Type of packets."},
    {60, "DllpInitFC2_P", 8, "Number of DLLP InitFC2_P Type of packets."},
    {61, "DllpInitFC2_NP", 8, "Number of DLLP InitFC2_NP Type of packets."},
    {62, "DllpInitFC2_Cpl", 8, "Number of DLLP InitFC2_Cpl Type of packets."},
    {63, "DllpUpdateFC_P", 8, "Number of DLLP UpdateFC_P Type of packets."},
    {64, "DllpUpdateFC_NP", 8, "Number of DLLP UpdateFC_NP Type of packets."},
    {65, "DllpUpdateFC_Cpl", 8, "Number of DLLP UpdateFC_Cpl Type of packets."},
    {66, "Plps", 8, "Number of PLP packets."},
    {67, "PlpReserved", 8, "Number of PLP Reserved Type of packets."},
    {68, "PlpIDL", 8, "Number of PLP IDL Type of packets."},
    {69, "PlpFTS", 8, "Number of PLP FTS Type of packets."},
    {70, "PlpSKP", 8, "Number of PLP SKP Type of packets."},
    {71, "PlpTS1", 8, "Number of PLP TS1 Type of packets."},
    {72, "PlpTS2", 8, "Number of PLP TS2 Type of packets."},
    {73, "Reserved", 8, "Reserved counter (=0)"},
    {74, "INTA", 8, "Number of symbols INTA is asserted."},
    {75, "INTB", 8, "Number of symbols INTB is asserted."},
    {76, "INTC", 8, "Number of symbols INTC is asserted."},
    {77, "INTD", 8, "Number of symbols INTD is asserted."},
    {78, "NoINTA", 8, "The Number of times INTA is asserted."},
    {79, "NoINTB", 8, "The Number of times INTB is asserted."},
    {80, "NoINTC", 8, "The Number of times INTC is asserted."},
    {81, "NoINTD", 8, "The Number of times INTD is asserted."},
    {82, "LinkWidth", 0, "The Number of lanes in the link."},
    {83, "Direction", 0, "1 when sampling in one direction, 2 when sampling in both directions. Total sample time is \"Total / Direction * SymbolTime\""},
};

// Chart, element lines "name | flags | counter | equation", counter
// references written Name[index].
struct ChartGolden {
    // Compared with a line joined from four getters, the maximum printed by Number, so it has to
    // read 100 and not 100.0.
    const char* header;   // name | unit | maximum | mode word
    std::vector<std::string> elements;
};

// Writes one element line for each name and slot pair, each a percentage of the same total.
// {"TlpMRd", 30} with "Tlps[28]" gives "TlpMRd | 1 | 0 | TlpMRd[30] * 100. / Tlps[28]". The pairs
// keep their order, which is the order of the chart's elements.
std::vector<std::string> Distribution(const std::vector<std::pair<std::string, int>>& counters, const char* total) {
    std::vector<std::string> lines;
    for (const auto& [name, index] : counters)
        lines.push_back(name + " | 1 | 0 | " + name + "[" + std::to_string(index) + "] * 100. / " + total);
    return lines;
}

// The expected charts in the model's order. The order matters outside the census too:
// FinishStepGivesCoveredTimeWidthAndDirections takes Link Utilization by its index 1.
std::vector<ChartGolden> ChartGoldens() {
    std::vector<ChartGolden> g;
    // An empty element list means that the chart must report an element count of zero.
    g.push_back({"Event Counting | % | 100 | 0", {}});
    // The first four elements split the link's capacity, Total times LinkWidth, so their
    // numerators add up to it and the shares to 100 percent. The last two carry flags 0 and are
    // ratios beside that sum. FinishStepGivesCoveredTimeWidthAndDirections evaluates the six by
    // position.
    g.push_back({"Link Utilization | % | 100 | 1",
                 {"Overhead | 1 | 0 | ( Transactions[12] - Payload[13] ) * 100. / LinkWidth[82] / Total[1]",
                  "Payload Single | 1 | 0 | ( Payload[13] - BlockPayload[14] ) * 100. / LinkWidth[82] / Total[1]",
                  "Payload Burst | 1 | 0 | BlockPayload[14] * 100. / LinkWidth[82] / Total[1]",
                  "Idle | 1 | 0 | ( Total[1] * LinkWidth[82] - Transactions[12] ) * 100. / LinkWidth[82] / Total[1]",
                  "Utilization | 0 | 0 | Transactions[12] * 100. / LinkWidth[82] / Total[1]",
                  "Efficiency | 0 | 0 | Payload[13] * 100. / Transactions[12]"}});
    // The five requester lines have no equation and name their counter slot in the third column
    // instead. Their blank after the last bar is needed, since ElementLine writes one there for an
    // empty equation.
    g.push_back({"Transfer Rate | MByte/s | 1000 | 0",
                 {"ReqID 0 | 4096 | 15 | ", "ReqID 1 | 4096 | 16 | ", "ReqID 2 | 4096 | 17 | ",
                  "ReqID 3 | 4096 | 18 | ", "ReqID Unknown | 4096 | 19 | ",
                  "Bytes Transferred | 1024 | 0 | BusXferRate0[15] + BusXferRate1[16] + BusXferRate2[17] + "
                  "BusXferRate3[18] + BusXferRateUnknown[19]"}});
    // The lines stand in element order and not in slot order: TlpReserved has slot 29 but comes
    // last, after slot 47.
    g.push_back({"TLP Type Distribution | % | 100 | 1",
                 Distribution({{"TlpMRd", 30}, {"TlpMRd64", 31}, {"TlpMRdlk", 32}, {"TlpMRdlk64", 33},
                               {"TlpMWr", 34}, {"TlpMWr64", 35}, {"TlpIORd", 36}, {"TlpIOWr", 37},
                               {"TlpCfgRd0", 38}, {"TlpCfgWr0", 39}, {"TlpCfgRd1", 40}, {"TlpCfgWr1", 41},
                               {"TlpMsg", 42}, {"TlpMsgD", 43}, {"TlpCpl", 44}, {"TlpCplD", 45},
                               {"TlpCplLk", 46}, {"TlpCplDLk", 47}, {"TlpReserved", 29}},
                              "Tlps[28]")});
    // As with the TLP types, the reserved counter, slot 49, closes the list although its slot
    // comes before the others.
    g.push_back({"DLLP Type Distribution | % | 100 | 1",
                 Distribution({{"DllpAck", 50}, {"DllpNack", 51}, {"DllpPM_Enter_L1", 52}, {"DllpPM_Enter_L23", 53},
                               {"DllpPM_AS_Req_L1", 54}, {"DllpPM_REQ_Ack", 55}, {"DllpVendor", 56},
                               {"DllpInitFC1_P", 57}, {"DllpInitFC1_NP", 58}, {"DllpInitFC1_Cpl", 59},
                               {"DllpInitFC2_P", 60}, {"DllpInitFC2_NP", 61}, {"DllpInitFC2_Cpl", 62},
                               {"DllpUpdateFC_P", 63}, {"DllpUpdateFC_NP", 64}, {"DllpUpdateFC_Cpl", 65},
                               {"DllpReserved", 49}},
                              "Dllps[48]")});
    // Slot 67, the reserved type, again comes after slots 68 to 72.
    g.push_back({"PLP Type Distribution | % | 100 | 1",
                 Distribution({{"PlpIDL", 68}, {"PlpFTS", 69}, {"PlpSKP", 70}, {"PlpTS1", 71}, {"PlpTS2", 72},
                               {"PlpReserved", 67}},
                              "Plps[66]")});
    // PayloadLen512-1024 must stay one name token in spite of its hyphen. If it were split at the
    // minus sign, ElementLine would put blanks between the parts and the last line would differ.
    g.push_back({"Payload Length Distribution | % | 100 | 1",
                 {"0 | 1 | 0 | PayloadLen0[20] * 100. / Tlps[28]", "1 | 1 | 0 | PayloadLen1[21] * 100. / Tlps[28]",
                  "2-7 | 1 | 0 | PayloadLen2_7[22] * 100. / Tlps[28]",
                  "8-31 | 1 | 0 | PayloadLen8_31[23] * 100. / Tlps[28]",
                  "32-63 | 1 | 0 | PayloadLen32_63[24] * 100. / Tlps[28]",
                  "64-127 | 1 | 0 | PayloadLen64_127[25] * 100. / Tlps[28]",
                  "128-511 | 1 | 0 | PayloadLen128_511[26] * 100. / Tlps[28]",
                  "512-1024 | 1 | 0 | PayloadLen512-1024[27] * 100. / Tlps[28]"}});
    // Asserted symbols divided by the number of assertions give the mean length in symbols; the
    // period in picoseconds and the division by 1000000 turn it into microseconds. 100 symbols in
    // one assertion at 4000 ps give 100 / 1 * 4000 / 1000000 = 0.4 us.
    g.push_back({"Interrupt Latency | us | 1000 | 0",
                 {"IntA | 0 | 0 | INTA[74] / NoINTA[78] * SymbolTime[0] / 1000000.",
                  "IntB | 0 | 0 | INTB[75] / NoINTB[79] * SymbolTime[0] / 1000000.",
                  "IntC | 0 | 0 | INTC[76] / NoINTC[80] * SymbolTime[0] / 1000000.",
                  "IntD | 0 | 0 | INTD[77] / NoINTD[81] * SymbolTime[0] / 1000000."}});
    return g;
}

// Writes an element in the golden form so that a single string comparison covers its name, flags,
// slot and equation. The text begins without a blank after the last bar, because each token brings
// its own.
std::string ElementLine(const CStatisticsChartElementDefinition& e) {
    std::string s = e.GetName() + " | " + std::to_string(e.GetFlags()) + " | " + std::to_string(e.GetCounterSlot()) + " |";
    for (const CLex& t : e.GetEquation()) {
        s += " " + t.GetText();
        // The token's position is printed behind its name, so a name tied to the wrong counter
        // slot fails even when the equation's text is right.
        if (t.GetType() == CLex::kName)
            s += "[" + std::to_string(t.GetPosition()) + "]";
    }
    // Without tokens nothing has added the blank after the last bar, so it is added here to match
    // goldens such as "ReqID 0 | 4096 | 15 | ".
    if (e.GetEquation().empty())
        s += " ";
    return s;
}

// %g drops trailing zeros, so 1000.0 becomes "1000" as the chart goldens have it, where
// std::to_string would write "1000.000000".
std::string Number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

// Compares a model's counters and charts with the goldens. A failing ASSERT leaves only this
// helper, not the calling test, so the test goes on with its next step.
void ExpectCensus(const CPCIeModelDefinition& m) {
    const auto* counters = m.GetStatisticsCounterDefinitions();
    ASSERT_NE(counters, nullptr);
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(counters->size(), std::size(kCounterGolden));
    for (std::size_t i = 0; i < counters->size(); ++i) {
        const CStatisticsCounterDefinition* c = (*counters)[i];
        const CounterGolden& g = kCounterGolden[i];
        // Checks the golden table itself: a row left out or swapped is reported here and not as a
        // string of wrong names.
        ASSERT_EQ(g.index, int(i));
        EXPECT_EQ(c->GetCounterSlot(), std::uint32_t(g.index));
        EXPECT_EQ(c->GetName(), g.name) << i;
        EXPECT_EQ(c->GetKind(), g.kind) << i;
        EXPECT_EQ(c->GetDescription(), g.description) << i;
    }
    const auto* charts = m.GetStatisticsChartDefinitions();
    ASSERT_NE(charts, nullptr);
    const std::vector<ChartGolden> goldens = ChartGoldens();
    // A missing or extra chart stops the comparison before the charts are indexed by the goldens'
    // positions.
    ASSERT_EQ(charts->size(), goldens.size());
    for (std::size_t i = 0; i < goldens.size(); ++i) {
        const CStatisticsChartDefinition* c = (*charts)[i];
        EXPECT_EQ(c->GetName() + " | " + c->GetUnit() + " | " + Number(c->GetMaxValue()) + " | " +
                      std::to_string(c->GetOptionWord()),
                  goldens[i].header);
        // Guards the element loop, which runs over the model's count and indexes the golden list
        // with it.
        ASSERT_EQ(c->GetElementCount(), goldens[i].elements.size()) << goldens[i].header;
        for (std::size_t e = 0; e < c->GetElementCount(); ++e)
            EXPECT_EQ(ElementLine(*c->GetElementAt(e)), goldens[i].elements[e]);
    }
}

} // namespace

// The definitions are shared between models, so this test follows their lifetime: two models at
// once, one gone, both gone, then a new one. The census is repeated at the stages where a model is
// alive.
TEST(PcieStatistics, CountersAndChartsCensus) {
    auto a = std::make_unique<CPCIeModelDefinition>();
    auto b = std::make_unique<CPCIeModelDefinition>();
    // These compare pointers: both models must hand out the very same list, not two lists with
    // equal contents.
    EXPECT_EQ(a->GetStatisticsCounterDefinitions(), b->GetStatisticsCounterDefinitions());
    EXPECT_EQ(a->GetStatisticsChartDefinitions(), b->GetStatisticsChartDefinitions());
    ExpectCensus(*a);
    // Destroying the first model must not free the shared lists while the second still uses them.
    a.reset();
    ExpectCensus(*b);   // the second model keeps them
    b.reset();
    CPCIeModelDefinition c;   // built once more, the old ones freed once (the sanitizer checks)
    ExpectCensus(c);
    // 84 is also the bound that the tests below write out in their counter loops, so a new counter
    // means changing those too.
    EXPECT_EQ(c.GetStatisticsCounterDefinitions()->size(), 84u);
}

namespace {

using qbtest::GoldenDllp;
using qbtest::GoldenKind;
using qbtest::GoldenTlp;
using qbtest::GoldenTs;

// The packet classes handed to GoldenKind, followed by the subtype and the direction. In the cases
// below direction 0 is counted under selection 0, direction 1 under selection 1, and either one
// under selection 2.
constexpr std::uint16_t kTlp = 0x200, kDllp = 0x300, kPlp = 0x400;
// Given to the model as the clock period and expected back unchanged in counter 0.
constexpr std::uint32_t kSymbolPeriod = 4000;

// A generated packet as the model reads it: the record as 32-bit words and
// the packet word.
struct Packet {
    // Record bytes packed four to a word, the last word filled up with zeros.
    std::vector<std::uint32_t> words;
    std::uint16_t kind = 0;
};

// Builds a packet from its symbols, packet word and time. The packet word goes into the generated
// packet and is also kept beside the record, because ProcessSample takes it as an argument of its
// own.
Packet Make(std::vector<std::uint16_t> symbols, std::uint16_t kind, std::uint64_t time) {
    const auto bytes = qbtest::GoldenSerialRecordBytes(qbtest::GoldenPacket(std::move(symbols), kind, time));
    Packet p;
    // Rounds up to whole words, 13 bytes becoming 4 words. resize clears them first, so the bytes
    // that the copy does not reach are zero.
    p.words.resize((bytes.size() + 3) / 4);
    std::memcpy(p.words.data(), bytes.data(), bytes.size());
    p.kind = kind;
    return p;
}

// A 3DW TLP whose Length field says dwords (bits 9..8 in symbol 5).
std::vector<std::uint16_t> Tlp(std::uint8_t fmtType, std::uint32_t dwords) {
    auto s = GoldenTlp(fmtType, dwords);
    // Three symbols come before the header, so symbol 5 is header byte 2. A length of 511 puts 1
    // here, 512 puts 2 and 1024 puts 0. The whole symbol is replaced, which also clears the
    // digest, poison and attribute bits that share the byte.
    s[5] = std::uint16_t((dwords >> 8) & 3);
    return s;
}

// A message TLP (3DW, no data) with the given message code.
std::vector<std::uint16_t> Message(std::uint8_t code) {
    auto s = GoldenTlp(0x30);
    // Symbol 10 is header byte 7, where a request would hold its byte enables. Codes 20h and 24h
    // assert and deassert INTA in the cases below, and 27h deasserts INTD.
    s[10] = code;   // record bits 180..187
    return s;
}

// Sets the period, direction selection and lane count; the other members keep the defaults of
// StatisticsParameters.
StatisticsParameters Parameters(int selection, std::uint8_t width) {
    StatisticsParameters p;
    p.clockPeriod = kSymbolPeriod;
    p.directionSelection = selection;
    p.linkWidth = width;
    return p;
}

// Takes a snapshot of the 84 counters in slot order, so that two snapshots can be subtracted slot
// by slot.
std::vector<std::uint64_t> Counters(const CPCIeModelDefinition& m) {
    std::vector<std::uint64_t> v;
    for (int i = 0; i < 84; ++i)
        v.push_back(m.GetCounterValue(i));
    return v;
}

// Packets fed to the model in order after a reset, with the effect they must have together.
struct SampleCase {
    const char* what;
    int selection;
    std::vector<Packet> packets;
    // A counter not listed here must stay unchanged, so each case also proves what its packets do
    // not touch.
    std::map<int, std::uint64_t> changes;   // counter -> added value
    int counted;                            // packets ProcessSample counted
};

} // namespace

// Checks the change of every counter for each case. A length field of 0 stands for 1024 DWORDs,
// hence 20 + 4096 = 4116 symbols. The INTA case runs from FFFFFFF0h to 100000054h, 64h or 100
// symbol times, across the 32-bit boundary. One DWORD adds 4 to Payload but nothing to
// BlockPayload, while two DWORDs add 8 to both.
TEST(PcieStatistics, ProcessSampleAddsWhatEachPacketCarries) {
    // Packet lengths: a 3DW TLP without digest is 20 + 4 x Length symbols,
    // a DLLP 8, a training sequence on x4 64.
    const std::vector<SampleCase> cases = {
        {"TLP, 1 DW", 2, {Make(GoldenTlp(0x40, 1), GoldenKind(kTlp, 5, 0), 100)},
         {{2, 1}, {12, 24}, {13, 4}, {19, 4}, {21, 1}, {28, 1}, {34, 1}}, 1},
        {"TLP, 2 DW", 2, {Make(GoldenTlp(0x40, 2), GoldenKind(kTlp, 5, 1), 100)},
         {{2, 1}, {12, 28}, {13, 8}, {14, 8}, {19, 8}, {22, 1}, {28, 1}, {34, 1}}, 1},
        {"length field 0", 2, {Make(GoldenTlp(0x40, 0), GoldenKind(kTlp, 5, 0), 100)},
         {{2, 1}, {12, 4116}, {13, 4096}, {14, 4096}, {19, 4096}, {27, 1}, {28, 1}, {34, 1}}, 1},
        {"MRd64", 2, {Make(GoldenTlp(0x20), GoldenKind(kTlp, 2, 0), 100)},
         {{2, 1}, {12, 24}, {20, 1}, {28, 1}, {31, 1}}, 1},
        {"INTA assert at t, deassert at t + 100", 2,
         {Make(Message(0x20), GoldenKind(kTlp, 13, 0), 0xFFFFFFF0ull), Make(Message(0x24), GoldenKind(kTlp, 13, 0), 0x100000054ull)},
         {{2, 2}, {12, 48}, {20, 2}, {28, 2}, {42, 2}, {74, 100}, {78, 1}}, 2},
        {"INTD deassert without assert", 2, {Make(Message(0x27), GoldenKind(kTlp, 13, 0), 500)},
         {{2, 1}, {12, 24}, {20, 1}, {28, 1}, {42, 1}}, 1},
        {"Ack / TS1", 2,
         {Make(GoldenDllp(0x00), GoldenKind(kDllp, 1, 0), 100), Make(GoldenTs(false, 4), GoldenKind(kPlp, 4, 1), 110)},
         {{2, 2}, {12, 72}, {48, 1}, {50, 1}, {66, 1}, {71, 1}}, 2},
        {"other class counts only as a packet", 2, {Make(GoldenDllp(0x00), 0x0503, 100)}, {{2, 1}, {12, 8}}, 1},
        {"other direction, selection 1", 1, {Make(GoldenTlp(0x40, 1), GoldenKind(kTlp, 5, 0), 100)}, {}, 0},
        {"other direction, selection 0", 0, {Make(GoldenDllp(0x00), GoldenKind(kDllp, 1, 1), 100)}, {}, 0},
        {"subtype past its list", 2,
         {Make(GoldenTlp(0x40, 1), GoldenKind(kTlp, 19, 0), 100), Make(GoldenDllp(0x00), GoldenKind(kDllp, 17, 0), 100),
          Make(GoldenTs(false, 4), GoldenKind(kPlp, 6, 0), 100)},
         {}, 0},
        {"record without its first symbol", 2, {Packet{{1, 2}, GoldenKind(kDllp, 1, 0)}}, {}, 0},
    };
    // One model serves all the cases, so ResetStatistics has to clear what the previous case left,
    // including the state of the interrupts.
    CPCIeModelDefinition m;
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.what);
        m.ResetStatistics(Parameters(c.selection, 4));
        // Read after the reset, as the value that refused packets must leave alone.
        const std::int64_t endBefore = m.Statistics().LatestEnd();
        const std::vector<std::uint64_t> before = Counters(m);
        int counted = 0;
        // ProcessSample returns 1 for a counted packet and 0 for one it refuses, so the sum is the
        // number counted.
        for (const Packet& p : c.packets)
            counted += m.ProcessSample(0, SampleWords(p.words), p.kind);
        EXPECT_EQ(counted, c.counted);
        const std::vector<std::uint64_t> after = Counters(m);
        // Walks all the slots and not only the listed ones, so that an unexpected change is found
        // as well.
        for (int i = 0; i < 84; ++i) {
            const auto it = c.changes.find(i);
            EXPECT_EQ(after[std::size_t(i)] - before[std::size_t(i)], it == c.changes.end() ? 0 : it->second)
                << "counter " << i;
        }
        // These are checked by value, not by change. Total, LinkWidth and Direction stay 0 until
        // FinishStatisticsStep fills them in, and the payload bytes go to the unknown requester,
        // slot 19, as no requester IDs were set up. Only the symbol period in slot 0 is there from
        // the reset on.
        for (int i : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 18, 73, 82, 83})
            EXPECT_EQ(after[std::size_t(i)], i == 0 ? kSymbolPeriod : 0u) << "counter " << i;
        // A refused packet must not move the covered interval either, or the step's total would
        // take in time without a counted packet.
        if (c.counted == 0) {
            EXPECT_EQ(m.Statistics().FirstStart(), pcie::PcieStatistics::kNotRecorded);
            EXPECT_EQ(m.Statistics().LatestEnd(), endBefore);
        }
    }
}

// Tests both edges of the payload length ranges with TLPs that carry data. A length field of 0
// belongs in the last range, because it means 1024 DWORDs.
TEST(PcieStatistics, PayloadLengthBuckets) {
    const std::vector<std::pair<std::uint32_t, int>> cases = {
        {1, 21}, {2, 22}, {7, 22}, {8, 23}, {31, 23}, {32, 24}, {63, 24}, {64, 25},
        {127, 25}, {128, 26}, {511, 26}, {512, 27}, {1023, 27}, {0, 27}};
    CPCIeModelDefinition m;
    for (const auto& [dwords, counter] : cases) {
        // Resetting for each length lets the loop below compare plain values and not differences.
        m.ResetStatistics(Parameters(2, 1));
        // The local Tlp helper is needed here, as it sets the upper two length bits that values
        // from 256 on use.
        const Packet p = Make(Tlp(0x60, dwords), GoldenKind(kTlp, 6, 0), 0);
        ASSERT_EQ(m.ProcessSample(0, SampleWords(p.words), p.kind), 1);
        // Exactly one of the eight counters may be 1, so a length counted in two neighbouring
        // ranges fails.
        for (int i = 20; i <= 27; ++i)
            EXPECT_EQ(m.GetCounterValue(i), i == counter ? 1u : 0u) << dwords << " dwords, counter " << i;
    }
}

// Total is the time from the first start to the latest end, multiplied by the directions sampled.
// Both packets give 1002 * 2 = 2004; the write alone gives 24 / 4 = 6 and the Ack alone 8 / 4 = 2.
// Selection 7 has to act like 2 and take both directions.
TEST(PcieStatistics, FinishStepGivesCoveredTimeWidthAndDirections) {
    // x4: a 1-DW write at 1000 (24 symbols, ends at 1006) and an Ack of the
    // other direction at 2000 (8 symbols, ends at 2002): 1002 symbol times.
    const Packet write = Make(GoldenTlp(0x40, 1), GoldenKind(kTlp, 5, 0), 1000);
    // It carries direction 1 while the write carries 0, so selections 0 and 1 each keep one of the
    // two packets.
    const Packet ack = Make(GoldenDllp(0x00), GoldenKind(kDllp, 1, 1), 2000);
    // The direction selection and lane count to set, and the counters expected after the step.
    struct Case {
        int selection;
        std::uint8_t width;
        std::uint64_t total, directions, transactions, payload;
    };
    // On x5 the write ends at 1000 + ceil(24 / 5) = 1005.
    const Case cases[] = {{2, 4, 2004, 2, 32, 4}, {7, 4, 2004, 2, 32, 4}, {0, 4, 6, 1, 24, 4},
                          {1, 4, 2, 1, 8, 0}, {0, 5, 5, 1, 24, 4}};
    CPCIeModelDefinition m;
    // The census fixes this chart's place; the name is asserted below in case the order changes.
    const CStatisticsChartDefinition* utilization = (*m.GetStatisticsChartDefinitions())[1];
    ASSERT_EQ(utilization->GetName(), "Link Utilization");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        m.ResetStatistics(Parameters(c.selection, c.width));
        m.ProcessSample(0, SampleWords(write.words), write.kind);
        m.ProcessSample(1, SampleWords(ack.words), ack.kind);
        // Must follow the last packet: only now are Total, LinkWidth and Direction worked out from
        // the covered interval and the parameters.
        m.FinishStatisticsStep();
        EXPECT_EQ(m.GetCounterValue(1), c.total);
        EXPECT_EQ(m.GetCounterValue(83), c.directions);
        EXPECT_EQ(m.GetCounterValue(82), c.width);
        EXPECT_EQ(m.GetCounterValue(0), kSymbolPeriod);
        EXPECT_EQ(m.GetCounterValue(12), c.transactions);
        // Evaluate takes signed values indexed by counter slot, so the whole list is copied.
        std::vector<std::int64_t> values;
        for (int i = 0; i < 84; ++i)
            values.push_back(std::int64_t(m.GetCounterValue(i)));
        // Utilization = Transactions * 100 / LinkWidth / Total, and so on.
        const double total = double(c.total), width = c.width, tx = double(c.transactions), pl = double(c.payload);
        // The values follow the chart's element order. Payload Burst is 0 because a single DWORD
        // does not count as block payload, which leaves all the payload to Payload Single. Each
        // case counts at least one packet, so the division by tx is defined.
        const double expected[] = {(tx - pl) * 100. / width / total, pl * 100. / width / total, 0.,
                                   (total * width - tx) * 100. / width / total, tx * 100. / width / total,
                                   pl * 100. / tx};
        for (std::size_t e = 0; e < 6; ++e) {
            // Starts at -1 so that an evaluation that leaves it untouched cannot pass for a
            // correct 0.
            double v = -1;
            ASSERT_EQ(utilization->GetElementAt(e)->Evaluate(values, v), CStatisticsChartElementDefinition::kValue);
            EXPECT_NEAR(v, expected[e], 1e-9) << utilization->GetElementAt(e)->GetName();
        }
    }
    // Both directions, 2004 symbol times, 32 symbols on 4 lanes: 800 / 2004 %.
    m.ResetStatistics(Parameters(2, 4));
    // The same two packets again, this time against figures worked out by hand: 32 * 100 / 4 /
    // 2004 = 800 / 2004, about 0.4 percent.
    m.ProcessSample(0, SampleWords(write.words), write.kind);
    m.ProcessSample(1, SampleWords(ack.words), ack.kind);
    m.FinishStatisticsStep();
    std::vector<std::int64_t> values;
    for (int i = 0; i < 84; ++i)
        values.push_back(std::int64_t(m.GetCounterValue(i)));
    double v = 0;
    // Element 4 is Utilization; element 3 below is Idle, its complement to 100.
    ASSERT_EQ(utilization->GetElementAt(4)->Evaluate(values, v), CStatisticsChartElementDefinition::kValue);
    EXPECT_NEAR(v, 800. / 2004., 1e-12);
    ASSERT_EQ(utilization->GetElementAt(3)->Evaluate(values, v), CStatisticsChartElementDefinition::kValue);
    EXPECT_NEAR(v, 100. - 800. / 2004., 1e-12);
}

// Covers the edges of a step: parameters handed back, no packets, a lane count of zero, slots
// outside the list, and a reset that drops an earlier packet.
TEST(PcieStatistics, ResetKeepsParametersAndNoPacketCoversNothing) {
    CPCIeModelDefinition m;
    StatisticsParameters p = Parameters(0, 0);   // a width of 0 lanes counts as 1
    // Six different values, so that two members exchanged on the way would show in the comparison.
    p.first = 1;
    p.last = 2;
    p.windowLow = 3;
    p.windowHigh = 4;
    p.spare[0] = 5;
    p.spare[1] = 6;
    m.ResetStatistics(p);
    EXPECT_EQ(m.Statistics().Parameters(), (std::array<std::uint64_t, 6>{1, 2, 3, 4, 5, 6}));
    // Finishing without a packet must give a total of 0, although no start or end was recorded.
    m.FinishStatisticsStep();
    EXPECT_EQ(m.GetCounterValue(1), 0u);
    EXPECT_EQ(m.GetCounterValue(82), 1u);
    EXPECT_EQ(m.GetCounterValue(83), 1u);
    // 84 is one past the last slot and -1 lies before the first; both must read as 0.
    EXPECT_EQ(m.GetCounterValue(84), 0u);
    EXPECT_EQ(m.GetCounterValue(-1), 0u);
    // A packet, then a reset: the step covers nothing again.
    const Packet ack = Make(GoldenDllp(0x00), GoldenKind(kDllp, 1, 0), 5000);
    m.ProcessSample(0, SampleWords(ack.words), ack.kind);
    m.ResetStatistics(Parameters(2, 1));
    // The Ack at 5000 came before the reset, so neither its time nor its count may appear in this
    // step.
    m.FinishStatisticsStep();
    EXPECT_EQ(m.GetCounterValue(1), 0u);
    EXPECT_EQ(m.GetCounterValue(2), 0u);
}
