// Generated from the PCI counter table; reviewed by hand. The position of a row
// is its counter index.
#include "model/parallel/PciStatisticsTable.h"

#include <iterator>

namespace pci {

// Supplies the PCI statistics as constant data: a table of counters, the elements of each chart,
// and a list of charts pointing at those elements. An element draws on the counters in one of two
// ways: by row position, with a null formula, or by a formula that spells out counter names.
// Inserting, removing or moving a row therefore shifts the numbers used in the element tables,
// while renaming one breaks the formulas that mention it. For example, the "Retries" element of
// the bus utilization holds 19, the position of "Retry", while "Overhead" names Retry in its text.
const CounterRow kCounterRows[] = {
    {"Clock", 1, "The PCI clock period in ps (pico-seconds)."},  // 0
    {"Total", 2, "Total number of PCI clocks per sample."},  // 1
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
    {"BusXferRate0", 8, "Transfer rate in bytes for GNT 0 (defined in the option dialog box). NOTE: The counter ignores the GNT hardware mask."},  // 20
    {"BusXferRate1", 8, "Transfer rate in bytes for GNT 1 (defined in the option dialog box). NOTE: The counter ignores the GNT hardware mask."},  // 21
    {"BusXferRate2", 8, "Transfer rate in bytes for GNT 2 (defined in the option dialog box). NOTE: The counter ignores the GNT hardware mask."},  // 22
    {"BusXferRate3", 8, "Transfer rate in bytes for GNT 3 (defined in the option dialog box). NOTE: The counter ignores the GNT hardware mask."},  // 23
    {"BusXferRateUnknown", 8, "Transfer rate in bytes for unknown GNTs. NOTE: The counter ignores the GNT hardware mask."},  // 24
    {"BurstLenSingle", 0, "Number of single data transfers."},  // 25
    {"BurstLen2_7", 0, "Number of transfers with burst length between 2 and 7 data cycles."},  // 26
    {"BurstLen8_31", 0, "Number of transfers with burst length between 8 and 31 data cycles."},  // 27
    {"BurstLen32_63", 0, "Number of transfers with burst length between 32 and 63 data cycles."},  // 28
    {"BurstLen64_127", 0, "Number of transfers with burst length between 64 and 127 data cycles."},  // 29
    {"BurstLen128_511", 0, "Number of transfers with burst length between 128 and 511 data cycles."},  // 30
    {"BurstLenGt512", 0, "Number of transfers with burst length greater than or equal to 512 data cycles."},  // 31
    {"TargetAbort", 0, "Number of transfers terminated with Target Abort."},  // 32
    {"TargetDisconWithData", 0, "Number of transfers terminated with Disconnect With Data."},  // 33
    {"TargetDisconWithoutData", 0, "Number of transfers terminated with Disconnect Without Data."},  // 34
    {"WaitStates", 0, "Number of wait states in all transfers."},  // 35
    {"MasterAbort", 0, "Number of transfers terminated with Master Abort."},  // 36
    {"IntAck", 0, "Number of transfers with command IntAck."},  // 37
    {"Special", 0, "Number of transfers with command Special."},  // 38
    {"IoRd", 0, "Number of transfers with command IoRd."},  // 39
    {"IoWr", 0, "Number of transfers with command IoWr."},  // 40
    {"MemRd", 0, "Number of transfers with command MemRd."},  // 41
    {"MemWr", 0, "Number of transfers with command MemWr."},  // 42
    {"CfgRd", 0, "Number of transfers with command CfgRd."},  // 43
    {"CfgWr", 0, "Number of transfers with command CfgWr"},  // 44
    {"MRdMul", 0, "Number of transfers with command MRdMul."},  // 45
    {"MRdLn", 0, "Number of transfers with command MRdLn."},  // 46
    {"MWrInv", 0, "Number of transfers with command MWrInv."},  // 47
    {"DecodeSpeed", 0, "Number of clocks from FRAME# to DEVSEL# for all transfers."},  // 48
    {"InitialWaitStates", 0, "Number of initial wait state clocks for all transfers."},  // 49
    {"ReqToGnt", 16, "Number of clocks from REQ# to GNT#. Select which REQ# and GNT# to use from the Statistics Setup Options dialog."},  // 50
    {"NumberReq", 16, "Number of times REQ# is asserted. Select which REQ# to use from the Statistics Setup Options dialog."},  // 51
    {"GntToFrame", 16, "Number of clocks from GNT# to FRAME#. Select which GNT# to use from the Statistics Setup Options dialog"},  // 52
    {"NumberGnt", 16, "Number of times GNT# is asserted. Select which GNT# to use from the Statistics Setup Options dialog."},  // 53
    {"NoBursts", 0, "Number of address phases with a complete burst inside clocks sampled. NOTE: The counter ignores the requester ID hardware mask."},  // 54
};
// Taken from the array itself, so it follows when rows are added; with positions 0 to 54 it is 55,
// and an element's counter number must stay below it.
const std::size_t kCounterRowCount = std::size(kCounterRows);

// Retry and Data clocks both need IRDY# active but differ in TRDY#, so they are separate parts of
// Transactions and can both be subtracted from it. With Total 1000, Transactions 600, Data 400,
// DataBurst 300 and Retry 50, Overhead is 15, Data Single 10 and Idle 40; the remaining 35 percent
// are the 350 burst and retry clocks. Efficiency divides by Transactions instead, giving about
// 66.7, so it is no part of that sum. The array bound is a named constant: an extra row fails to
// compile, and a missing one leaves a zeroed element that the chart still counts.
const ChartElementRow kBusUtilizationElements[kBusUtilizationElementCount] = {
    {"Overhead", 1, 0, "( Transactions - Data - Retry ) * 100. / Total"},
    {"Data Single", 1, 0, "( Data - DataBurst ) * 100. / Total"},
    {"Data Burst", 3, 18, nullptr},
    {"Retries", 3, 19, nullptr},
    {"Idle", 1, 0, "( Total - Transactions ) * 100. / Total"},
    {"Utilization", 2, 16, nullptr},
    {"Efficiency", 0, 0, "Data * 100. / Transactions"},
};

namespace {

// The first five rows point at counters 20 to 24, and the last adds the same five by name. A
// further transfer rate counter needs both its own row and a term in the sum, or the total falls
// short of the rows above it.
const ChartElementRow kTransferRate[] = {
    {"Gnt 0", 4, 20, nullptr},
    {"Gnt 1", 4, 21, nullptr},
    {"Gnt 2", 4, 22, nullptr},
    {"Gnt 3", 4, 23, nullptr},
    {"Gnt Unknown", 4, 24, nullptr},
    {"Bytes Transferred", 0x400, 0, "BusXferRate0 + BusXferRate1 + BusXferRate2 + BusXferRate3 + BusXferRateUnknown"},
};

// Counters 37 to 47 in table order, one per named command. Reserved is what remains of the address
// phases: with NoTransfers 200 and the eleven counters adding up to 190, it is 5 percent. A
// command counter added here must also be subtracted in that formula, or its transfers show up as
// Reserved as well. The two string literals join into one formula, and the second starts with a
// space to keep the terms apart.
const ChartElementRow kCommandDistribution[] = {
    {"IntAck", 9, 37, nullptr},
    {"Special", 9, 38, nullptr},
    {"IoRd", 9, 39, nullptr},
    {"IoWr", 9, 40, nullptr},
    {"MemRd", 9, 41, nullptr},
    {"MemWr", 9, 42, nullptr},
    {"CfgRd", 9, 43, nullptr},
    {"CfgWr", 9, 44, nullptr},
    {"MRdMul", 9, 45, nullptr},
    {"MRdLn", 9, 46, nullptr},
    {"MWrInv", 9, 47, nullptr},
    {"Reserved", 1, 0,
     "( NoTransfers - IntAck - Special - IoRd - IoWr - MemRd - MemWr - CfgRd - CfgWr - MRdMul - MRdLn - MWrInv )"
     " * 100. / NoTransfers"},
};

// A disconnect without data shows the same DEVSEL#, STOP# and TRDY# levels as a retry, so its
// count is taken off Retry first: 12 retry clocks, 2 such disconnects and 100 bursts give 10
// percent. The length classes meet without gap or overlap, so 7 data cycles belong to "2-7", 8 to
// "8-31" and 512 to ">=512", although that last counter is named BurstLenGt512. The labels only
// repeat the limits given in the counter descriptions, so both must change together.
const ChartElementRow kBurstLengthDistribution[] = {
    {"Retries", 1, 0, "( Retry - TargetDisconWithoutData ) * 100. / NoBursts"},
    {"Single", 0x81, 25, nullptr},
    {"2-7", 0x81, 26, nullptr},
    {"8-31", 0x81, 27, nullptr},
    {"32-63", 0x81, 28, nullptr},
    {"64-127", 0x81, 29, nullptr},
    {"128-511", 0x81, 30, nullptr},
    {">=512", 0x81, 31, nullptr},
};

// Averages in clocks: each row divides a sum of clocks by the number of assertions of the signal
// where the wait begins. 120 clocks from REQ# to GNT# over 40 requests give 3.
const ChartElementRow kArbiterLatency[] = {
    {"Request to Grant", 0, 0, "ReqToGnt / NumberReq"},
    {"Grant to Frame", 0, 0, "GntToFrame / NumberGnt"},
};

// The first two rows point at the counters for decode and initial wait clocks. The third takes
// both out of WaitStates by name, so that start-up delay is not counted again: 100 wait states
// less 30 initial and 20 decode clocks leave 50, which a divisor of 50 turns into 1 clock.
const ChartElementRow kWaitStates[] = {
    {"Decode Speed", 0x10, 48, nullptr},
    {"Initial Wait States", 0x10, 49, nullptr},
    {"Wait States", 0, 0, "( WaitStates - InitialWaitStates - DecodeSpeed ) / ( Data + Retry + TargetDisconWithoutData )"},
};

} // namespace

// "Event Counting" gets its elements from the statistics setup.
const ChartRow kChartRows[] = {
    {"Event Counting", "%", 100.0, 0, nullptr, 0},
    {"Bus Utilization", "%", 100.0, 1, kBusUtilizationElements, kBusUtilizationElementCount},
    {"Transfer Rate", "MByte/s", 500.0, 0, kTransferRate, std::size(kTransferRate)},
    {"Command Distribution", "%", 100.0, 1, kCommandDistribution, std::size(kCommandDistribution)},
    {"Burst Length Distribution", "%", 100.0, 1, kBurstLengthDistribution, std::size(kBurstLengthDistribution)},
    {"Arbiter Latency", "Clocks", 10000.0, 0, kArbiterLatency, std::size(kArbiterLatency)},
    {"Wait States", "Clocks", 50.0, 0, kWaitStates, std::size(kWaitStates)},
};
// Counts the charts, including "Event Counting", whose element pointer is null and element count 0
// in this table; code walking the charts has to go by the element count before it follows the
// pointer.
const std::size_t kChartRowCount = std::size(kChartRows);

} // namespace pci
