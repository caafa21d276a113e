/*
 * Holds a complete statistics setup, with one sub-setup for each sampling mode of its bus model,
 * and copies, stores and loads it. Assignment and both kinds of loading build a temporary setup
 * and exchange it with this one through Swap as the last step, so an exception leaves the setup
 * unchanged. The index lookups chain from sub-setup to event to field and give null at the first
 * step that fails. Bus type and model belong together and are set as a pair by SetBusType.
 */
#include "statistics/model/CStatisticsSetup.h"

#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "platform/Archive.h"
#include "platform/Text.h"
#include "setup/CEventPattern.h"
#include "setup/ExternalInputNames.h"
#include "setup/analyzer/SetupBusType.h"
#include "setup/analyzer/SetupFile.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/StatisticsFileTexts.h"

// operator= makes its temporary with the default constructor, so calling it from here does not
// recurse.
CStatisticsSetup::CStatisticsSetup(const CStatisticsSetup& other) { *this = other; }

CStatisticsSetup::~CStatisticsSetup() { RemoveAll(); }

// The sub-setups are cloned, so the two setups share none. A member added to the class must be
// added here and in Swap, or assignment and loading would silently lose it.
CStatisticsSetup& CStatisticsSetup::operator=(const CStatisticsSetup& other)
{
    if (this == &other)
        return *this;
    CStatisticsSetup copy;
    copy.SetBusType(other.busType_);
    copy.title_ = other.title_;
    copy.notes_ = other.notes_;
    copy.cycleMask_ = other.cycleMask_;
    copy.latchMask_ = other.latchMask_;
    copy.sampleRate_ = other.sampleRate_;
    copy.counterMode_ = other.counterMode_;
    copy.rateUnit_ = other.rateUnit_;
    copy.arbiter_ = other.arbiter_;
    for (int k = 0; k < 2; ++k)
        copy.pciWords_[k] = other.pciWords_[k];
    for (int k = 0; k < 4; ++k)
        copy.pcixWords_[k] = other.pcixWords_[k];
    // Copied too: without them a PCI Express setup copied for a chart file
    // would store zeros.
    for (int k = 0; k < 3; ++k)
        copy.pcieWords_[k] = other.pcieWords_[k];
    copy.wordList_ = other.wordList_;
    copy.externalNames_ = other.externalNames_;
    for (const auto& s : other.subSetups_)
        copy.subSetups_.push_back(std::make_unique<CSubStatisticsSetup>(*s));
    Swap(copy);
    return *this;
}

// Also the commit step of both load functions. model_ has to move along with busType_, otherwise
// the setup would describe one bus and use the model of another.
void CStatisticsSetup::Swap(CStatisticsSetup& other) noexcept
{
    std::swap(subSetups_, other.subSetups_);
    std::swap(busType_, other.busType_);
    std::swap(title_, other.title_);
    std::swap(notes_, other.notes_);
    std::swap(cycleMask_, other.cycleMask_);
    std::swap(latchMask_, other.latchMask_);
    std::swap(externalNames_, other.externalNames_);
    std::swap(sampleRate_, other.sampleRate_);
    std::swap(counterMode_, other.counterMode_);
    std::swap(rateUnit_, other.rateUnit_);
    std::swap(pciWords_, other.pciWords_);
    std::swap(arbiter_, other.arbiter_);
    std::swap(pcixWords_, other.pcixWords_);
    std::swap(wordList_, other.wordList_);
    std::swap(pcieWords_, other.pcieWords_);
    std::swap(model_, other.model_);
}

// model_ becomes null when the registry has no model for the code, which InitForBus and Serialize
// test for.
void CStatisticsSetup::SetBusType(int busType)
{
    busType_ = busType;
    model_ = model::GetModelDefinition(busType);
}

// Appends sub-setups without removing existing ones, so it is meant for an empty setup. Sub-setup
// i is made for sampling mode i; Serialize later insists on the same number.
void CStatisticsSetup::InitForBus(int busType, std::uint32_t capability)
{
    SetBusType(busType);
    if (busType == CModelDefinition::kBusPcie)
        cycleMask_ = 64;
    if (!model_)
        return;
    for (int i = 0; i < model_->GetSamplingModeCount(); ++i) {
        auto s = std::make_unique<CSubStatisticsSetup>(busType);
        s->Init(busType, i, capability);
        subSetups_.push_back(std::move(s));
    }
}

// Only sub-setups and external input names go; title, notes, bus type and the other settings stay.
void CStatisticsSetup::RemoveAll()
{
    while (!subSetups_.empty())
        subSetups_.pop_back();
    externalNames_.clear();
}

