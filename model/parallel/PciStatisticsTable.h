#pragma once
// The PCI statistics counters and default charts as data. The position of a
// counter row is its counter index.

#include <cstddef>
#include <cstdint>

namespace pci {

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

// The "Bus Utilization" chart's elements; the PCI-X charts use the same
// (their counters carry the same names and indices).
inline constexpr std::size_t kBusUtilizationElementCount = 7;
extern const ChartElementRow kBusUtilizationElements[kBusUtilizationElementCount];

extern const CounterRow kCounterRows[];
extern const std::size_t kCounterRowCount;
extern const ChartRow kChartRows[];
extern const std::size_t kChartRowCount;

} // namespace pci
