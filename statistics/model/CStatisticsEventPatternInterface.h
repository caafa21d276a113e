#pragma once
// The forwarding object through which the statistics events page, its grid
// and the packet editor reach the events of a statistics setup. Sub-setup
// (i), event (j) and field (k) arguments are indexes; one out of range gives
// null, 0, an empty text or false and changes nothing. It never owns the
// setup.

#include "model/FieldTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CEventPattern;
class CField;
class CModelDefinition;
class CStatisticsSetup;

class CStatisticsEventPatternInterface {
public:
    explicit CStatisticsEventPatternInterface(CStatisticsSetup* setup = nullptr) : setup_(setup) {}
    virtual ~CStatisticsEventPatternInterface() = default;
    void SetSetup(CStatisticsSetup* setup) { setup_ = setup; }

    CModelDefinition* GetModelDefinition() const;
    const std::vector<CEventPattern*>* GetEvents(int i) const;
    int GetEventCount(int i) const;
    std::string GetEventName(int i, int j) const;
    int GetEventPacketType(int i, int j) const;
    bool IsEventValid(int i, int j) const;
    bool InsertEvent(int i, int position, const std::string& name, int packetType);
    bool RemoveEvent(int i, int index, bool keepPages);
    bool RenameEvent(int i, int index, const std::string& name);
    bool InsertFieldColumn(int i, int position, CFieldDefinition* definition);
    bool RemoveFieldColumn(int i, int position);
    bool MoveFieldColumn(int i, int from, int to);
    int GetFieldCount(int i, int j) const;
    CField* GetField(int i, int j, int k) const;
    bool GetFieldDefinitions(int i, int j, CFieldDefinitionArray& definitions) const;
    std::string GetFieldDisplayName(int i, int j, int k) const;
    std::string GetFieldHeaderText(int i, int j, int k) const;
    std::string GetFieldText(int i, int j, int k, int style) const;
    std::string GetFieldTooltipText(int i, int j, int k, const CAddrMnemonicArray* mnemonics) const;
    int GetFieldDefinitionId(int i, int j, int k) const;
    bool GetFieldChoiceList(int i, int j, int k, std::vector<std::string>& list) const;
    std::uint32_t GetFieldOptionWord(int i, int j, int k) const;
    // -1 (refused) when the field does not exist.
    int ParseFieldText(int i, int j, int k, const std::string& text);
    bool PropagateField(int i, int j, int k);

private:
    CEventPattern* Event(int i, int j) const;

    CStatisticsSetup* setup_;
};
