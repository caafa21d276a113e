#pragma once
// The statistics setup's events as the event editors read them: the event
// grid, the packet editor and the events page are written over
// CEventPatternInterface, and this adapter answers its calls from a
// statistics setup's CStatisticsEventPatternInterface. It owns nothing.
// Deleting an event with the check refuses one that a counter expression of
// a counter page other than the first uses.

#include "setup/analyzer/CEventPatternInterface.h"

class CStatisticsEventPatternInterface;

class CStatisticsEventSource : public CEventPatternInterface {
public:
    explicit CStatisticsEventSource(CStatisticsEventPatternInterface* events);

    const std::vector<CEventPattern*>* GetEventPatterns(int sub) const override;
    int GetEventPatternCount(int sub) const override;
    std::string GetEventPatternName(int sub, int ev) const override;
    int GetPacketType(int sub, int ev) const override;
    bool IsDontCare(int sub, int ev) const override;
    bool InsertEventPattern(int sub, int position, const std::string& name, int packetType) override;
    bool DeleteEventPattern(int sub, int ev, bool check) override;
    bool RenameEventPattern(int sub, int ev, const std::string& name) override;

    int GetFieldCount(int sub, int ev) const override;
    bool GetFieldDefinitions(int sub, int ev, CFieldDefinitionArray& definitions) const override;
    CField* GetField(int sub, int ev, int fld) const override;
    std::string GetFieldDisplayName(int sub, int ev, int fld) const override;
    int GetFieldDefinitionId(int sub, int ev, int fld) const override;
    std::string GetFieldHeaderText(int sub, int ev, int fld) const override;
    std::string GetFieldText(int sub, int ev, int fld, int style) const override;
    std::string GetFieldTooltipText(int sub, int ev, int fld, const CAddrMnemonicArray* mnemonics) const override;
    void GetFieldChoiceList(int sub, int ev, int fld, std::vector<std::string>& list) const override;
    std::uint32_t GetFieldOptionWord(int sub, int ev, int fld) const override;
    int ParseFieldText(int sub, int ev, int fld, const std::string& text) override;
    bool PropagateField(int sub, int ev, int fld) override;
    bool InsertFieldIntoAll(int sub, int position, CFieldDefinition* definition) override;
    bool RemoveFieldFromAll(int sub, int fld) override;
    bool MoveFieldInAll(int sub, int from, int to) override;

    CStatisticsEventPatternInterface* GetStatisticsEvents() const { return events_; }

private:
    CStatisticsEventPatternInterface* events_;
};