CSubStatisticsSetup* CStatisticsSetup::GetSubSetup(int index) const
{
    return index >= 0 && index < GetSubSetupCount() ? subSetups_[static_cast<std::size_t>(index)].get() : nullptr;
}

CEventPattern* CStatisticsSetup::GetEvent(int sub, int index) const
{
    const CSubStatisticsSetup* s = GetSubSetup(sub);
    return s ? s->GetEvent(index) : nullptr;
}

CField* CStatisticsSetup::GetField(int sub, int event, int index) const
{
    const CEventPattern* e = GetEvent(sub, event);
    return e ? e->GetField(index) : nullptr;
}

CStatisticsEventCounter* CStatisticsSetup::GetEventCounter(int sub, int page) const
{
    const CSubStatisticsSetup* s = GetSubSetup(sub);
    return s ? s->GetEventCounter(page) : nullptr;
}

bool CStatisticsSetup::BuildCounterChart(int sub, int page)
{
    CSubStatisticsSetup* s = GetSubSetup(sub);
    return s && s->BuildCounterChart(page);
}

// An index past the list and an input that was never named both give an empty text.
std::string CStatisticsSetup::GetExternalInputName(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < externalNames_.size()
               ? externalNames_[static_cast<std::size_t>(index)]
               : std::string();
}

void CStatisticsSetup::SetExternalInputName(int index, const std::string& name)
{
    if (index < 0)
        return;
    // The list grows on demand: naming input 5 in an empty list makes 6 entries, with 0 to 4
    // empty.
    if (static_cast<std::size_t>(index) >= externalNames_.size())
        externalNames_.resize(static_cast<std::size_t>(index) + 1);
    externalNames_[static_cast<std::size_t>(index)] = name;
}

std::string CStatisticsSetup::ExpandExtFieldName(const std::string& name) const
{
    return setup::ExpandExtFieldName(externalNames_, name);
}

// The steps are uneven, so the period must be looked up and not computed: index 9 gives 1000,
// index 10 gives 2000, index 18 gives 10000 and index 20 gives 30000.
std::uint32_t CStatisticsSetup::GetSamplePeriod() const
{
    static constexpr std::uint32_t kPeriods[kSampleRates] = {100,  200,  300,  400,  500,  600,  700,
                                                             800,  900,  1000, 2000, 3000, 4000, 5000,
                                                             6000, 7000, 8000, 9000, 10000, 20000, 30000};
    // An index past the table is held at its end.
    return kPeriods[sampleRate_ < kSampleRates ? sampleRate_ : kSampleRates - 1];
}

void CStatisticsSetup::ApplyFieldLayouts()
{
    for (auto& s : subSetups_)
        s->ApplyFieldLayout();
}

// A sub-setup's BindFields answers with the name of a field it could not bind, or an empty text on
// success. The first such name throws, with earlier sub-setups already bound, which is why the
// loaders call this on their temporary. A count above the number of sub-setups stops at the last
// one.
void CStatisticsSetup::BindFields(int subSetups)
{
    for (int i = 0; i < subSetups && i < GetSubSetupCount(); ++i) {
        const std::string missing = subSetups_[static_cast<std::size_t>(i)]->BindFields();
        if (!missing.empty())
            throw setup::SetupFileError(
                plat::Format("The field \"%s\" is not known to the bus model of this setup.", missing.c_str()));
    }
}

