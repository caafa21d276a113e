/*
 * Resolves sub-setup, event and field indexes to objects of the attached setup and forwards each
 * call to what it finds. Reads go through Event or GetField, while changes to the event list or
 * the field columns go to the sub-setup itself. Nothing is cached: every call looks its target up
 * again, so a new setup given to SetSetup takes effect at once. Results for a missing target are
 * neutral values, which often cannot be told from a real empty answer.
 */
#include "statistics/model/CStatisticsEventPatternInterface.h"

#include "setup/CEventPattern.h"
#include "model/CField.h"
#include "statistics/model/CStatisticsSetup.h"

// Covers a missing setup here and a bad sub-setup index in CStatisticsSetup::GetEvent, so callers
// need only one null check.
CEventPattern* CStatisticsEventPatternInterface::Event(int i, int j) const
{
    return setup_ ? setup_->GetEvent(i, j) : nullptr;
}

CModelDefinition* CStatisticsEventPatternInterface::GetModelDefinition() const
{
    return setup_ ? setup_->GetModelDefinition() : nullptr;
}
// Gives the address of the list itself, not a copy. Loading or assigning the setup replaces its
// sub-setups, so the pointer must be fetched again afterwards.
const std::vector<CEventPattern*>* CStatisticsEventPatternInterface::GetEvents(int i) const
{
    const CSubStatisticsSetup* s = setup_ ? setup_->GetSubSetup(i) : nullptr;
    return s ? &s->GetEvents() : nullptr;
}
// A missing sub-setup and one without events both count 0; GetEvents tells them apart by returning
// null for the first.
int CStatisticsEventPatternInterface::GetEventCount(int i) const
{
    const auto* events = GetEvents(i);
    return events ? static_cast<int>(events->size()) : 0;
}
std::string CStatisticsEventPatternInterface::GetEventName(int i, int j) const
{
    const CEventPattern* e = Event(i, j);
    return e ? e->GetName() : std::string();
}
int CStatisticsEventPatternInterface::GetEventPacketType(int i, int j) const
{
    const CEventPattern* e = Event(i, j);
    return e ? e->GetPacketType() : 0;
}
// The answer is the pattern's IsDontCare, and false for a missing event.
// CStatisticsEventSource::IsDontCare hands it on under that name.
bool CStatisticsEventPatternInterface::IsEventValid(int i, int j) const
{
    const CEventPattern* e = Event(i, j);
    return e && e->IsDontCare();
}
// False means either that the sub-setup does not exist or that it refused the insertion; the same
// holds for the other editing calls below.
bool CStatisticsEventPatternInterface::InsertEvent(int i, int position, const std::string& name, int packetType)
{
    CSubStatisticsSetup* s = setup_ ? setup_->GetSubSetup(i) : nullptr;
    return s && s->InsertEvent(position, name, packetType);
}
// keepPages reaches the sub-setup unchanged; CStatisticsEventSource passes its check flag here.
bool CStatisticsEventPatternInterface::RemoveEvent(int i, int index, bool keepPages)
{
    CSubStatisticsSetup* s = setup_ ? setup_->GetSubSetup(i) : nullptr;
    return s && s->RemoveEvent(index, keepPages);
}
bool CStatisticsEventPatternInterface::RenameEvent(int i, int index, const std::string& name)
{
    CSubStatisticsSetup* s = setup_ ? setup_->GetSubSetup(i) : nullptr;
    return s && s->RenameEvent(index, name);
}
// There is no event index, because a column change is made on the sub-setup as a whole and not on
// one event.
bool CStatisticsEventPatternInterface::InsertFieldColumn(int i, int position, CFieldDefinition* definition)
{
    CSubStatisticsSetup* s = setup_ ? setup_->GetSubSetup(i) : nullptr;
    return s && s->InsertFieldColumn(position, definition);
}
bool CStatisticsEventPatternInterface::RemoveFieldColumn(int i, int position)
{
    CSubStatisticsSetup* s = setup_ ? setup_->GetSubSetup(i) : nullptr;
    return s && s->RemoveFieldColumn(position);
}
bool CStatisticsEventPatternInterface::MoveFieldColumn(int i, int from, int to)
{
    CSubStatisticsSetup* s = setup_ ? setup_->GetSubSetup(i) : nullptr;
    return s && s->MoveFieldColumn(from, to);
}
int CStatisticsEventPatternInterface::GetFieldCount(int i, int j) const
{
    const CEventPattern* e = Event(i, j);
    return e ? e->GetFieldCount() : 0;
}
CField* CStatisticsEventPatternInterface::GetField(int i, int j, int k) const
{
    return setup_ ? setup_->GetField(i, j, k) : nullptr;
}
bool CStatisticsEventPatternInterface::GetFieldDefinitions(int i, int j, CFieldDefinitionArray& definitions) const
{
    const CEventPattern* e = Event(i, j);
    return e && e->GetFieldDefinitions(definitions);
}
std::string CStatisticsEventPatternInterface::GetFieldDisplayName(int i, int j, int k) const
{
    const CField* f = GetField(i, j, k);
    // A field is found only through setup_, so a non-null field proves that setup_ can be used
    // here.
    return f ? setup_->ExpandExtFieldName(f->GetName()) : std::string();
}
std::string CStatisticsEventPatternInterface::GetFieldHeaderText(int i, int j, int k) const
{
    const CEventPattern* e = Event(i, j);
    // The text comes from the pattern, which is asked only once the field at k is known to exist.
    return e && e->GetField(k) ? e->GetFieldHeaderText(k) : std::string();
}
std::string CStatisticsEventPatternInterface::GetFieldText(int i, int j, int k, int style) const
{
    const CField* f = GetField(i, j, k);
    return f ? f->GetText(style) : std::string();
}
std::string CStatisticsEventPatternInterface::GetFieldTooltipText(int i, int j, int k,
                                                                  const CAddrMnemonicArray* mnemonics) const
{
    const CEventPattern* e = Event(i, j);
    return e && e->GetField(k) ? e->GetFieldTooltipText(k, mnemonics) : std::string();
}
int CStatisticsEventPatternInterface::GetFieldDefinitionId(int i, int j, int k) const
{
    const CField* f = GetField(i, j, k);
    return f ? f->GetDefinitionId() : 0;
}
// The list is left untouched when the field is missing, so a caller reusing a list must clear it
// or heed the result.
bool CStatisticsEventPatternInterface::GetFieldChoiceList(int i, int j, int k, std::vector<std::string>& list) const
{
    const CField* f = GetField(i, j, k);
    if (!f)
        return false;
    f->GetChoiceList(list);
    return true;
}
// 0 is returned for a missing field and also for an existing field of an event that is not
// editable, whatever that field's own option word is.
std::uint32_t CStatisticsEventPatternInterface::GetFieldOptionWord(int i, int j, int k) const
{
    const CEventPattern* e = Event(i, j);
    const CField* f = e ? e->GetField(k) : nullptr;
    return f && e->IsEditable() ? f->GetOptionWord() : 0;
}
// The field's own result passes through unchanged when there is one.
int CStatisticsEventPatternInterface::ParseFieldText(int i, int j, int k, const std::string& text)
{
    CField* f = GetField(i, j, k);
    return f ? f->ParseText(text) : -1;
}
bool CStatisticsEventPatternInterface::PropagateField(int i, int j, int k)
{
    CEventPattern* e = Event(i, j);
    // The field is looked up first, so the pattern is never asked to propagate an index it has no
    // field for.
    return e && e->GetField(k) && e->PropagateField(k);
}
