#pragma once
// Builds a bus's statistics counter and default chart definitions from its
// tables into the model tables; used by the PCI, PCI-X and VME models.

#include "model/parallel/PciStatisticsTable.h"

#include <span>

class CParallelModelTables;

namespace fieldset {

// Counter i gets index i; equations as stats::EquationTokens reads them.
// Throws std::logic_error for a name that is not a counter of the list
// (nothing is appended then).
void BuildStatistics(CParallelModelTables& tables, std::span<const pci::CounterRow> counters,
                     std::span<const pci::ChartRow> charts);

} // namespace fieldset