// Both branches must keep the same field order, since the record carries no tags. The sub-setup
// count comes early in the record but the sub-setups come last, so the header can be checked
// before any of them is read.
void CStatisticsSetup::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << static_cast<std::int32_t>(busType_) << title_
           << static_cast<std::uint32_t>(subSetups_.size()) << cycleMask_ << sampleRate_ << counterMode_ << rateUnit_
           << arbiter_ << notes_ << latchMask_ << pciWords_[0] << pciWords_[1];
        for (std::uint32_t w : pcixWords_)
            ar << w;
        ar.WriteCount(static_cast<std::uint32_t>(wordList_.size()));
        for (std::uint32_t w : wordList_)
            ar << w;
        ar.WriteCount(static_cast<std::uint32_t>(externalNames_.size()));
        for (const std::string& n : externalNames_)
            ar << n;
        // These three words exist only for bus types above 99. The loading branch repeats the test
        // on the bus type from the file, and the two conditions have to stay alike or all later
        // reads would shift.
        if (busType_ > 99)
            ar << pcieWords_[0] << pcieWords_[1] << pcieWords_[2];
        for (auto& s : subSetups_)
            s->Serialize(ar);
        return;
    }
    CStatisticsSetup loaded;
    if (setup::ReadU32(ar) != kVersion)
        throw setup::SetupFileError(stats::kUnknownVersionText);
    std::int32_t busType = 0;
    ar >> busType;
    ar >> loaded.title_;
    const std::uint32_t count = setup::ReadU32(ar);
    loaded.cycleMask_ = setup::ReadU32(ar);
    loaded.sampleRate_ = setup::ReadU32(ar);
    loaded.counterMode_ = setup::ReadU32(ar);
    loaded.rateUnit_ = setup::ReadU32(ar);
    loaded.arbiter_ = setup::ReadU32(ar);
    ar >> loaded.notes_;
    loaded.latchMask_ = setup::ReadU32(ar);
    for (std::uint32_t& w : loaded.pciWords_)
        w = setup::ReadU32(ar);
    for (std::uint32_t& w : loaded.pcixWords_)
        w = setup::ReadU32(ar);
    const std::uint32_t words = ar.ReadCount(4);
    for (std::uint32_t i = 0; i < words; ++i)
        loaded.wordList_.push_back(setup::ReadU32(ar));
    const std::uint32_t names = ar.ReadCount(1);
    for (std::uint32_t i = 0; i < names; ++i)
        loaded.externalNames_.push_back(ar.ReadString());
    if (busType > 99)
        for (std::uint32_t& w : loaded.pcieWords_)
            w = setup::ReadU32(ar);
    // Tested before the general check so that this bus type gets its own message.
    if (busType == 2)
        throw setup::SetupFileError(setup::kWrongModelText);
    if (!setup::SetupBusTypeFromCode(busType))
        throw setup::SetupFileError(setup::kUnableToLoadText);
    loaded.SetBusType(busType);
    const CModelDefinition* m = loaded.model_;
    // A recognised bus code may still have no registered model, and the checks below need one.
    if (!m)
        throw setup::SetupFileError(setup::kUnableToLoadText);
    // Sub-setups are matched to sampling modes by position, so a file with 2 sub-setups is refused
    // for a model with 3 modes.
    if (count != static_cast<std::uint32_t>(m->GetSamplingModeCount()))
        throw setup::SetupFileError(plat::Format("The statistics setup file holds %u sub-setups, but the %s bus has %d.",
                                                 count, m->GetBusName().c_str(), m->GetSamplingModeCount()));
    // Refused here, although GetSamplePeriod would hold such an index at the end of its table.
    if (loaded.sampleRate_ >= kSampleRates)
        throw setup::SetupFileError(
            plat::Format("The sample rate index %u of the statistics setup file is outside 0 to 20.", loaded.sampleRate_));
    for (std::uint32_t i = 0; i < count; ++i) {
        auto s = std::make_unique<CSubStatisticsSetup>(busType);
        s->Serialize(ar);
        loaded.subSetups_.push_back(std::move(s));
    }
    // Binding can still throw for an unknown field, so it has to come before the swap.
    loaded.BindFields(loaded.GetSubSetupCount());
    Swap(loaded);
}

// A template stores just the bus type and the template part of each sub-setup. Title, notes,
// masks, rates and names are not in it and keep the values of the setup it is loaded into.
void CStatisticsSetup::SerializeTemplate(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << kTemplateVersion << static_cast<std::int32_t>(busType_) << static_cast<std::uint32_t>(subSetups_.size());
        for (auto& s : subSetups_)
            s->SerializeTemplate(ar);
        return;
    }
    const std::uint32_t version = setup::ReadU32(ar);
    // Older template versions from 1 on are accepted, unlike Serialize, which takes a single
    // version.
    if (version < 1 || version > kTemplateVersion)
        throw setup::SetupFileError(setup::kUnknownTemplateVersionText);
    std::int32_t busType = 0;
    ar >> busType;
    const std::uint32_t count = setup::ReadU32(ar);
    if (busType != busType_)
        throw setup::SetupFileError(setup::kTemplateOtherBusText);
    // Starts from a full copy, so whatever the template does not hold survives the final swap.
    CStatisticsSetup loaded(*this);
    // The smaller count wins. With 2 sub-setups in the template and 3 here, the third keeps its
    // present content; with 4 in the template, the fourth is left unread in the archive.
    for (std::uint32_t i = 0; i < count && i < subSetups_.size(); ++i)
        loaded.subSetups_[i]->SerializeTemplate(ar);
    // The template may have brought in other fields, so all sub-setups are bound again, including
    // those it did not reach.
    loaded.BindFields(loaded.GetSubSetupCount());
    Swap(loaded);
}
