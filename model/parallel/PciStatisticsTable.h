#pragma once
// The PCI statistics counters and default charts as data. The position of a
// counter row is its counter index.

#include "statistics/StatisticsTableBuild.h"

#include <cstddef>
#include <cstdint>

namespace pci {

using CounterRow = stats::CounterRow;
using ChartElementRow = stats::ChartElementRow;
using ChartRow = stats::ChartRow;

// The "Bus Utilization" chart's elements; the PCI-X charts use the same
// (their counters carry the same names and indices).
inline constexpr std::size_t kBusUtilizationElementCount = 7;
extern const ChartElementRow kBusUtilizationElements[kBusUtilizationElementCount];

extern const CounterRow kCounterRows[];
extern const std::size_t kCounterRowCount;
extern const ChartRow kChartRows[];
extern const std::size_t kChartRowCount;

} // namespace pci
