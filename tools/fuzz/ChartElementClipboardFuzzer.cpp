// The chart element's clipboard block: any bytes. A refused block leaves
// the element untouched; an accepted one writes back to a block that reads
// back to the same element.

#include "statistics/CStatisticsChartElementDefinition.h"
#include "statistics/ChartElementClipboard.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CStatisticsChartElementDefinition element;
    element.SetName("keep");
    element.SetCounterSlot(7);
    if (!stats::ReadChartElementBlock(data, size, 3, &element)) {
        if (element.GetName() != "keep" || !element.GetEquation().empty() || element.GetCounterSlot() != 7)
            std::abort();
        return 0;
    }
    if (element.GetEquation().size() > CStatisticsChartElementDefinition::kMaxEquationTokens)
        std::abort();
    // The name grew by the row count; what is read again keeps everything.
    const std::vector<std::uint8_t> again = stats::WriteChartElementBlock(element);
    CStatisticsChartElementDefinition back;
    if (!stats::ReadChartElementBlock(again.data(), again.size(), 0, &back))
        std::abort();
    if (back.GetName() != element.GetName() + "0" || back.GetDescription() != element.GetDescription() ||
        back.GetFlags() != element.GetFlags() || back.GetEquation().size() != element.GetEquation().size())
        std::abort();
    for (std::size_t i = 0; i < back.GetEquation().size(); ++i) {
        const CLex& a = back.GetEquation()[i];
        const CLex& b = element.GetEquation()[i];
        if (a.GetText() != b.GetText() || a.GetType() != b.GetType() || a.GetPosition() != b.GetPosition())
            std::abort();
    }
    std::string error;
    int position = 0;
    element.CheckEquation(error, position);
    (void)stats::ReadChartElementSlot(data, size);
    return 0;
}
