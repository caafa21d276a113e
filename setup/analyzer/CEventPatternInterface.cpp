#include "setup/analyzer/CEventPatternInterface.h"

#include "setup/CEventPattern.h"
#include "model/CField.h"
#include "setup/analyzer/CSetup.h"

#include <stdexcept>

CSubSetup& CEventPatternInterface::Sub(int sub) const
{
    CSubSetup* s = setup_->GetSubSetup(sub);
    if (!s)
        throw std::out_of_range("No such sub-setup.");
    return *s;
}

CEventPattern& CEventPatternInterface::Event(int sub, int ev) const
{
    CSubSetup& s = Sub(sub);
    if (ev < 0 || ev >= s.GetEventPatternCount())
        throw std::out_of_range("No such event pattern.");
    return *s.GetEventPattern(ev);
}

CField& CEventPatternInterface::Field(int sub, int ev, int fld) const
{
    CField* f = Event(sub, ev).GetField(fld);
    if (!f)
        throw std::out_of_range("No such field.");
    return *f;
}

const std::vector<CEventPattern*>* CEventPatternInterface::GetEventPatterns(int sub) const
{
    return Sub(sub).GetEventPatterns();
}
int CEventPatternInterface::GetEventPatternCount(int sub) const { return Sub(sub).GetEventPatternCount(); }
std::string CEventPatternInterface::GetEventPatternName(int sub, int ev) const { return Event(sub, ev).GetName(); }
int CEventPatternInterface::GetPacketType(int sub, int ev) const { return Event(sub, ev).GetPacketType(); }
bool CEventPatternInterface::IsDontCare(int sub, int ev) const { return Event(sub, ev).IsDontCare(); }

bool CEventPatternInterface::InsertEventPattern(int sub, int position, const std::string& name, int packetType)
{
    return Sub(sub).InsertEventPattern(position, name, packetType);
}
bool CEventPatternInterface::DeleteEventPattern(int sub, int ev, bool check)
{
    return Sub(sub).DeleteEventPattern(ev, check);
}
bool CEventPatternInterface::RenameEventPattern(int sub, int ev, const std::string& name)
{
    return Sub(sub).RenameEventPattern(ev, name);
}

int CEventPatternInterface::GetFieldCount(int sub, int ev) const { return Event(sub, ev).GetFieldCount(); }
bool CEventPatternInterface::GetFieldDefinitions(int sub, int ev, CFieldDefinitionArray& definitions) const
{
    return Event(sub, ev).GetFieldDefinitions(definitions);
}
CField* CEventPatternInterface::GetField(int sub, int ev, int fld) const { return setup_->GetField(sub, ev, fld); }
std::string CEventPatternInterface::GetFieldDisplayName(int sub, int ev, int fld) const
{
    return setup_->ExpandExtFieldName(Field(sub, ev, fld).GetName());
}
int CEventPatternInterface::GetFieldDefinitionId(int sub, int ev, int fld) const
{
    return Field(sub, ev, fld).GetDefinitionId();
}
std::string CEventPatternInterface::GetFieldHeaderText(int sub, int ev, int fld) const
{
    Field(sub, ev, fld);
    return Event(sub, ev).GetFieldHeaderText(fld);
}
std::string CEventPatternInterface::GetFieldText(int sub, int ev, int fld, int style) const
{
    return Field(sub, ev, fld).GetText(style);
}
std::string CEventPatternInterface::GetFieldTooltipText(int sub, int ev, int fld,
                                                        const CAddrMnemonicArray* mnemonics) const
{
    Field(sub, ev, fld);
    return Event(sub, ev).GetFieldTooltipText(fld, mnemonics);
}
void CEventPatternInterface::GetFieldChoiceList(int sub, int ev, int fld, std::vector<std::string>& list) const
{
    Field(sub, ev, fld).GetChoiceList(list);
}
std::uint32_t CEventPatternInterface::GetFieldOptionWord(int sub, int ev, int fld) const
{
    const CEventPattern& e = Event(sub, ev);
    const CField& f = Field(sub, ev, fld);
    return e.IsEditable() ? f.GetOptionWord() : 0;
}
int CEventPatternInterface::ParseFieldText(int sub, int ev, int fld, const std::string& text)
{
    return Field(sub, ev, fld).ParseText(text);
}
bool CEventPatternInterface::PropagateField(int sub, int ev, int fld)
{
    Field(sub, ev, fld);
    return Event(sub, ev).PropagateField(fld);
}
bool CEventPatternInterface::InsertFieldIntoAll(int sub, int position, CFieldDefinition* definition)
{
    return Sub(sub).InsertFieldIntoAll(position, definition);
}
bool CEventPatternInterface::RemoveFieldFromAll(int sub, int fld) { return Sub(sub).RemoveFieldFromAll(fld); }
bool CEventPatternInterface::MoveFieldInAll(int sub, int from, int to) { return Sub(sub).MoveFieldInAll(from, to); }
