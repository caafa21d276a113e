// Generated from the VME counter table; reviewed by hand. The position of a
// row is its counter index.
#include "model/vme/VmeStatisticsTable.h"

#include <iterator>

namespace vme {

using pci::ChartElementRow;
using pci::ChartRow;
using pci::CounterRow;

// Row order matters beyond this array: chart elements without a formula pick their counter by
// position, so the 18 in Data Block means BlockData. Inserting, removing or moving a row shifts
// the later indices, and the chart elements that use them have to follow. The formulas spell
// counter names instead, so renaming a row such as Clock or DTB also means editing the formula
// strings. The index behind each row is a plain comment that the compiler does not check.
const CounterRow kCounterRows[] = {
    {"Clock", 1, "The Timetag and Timing sampling clock period in ps (pico-seconds)."},  // 0
    {"Total", 2, "Total number of clocks per statistics sample."},  // 1
    {"NoTransfers", 0, "Number of address phases (falling edges of AS*), i.e. number of blocks (including single data)."},  // 2
    {"NoEventSamples", 8, "Number of samples in trace using the selected sampling mode and its options."},  // 3
    {"EvExp0", 12, "Event expression counter 0 (name specified in the counter expression)."},  // 4
    {"EvExp1", 12, "Event expression counter 1 (name specified in the counter expression)."},  // 5
    {"EvExp2", 12, "Event expression counter 2 (name specified in the counter expression)."},  // 6
    {"EvExp3", 12, "Event expression counter 3 (name specified in the counter expression)."},  // 7
    {"EvExp4", 12, "Event expression counter 4 (name specified in the counter expression)."},  // 8
    {"EvExp5", 12, "Event expression counter 5 (name specified in the counter expression)."},  // 9
    {"EvExp6", 12, "Event expression counter 6 (name specified in the counter expression)."},  // 10
    {"EvExp7", 12, "Event expression counter 7 (name specified in the counter expression)."},  // 11
    {"DTBNoHwMask", 8, "Total DTB. NOTE: The counter ignores the hardware mask."},  // 12
    {"DataNoHwMask", 8, "Number of clocks with data. NOTE: The counter ignores the hardware mask."},  // 13
    {"BlockDataNoHwMask", 8, "Number of clocks with block data. NOTE: The counter ignores the hardware mask."},  // 14
    {"RetryNoHwMask", 8, "Number of clocks with RETRY* (or RESP*) active. NOTE: The counter ignores the hardware mask."},  // 15
    {"DTB", 0, "Total DTB."},  // 16
    {"Data", 0, "Number of clocks with data."},  // 17
    {"BlockData", 0, "Number of clocks with block data."},  // 18
    {"Retry", 0, "Number of clocks with RETRY* (or RESP*) active."},  // 19
    {"AStoDTACK", 0, "Number of clocks between AS* and DTACK*."},  // 20
    {"BlockLenGt128", 0, "Number of transfers with block length greater than or equal to 128 data cycles."},  // 21
    {"BlockLen32_127", 0, "Number of transfers with block length between 32 and 127 data cycles."},  // 22
    {"BlockLen8_31", 0, "Number of transfers with block length between 8 and 31 data cycles."},  // 23
    {"BlockLen2_7", 0, "Number of transfers with block length between 2 and 7 data cycles."},  // 24
    {"BlockLenSingle", 0, "Number of single data transfers."},  // 25
    {"BlockLenNull", 0, "Number of transfers with no data (Retry, Suspend or Terminate)."},  // 26
    {"RMW", 0, "Number of transfers with RMW cycles."},  // 27
    {"SlaveSuspend", 0, "Number of slave suspended transfers."},  // 28
    {"SlaveTerminate", 0, "Number of slave terminated transfers."},  // 29
    {"BussError", 0, "Number of bus error terminated transfers ."},  // 30
    {"BusXferRate2ESST", 16, "Transfer rate in bytes using 2ESST. NOTE: The counter ignores the Bus Level hardware mask."},  // 31
    {"BusXferRate2EVME", 16, "Transfer rate in bytes using 2EVME. NOTE: The counter ignores the Bus Level hardware mask."},  // 32
    {"BusXferRateMBLT", 16, "Transfer rate in bytes using MBLT. NOTE: The counter ignores the Bus Level hardware mask."},  // 33
    {"BusXferRateBLT", 16, "Transfer rate in bytes using BLT. NOTE: The counter ignores the Bus Level hardware mask."},  // 34
    {"BusXferRateSCT", 16, "Transfer rate in bytes using SCT. NOTE: The counter ignores the Bus Level hardware mask."},  // 35
    {"BusXferRateBL0", 16, "Transfer rate in bytes for Bus Level 0. NOTE: The counter ignores the Bus Level hardware mask."},  // 36
    {"BusXferRateBL1", 16, "Transfer rate in bytes for Bus Level 1. NOTE: The counter ignores the Bus Level hardware mask."},  // 37
    {"BusXferRateBL2", 16, "Transfer rate in bytes for Bus Level 2. NOTE: The counter ignores the Bus Level hardware mask."},  // 38
    {"BusXferRateBL3", 16, "Transfer rate in bytes for Bus Level 3. NOTE: The counter ignores the Bus Level hardware mask."},  // 39
    {"BusXferRateBLUnknown", 16, "Transfer rate in bytes for unknown Bus Levels. NOTE: The counter ignores the Bus Level hardware mask."},  // 40
    {"IntacksOnIRQ1", 0, "Number of interrupt acknowledges on IRQ1."},  // 41
    {"IntacksOnIRQ2", 0, "Number of interrupt acknowledges on IRQ2."},  // 42
    {"IntacksOnIRQ3", 0, "Number of interrupt acknowledges on IRQ3."},  // 43
    {"IntacksOnIRQ4", 0, "Number of interrupt acknowledges on IRQ4."},  // 44
    {"IntacksOnIRQ5", 0, "Number of interrupt acknowledges on IRQ5."},  // 45
    {"IntacksOnIRQ6", 0, "Number of interrupt acknowledges on IRQ6."},  // 46
    {"IntacksOnIRQ7", 0, "Number of interrupt acknowledges on IRQ7."},  // 47
    {"IRQ1Clocks", 0, "Number of clocks IRQ1 is active."},  // 48
    {"IRQ2Clocks", 0, "Number of clocks IRQ2 is active."},  // 49
    {"IRQ3Clocks", 0, "Number of clocks IRQ3 is active."},  // 50
    {"IRQ4Clocks", 0, "Number of clocks IRQ4 is active."},  // 51
    {"IRQ5Clocks", 0, "Number of clocks IRQ5 is active."},  // 52
    {"IRQ6Clocks", 0, "Number of clocks IRQ6 is active."},  // 53
    {"IRQ7Clocks", 0, "Number of clocks IRQ7 is active."},  // 54
    {"BusRequest0", 0, "Number of bus requests 0."},  // 55
    {"BusRequest1", 0, "Number of bus requests 1."},  // 56
    {"BusRequest2", 0, "Number of bus requests 2."},  // 57
    {"BusRequest3", 0, "Number of bus requests 3."},  // 58
    {"BR0toGNT0", 0, "Number of clocks from bus request 0 to grant 0."},  // 59
    {"BR1toGNT1", 0, "Number of clocks from bus request 0 to grant 1."},  // 60
    {"BR2toGNT2", 0, "Number of clocks from bus request 0 to grant 2."},  // 61
    {"BR3toGNT3", 0, "Number of clocks from bus request 0 to grant 3."},  // 62
    {"NoBlocks", 0, "Number of address phases with a complete block."},  // 63
};
// Gives 64, for indices 0 to 63. The header declares the array without a bound, so std::size works
// only here, where the initializer is visible. The header's extern declarations also give these
// const objects external linkage; without that include they would be local to this file.
const std::size_t kCounterRowCount = std::size(kCounterRows);

namespace {

// An element has either a formula, with 0 in the counter column, or a null formula and a counter
// index. With the counter rows read as shares of Total, the first five slices cancel out to 100 %.
// For Total 1000, DTB 600, Data 400, BlockData 300 and Retry 50 they are 15, 10, 30, 5 and 40.
// Utilization (60) and Efficiency (400 of 600, about 66.7) are figures beside that whole, not
// parts of it.
const ChartElementRow kBusUtilization[] = {
    {"Overhead", 1, 0, "( DTB - Data - Retry ) * 100. / Total"},
    {"Data Single", 1, 0, "( Data - BlockData ) * 100. / Total"},
    {"Data Block", 2, 18, nullptr},
    {"Retry", 2, 19, nullptr},
    {"Idle", 1, 0, "( Total - DTB ) * 100. / Total"},
    {"Utilization", 2, 16, nullptr},
    {"Efficiency", 0, 0, "Data * 100. / DTB"},
};

// Clock is in ps, so bytes * 1000000 / ( Total * Clock ) is bytes per microsecond, which equals
// MByte/s. For example, 32000 bytes in 10000 clocks of 10000 ps take 100 us and give 320. Bytes
// Transferred leaves out the time factor and yields the plain byte sum. Both formulas list the
// five level counters by name, so a further level needs a row here and a term in each sum.
const ChartElementRow kRatePerBusLevel[] = {
    {"BL 0", 4, 36, nullptr},
    {"BL 1", 4, 37, nullptr},
    {"BL 2", 4, 38, nullptr},
    {"BL 3", 4, 39, nullptr},
    {"BL Unk", 4, 40, nullptr},
    {"Total", 0, 0,
     "( BusXferRateBL0 + BusXferRateBL1 + BusXferRateBL2 + BusXferRateBL3 + BusXferRateBLUnknown ) * 1000000."
     " / ( Total * Clock )"},
    {"Bytes Transferred", 0x400, 0,
     "BusXferRateBL0 + BusXferRateBL1 + BusXferRateBL2 + BusXferRateBL3 + BusXferRateBLUnknown"},
};

// Splits the traffic by protocol through counters 31 to 35, where the bus level chart uses 36 to
// 40. Total applies the same ps to MByte/s scaling to its own five counters. The adjacent string
// literals join into one formula, so the break between them is only layout.
const ChartElementRow kRatePerTransferType[] = {
    {"2eSST", 4, 31, nullptr},
    {"2eVME", 4, 32, nullptr},
    {"MBLT", 4, 33, nullptr},
    {"BLT", 4, 34, nullptr},
    {"SCT", 4, 35, nullptr},
    {"Total", 0, 0,
     "( BusXferRate2ESST + BusXferRate2EVME + BusXferRateMBLT + BusXferRateBLT + BusXferRateSCT ) * 1000000."
     " / ( Total * Clock )"},
};

// Shares of NoBlocks (counter 63, flag 0x200).
const ChartElementRow kBlockLengthDistribution[] = {
    {"Retry/BErr", 0x201, 26, nullptr},
    {"RMW", 0x201, 27, nullptr},
    {"Single", 0x201, 25, nullptr},
    {"2-7", 0x201, 24, nullptr},
    {"8-31", 0x201, 23, nullptr},
    {"32-127", 0x201, 22, nullptr},
    {">=128", 0x201, 21, nullptr},
};

// The macro expands to a string literal, which the compiler joins to the literal in front of it,
// so the seven rows share one divisor. The parentheses belong to the formula text: without them
// the division would apply to IRQ1Clocks alone and the other counters would be added to the
// quotient.
#define QB_IRQ_SUM "( IRQ1Clocks + IRQ2Clocks + IRQ3Clocks + IRQ4Clocks + IRQ5Clocks + IRQ6Clocks + IRQ7Clocks )"
// Each share is relative to the summed active clocks of the seven lines, not to Total. With IRQ1
// active for 300 clocks, IRQ2 for 100 and the others idle, the rows give 75 and 25 %. A clock with
// two lines active counts once for each of them in the divisor.
const ChartElementRow kInterruptDistribution[] = {
    {"IRQ1", 0, 0, "IRQ1Clocks * 100. / " QB_IRQ_SUM},
    {"IRQ2", 0, 0, "IRQ2Clocks * 100. / " QB_IRQ_SUM},
    {"IRQ3", 0, 0, "IRQ3Clocks * 100. / " QB_IRQ_SUM},
    {"IRQ4", 0, 0, "IRQ4Clocks * 100. / " QB_IRQ_SUM},
    {"IRQ5", 0, 0, "IRQ5Clocks * 100. / " QB_IRQ_SUM},
    {"IRQ6", 0, 0, "IRQ6Clocks * 100. / " QB_IRQ_SUM},
    {"IRQ7", 0, 0, "IRQ7Clocks * 100. / " QB_IRQ_SUM},
};
#undef QB_IRQ_SUM

// Average active time per acknowledge: active clocks divided by acknowledges gives clocks, times
// Clock gives ps, and the division by 1000000 gives the chart's us. For example, 5000 clocks over
// 10 acknowledges at 10000 ps are 500 clocks, or 5 us.
const ChartElementRow kInterruptServiceTime[] = {
    {"IRQ1", 0, 0, "IRQ1Clocks / IntacksOnIRQ1 * Clock / 1000000."},
    {"IRQ2", 0, 0, "IRQ2Clocks / IntacksOnIRQ2 * Clock / 1000000."},
    {"IRQ3", 0, 0, "IRQ3Clocks / IntacksOnIRQ3 * Clock / 1000000."},
    {"IRQ4", 0, 0, "IRQ4Clocks / IntacksOnIRQ4 * Clock / 1000000."},
    {"IRQ5", 0, 0, "IRQ5Clocks / IntacksOnIRQ5 * Clock / 1000000."},
    {"IRQ6", 0, 0, "IRQ6Clocks / IntacksOnIRQ6 * Clock / 1000000."},
    {"IRQ7", 0, 0, "IRQ7Clocks / IntacksOnIRQ7 * Clock / 1000000."},
};

// Average wait from request to grant, built like the interrupt service time but divided by 1000
// only, because this chart is in ns. For example, 400 clocks over 100 requests at 10000 ps are 4
// clocks, or 40 ns.
const ChartElementRow kArbiterLatency[] = {
    {"BR0 to BG0", 0, 0, "BR0toGNT0 / BusRequest0 * Clock / 1000."},
    {"BR1 to BG1", 0, 0, "BR1toGNT1 / BusRequest1 * Clock / 1000."},
    {"BR2 to BG2", 0, 0, "BR2toGNT2 / BusRequest2 * Clock / 1000."},
    {"BR3 to BG3", 0, 0, "BR3toGNT3 / BusRequest3 * Clock / 1000."},
};

} // namespace

// Display word bit 4: not offered for STATE traces, bit 8: not for TIMING
// traces (the trace count dialog); bit 1: the slices make up one whole.
const ChartRow kChartRows[] = {
    {"Event Counting", "%", 100.0, 0, nullptr, 0},
    {"Bus Utilization", "%", 100.0, 5, kBusUtilization, std::size(kBusUtilization)},
    {"Transfer Rate per Bus Level", "MByte/s", 320.0, 8, kRatePerBusLevel, std::size(kRatePerBusLevel)},
    {"Transfer Rate per Transfer Type", "MByte/s", 320.0, 8, kRatePerTransferType, std::size(kRatePerTransferType)},
    {"Block Length Distribution", "%", 100.0, 9, kBlockLengthDistribution, std::size(kBlockLengthDistribution)},
    {"Interrupt Distribution", "%", 100.0, 4, kInterruptDistribution, std::size(kInterruptDistribution)},
    {"Interrupt Service Time Distribution", "us", 1000.0, 4, kInterruptServiceTime, std::size(kInterruptServiceTime)},
    {"Arbiter Latency", "ns", 1000.0, 12, kArbiterLatency, std::size(kArbiterLatency)},
};
// Gives 8. The Event Counting row has a null element table with count 0, so a loop over elements
// has to go by the count. The other rows take their count from std::size, so adding an element
// needs no edit there. The display word adds its bits up: 5 is 4 + 1, a whole not offered for
// STATE, and 12 is 8 + 4, offered for neither STATE nor TIMING.
const std::size_t kChartRowCount = std::size(kChartRows);

} // namespace vme
