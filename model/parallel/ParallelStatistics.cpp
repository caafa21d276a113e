/*
 * Hands a model's shared counter and chart tables, with the bus's rows, to the common statistics
 * builder, which fills them.
 */
#include "model/parallel/ParallelStatistics.h"

#include "model/parallel/CParallelModelTables.h"
#include "statistics/StatisticsTableBuild.h"

namespace fieldset {

void BuildStatistics(CParallelModelTables& tables, std::span<const pci::CounterRow> counters,
                     std::span<const pci::ChartRow> charts)
{
    stats::BuildDefinitions(tables.Counters(), tables.Charts(), counters, charts);
}

} // namespace fieldset
