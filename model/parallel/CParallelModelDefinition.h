#pragma once
// What the parallel-bus models (PCI, PCI-X, VME) answer alike: their field
// tables, default tables, counter and chart definitions come from the
// class-wide tables of the model class; names of sampling modes and trigger
// positions from the shared constant tables; the sample-to-pattern map and
// the status-byte numbers from the bus. Each object counts statistics over
// a trace with its own emulation state (one count at a time) and hands out
// the bus's constant protocol-checker rule tree. The derived model sets the base
// members and calls BuildFieldDefinitions as the last step of its
// constructor; the destructor gives the tables back.

#include "model/CModelDefinition.h"
#include "model/parallel/CParallelModelTables.h"
#include "model/parallel/CSamplePatternMap.h"
#include "model/services/StatisticsEmulation.h"

#include <memory>

class CParallelModelDefinition : public CModelDefinition {
public:
    ~CParallelModelDefinition() override;

    const CFieldDefinitionArray* GetFieldDefinitions(int table, int samplingMode, int packetType) const override;
    // The default field tables: a new event pattern's fields (table 0), the
    // default trace list columns and waveform rows (tables 1 and 2).
    const CFieldDefinitionArray* GetDefaultTraceFields(int table, int samplingMode, int packetType) const override;
    CFieldDefinition* FindFieldDefinition(int table, int samplingMode, std::string name,
                                          int packetType) const override;
    // For the parallel buses the second argument is the sampling mode: the
    // name of the n-th data field (flag 0x4) of its trace list fields.
    void GetListedFieldName(std::string& name, int samplingMode, int n) const override;
    const std::string& GetTriggerPositionText(int index) const override;
    const std::string& GetSamplingModeName(int mode) const override;
    const CStatisticsCounterDefinitionArray* GetStatisticsCounterDefinitions() const override;
    const CStatisticsChartDefinitionArray* GetStatisticsChartDefinitions() const override;
    // The spare list: always empty.
    const CStatisticsCounterDefinitionArray* GetStatisticsOtherDefinitions() const override;
    int SupportsTraceCounting() const override { return 1; }
    // The sample-to-pattern map.
    int ReorderPatternBytes(std::span<const std::uint8_t> sample, std::span<std::uint8_t> pattern) const override;
    // The pattern bit the map gives sample bit `code` (0-255); other codes
    // come back unchanged.
    int TranslateCode(int code) const override;
    // The root group of the bus's rule tree; the argument is not read.
    const ProtocolRuleRecord* GetProtocolRules(int variant) const override;
    // The statistics count of this object over a stretch of trace: reset
    // with the range, one call per sample in increasing order (the extra
    // word is not read; a short sample changes nothing and gives 0), finish,
    // then the counters (0 for an index outside the bus's counters).
    void ResetStatistics(const StatisticsParameters& parameters) override;
    int ProcessSample(std::uint64_t index, SampleWords sample, std::uint32_t extra) override;
    void FinishStatisticsStep() override;
    std::uint64_t GetCounterValue(int counter) const override;
    int GetStatusBytePosition() const override { return relTimeBit_; }
    int GetStatusByteMask() const override { return absTimeOverflowBit_; }

    std::uint16_t GetModelUseCount() const { return tables_.UseCount(); }

protected:
    CParallelModelDefinition(CParallelModelTables& tables, const CSamplePatternMap& map, int relTimeBit,
                             int absTimeOverflowBit, std::unique_ptr<services::StatisticsEmulation> statistics,
                             const ProtocolRuleRecord* rules);
    // Builds the class's tables when no object holds them, then counts this
    // object as a holder (released by the destructor).
    int AcquireTables(const std::function<int(CParallelModelTables&)>& build);
    // The base members every parallel bus sets alike: its names and type, 8
    // events, 16 sequencer states, 3 occurrence counters, its sampling modes
    // and the 101 trigger positions.
    void SetParallelBus(const char* name, const char* identifier, int busType);
    CParallelModelTables& Tables() const { return tables_; }

private:
    CParallelModelTables& tables_;
    const CSamplePatternMap& map_;
    const int relTimeBit_;
    const int absTimeOverflowBit_;
    const std::unique_ptr<services::StatisticsEmulation> statistics_;   // never null
    const ProtocolRuleRecord* const rules_;
    bool holdsTables_ = false;
};
