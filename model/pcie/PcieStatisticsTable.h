#pragma once
// The PCI Express statistics counters and default charts as data. The
// position of a counter row is its counter index.

#include "statistics/StatisticsTableBuild.h"

#include <cstddef>

namespace pcie {

// Counter indexes the model's own operations write.
enum Counter : int {
    kCtrSymbolTime = 0,
    kCtrTotal = 1,
    kCtrNoPackets = 2,
    kCtrTransactions = 12,
    kCtrPayload = 13,
    kCtrBlockPayload = 14,
    kCtrBusXferRateUnknown = 19,
    kCtrPayloadLen0 = 20,
    kCtrTlps = 28,
    kCtrTlpReserved = 29,
    kCtrDllps = 48,
    kCtrDllpReserved = 49,
    kCtrPlps = 66,
    kCtrPlpReserved = 67,
    kCtrInta = 74,
    kCtrNoInta = 78,
    kCtrLinkWidth = 82,
    kCtrDirection = 83,
    kCounterCount = 84,
};

extern const stats::CounterRow kCounterRows[kCounterCount];
extern const stats::ChartRow kChartRows[];
extern const std::size_t kChartRowCount;

} // namespace pcie
