/*
 * Translates the event editors' calls into calls on a CStatisticsEventPatternInterface, which
 * finds the event or field. The sub, ev and fld indexes pass through unchecked, since the range
 * checks happen behind that object. Without such an object each call gives the same neutral result
 * as for a missing event, so editors need no separate case. The pointer is fixed at construction,
 * and the object behind it must outlive this adapter.
 */
#include "statistics/model/CStatisticsEventSource.h"

#include "statistics/model/CStatisticsEventPatternInterface.h"

// The base class is given null because the overrides here answer from events_ instead.
CStatisticsEventSource::CStatisticsEventSource(CStatisticsEventPatternInterface* events)
    : CEventPatternInterface(nullptr), events_(events)
{
}

// Null stands for a missing source or sub-setup, while an existing sub-setup without events gives
// an empty list.
const std::vector<CEventPattern*>* CStatisticsEventSource::GetEventPatterns(int sub) const
{
    return events_ ? events_->GetEvents(sub) : nullptr;
}
int CStatisticsEventSource::GetEventPatternCount(int sub) const { return events_ ? events_->GetEventCount(sub) : 0; }
std::string CStatisticsEventSource::GetEventPatternName(int sub, int ev) const
{
    return events_ ? events_->GetEventName(sub, ev) : std::string();
}
int CStatisticsEventSource::GetPacketType(int sub, int ev) const
{
    return events_ ? events_->GetEventPacketType(sub, ev) : 0;
}
// Relies on IsEventValid returning the pattern's IsDontCare; a change to that method changes this
// answer too.
bool CStatisticsEventSource::IsDontCare(int sub, int ev) const { return events_ && events_->IsEventValid(sub, ev); }
bool CStatisticsEventSource::InsertEventPattern(int sub, int position, const std::string& name, int packetType)
{
    return events_ && events_->InsertEvent(sub, position, name, packetType);
}
// The check flag arrives in RemoveEvent as keepPages, with the same sense: true stays true.
bool CStatisticsEventSource::DeleteEventPattern(int sub, int ev, bool check)
{
    return events_ && events_->RemoveEvent(sub, ev, check);
}
bool CStatisticsEventSource::RenameEventPattern(int sub, int ev, const std::string& name)
{
    return events_ && events_->RenameEvent(sub, ev, name);
}
int CStatisticsEventSource::GetFieldCount(int sub, int ev) const { return events_ ? events_->GetFieldCount(sub, ev) : 0; }
bool CStatisticsEventSource::GetFieldDefinitions(int sub, int ev, CFieldDefinitionArray& definitions) const
{
    return events_ && events_->GetFieldDefinitions(sub, ev, definitions);
}
// The field belongs to the setup, so the pointer must not be deleted or kept across a load.
CField* CStatisticsEventSource::GetField(int sub, int ev, int fld) const
{
    return events_ ? events_->GetField(sub, ev, fld) : nullptr;
}
std::string CStatisticsEventSource::GetFieldDisplayName(int sub, int ev, int fld) const
{
    return events_ ? events_->GetFieldDisplayName(sub, ev, fld) : std::string();
}
int CStatisticsEventSource::GetFieldDefinitionId(int sub, int ev, int fld) const
{
    return events_ ? events_->GetFieldDefinitionId(sub, ev, fld) : 0;
}
std::string CStatisticsEventSource::GetFieldHeaderText(int sub, int ev, int fld) const
{
    return events_ ? events_->GetFieldHeaderText(sub, ev, fld) : std::string();
}
std::string CStatisticsEventSource::GetFieldText(int sub, int ev, int fld, int style) const
{
    return events_ ? events_->GetFieldText(sub, ev, fld, style) : std::string();
}
std::string CStatisticsEventSource::GetFieldTooltipText(int sub, int ev, int fld,
                                                        const CAddrMnemonicArray* mnemonics) const
{
    return events_ ? events_->GetFieldTooltipText(sub, ev, fld, mnemonics) : std::string();
}
void CStatisticsEventSource::GetFieldChoiceList(int sub, int ev, int fld, std::vector<std::string>& list) const
{
    // GetFieldChoiceList leaves the list alone for a missing field, so without this the caller
    // would see choices from an earlier call. The bool result is dropped, and a missing field
    // simply shows as an empty list.
    list.clear();
    if (events_)
        events_->GetFieldChoiceList(sub, ev, fld, list);
}
// An event that is not editable gives 0 here as well, not just a missing one.
std::uint32_t CStatisticsEventSource::GetFieldOptionWord(int sub, int ev, int fld) const
{
    return events_ ? events_->GetFieldOptionWord(sub, ev, fld) : 0;
}
// Without a source the result is -1, the same refusal as for a missing field, so text is never
// reported as accepted.
int CStatisticsEventSource::ParseFieldText(int sub, int ev, int fld, const std::string& text)
{
    return events_ ? events_->ParseFieldText(sub, ev, fld, text) : -1;
}
bool CStatisticsEventSource::PropagateField(int sub, int ev, int fld)
{
    return events_ && events_->PropagateField(sub, ev, fld);
}
// This and the next two calls act on the whole sub-setup, which is why they take no event index.
bool CStatisticsEventSource::InsertFieldIntoAll(int sub, int position, CFieldDefinition* definition)
{
    return events_ && events_->InsertFieldColumn(sub, position, definition);
}
bool CStatisticsEventSource::RemoveFieldFromAll(int sub, int fld)
{
    return events_ && events_->RemoveFieldColumn(sub, fld);
}
bool CStatisticsEventSource::MoveFieldInAll(int sub, int from, int to)
{
    return events_ && events_->MoveFieldColumn(sub, from, to);
}
