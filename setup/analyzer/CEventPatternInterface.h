#pragma once
// The editors' way to the event patterns of the sub-setups and their
// fields, addressed by (sub-setup, event, field). Holds a pointer to the
// setup the document owns; owns nothing. Only GetField answers a missing
// object with null; other missing indexes throw std::out_of_range. The calls
// are virtual: the statistics setup's events reach the same editors through
// an adapter of their own interface.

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

    virtual const std::vector<CEventPattern*>* GetEventPatterns(int sub) const;
    virtual int GetEventPatternCount(int sub) const;
    virtual std::string GetEventPatternName(int sub, int ev) const;
    virtual int GetPacketType(int sub, int ev) const;
    virtual bool IsDontCare(int sub, int ev) const;
    virtual bool InsertEventPattern(int sub, int position, const std::string& name, int packetType);
    virtual bool DeleteEventPattern(int sub, int ev, bool check);
    virtual bool RenameEventPattern(int sub, int ev, const std::string& name);

    virtual int GetFieldCount(int sub, int ev) const;
    virtual bool GetFieldDefinitions(int sub, int ev, CFieldDefinitionArray& definitions) const;
    virtual CField* GetField(int sub, int ev, int fld) const;
    // The field's name with external inputs shown by their user names.
    virtual std::string GetFieldDisplayName(int sub, int ev, int fld) const;
    virtual int GetFieldDefinitionId(int sub, int ev, int fld) const;
    virtual std::string GetFieldHeaderText(int sub, int ev, int fld) const;
    virtual std::string GetFieldText(int sub, int ev, int fld, int style) const;
    virtual std::string GetFieldTooltipText(int sub, int ev, int fld, const CAddrMnemonicArray* mnemonics) const;
    virtual void GetFieldChoiceList(int sub, int ev, int fld, std::vector<std::string>& list) const;
    // 0 for a locked event, else the field's option word.
    virtual std::uint32_t GetFieldOptionWord(int sub, int ev, int fld) const;
    virtual int ParseFieldText(int sub, int ev, int fld, const std::string& text);
    virtual bool PropagateField(int sub, int ev, int fld);
    virtual bool InsertFieldIntoAll(int sub, int position, CFieldDefinition* definition);
    virtual bool RemoveFieldFromAll(int sub, int fld);
    virtual bool MoveFieldInAll(int sub, int from, int to);

private:
    CSubSetup& Sub(int sub) const;
    CEventPattern& Event(int sub, int ev) const;
    CField& Field(int sub, int ev, int fld) const;

    CSetup* setup_;
};
