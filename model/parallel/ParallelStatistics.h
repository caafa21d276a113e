#pragma once
// Builds a bus's statistics counter and default chart definitions from its
// tables into the model tables; used by the PCI, PCI-X and VME models.

#include "model/parallel/PciStatisticsTable.h"

#include <span>
#include <string>
#include <vector>

class CLex;
class CParallelModelTables;

namespace fieldset {

// Counter i gets index i. An element with an equation gets its tokens:
// counter names become counter tokens with their index, numbers number
// tokens, "+ - * / ( )" operator tokens. Throws std::logic_error for a name
// that is not a counter of the list (nothing is appended then).
void BuildStatistics(CParallelModelTables& tables, std::span<const pci::CounterRow> counters,
                     std::span<const pci::ChartRow> charts);

// The tokens of an equation written as blank-separated token texts.
std::vector<CLex> EquationTokens(const std::string& equation, std::span<const pci::CounterRow> counters);

} // namespace fieldset
