/*
 * Creates counter and chart definitions from constant rows and appends them to the caller's
 * pointer arrays. BuildDefinitions makes all counters, then all charts, turning each element's
 * equation text into tokens with EquationTokens, and hands the objects over only at the end.
 * FreeDefinitions is its counterpart, deleting the objects and emptying both arrays.
 */
#include "statistics/StatisticsTableBuild.h"

#include "platform/Text.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"
#include "statistics/CStatisticsCounterDefinition.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace stats {

std::vector<CLex> EquationTokens(const std::string& equation, std::span<const CounterRow> counters)
{
    static const char* const kOperators = "+-*/()";
    std::vector<CLex> tokens;
    for (const std::string& text : plat::Split(equation, ' ')) {
        // Empty pieces, such as those between two blanks, are no tokens.
        if (text.empty())
            continue;
        CLex token;
        const char* op = text.size() == 1 ? std::strchr(kOperators, text[0]) : nullptr;
        // For a zero character strchr points at the terminator of kOperators, which the test of
        // *op rejects.
        if (op && *op) {
            // The order of kOperators must match the consecutive token types from kPlus on: "("
            // has offset 4 and gets type kPlus + 4.
            token.SetToken(static_cast<std::uint32_t>(CLex::kPlus + (op - kOperators)), text, 0);
        } else if (std::isdigit(static_cast<unsigned char>(text[0]))) {
            token.SetToken(CLex::kNumber, text, 0);
        } else {
            std::size_t index = 0;
            // A name must equal the whole counter name, and the first match wins. Its row index is
            // stored in the token and equals the slot that BuildDefinitions gives that counter.
            // Since the text is split at blanks, a counter name containing one can not be used in
            // an equation.
            while (index < counters.size() && text != counters[index].name)
                ++index;
            if (index == counters.size())
                throw std::logic_error("equation names no counter '" + text + "'");
            token.SetToken(CLex::kName, text, static_cast<std::uint32_t>(index));
        }
        tokens.push_back(token);
    }
    return tokens;
}

void BuildDefinitions(std::vector<CStatisticsCounterDefinition*>& counterArray,
                      std::vector<CStatisticsChartDefinition*>& chartArray,
                      std::span<const CounterRow> counters, std::span<const ChartRow> charts)
{
    std::vector<std::unique_ptr<CStatisticsCounterDefinition>> newCounters;
    for (std::size_t i = 0; i < counters.size(); ++i) {
        auto c = std::make_unique<CStatisticsCounterDefinition>();
        c->SetName(counters[i].name);
        c->SetDescription(counters[i].description);
        // The slot is the row's index in the table, not its place in counterArray, which may
        // already hold entries.
        c->SetCounterSlot(static_cast<std::uint32_t>(i));
        c->SetKind(counters[i].kind);
        newCounters.push_back(std::move(c));
    }
    std::vector<std::unique_ptr<CStatisticsChartDefinition>> newCharts;
    for (const ChartRow& row : charts) {
        auto chart = std::make_unique<CStatisticsChartDefinition>();
        chart->SetName(row.name);
        chart->SetUnit(row.unit);
        chart->SetMaxValue(row.maxValue);
        chart->SetOptionWord(row.optionWord);
        for (std::size_t e = 0; e < row.elementCount; ++e) {
            const ChartElementRow& er = row.elements[e];
            auto element = std::make_unique<CStatisticsChartElementDefinition>();
            element->SetName(er.name);
            element->SetFlags(er.flags);
            element->SetCounterSlot(er.slot);
            if (er.equation)
                element->SetEquation(EquationTokens(er.equation, counters));
            chart->SetElementAt(e, element.release());
        }
        newCharts.push_back(std::move(chart));
    }
    // Reserving both arrays first means the push_back calls below can not throw, so no released
    // pointer is lost. If anything fails earlier, the arrays keep their old contents. Afterwards
    // the raw pointers belong to the holder of the arrays.
    counterArray.reserve(counterArray.size() + newCounters.size());
    chartArray.reserve(chartArray.size() + newCharts.size());
    for (auto& c : newCounters)
        counterArray.push_back(c.release());
    for (auto& c : newCharts)
        chartArray.push_back(c.release());
}

void FreeDefinitions(std::vector<CStatisticsCounterDefinition*>& counterArray,
                     std::vector<CStatisticsChartDefinition*>& chartArray)
{
    // The entries must have been created with new and be held by no other owner. Clearing the
    // arrays makes a second call harmless.
    for (CStatisticsCounterDefinition* c : counterArray)
        delete c;
    counterArray.clear();
    for (CStatisticsChartDefinition* c : chartArray)
        delete c;
    chartArray.clear();
}

} // namespace stats
