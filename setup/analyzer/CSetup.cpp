#include "setup/analyzer/CSetup.h"

#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "platform/Archive.h"
#include "platform/Text.h"
#include "setup/CEventPattern.h"
#include "setup/ExternalInputNames.h"
#include "setup/analyzer/SetupBusType.h"
#include "setup/analyzer/SetupFileError.h"
#include "setup/sequencer/CSequencer.h"

CSetup::CSetup(const CSetup& other) { *this = other; }

CSetup& CSetup::operator=(const CSetup& other)
{
    if (this == &other)
        return *this;
    CSetup copy;
    copy.SetBusType(other.busType_);
    for (const auto& s : other.subSetups_)
        copy.subSetups_.push_back(std::make_unique<CSubSetup>(*s));
    copy.externalNames_ = other.externalNames_;
    copy.name_ = other.name_;
    copy.notes_ = other.notes_;
    copy.cycleFilter_ = other.cycleFilter_;
    copy.traceSize_ = other.traceSize_;
    copy.latchMask_ = other.latchMask_;
    copy.triggerOutputMode_ = other.triggerOutputMode_;
    copy.runShowMode_ = other.runShowMode_;
    for (int i = 0; i < 3; ++i)
        copy.pcieWords_[i] = other.pcieWords_[i];
    Swap(copy);
    return *this;
}

void CSetup::Swap(CSetup& other) noexcept
{
    std::swap(subSetups_, other.subSetups_);
    std::swap(busType_, other.busType_);
    std::swap(name_, other.name_);
    std::swap(notes_, other.notes_);
    std::swap(cycleFilter_, other.cycleFilter_);
    std::swap(traceSize_, other.traceSize_);
    std::swap(latchMask_, other.latchMask_);
    std::swap(externalNames_, other.externalNames_);
    std::swap(triggerOutputMode_, other.triggerOutputMode_);
    std::swap(runShowMode_, other.runShowMode_);
    std::swap(pcieWords_, other.pcieWords_);
    std::swap(model_, other.model_);
}

void CSetup::SetBusType(int busType)
{
    busType_ = busType;
    model_ = model::GetModelDefinition(busType);
}

void CSetup::InitForBus(int busType, std::uint32_t optionFlags)
{
    busType_ = busType;
    if (busType == CModelDefinition::kBusPcie) {
        traceSize_ = 256;
        cycleFilter_ = 0x40;
    }
    // A bus without a model gets no sub-setups.
    model_ = model::GetModelDefinition(busType);
    if (!model_)
        return;
    for (int i = 0; i < model_->GetSamplingModeCount(); ++i)
        subSetups_.push_back(std::make_unique<CSubSetup>(busType, i, optionFlags));
}

void CSetup::RemoveAll()
{
    subSetups_.clear();
    externalNames_.clear();
    model_ = nullptr;
}

CSubSetup* CSetup::GetSubSetup(int n) const
{
    const auto index = static_cast<std::size_t>(static_cast<unsigned>(n));
    return index < subSetups_.size() ? subSetups_[index].get() : nullptr;
}

CEventPattern* CSetup::GetEventPattern(int sub, int n) const
{
    const CSubSetup* s = GetSubSetup(sub);
    return s && s->GetEventPatternCount() > 0 ? s->GetEventPattern(n) : nullptr;
}

CField* CSetup::GetField(int sub, int pattern, int n) const
{
    const CEventPattern* p = GetEventPattern(sub, pattern);
    return p ? p->GetField(n) : nullptr;
}

CSequencer* CSetup::GetSequencer(int sub, int n) const
{
    const CSubSetup* s = GetSubSetup(sub);
    return s ? s->GetSequencer(n) : nullptr;
}

std::string CSetup::GetExternalInputName(int n) const
{
    const auto index = static_cast<std::size_t>(static_cast<unsigned>(n));
    return index < externalNames_.size() ? externalNames_[index] : std::string();
}

void CSetup::SetExternalInputName(int n, const std::string& name)
{
    if (n < 0)
        return;
    if (static_cast<std::size_t>(n) >= externalNames_.size())
        externalNames_.resize(static_cast<std::size_t>(n) + 1);
    externalNames_[static_cast<std::size_t>(n)] = name;
}

std::string CSetup::ExpandExtFieldName(const std::string& name) const
{
    return setup::ExpandExtFieldName(externalNames_, name);
}

bool CSetup::IsSequencerStoreQualified(int sub, int n) const
{
    CSequencer* s = GetSequencer(sub, n);
    if (!s)
        return false;
    std::size_t size = 0;
    std::vector<std::uint8_t> image;
    int storeQualified = 0;
    s->Compile(size, image, storeQualified);
    return storeQualified != 0;
}

void CSetup::ResetFieldLayouts()
{
    for (auto& s : subSetups_)
        s->ResetFieldLayout();
}

