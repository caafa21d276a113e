#pragma once
// The description of one bus: its field tables per sampling mode or packet
// type, how samples and packets are classified and decoded, statistics
// accumulated from samples, names and limits, and the sizes of the hardware
// pattern buffers. Every answer here is the base behaviour; the bus models
// override what their bus needs. Field and statistics definitions are
// shared by all objects of one model class (ModelShare).

#include "model/FieldTypes.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

struct DecodeContext;
class CStatisticsCounterDefinition;
class CStatisticsChartDefinition;
class CTraceField;
struct ProtocolRuleRecord;   // a node of the protocol checker's rule tree (model/ProtocolRuleRecord.h)

// Range and settings of a statistics count over a trace.
struct StatisticsParameters {
    std::uint64_t first = 0;             // first sample or packet of the range
    std::uint64_t last = 0;
    std::uint64_t windowLow = 0;         // address window, both bounds included
    std::uint64_t windowHigh = ~std::uint64_t(0);
    std::uint64_t spare[2] = {0, 0};     // kept for the models that store further words
    std::uint32_t clockPeriod = 0;       // picoseconds per sample clock or symbol time
    int samplingMode = 0;
    int directionSelection = 2;          // 0 / 1 one link direction, other values both
    std::uint8_t linkWidth = 1;
};

using CStatisticsCounterDefinitionArray = std::vector<CStatisticsCounterDefinition*>;
using CStatisticsChartDefinitionArray = std::vector<CStatisticsChartDefinition*>;

// The class-wide lock and use count of one model class: the first object
// builds the shared tables, later ones only count, the last one frees them.
class ModelShare {
public:
    // Under the lock: build when no object holds the tables (its result is
    // returned, 1 otherwise), then count one more holder. When build throws
    // the count stays as it was and the exception passes on.
    int Acquire(const std::function<int()>& build);
    // Under the lock: one holder less; free runs when it was the last.
    void Release(const std::function<void()>& free);
    std::uint16_t UseCount() const;

private:
    mutable std::mutex lock_;
    std::uint16_t useCount_ = 0;
};

class CModelDefinition {
public:
    CModelDefinition() = default;
    CModelDefinition(const CModelDefinition&) = delete;
    CModelDefinition& operator=(const CModelDefinition&) = delete;

