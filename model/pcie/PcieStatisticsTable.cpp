// The position of a counter row is its counter index; descriptions are kept
// as the instrument's documents word them.
#include "model/pcie/PcieStatisticsTable.h"

#include <iterator>

namespace pcie {

// The order is part of the counting, not just of the display. PcieStatistics adds a packet's
// subtype to the index of the Reserved row of its class, so rows 29-47, 49-65 and 67-72 must stay
// in subtype order: TLP subtype 13 counts in 29 + 13 = 42, TlpMsg. Rows 20-27 follow the payload
// length buckets, and 74-77 and 78-81 follow the interrupt message codes in the same way. The
// chart formulas below refer to rows by name, so a renamed row needs its formulas changed too.
// With fewer rows than kCounterCount the rest would be zero-filled without a compile error.
const stats::CounterRow kCounterRows[kCounterCount] = {
    {"SymbolTime", 1, "The PCIe symbol period in ps (pico-seconds)."},  // 0
    {"Total", 2, "Total number of PCIe symbols per sample."},  // 1
    {"NoPackets", 0, "Number of packets."},  // 2
    {"NoEventSamples", 8, "Number of samples in trace."},  // 3
    {"EvExp0", 12, "Event expression counter 0 (name specified in the counter expression)."},  // 4
    {"EvExp1", 12, "Event expression counter 1 (name specified in the counter expression)."},  // 5
    {"EvExp2", 12, "Event expression counter 2 (name specified in the counter expression)."},  // 6
    {"EvExp3", 12, "Event expression counter 3 (name specified in the counter expression)."},  // 7
    {"EvExp4", 12, "Event expression counter 4 (name specified in the counter expression)."},  // 8
    {"EvExp5", 12, "Event expression counter 5 (name specified in the counter expression)."},  // 9
    {"EvExp6", 12, "Event expression counter 6 (name specified in the counter expression)."},  // 10
    {"EvExp7", 12, "Event expression counter 7 (name specified in the counter expression)."},  // 11
    {"Transactions", 8, "Number of symbols not IDLE."},  // 12
    {"Payload", 8, "Number of payload symbols."},  // 13
    {"BlockPayload", 8, "Number of payload symbols in packets with payload length > 1."},  // 14
    {"BusXferRate0", 0, "Transfer rate in bytes for requester ID 0 (defined in the  Statistics Setup Options dialog box). NOTE: The counter ignores the requester ID hardware mask."},  // 15
    {"BusXferRate1", 0, "Transfer rate in bytes for requester ID 1 (defined in the  Statistics Setup Options dialog box). NOTE: The counter ignores the requester ID hardware mask."},  // 16
    {"BusXferRate2", 0, "Transfer rate in bytes for requester ID 2 (defined in the  Statistics Setup Options dialog box). NOTE: The counter ignores the requester ID hardware mask."},  // 17
    {"BusXferRate3", 0, "Transfer rate in bytes for requester ID 3 (defined in the  Statistics Setup Options dialog box). NOTE: The counter ignores the requester ID hardware mask."},  // 18
    {"BusXferRateUnknown", 0, "Transfer rate in bytes for unknown requester IDs. NOTE: The counter ignores the requester ID hardware mask."},  // 19
    {"PayloadLen0", 0, "Number of TLP packets with no payload."},  // 20
    {"PayloadLen1", 0, "Number of TLP packets with payload length 1."},  // 21
    {"PayloadLen2_7", 0, "Number of TLP packets with payload length bewtween 2 and 7."},  // 22
    {"PayloadLen8_31", 0, "Number of TLP packets with payload length bewtween 8 and 31."},  // 23
    {"PayloadLen32_63", 0, "Number of TLP packets with payload length bewtween 32 and 63."},  // 24
    {"PayloadLen64_127", 0, "Number of TLP packets with payload length bewtween 64 and 127."},  // 25
    {"PayloadLen128_511", 0, "Number of TLP packets with payload length bewtween 128 and 511."},  // 26
    {"PayloadLen512-1024", 0, "Number of TLP packets with payload length bewtween 512 and 1024."},  // 27
    {"Tlps", 0, "Number of TLP packets."},  // 28
    {"TlpReserved", 0, "Number of TLP Reserved type of packets."},  // 29
    {"TlpMRd", 0, "Number of TLP MRd 32bit type of packets."},  // 30
    {"TlpMRd64", 0, "Number of TLP MRd 64bit type of packets."},  // 31
    {"TlpMRdlk", 0, "Number of TLP MRdlk 32bit type of packets."},  // 32
    {"TlpMRdlk64", 0, "Number of TLP MRdlk 64bit type of packets."},  // 33
    {"TlpMWr", 0, "Number of TLP MWr 32bit type of packets."},  // 34
    {"TlpMWr64", 0, "Number of TLP MWr 64bit type of packets."},  // 35
    {"TlpIORd", 0, "Number of TLP IORd type of packets."},  // 36
    {"TlpIOWr", 0, "Number of TLP IOWr type of packets."},  // 37
    {"TlpCfgRd0", 0, "Number of TLP CfgRd0 type of packets."},  // 38
    {"TlpCfgWr0", 0, "Number of TLP CfgWr0 type of packets."},  // 39
    {"TlpCfgRd1", 0, "Number of TLP CfgRd1 type of packets."},  // 40
    {"TlpCfgWr1", 0, "Number of TLP CfgWr1 type of packets."},  // 41
    {"TlpMsg", 0, "Number of TLP Msg type of packets."},  // 42
    {"TlpMsgD", 0, "Number of TLP MsgD type of packets."},  // 43
    {"TlpCpl", 0, "Number of TLP Cpl type of packets."},  // 44
    {"TlpCplD", 0, "Number of TLP CplD type of packets."},  // 45
    {"TlpCplLk", 0, "Number of TLP CplLk type of packets."},  // 46
    {"TlpCplDLk", 0, "Number of TLP CplDLk type of packets."},  // 47
    {"Dllps", 8, "Number of DLLP packets."},  // 48
    {"DllpReserved", 8, "Number of DLLP Reserved Type of packets."},  // 49
    {"DllpAck", 8, "Number of DLLP Ack Type of packets."},  // 50
    {"DllpNack", 8, "Number of DLLP Nack Type of packets."},  // 51
    {"DllpPM_Enter_L1", 8, "Number of DLLP PM_Enter_L1 Type of packets."},  // 52
    {"DllpPM_Enter_L23", 8, "Number of DLLP PM_Enter_L23 Type of packets."},  // 53
    {"DllpPM_AS_Req_L1", 8, "Number of DLLP PM_AS_Req_L1 Type of packets."},  // 54
    {"DllpPM_REQ_Ack", 8, "Number of DLLP PM_Req_Ack Type of packets."},  // 55
    {"DllpVendor", 8, "Number of DLLP Vendor Type of packets."},  // 56
    {"DllpInitFC1_P", 8, "Number of DLLP InitFC1_P Type of packets."},  // 57
    {"DllpInitFC1_NP", 8, "Number of DLLP InitFC1_NP Type of packets."},  // 58
    {"DllpInitFC1_Cpl", 8, "Number of DLLP InitFC1_CPL Type of packets."},  // 59
    {"DllpInitFC2_P", 8, "Number of DLLP InitFC2_P Type of packets."},  // 60
    {"DllpInitFC2_NP", 8, "Number of DLLP InitFC2_NP Type of packets."},  // 61
    {"DllpInitFC2_Cpl", 8, "Number of DLLP InitFC2_Cpl Type of packets."},  // 62
    {"DllpUpdateFC_P", 8, "Number of DLLP UpdateFC_P Type of packets."},  // 63
    {"DllpUpdateFC_NP", 8, "Number of DLLP UpdateFC_NP Type of packets."},  // 64
    {"DllpUpdateFC_Cpl", 8, "Number of DLLP UpdateFC_Cpl Type of packets."},  // 65
    {"Plps", 8, "Number of PLP packets."},  // 66
    {"PlpReserved", 8, "Number of PLP Reserved Type of packets."},  // 67
    {"PlpIDL", 8, "Number of PLP IDL Type of packets."},  // 68
    {"PlpFTS", 8, "Number of PLP FTS Type of packets."},  // 69
    {"PlpSKP", 8, "Number of PLP SKP Type of packets."},  // 70
    {"PlpTS1", 8, "Number of PLP TS1 Type of packets."},  // 71
    {"PlpTS2", 8, "Number of PLP TS2 Type of packets."},  // 72
    {"Reserved", 8, "Reserved counter (=0)"},  // 73
    {"INTA", 8, "Number of symbols INTA is asserted."},  // 74
    {"INTB", 8, "Number of symbols INTB is asserted."},  // 75
    {"INTC", 8, "Number of symbols INTC is asserted."},  // 76
    {"INTD", 8, "Number of symbols INTD is asserted."},  // 77
    {"NoINTA", 8, "The Number of times INTA is asserted."},  // 78
    {"NoINTB", 8, "The Number of times INTB is asserted."},  // 79
    {"NoINTC", 8, "The Number of times INTC is asserted."},  // 80
    {"NoINTD", 8, "The Number of times INTD is asserted."},  // 81
    {"LinkWidth", 0, "The Number of lanes in the link."},  // 82
    {"Direction", 0, "1 when sampling in one direction, 2 when sampling in both directions. Total sample time is \"Total / Direction * SymbolTime\""},  // 83
};

namespace {

using Element = stats::ChartElementRow;

// The first four elements split the link's capacity, LinkWidth * Total symbols, into parts that
// add up to 100. With 4 lanes, Total 1000, Transactions 1000, Payload 600 and BlockPayload 400,
// they give 10 overhead, 5 single, 10 burst and 75 idle. Utilization (25) is the sum of the first
// three, and Efficiency (60) relates payload to the symbols sent instead of to the capacity. Total
// is already doubled for a pass over both directions, so no formula here needs Direction. With no
// packet counted, both Total and Transactions are 0 as divisors.
const Element kLinkUtilization[] = {
    {"Overhead", 1, 0, "( Transactions - Payload ) * 100. / LinkWidth / Total"},
    {"Payload Single", 1, 0, "( Payload - BlockPayload ) * 100. / LinkWidth / Total"},
    {"Payload Burst", 1, 0, "BlockPayload * 100. / LinkWidth / Total"},
    {"Idle", 1, 0, "( Total * LinkWidth - Transactions ) * 100. / LinkWidth / Total"},
    {"Utilization", 0, 0, "Transactions * 100. / LinkWidth / Total"},
    {"Efficiency", 0, 0, "Payload * 100. / Transactions"},
};

// The elements without a formula name their counter by its index in kCounterRows, so 15 to 19 must
// change if rows are inserted before them; the sum goes by name and would not notice.
// PcieStatistics adds all TLP payload to index 19, one byte per symbol, without matching requester
// IDs. Payloads of 64 and 128 bytes therefore give 192 both for the unknown ID and for the sum, as
// far as that class fills the counters.
const Element kTransferRate[] = {
    {"ReqID 0", 0x1000, 15, nullptr},
    {"ReqID 1", 0x1000, 16, nullptr},
    {"ReqID 2", 0x1000, 17, nullptr},
    {"ReqID 3", 0x1000, 18, nullptr},
    {"ReqID Unknown", 0x1000, 19, nullptr},
    {"Bytes Transferred", 0x400, 0,
     "BusXferRate0 + BusXferRate1 + BusXferRate2 + BusXferRate3 + BusXferRateUnknown"},
};

// Shares of the TLP count. Process raises Tlps and exactly one type row for each TLP it accepts,
// so the 19 shares add up to 100; 50 TlpMWr among 200 TLPs show as 25. That holds only while each
// subtype has its element here, so a new type needs a counter row, an element and a higher subtype
// limit in PcieStatistics together. The reserved type can stand last, although its counter comes
// first, because formulas do not depend on position.
const Element kTlpTypes[] = {
    {"TlpMRd", 1, 0, "TlpMRd * 100. / Tlps"},
    {"TlpMRd64", 1, 0, "TlpMRd64 * 100. / Tlps"},
    {"TlpMRdlk", 1, 0, "TlpMRdlk * 100. / Tlps"},
    {"TlpMRdlk64", 1, 0, "TlpMRdlk64 * 100. / Tlps"},
    {"TlpMWr", 1, 0, "TlpMWr * 100. / Tlps"},
    {"TlpMWr64", 1, 0, "TlpMWr64 * 100. / Tlps"},
    {"TlpIORd", 1, 0, "TlpIORd * 100. / Tlps"},
    {"TlpIOWr", 1, 0, "TlpIOWr * 100. / Tlps"},
    {"TlpCfgRd0", 1, 0, "TlpCfgRd0 * 100. / Tlps"},
    {"TlpCfgWr0", 1, 0, "TlpCfgWr0 * 100. / Tlps"},
    {"TlpCfgRd1", 1, 0, "TlpCfgRd1 * 100. / Tlps"},
    {"TlpCfgWr1", 1, 0, "TlpCfgWr1 * 100. / Tlps"},
    {"TlpMsg", 1, 0, "TlpMsg * 100. / Tlps"},
    {"TlpMsgD", 1, 0, "TlpMsgD * 100. / Tlps"},
    {"TlpCpl", 1, 0, "TlpCpl * 100. / Tlps"},
    {"TlpCplD", 1, 0, "TlpCplD * 100. / Tlps"},
    {"TlpCplLk", 1, 0, "TlpCplLk * 100. / Tlps"},
    {"TlpCplDLk", 1, 0, "TlpCplDLk * 100. / Tlps"},
    {"TlpReserved", 1, 0, "TlpReserved * 100. / Tlps"},
};

// Built like the TLP shares, with Dllps as the divisor. A DLLP with a subtype past the list is
// rejected before Dllps is raised, so it cannot leave a gap in the 17 shares. For example, 300
// Ack, 60 UpdateFC_P and 40 UpdateFC_NP packets show as 75, 15 and 10.
const Element kDllpTypes[] = {
    {"DllpAck", 1, 0, "DllpAck * 100. / Dllps"},
    {"DllpNack", 1, 0, "DllpNack * 100. / Dllps"},
    {"DllpPM_Enter_L1", 1, 0, "DllpPM_Enter_L1 * 100. / Dllps"},
    {"DllpPM_Enter_L23", 1, 0, "DllpPM_Enter_L23 * 100. / Dllps"},
    {"DllpPM_AS_Req_L1", 1, 0, "DllpPM_AS_Req_L1 * 100. / Dllps"},
    {"DllpPM_REQ_Ack", 1, 0, "DllpPM_REQ_Ack * 100. / Dllps"},
    {"DllpVendor", 1, 0, "DllpVendor * 100. / Dllps"},
    {"DllpInitFC1_P", 1, 0, "DllpInitFC1_P * 100. / Dllps"},
    {"DllpInitFC1_NP", 1, 0, "DllpInitFC1_NP * 100. / Dllps"},
    {"DllpInitFC1_Cpl", 1, 0, "DllpInitFC1_Cpl * 100. / Dllps"},
    {"DllpInitFC2_P", 1, 0, "DllpInitFC2_P * 100. / Dllps"},
    {"DllpInitFC2_NP", 1, 0, "DllpInitFC2_NP * 100. / Dllps"},
    {"DllpInitFC2_Cpl", 1, 0, "DllpInitFC2_Cpl * 100. / Dllps"},
    {"DllpUpdateFC_P", 1, 0, "DllpUpdateFC_P * 100. / Dllps"},
    {"DllpUpdateFC_NP", 1, 0, "DllpUpdateFC_NP * 100. / Dllps"},
    {"DllpUpdateFC_Cpl", 1, 0, "DllpUpdateFC_Cpl * 100. / Dllps"},
    {"DllpReserved", 1, 0, "DllpReserved * 100. / Dllps"},
};

// The shares weigh packets, not symbols: three SKP and one TS1 show as 75 and 25 however long each
// of them is. How much of the link they occupy enters only through Transactions, in the link
// utilization chart.
const Element kPlpTypes[] = {
    {"PlpIDL", 1, 0, "PlpIDL * 100. / Plps"},
    {"PlpFTS", 1, 0, "PlpFTS * 100. / Plps"},
    {"PlpSKP", 1, 0, "PlpSKP * 100. / Plps"},
    {"PlpTS1", 1, 0, "PlpTS1 * 100. / Plps"},
    {"PlpTS2", 1, 0, "PlpTS2 * 100. / Plps"},
    {"PlpReserved", 1, 0, "PlpReserved * 100. / Plps"},
};

// The labels are lengths in double words and repeat the limits in PayloadLengthCounter, so both
// must change together. A 64-byte payload is 16 double words and falls under 8-31. A payload above
// 1024 double words raises Tlps but no length counter, and the shares then add up to less than
// 100.
const Element kPayloadLengths[] = {
    {"0", 1, 0, "PayloadLen0 * 100. / Tlps"},
    {"1", 1, 0, "PayloadLen1 * 100. / Tlps"},
    {"2-7", 1, 0, "PayloadLen2_7 * 100. / Tlps"},
    {"8-31", 1, 0, "PayloadLen8_31 * 100. / Tlps"},
    {"32-63", 1, 0, "PayloadLen32_63 * 100. / Tlps"},
    {"64-127", 1, 0, "PayloadLen64_127 * 100. / Tlps"},
    {"128-511", 1, 0, "PayloadLen128_511 * 100. / Tlps"},
    {"512-1024", 1, 0, "PayloadLen512-1024 * 100. / Tlps"},
};

// Average time an interrupt stays asserted, in microseconds. INTA to INTD hold summed symbol times
// from assert to deassert, NoINTA to NoINTD the number of asserts, and SymbolTime is in
// picoseconds, hence the division by 1000000. With 5000 symbol times, 10 asserts and a 4000 ps
// symbol the result is 500 * 4000 / 1000000 = 2. An assert is counted at once but its time only at
// the deassert, so one still open lowers the average. An interrupt never asserted has 0 as
// divisor.
const Element kInterruptLatency[] = {
    {"IntA", 0, 0, "INTA / NoINTA * SymbolTime / 1000000."},
    {"IntB", 0, 0, "INTB / NoINTB * SymbolTime / 1000000."},
    {"IntC", 0, 0, "INTC / NoINTC * SymbolTime / 1000000."},
    {"IntD", 0, 0, "INTD / NoINTD * SymbolTime / 1000000."},
};

} // namespace

// Each unit has to agree with the scaling inside the chart's formulas: the percent charts multiply
// by 100 and the latency chart divides down to microseconds. Event Counting has no elements of its
// own, so a reader must go by the count and not follow its null pointer. The element arrays are
// local to this file but have static lifetime, so the pointers stay valid for the whole run.
const stats::ChartRow kChartRows[] = {
    {"Event Counting", "%", 100.0, 0, nullptr, 0},
    {"Link Utilization", "%", 100.0, 1, kLinkUtilization, std::size(kLinkUtilization)},
    {"Transfer Rate", "MByte/s", 1000.0, 0, kTransferRate, std::size(kTransferRate)},
    {"TLP Type Distribution", "%", 100.0, 1, kTlpTypes, std::size(kTlpTypes)},
    {"DLLP Type Distribution", "%", 100.0, 1, kDllpTypes, std::size(kDllpTypes)},
    {"PLP Type Distribution", "%", 100.0, 1, kPlpTypes, std::size(kPlpTypes)},
    {"Payload Length Distribution", "%", 100.0, 1, kPayloadLengths, std::size(kPayloadLengths)},
    {"Interrupt Latency", "us", 1000.0, 0, kInterruptLatency, std::size(kInterruptLatency)},
};
// The array bound comes from the initialiser, so an added chart raises this count by itself,
// unlike the counter rows with their fixed kCounterCount.
const std::size_t kChartRowCount = std::size(kChartRows);

} // namespace pcie
