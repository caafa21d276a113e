#pragma once
// The tables that all objects of one parallel-bus model class share: field
// tables and default field tables per (table, sampling mode), counter and
// chart definitions. The first object of the class builds them under the
// class's lock and counts itself; later objects only count; the last one
// destroyed frees them. Readers take no lock: the tables do not change while
// any object of the class exists.

#include "model/CModelDefinition.h"
#include "model/FieldTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CStatisticsCounterDefinition;
class CStatisticsChartDefinition;

class CParallelModelTables {
public:
    using FieldTable = CFieldDefinitionArray;
    using CounterTable = std::vector<CStatisticsCounterDefinition*>;
    using ChartTable = std::vector<CStatisticsChartDefinition*>;
    static constexpr int kTableCount = 3;

    explicit CParallelModelTables(int modeCount);
    ~CParallelModelTables();
    CParallelModelTables(const CParallelModelTables&) = delete;
    CParallelModelTables& operator=(const CParallelModelTables&) = delete;

    int ModeCount() const { return modeCount_; }

    // Under the lock: runs build when no object holds the tables yet, then
    // counts one more holder. When build throws, whatever it filed is freed
    // and the count stays as it was. Returns build's result, or 1 when the
    // tables already existed.
    int Acquire(const std::function<int(CParallelModelTables&)>& build);
    // Under the lock: one holder less; the last one frees every definition
    // exactly once and empties the tables.
    void Release();
    std::uint16_t UseCount() const;

    // Null for a table or mode outside the class's tables.
    FieldTable* Fields(int table, int mode);
    FieldTable* Defaults(int table, int mode);
    CounterTable& Counters() { return counters_; }
    ChartTable& Charts() { return charts_; }

private:
    int Index(int table, int mode) const;
    void FreeAll();

    const int modeCount_;
    ModelShare share_;
    std::vector<FieldTable> fields_;
    std::vector<FieldTable> defaults_;
    CounterTable counters_;
    ChartTable charts_;
};
