#pragma once
// What an edge search of a parallel-bus trace view asks of the search model:
// a setup over the displayed fields, the selected field marked in its first
// pattern, and the search request built from it.

#include <cstdint>
#include <string>
#include <vector>

class CFieldDefinition;

class ITraceEdgeSearchSetup {
public:
    virtual ~ITraceEdgeSearchSetup() = default;
    virtual void Init(int busType, int samplingMode, const std::vector<CFieldDefinition*>& fields, int viewType,
                      std::int32_t hardwareValue) = 0;
    // Walks the first pattern's fields down to index; the first field whose
    // definition is named name gets its mask all ones, the others stay don't-care.
    virtual void SelectField(std::size_t index, const std::string& name) = 0;
    // The request (head and patterns) for the instrument or for the trace
    // object; empty when there is none to build.
    virtual std::vector<std::uint8_t> BuildSearchPatterns(bool instrument) = 0;
};
