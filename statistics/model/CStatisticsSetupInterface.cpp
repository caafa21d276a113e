/*
 * Forwards calls to the setup in setup_, or through Sub to one of its sub-setups, and supplies a
 * neutral answer when there is none to ask. Calls on the whole setup test setup_. Calls with a
 * sub-setup index, GetEventCounter aside, test the pointer from Sub, so one test covers both a
 * missing setup and a missing sub-setup. Nothing is cached, so a call sees the setup as it is at
 * that moment. The rules on positions, names and built-in charts are kept by CSubStatisticsSetup,
 * whose refusal comes back as false.
 */
#include "statistics/model/CStatisticsSetupInterface.h"

#include "statistics/model/CStatisticsSetup.h"

CSubStatisticsSetup* CStatisticsSetupInterface::Sub(int i) const { return setup_ ? setup_->GetSubSetup(i) : nullptr; }

std::string CStatisticsSetupInterface::ExpandExtFieldName(const std::string& name) const
{
    // Without a setup the name comes back as it went in, not empty, so the caller still has a text
    // to use.
    return setup_ ? setup_->ExpandExtFieldName(name) : name;
}
// 0 here means no setup; a setup that has not been given a bus answers with kNoBus instead.
int CStatisticsSetupInterface::GetBusModelId() const { return setup_ ? setup_->GetBusType() : 0; }
int CStatisticsSetupInterface::GetSubSetupCount() const { return setup_ ? setup_->GetSubSetupCount() : 0; }
std::string CStatisticsSetupInterface::GetSubSetupName(int i) const
{
    const CSubStatisticsSetup* s = Sub(i);
    return s ? s->GetName() : std::string();
}
int CStatisticsSetupInterface::GetSamplingMode(int i) const
{
    const CSubStatisticsSetup* s = Sub(i);
    return s ? s->GetSamplingMode() : 0;
}
std::uint32_t CStatisticsSetupInterface::GetSampleRateIndex() const { return setup_ ? setup_->GetSampleRateIndex() : 0; }
void CStatisticsSetupInterface::SetSampleRateIndex(std::uint32_t v)
{
    if (setup_)
        setup_->SetSampleRateIndex(v);
}
std::uint32_t CStatisticsSetupInterface::GetSamplePeriod() const { return setup_ ? setup_->GetSamplePeriod() : 0; }
std::uint32_t CStatisticsSetupInterface::GetCounterMode() const { return setup_ ? setup_->GetCounterMode() : 0; }
std::uint32_t CStatisticsSetupInterface::GetTransferRateUnit() const
{
    return setup_ ? setup_->GetTransferRateUnit() : 0;
}
std::uint32_t CStatisticsSetupInterface::GetArbiterSelection() const
{
    return setup_ ? setup_->GetArbiterSelection() : 0;
}
void CStatisticsSetupInterface::SetArbiterSelection(std::uint32_t v)
{
    if (setup_)
        setup_->SetArbiterSelection(v);
}
std::uint32_t CStatisticsSetupInterface::GetPciTransferRateWord(int k) const
{
    // Only k 0 and 1 hold words. Any other k reads as 0, just as a missing setup does, so 0 alone
    // does not tell these cases apart.
    return setup_ ? setup_->GetPciTransferRateWord(k) : 0;
}
void CStatisticsSetupInterface::SetPciTransferRateWord(int k, std::uint32_t v)
{
    if (setup_)
        setup_->SetPciTransferRateWord(k, v);
}
std::uint32_t CStatisticsSetupInterface::GetPciXRequesterWord(int k) const
{
    // Here k runs from 0 to 3; outside that a read gives 0 and the matching setter does nothing.
    return setup_ ? setup_->GetPciXRequesterWord(k) : 0;
}
void CStatisticsSetupInterface::SetPciXRequesterWord(int k, std::uint32_t v)
{
    if (setup_)
        setup_->SetPciXRequesterWord(k, v);
}
std::uint32_t CStatisticsSetupInterface::GetTimingFrequencyIndex(int i) const
{
    const CSubStatisticsSetup* s = Sub(i);
    return s ? s->GetTimingFrequencyIndex() : 0;
}
bool CStatisticsSetupInterface::SetTimingFrequencyIndex(int i, std::uint32_t v)
{
    CSubStatisticsSetup* s = Sub(i);
    if (s)
        s->SetTimingFrequencyIndex(v);
    // True says that the sub-setup exists, not that the index was in range. This layer does not
    // check the value, while CSubStatisticsSetup::Serialize refuses a file whose index is
    // kTimingFrequencies or more.
    return s != nullptr;
}
std::string CStatisticsSetupInterface::GetExternalInputName(int n) const
{
    return setup_ ? setup_->GetExternalInputName(n) : std::string();
}
void CStatisticsSetupInterface::SetExternalInputName(int n, const std::string& text)
{
    if (setup_)
        setup_->SetExternalInputName(n, text);
}
void CStatisticsSetupInterface::SetNotes(const std::string& text)
{
    if (setup_)
        setup_->SetNotes(text);
}
std::uint32_t CStatisticsSetupInterface::GetSubSetupOption(int i) const
{
    const CSubStatisticsSetup* s = Sub(i);
    return s ? s->GetControlFlags() : 0;
}
bool CStatisticsSetupInterface::SetSubSetupOption(int i, std::uint32_t flags)
{
    // The option is the sub-setup's control flag word, passed on whole. To change one bit, read
    // the word with GetSubSetupOption, alter it and pass all of it back.
    CSubStatisticsSetup* s = Sub(i);
    if (s)
        s->SetControlFlags(flags);
    return s != nullptr;
}
std::uint32_t CStatisticsSetupInterface::GetFilterValue(int i) const
{
    const CSubStatisticsSetup* s = Sub(i);
    return s ? s->GetFilterValue() : 0;
}
bool CStatisticsSetupInterface::SetFilterValue(int i, std::uint32_t v)
{
    CSubStatisticsSetup* s = Sub(i);
    if (s)
        s->SetFilterValue(v);
    return s != nullptr;
}
std::uint64_t CStatisticsSetupInterface::GetAddressRangeStart(int i) const
{
    const CSubStatisticsSetup* s = Sub(i);
    return s ? s->GetAddressRangeStart() : 0;
}
bool CStatisticsSetupInterface::SetAddressRangeStart(int i, std::uint64_t v)
{
    // Start and end are set by separate calls and not compared here, so either may be set first.
    CSubStatisticsSetup* s = Sub(i);
    if (s)
        s->SetAddressRangeStart(v);
    return s != nullptr;
}
std::uint64_t CStatisticsSetupInterface::GetAddressRangeEnd(int i) const
{
    const CSubStatisticsSetup* s = Sub(i);
    return s ? s->GetAddressRangeEnd() : 0;
}
bool CStatisticsSetupInterface::SetAddressRangeEnd(int i, std::uint64_t v)
{
    CSubStatisticsSetup* s = Sub(i);
    if (s)
        s->SetAddressRangeEnd(v);
    return s != nullptr;
}
std::uint32_t CStatisticsSetupInterface::GetBuiltInChartCount(int i) const
{
    const CSubStatisticsSetup* s = Sub(i);
    return s ? s->GetBuiltInChartCount() : 0;
}
const std::vector<CStatisticsChartDefinition*>* CStatisticsSetupInterface::GetChartDefinitions(int i) const
{
    const CSubStatisticsSetup* s = Sub(i);
    // This is the address of the sub-setup's own list, not a copy: later insertions and removals
    // show through it, and it ends with the sub-setup. Null means no sub-setup, an empty list one
    // without charts.
    return s ? &s->GetChartDefinitions() : nullptr;
}
bool CStatisticsSetupInterface::InsertChartDefinition(int i, int position, CStatisticsChartDefinition* chart)
{
    CSubStatisticsSetup* s = Sub(i);
    // On true the sub-setup owns the chart and deletes it later; on false the chart was not taken
    // and stays with the caller.
    return s && s->InsertChartDefinition(position, chart);
}
bool CStatisticsSetupInterface::RemoveChartDefinition(int i, int index)
{
    CSubStatisticsSetup* s = Sub(i);
    // Charts with an index below the built-in count are refused, and RenameChartDefinition refuses
    // them as well.
    return s && s->RemoveChartDefinition(index);
}
bool CStatisticsSetupInterface::RenameChartDefinition(int i, int index, const std::string& name)
{
    CSubStatisticsSetup* s = Sub(i);
    return s && s->RenameChartDefinition(index, name);
}
const std::vector<CStatisticsEventCounter*>* CStatisticsSetupInterface::GetEventCounters(int i) const
{
    const CSubStatisticsSetup* s = Sub(i);
    return s ? &s->GetEventCounters() : nullptr;
}
int CStatisticsSetupInterface::GetEventCounterCount(int i) const
{
    const CSubStatisticsSetup* s = Sub(i);
    return s ? static_cast<int>(s->GetEventCounters().size()) : 0;
}
CStatisticsEventCounter* CStatisticsSetupInterface::GetEventCounter(int i, int j) const
{
    // Goes through the setup, which looks up sub-setup and page in one call, so Sub is not used.
    return setup_ ? setup_->GetEventCounter(i, j) : nullptr;
}
bool CStatisticsSetupInterface::InsertEventCounterCopy(int i, int position, const std::string& name, int source)
{
    CSubStatisticsSetup* s = Sub(i);
    // Refused if the source page does not exist, the name is taken or the position is past the
    // end. With 2 pages, position 2 appends and 3 fails.
    return s && s->InsertEventCounterCopy(position, name, source);
}
bool CStatisticsSetupInterface::RemoveEventCounter(int i, int index)
{
    CSubStatisticsSetup* s = Sub(i);
    return s && s->RemoveEventCounter(index);
}
bool CStatisticsSetupInterface::RenameEventCounter(int i, int index, const std::string& name)
{
    CSubStatisticsSetup* s = Sub(i);
    return s && s->RenameEventCounter(index, name);
}
void CStatisticsSetupInterface::ApplyFieldLayouts()
{
    if (setup_)
        setup_->ApplyFieldLayouts();
}
// The text is returned by value, so it stays valid after the setup is changed or replaced.
std::string CStatisticsSetupInterface::GetNotes() const { return setup_ ? setup_->GetNotes() : std::string(); }
std::uint32_t CStatisticsSetupInterface::GetCycleMask() const { return setup_ ? setup_->GetCycleMask() : 0; }
void CStatisticsSetupInterface::SetCycleMask(std::uint32_t v)
{
    if (setup_)
        setup_->SetCycleMask(v);
}
void CStatisticsSetupInterface::SetTransferRateUnit(std::uint32_t v)
{
    if (setup_)
        setup_->SetTransferRateUnit(v);
}
void CStatisticsSetupInterface::SetCounterMode(std::uint32_t v)
{
    if (setup_)
        setup_->SetCounterMode(v);
}
void CStatisticsSetupInterface::SetExternalInputLatchMask(std::uint32_t v)
{
    // The mask can only be set through this class; reading it back needs the setup itself, from
    // GetSetup.
    if (setup_)
        setup_->SetLatchMask(v);
}
