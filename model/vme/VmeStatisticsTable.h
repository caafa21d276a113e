#pragma once
// The VME statistics counters and default charts as data. The position of a
// counter row is its counter index.

#include "model/parallel/PciStatisticsTable.h"

#include <cstddef>

namespace vme {

extern const pci::CounterRow kCounterRows[];
extern const std::size_t kCounterRowCount;
extern const pci::ChartRow kChartRows[];
extern const std::size_t kChartRowCount;

} // namespace vme
