// Generated from the PCI-X counter table; reviewed by hand. The position of a
// row is its counter index. Rows the PCI list shares keep its texts word for
// word, PCI signal names included.
#include "model/pcix/PcixStatisticsTable.h"

#include <iterator>

namespace pcix {

using pci::ChartElementRow;
using pci::ChartRow;
using pci::CounterRow;

// A row has no stored index, so its place is its identity: the chart rows below name counters by
// number, 25 for "BurstLenSingle" or 58 for "NoBursts". A row put in the middle shifts the later
// ones, and charts would then plot a neighbour without any compile error, so append new rows or
// renumber the charts and the trailing index comments together. The first string matters too,
// because chart expressions such as "ReqToGnt / NumberReq" spell counters by it. By their texts
// the burst bins adjoin without overlap: 31 data cycles belong to row 27, 32 to row 28, and 512
// itself to "BurstLenGt512".
const CounterRow kCounterRows[] = {
    {"Clock", 1, "The PCI-X clock period in ps (pico-seconds)."},  // 0
    {"Total", 2, "Total number of PCI-X clocks per sample."},  // 1
    {"NoTransfers", 0, "Number of address phases, i.e. number of bursts (including single data)."},  // 2
    {"NoEventSamples", 8, "Number of samples in trace using the selected sampling mode and its options."},  // 3
    {"EvExp0", 12, "Event expression counter 0 (name specified in the counter expression)."},  // 4
    {"EvExp1", 12, "Event expression counter 1 (name specified in the counter expression)."},  // 5
    {"EvExp2", 12, "Event expression counter 2 (name specified in the counter expression)."},  // 6
    {"EvExp3", 12, "Event expression counter 3 (name specified in the counter expression)."},  // 7
    {"EvExp4", 12, "Event expression counter 4 (name specified in the counter expression)."},  // 8
    {"EvExp5", 12, "Event expression counter 5 (name specified in the counter expression)."},  // 9
    {"EvExp6", 12, "Event expression counter 6 (name specified in the counter expression)."},  // 10
    {"EvExp7", 12, "Event expression counter 7 (name specified in the counter expression)."},  // 11
    {"TransactionsNoHwMask", 8, "Number of clocks with transactions, i.e. clocks where FRAME# and/or IRDY# are active. NOTE: The counter ignores the hardware mask."},  // 12
    {"DataNoHwMask", 8, "Number of clocks with data, i.e. clocks where IRDY# and TRDY# are active. NOTE: The counter ignores the hardware mask."},  // 13
    {"BurstDataNoHwMask", 8, "Number of clocks with burst data, i.e. clocks where IRDY# and TRDY# are active at least twice in the same transfer. NOTE: The counter ignores the hardware mask."},  // 14
    {"RetriesNoHwMask", 8, "Number of clocks signaling retry, i.e. clocks where IRDY#=0, DEVSEL#=0, STOP#=0 and TRDY#=1. NOTE: The counter ignores the hardware mask."},  // 15
    {"Transactions", 0, "Number of clocks with transactions, i.e. clocks where FRAME# and/or IRDY# are active."},  // 16
    {"Data", 0, "Number of clocks with data, i.e. clocks where IRDY# and TRDY# are active."},  // 17
    {"DataBurst", 0, "Number of clocks with burst data, i.e. clocks where IRDY# and TRDY# are active at least twice in the same transfer."},  // 18
    {"Retry", 0, "Number of clocks signaling retry, i.e. clocks where IRDY#=0, DEVSEL#=0, STOP#=0 and TRDY#=1."},  // 19
    {"BusXferRate0", 8, "Transfer rate for requester ID 0 (defined in the  Statistics Setup Options dialog box). NOTE: The counter ignores the requester ID hardware mask."},  // 20
    {"BusXferRate1", 8, "Transfer rate for requester ID 1 (defined in the  Statistics Setup Options dialog box). NOTE: The counter ignores the requester ID hardware mask."},  // 21
    {"BusXferRate2", 8, "Transfer rate for requester ID 2 (defined in the  Statistics Setup Options dialog box). NOTE: The counter ignores the requester ID hardware mask."},  // 22
    {"BusXferRate3", 8, "Transfer rate for requester ID 3 (defined in the  Statistics Setup Options dialog box). NOTE: The counter ignores the requester ID hardware mask."},  // 23
    {"BusXferRateUnknown", 8, "Transfer rate for unknown requester IDs. NOTE: The counter ignores the requester ID hardware mask."},  // 24
    {"BurstLenSingle", 0, "Number of single data transfers."},  // 25
    {"BurstLen2_7", 0, "Number of transfers with burst length between 2 and 7 data cycles."},  // 26
    {"BurstLen8_31", 0, "Number of transfers with burst length between 8 and 31 data cycles."},  // 27
    {"BurstLen32_63", 0, "Number of transfers with burst length between 32 and 63 data cycles."},  // 28
    {"BurstLen64_127", 0, "Number of transfers with burst length between 64 and 127 data cycles."},  // 29
    {"BurstLen128_511", 0, "Number of transfers with burst length between 128 and 511 data cycles."},  // 30
    {"BurstLenGt512", 0, "Number of transfers with burst length greater than or equal to 512 data cycles."},  // 31
    {"TargetAbort", 0, "Number of transfers terminated with Target Abort."},  // 32
    {"SingleDataPhaseDisconnect", 0, "Number of transfers terminated with Single Data Phase Disconnect."},  // 33
    {"DisconnectAtNextADB", 0, "Number of transfers terminated with Disconnect At Next ADB."},  // 34
    {"WaitStates", 0, "Number of wait states in all transfers."},  // 35
    {"MasterAbort", 0, "Number of transfers terminated with Master Abort."},  // 36
    {"IntAck", 0, "Number of transfers with command IntAck."},  // 37
    {"Special", 0, "Number of transfers with command Special."},  // 38
    {"IoRd", 0, "Number of transfers with command IoRd."},  // 39
    {"IoWr", 0, "Number of transfers with command IoWr."},  // 40
    {"MemRdDW", 0, "Number of transfers with command MemRdDW."},  // 41
    {"MemWr", 0, "Number of transfers with command MemWr."},  // 42
    {"AMRdBlk", 0, "Number of transfers with command AMRdBlk."},  // 43
    {"AMWrBlk", 0, "Number of transfers with command AMWrBlk."},  // 44
    {"CfgRd", 0, "Number of transfers with command CfgRd."},  // 45
    {"CfgWr", 0, "Number of transfers with command CfgWr."},  // 46
    {"SpComp", 0, "Number of transfers with command SpComp."},  // 47
    {"MRdBlk", 0, "Number of transfers with command MRdBlk."},  // 48
    {"MWrBlk", 0, "Number of transfers with command MWrBlk."},  // 49
    {"DecodeSpeed", 0, "Number of clocks from FRAME# to DEVSEL# for all transfers."},  // 50
    {"InitialWaitStates", 0, "Number of initial wait state clocks for all transfers"},  // 51
    {"ReqToGnt", 16, "Number of clocks from REQ# to GNT#. Select which REQ# and GNT# to use from the Statistics Setup Options dialog."},  // 52
    {"NumberReq", 16, "Number of times REQ# is asserted. Select which REQ# to use from the Statistics Setup Options dialog."},  // 53
    {"GntToFrame", 16, "Number of clocks from GNT# to FRAME#. Select which GNT# to use from the Statistics Setup Options dialog"},  // 54
    {"NumberGnt", 16, "Number of times GNT# is asserted. Select which GNT# to use from the Statistics Setup Options dialog."},  // 55
    {"NoBusXferSpComp", 0, "Transfer rate for split completion transfers."},  // 56
    {"SplitResponse", 0, "Number of split respons phases."},  // 57
    {"NoBursts", 0, "Number of address phases with a complete burst inside clocks sampled. NOTE: The counter ignores the requester ID hardware mask."},  // 58
};
// Taken from the array, so it follows when a row is added, but it has to stay in this file, where
// the array's bound is known. With the rows above it is 59, which makes 58 the highest index that
// a chart element may name.
const std::size_t kCounterRowCount = std::size(kCounterRows);

namespace {

// Element rows in this file come in two forms: a counter index with a null expression, or index 0
// with an expression. In the second form the 0 does not stand for counter 0, "Clock". The five
// requester rows use counters 20 to 24, and the last row adds the same five by name, so a further
// requester counter needs its own row as well as a term in the sum. Split completion transfers
// have a separate rate counter, 56, which is not part of this sum.
const ChartElementRow kTransferRate[] = {
    {"ReqID 0", 4, 20, nullptr},
    {"ReqID 1", 4, 21, nullptr},
    {"ReqID 2", 4, 22, nullptr},
    {"ReqID 3", 4, 23, nullptr},
    {"ReqID Unknown", 4, 24, nullptr},
    {"Bytes Transferred", 0x400, 0, "BusXferRate0 + BusXferRate1 + BusXferRate2 + BusXferRate3 + BusXferRateUnknown"},
};

// The thirteen named rows follow counters 37 to 49 in table order. "Reserved" has no counter of
// its own: it is what remains of NoTransfers after those thirteen, as a percentage. With
// NoTransfers at 200 and the thirteen adding up to 190, it gives 10 * 100. / 200 = 5. A new
// command counter therefore has to be added to the subtraction too, or its transfers would show up
// a second time under "Reserved". The two string literals join into one expression, and the space
// that opens the second keeps "CfgWr" apart from the minus sign.
const ChartElementRow kCommandDistribution[] = {
    {"IntAck", 9, 37, nullptr},
    {"Special", 9, 38, nullptr},
    {"IoRd", 9, 39, nullptr},
    {"IoWr", 9, 40, nullptr},
    {"MemRdDW", 9, 41, nullptr},
    {"MemWr", 9, 42, nullptr},
    {"AMRdBlk", 9, 43, nullptr},
    {"AMWrBlk", 9, 44, nullptr},
    {"CfgRd", 9, 45, nullptr},
    {"CfgWr", 9, 46, nullptr},
    {"SpComp", 9, 47, nullptr},
    {"MRdBlk", 9, 48, nullptr},
    {"MWrBlk", 9, 49, nullptr},
    {"Reserved", 1, 0,
     "( NoTransfers - IntAck - Special - IoRd - IoWr - MemRdDW - MemWr - AMRdBlk - AMWrBlk - CfgRd - CfgWr"
     " - SpComp - MRdBlk - MWrBlk ) * 100. / NoTransfers"},
};

// The slices are shares of NoBursts (counter 58, flag 0x100); "Retries" is
// the plain Retry counter.
const ChartElementRow kBurstLengthDistribution[] = {
    {"Retries", 0x101, 19, nullptr},
    {"Single", 0x101, 25, nullptr},
    {"2-7", 0x101, 26, nullptr},
    {"8-31", 0x101, 27, nullptr},
    {"32-63", 0x101, 28, nullptr},
    {"64-127", 0x101, 29, nullptr},
    {"128-511", 0x101, 30, nullptr},
    {">=512", 0x101, 31, nullptr},
};

// Both rows are averages, a sum of clocks divided by the number of events: 120 clocks from REQ# to
// GNT# over 30 requests give 4. The expressions find counters 52 to 55 by name, so renaming one of
// those rows means changing the text here as well. By the counter texts, the signals measured are
// those picked in the Statistics Setup Options dialog.
const ChartElementRow kArbiterLatency[] = {
    {"Request to Grant", 0, 0, "ReqToGnt / NumberReq"},
    {"Grant to Frame", 0, 0, "GntToFrame / NumberGnt"},
};

// These rows use the clock counters 50 and 51 directly, without an expression, unlike the arbiter
// rows above with their written division. The similarly named counter 35, "WaitStates", covers
// wait states in general and is not part of this chart.
const ChartElementRow kWaitStates[] = {
    {"Decode Speed", 0x10, 50, nullptr},
    {"Initial Wait States", 0x10, 51, nullptr},
};

} // namespace

// "Event Counting" gets its elements from the statistics setup.
const ChartRow kChartRows[] = {
    {"Event Counting", "%", 100.0, 0, nullptr, 0},
    {"Bus Utilization", "%", 100.0, 1, pci::kBusUtilizationElements, pci::kBusUtilizationElementCount},
    {"Transfer Rate", "MByte/s", 1000.0, 0, kTransferRate, std::size(kTransferRate)},
    {"Command Distribution", "%", 100.0, 1, kCommandDistribution, std::size(kCommandDistribution)},
    {"Burst Length Distribution", "%", 100.0, 1, kBurstLengthDistribution, std::size(kBurstLengthDistribution)},
    {"Arbiter Latency", "Clocks", 10000.0, 0, kArbiterLatency, std::size(kArbiterLatency)},
    {"Wait States", "Clocks", 50.0, 0, kWaitStates, std::size(kWaitStates)},
};
// Seven charts with the rows above. Code that walks them has to accept the null element pointer
// and zero count of "Event Counting". The "Bus Utilization" elements are shared with PCI, so
// whatever counters they refer to must keep the same meaning in the PCI-X counter table. The other
// element counts come from std::size and follow their arrays.
const std::size_t kChartRowCount = std::size(kChartRows);

} // namespace pcix
