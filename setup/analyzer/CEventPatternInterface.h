#pragma once
// The editors' way to the event patterns of the sub-setups and their
// fields, addressed by (sub-setup, event, field). Holds a pointer to the
// setup the document owns; owns nothing. Only GetField answers a missing
// object with null; other missing indexes throw std::out_of_range.

#include "model/FieldTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CEventPattern;
class CField;
class CFieldDefinition;
class CSetup;
class CSubSetup;

class CEventPatternInterface {
public:
    explicit CEventPatternInterface(CSetup* setup) : setup_(setup) {}
    virtual ~CEventPatternInterface() = default;

    const std::vector<CEventPattern*>* GetEventPatterns(int sub) const;
    int GetEventPatternCount(int sub) const;
    std::string GetEventPatternName(int sub, int ev) const;
    int GetPacketType(int sub, int ev) const;
    bool IsDontCare(int sub, int ev) const;
    bool InsertEventPattern(int sub, int position, const std::string& name, int packetType);
    bool DeleteEventPattern(int sub, int ev, bool check);
    bool RenameEventPattern(int sub, int ev, const std::string& name);

    int GetFieldCount(int sub, int ev) const;
    bool GetFieldDefinitions(int sub, int ev, CFieldDefinitionArray& definitions) const;
    CField* GetField(int sub, int ev, int fld) const;
    // The field's name with external inputs shown by their user names.
    std::string GetFieldDisplayName(int sub, int ev, int fld) const;
    int GetFieldDefinitionId(int sub, int ev, int fld) const;
    std::string GetFieldHeaderText(int sub, int ev, int fld) const;
    std::string GetFieldText(int sub, int ev, int fld, int style) const;
    std::string GetFieldTooltipText(int sub, int ev, int fld, const CAddrMnemonicArray* mnemonics) const;
    void GetFieldChoiceList(int sub, int ev, int fld, std::vector<std::string>& list) const;
    // 0 for a locked event, else the field's option word.
    std::uint32_t GetFieldOptionWord(int sub, int ev, int fld) const;
    int ParseFieldText(int sub, int ev, int fld, const std::string& text);
    bool PropagateField(int sub, int ev, int fld);
    bool InsertFieldIntoAll(int sub, int position, CFieldDefinition* definition);
    bool RemoveFieldFromAll(int sub, int fld);
    bool MoveFieldInAll(int sub, int from, int to);

private:
    CSubSetup& Sub(int sub) const;
    CEventPattern& Event(int sub, int ev) const;
    CField& Field(int sub, int ev, int fld) const;

    CSetup* setup_;
};
