#pragma once
// The bus model of a PCI Express link (bus type 100). All objects share one
// set of field tables (five field sets by 41 packet types, available and
// default families) that the first object builds and the last one frees.

#include "model/CModelDefinition.h"
#include "model/pcie/PcieStatistics.h"

#include <array>
#include <string>

class CPCIeModelDefinition : public CModelDefinition {
public:
    CPCIeModelDefinition();
    ~CPCIeModelDefinition() override;

    int CheckPacketCrc(int packetType, int selector, const DecodeContext& context,
                       std::span<const std::uint8_t> record, std::uint32_t& calculated) override;
    int EvaluatePacketCheck(int check, int packetType, std::uint32_t flags, const DecodeContext& context,
                            std::span<const std::uint8_t> record) override;
    int ExtractPatternSelector(std::span<std::uint32_t> pattern, int selector) override;
    void GetMnemonicTable(const std::string*& table, int& columns, int& rows) const override;
    int GetPacketTypeParameter(int packetType) const override;
    DecodeContext& InitDecodeContext(DecodeContext& context, SampleWords record) const override;
    int ClassifyPacket(int fromRecord, int mode, int linkWidth, SampleWords data, int length,
                       int* complete) const override;
    int GetPatternWordCount() const override;
    int GetSampleWordCount() const override;
    int GetPatternPlaneCount() const override;
    int GetAuxiliarySize() const override;
    // The rule tree: pcie::ProtocolRule records (PcieProtocolRules.h).
    const ProtocolRuleRecord* GetProtocolRules(int variant) const override;
    int SupportsTraceCounting() const override;
    const CStatisticsCounterDefinitionArray* GetStatisticsOtherDefinitions() const override;
    const CStatisticsCounterDefinitionArray* GetStatisticsCounterDefinitions() const override;
    const CStatisticsChartDefinitionArray* GetStatisticsChartDefinitions() const override;
    // 1 for the "ECRC" column of a packet without digest; the packet is not read.
    int IsFieldAbsent(const CTraceField* column, const DecodeContext* context, SampleWords packet) const override;
    int GetStatusBytePosition() const override;
    int GetStatusByteMask() const override;
    void GetListedFieldName(std::string& name, int table, int n) const override;
    CFieldDefinition* FindFieldDefinition(int table, int samplingMode, std::string name,
                                          int packetType) const override;
    const CFieldDefinitionArray* GetFieldDefinitions(int table, int samplingMode, int packetType) const override;
    const CFieldDefinitionArray* GetDefaultTraceFields(int table, int samplingMode, int packetType) const override;
    const std::string& GetTriggerPositionText(int index) const override;
    const std::string& GetSamplingModeName(int mode) const override;
    const std::string& GetPacketTypeName(int packetType, int shortForm) const override;
    int BuildFieldDefinitions() override;

    // Statistics over a trace, packet by packet (the packet word: subtype in
    // bits 0-7, class in bits 8-11, direction in bit 12).
    void ResetStatistics(const StatisticsParameters& parameters) override;
    int ProcessSample(std::uint64_t index, SampleWords record, std::uint32_t packetWord) override;
    void FinishStatisticsStep() override;
    std::uint64_t GetCounterValue(int counter) const override;
    // Split statistics category of chart index 0..4; -1 for other indexes.
    int TranslateCode(int code) const override;
    // The header table of a packet (pcie::WritePacketToolTip) appended to
    // html; payload is resized to 4 x payloadDWords bytes.
    void GetPacketToolTip(std::uint64_t packetNumber, DecodeContext& context, SampleWords record,
                          SampleWords request, int mode, const CAddrMnemonicArray* mnemonics, std::string& html,
                          std::uint64_t& address, std::vector<std::uint8_t>& payload, int& payloadDWords,
                          int& firstByteEnables, int& lastByteEnables) override;
    void GetTraceColumnNames(std::vector<std::vector<std::string>>& groups, std::vector<std::uint32_t>& colours,
                             std::vector<std::uint32_t>& secondColours) override;

    // The 84 counter definitions and 8 default charts into the shared
    // arrays; run once while the shared tables are built. Returns 1.
    static int BuildStatisticsCounters();
    const pcie::PcieStatistics& Statistics() const { return statistics_; }

    // Objects that share the tables, and how often the tables were built.
    static int InstanceCount();
    static unsigned BuildCount();
    // Definitions alive in the shared tables (0 while no model exists).
    static std::size_t DefinitionCount();

private:
    pcie::PcieStatistics statistics_;
};