    // Packet CRC check: non-zero on a mismatch; calculated gets the value computed.
    virtual int CheckPacketCrc(int packetType, int selector, const DecodeContext& context,
                               std::span<const std::uint8_t> record, std::uint32_t& calculated);
    // Non-zero when the packet violates the numbered check.
    virtual int EvaluatePacketCheck(int check, int packetType, std::uint32_t flags, const DecodeContext& context,
                                    std::span<const std::uint8_t> record);
    // Takes a 2-bit selector code out of an encoded event pattern and clears it there.
    virtual int ExtractPatternSelector(std::span<std::uint32_t> pattern, int selector);
    virtual int GetCapacity() const;
    virtual void GetMnemonicTable(const std::string*& table, int& columns, int& rows) const;
    // The packet type name table: one column per packet class, row 0 the
    // class names, row r the name of sub-type r - 1 of each class (empty
    // where a class has fewer). It is the packet mnemonic grid.
    void GetPacketTypeNames(const std::string*& table, int& columns, int& rows) const
    {
        GetMnemonicTable(table, columns, rows);
    }
    virtual int GetPacketTypeParameter(int packetType) const;
    // Non-zero when a packet table shows no value for this column in this packet.
    virtual int IsFieldAbsent(const CTraceField* column, const DecodeContext* context, SampleWords packet) const;
    virtual DecodeContext& InitDecodeContext(DecodeContext& context, SampleWords record) const;
    virtual void GetPacketToolTip(std::uint64_t packetNumber, DecodeContext& context, SampleWords record,
                                  SampleWords request, int mode, const CAddrMnemonicArray* mnemonics,
                                  std::string& html, std::uint64_t& address, std::vector<std::uint8_t>& payload,
                                  int& payloadDWords, int& firstByteEnables, int& lastByteEnables);
    // Default column groups of a packet grid: name lists and two colour lists.
    virtual void GetTraceColumnNames(std::vector<std::vector<std::string>>& groups,
                                     std::vector<std::uint32_t>& colours, std::vector<std::uint32_t>& secondColours);
    virtual int ClassifyPacket(int fromRecord, int mode, int linkWidth, SampleWords data, int length,
                               int* complete) const;
    virtual const std::vector<std::string>& GetStringList() const;
    // Words per plane of an encoded event pattern.
    virtual int GetPatternWordCount() const;
    // 32-bit words per raw sample (search compares samples of this size).
    virtual int GetSampleWordCount() const;
    // Planes of an encoded event pattern.
    virtual int GetPatternPlaneCount() const;
    virtual int GetAuxiliarySize() const;
    virtual const ProtocolRuleRecord* GetProtocolRules(int variant) const;
    virtual int SupportsTraceCounting() const;
    virtual void ResetStatistics(const StatisticsParameters& parameters);
    virtual int ProcessSample(std::uint64_t index, SampleWords sample, std::uint32_t extra);
    virtual void FinishStatisticsStep();
    virtual std::uint64_t GetCounterValue(int counter) const;
    // Parallel buses: turns a trace sample into pattern-plane bits (the
    // number of extra bit targets used).
    virtual int ReorderPatternBytes(std::span<const std::uint8_t> sample, std::span<std::uint8_t> pattern) const;
    virtual int TranslateCode(int code) const;
    virtual const CStatisticsCounterDefinitionArray* GetStatisticsOtherDefinitions() const;
    virtual const CStatisticsCounterDefinitionArray* GetStatisticsCounterDefinitions() const;
    virtual int SupportsCharts() const;
    virtual const CStatisticsChartDefinitionArray* GetStatisticsChartDefinitions() const;
    // Bit position and mask of the status byte of a raw sample.
    virtual int GetStatusBytePosition() const;
    virtual int GetStatusByteMask() const;
    // Name of the n-th listed field (flag 0x4) of a table; empty here.
    virtual void GetListedFieldName(std::string& name, int table, int n) const;
    // First definition of the table named exactly (case-sensitive) name.
    virtual CFieldDefinition* FindFieldDefinition(int table, int samplingMode, std::string name,
                                                  int packetType) const;
    virtual const CFieldDefinitionArray* GetFieldDefinitions(int table, int samplingMode, int packetType) const;
    virtual int GetTriggerPositionCount() const;
    virtual const std::string& GetTriggerPositionText(int index) const;
    virtual int GetSequencerItemLimit() const;
    virtual int GetSequencerLimit() const;
    virtual int GetSamplingModeCount() const;
    virtual int GetPacketTypeCount() const;
    virtual const std::string& GetSamplingModeName(int mode) const;
    virtual const std::string& GetPacketTypeName(int packetType, int shortForm) const;
    // 0 PCI, 1 PCI-X, 3 VME, 100 PCI Express.
    virtual int GetBusType() const;
    virtual const std::string& GetBusName() const;
    virtual const std::string& GetBusIdentifier() const;
    virtual int GetMaxEvents() const;
    // Field list of the default trace column template.
    virtual const CFieldDefinitionArray* GetDefaultTraceFields(int table, int samplingMode, int packetType) const;
    virtual ~CModelDefinition() = default;
    // Builds (or shares) the model's tables; the derived constructor calls it last.
    virtual int BuildFieldDefinitions();

    static constexpr int kBusPci = 0;
    static constexpr int kBusPcix = 1;
    static constexpr int kBusVme = 3;
    static constexpr int kBusPcie = 100;

protected:
    // The n-th definition with flag 0x4 of a table, or an empty text.
    static std::string ListedFieldName(const CFieldDefinitionArray* table, int n);

    std::string name_;
    std::vector<std::string> stringList_;
    std::string busName_;
    std::string busIdentifier_;
    int busType_ = 0;
    int maxEvents_ = 0;
    int sequencerLimit_ = 0;
    int sequencerItemLimit_ = 0;
    int samplingModeCount_ = 0;
    int packetTypeCount_ = 1;
    int triggerPositionCount_ = 0;
    int capacity_ = 2048;
};
