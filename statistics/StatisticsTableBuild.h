#pragma once
// Statistics counter and default chart definitions written as data, and the
// one builder that turns those rows into definitions. The position of a
// counter row is its counter index. Used by every bus model.

#include "setup/CLex.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CStatisticsCounterDefinition;
class CStatisticsChartDefinition;

namespace stats {

struct CounterRow {
    const char* name;
    std::uint32_t kind;
    const char* description;
};

// An element takes the fixed formula of its flags over `slot`, or, when
// `equation` is set, that equation: token texts separated by blanks, where
// every name is a counter of the list.
struct ChartElementRow {
    const char* name;
    std::uint32_t flags;
    std::uint32_t slot;
    const char* equation;
};

struct ChartRow {
    const char* name;
    const char* unit;
    double maxValue;
    std::uint32_t optionWord;
    const ChartElementRow* elements;
    std::size_t elementCount;
};

// The tokens of an equation written as blank-separated token texts: counter
// names become counter tokens whose position is the counter index, numbers
// number tokens, "+ - * / ( )" operator tokens. Throws std::logic_error for
// a name that is not a counter of the list.
std::vector<CLex> EquationTokens(const std::string& equation, std::span<const CounterRow> counters);

// Appends one counter definition per row (counter i gets index i) and one
// chart per chart row, its elements at 0, 1, 2, ... Everything is made
// first and then handed over, so a bad table (std::logic_error) appends
// nothing. The arrays own what they receive: free it with FreeDefinitions.
void BuildDefinitions(std::vector<CStatisticsCounterDefinition*>& counterArray,
                      std::vector<CStatisticsChartDefinition*>& chartArray,
                      std::span<const CounterRow> counters, std::span<const ChartRow> charts);

// Deletes every definition of both arrays once and empties them.
void FreeDefinitions(std::vector<CStatisticsCounterDefinition*>& counterArray,
                     std::vector<CStatisticsChartDefinition*>& chartArray);

} // namespace stats