void CSetup::BindFields(int subSetups)
{
    for (int i = 0; i < subSetups && i < GetSubSetupCount(); ++i) {
        const std::string missing = subSetups_[static_cast<std::size_t>(i)]->BindFields();
        if (!missing.empty())
            throw setup::SetupFileError(
                plat::Format("The field \"%s\" is not known to the bus model of this setup.", missing.c_str()));
    }
}

void CSetup::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << static_cast<std::uint32_t>(busType_) << name_
           << static_cast<std::uint32_t>(subSetups_.size()) << cycleFilter_ << traceSize_
           << static_cast<std::uint32_t>(triggerOutputMode_) << static_cast<std::uint32_t>(runShowMode_) << latchMask_
           << notes_;
        ar.WriteCount(static_cast<std::uint32_t>(externalNames_.size()));
        for (const std::string& n : externalNames_)
            ar << n;
        if (busType_ >= CModelDefinition::kBusPcie)
            ar << pcieWords_[0] << pcieWords_[1] << pcieWords_[2];
        for (auto& s : subSetups_)
            s->Serialize(ar);
        return;
    }
    CSetup loaded;
    const std::uint32_t version = setup::ReadU32(ar);
    if (version < 1 || version > kVersion)
        throw setup::SetupFileError(setup::kUnknownVersionText);
    const int busType = static_cast<int>(setup::ReadU32(ar));
    ar >> loaded.name_;
    const std::uint32_t count = setup::ReadU32(ar);
    loaded.cycleFilter_ = setup::ReadU32(ar);
    loaded.traceSize_ = setup::ReadU32(ar);
    loaded.triggerOutputMode_ = static_cast<int>(setup::ReadU32(ar));
    loaded.runShowMode_ = static_cast<int>(setup::ReadU32(ar));
    loaded.latchMask_ = setup::ReadU32(ar);
    ar >> loaded.notes_;
    const std::uint32_t names = ar.ReadCount(1);
    for (std::uint32_t i = 0; i < names; ++i)
        loaded.externalNames_.push_back(ar.ReadString());
    if (busType == 2)
        throw setup::SetupFileError(setup::kWrongModelText);
    if (!setup::SetupBusTypeFromCode(busType))
        throw setup::SetupFileError(setup::kUnableToLoadText);
    loaded.SetBusType(busType);
    if (busType == CModelDefinition::kBusPcie) {
        loaded.pcieWords_[0] = 1;
        loaded.pcieWords_[1] = 0;
        loaded.pcieWords_[2] = 0;
        if (version == 3)
            ar >> loaded.pcieWords_[0] >> loaded.pcieWords_[1] >> loaded.pcieWords_[2];
    }
    const CModelDefinition* m = loaded.model_;
    if (!m)
        throw setup::SetupFileError(setup::kUnableToLoadText);
    if (count != static_cast<std::uint32_t>(m->GetSamplingModeCount()))
        throw setup::SetupFileError(plat::Format("The setup file holds %u sub-setups, but the %s bus has %d.", count,
                                                 m->GetBusName().c_str(), m->GetSamplingModeCount()));
    if (loaded.traceSize_ < 1 || loaded.traceSize_ > static_cast<std::uint32_t>(m->GetCapacity()))
        throw setup::SetupFileError(plat::Format("The trace size %u K of the setup file is outside 1 to %d K.",
                                                 loaded.traceSize_, m->GetCapacity()));
    for (std::uint32_t i = 0; i < count; ++i) {
        auto s = std::make_unique<CSubSetup>(busType);
        s->Serialize(ar);
        for (int q = 0; q < s->GetSequencerCount(); ++q) {
            const int position = s->GetSequencer(q)->GetTriggerPosition();
            if (position < 0 || position > 100)
                throw setup::SetupFileError(plat::Format("The trigger position %d%% of sequencer \"%s\" is outside 0 to 100%%.",
                                                         position, s->GetSequencer(q)->GetName().c_str()));
        }
        loaded.subSetups_.push_back(std::move(s));
    }
    loaded.BindFields(loaded.GetSubSetupCount());
    Swap(loaded);
}

void CSetup::SerializeTemplate(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << static_cast<std::uint32_t>(busType_) << static_cast<std::uint32_t>(subSetups_.size());
        for (auto& s : subSetups_)
            s->SerializeTemplate(ar);
        return;
    }
    const std::uint32_t version = setup::ReadU32(ar);
    if (version < 1 || version > kVersion)
        throw setup::SetupFileError(setup::kUnknownVersionText);
    const int busType = static_cast<int>(setup::ReadU32(ar));
    const std::uint32_t count = setup::ReadU32(ar);
    if (busType != busType_)
        throw setup::SetupFileError(setup::kTemplateOtherBusText);
    if (count > subSetups_.size())
        throw setup::SetupFileError(plat::Format(
            "The setup template holds %u sub-setups, but this setup has %zu.", count, subSetups_.size()));
    CSetup loaded(*this);
    for (std::uint32_t i = 0; i < count; ++i)
        loaded.subSetups_[i]->SerializeTemplate(ar);
    loaded.BindFields(static_cast<int>(count));
    Swap(loaded);
}
