/*
 * Compiles a page of Boolean counter expressions into one lookup table, so that a combination of
 * events leads straight to the counters that count it. The counters are the lasting state; the
 * used events and the truth table are derived from them and the owner's events, and
 * BuildTruthTable makes both anew. Owner and model must be set before counters are made or
 * compiled, because the event list and the number of slots come from them. Loading and assignment
 * fill a temporary page first, so a failure leaves the target as it was.
 */
#include "statistics/model/CStatisticsEventCounter.h"

#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "platform/Text.h"
#include "setup/CEventPattern.h"
#include "statistics/model/CSubStatisticsSetup.h"
#include "statistics/model/StatisticsFileTexts.h"

#include <algorithm>

// Each counter starts with the bare name of its event as its equation. With 4 slots and 2 events,
// counters 0 and 1 are named and counters 2 and 3 are disabled; an empty page name gives no
// counters. The used events gathered in the loop only decide whether a slot gets its event, as the
// closing BuildTruthTable collects them again from the equations.
CStatisticsEventCounter::CStatisticsEventCounter(CSubStatisticsSetup* owner, int samplingMode,
                                                 const std::string& name, std::uint32_t kind)
    : model_(owner ? owner->GetModelDefinition() : nullptr), kind_(kind), owner_(owner),
      samplingMode_(samplingMode), name_(name)
{
    if (!name.empty()) {
        const EventArray& events = GetEvents();
        for (int i = 0; i < EventSlots(); ++i) {
            auto counter = NewCounter();
            if (static_cast<std::size_t>(i) < events.size() && FindOrAddUsedEvent(events[i]->GetName()) >= 0) {
                counter->SetName(events[i]->GetName());
                counter->SetEquation(events[i]->GetName());
            } else {
                counter->SetEnabled(false);
            }
            counters_.push_back(std::move(counter));
        }
    }
    BuildTruthTable(true);
}

CStatisticsEventCounter::CStatisticsEventCounter(const CStatisticsEventCounter& other)
    : model_(other.model_), kind_(other.kind_), reserved_(other.reserved_), samplingMode_(other.samplingMode_),
      name_(other.name_)
{
    for (const auto& c : other.counters_)
        counters_.push_back(std::make_unique<CStatisticsEventExpression>(*c));
}

CStatisticsEventCounter& CStatisticsEventCounter::operator=(const CStatisticsEventCounter& other)
{
    if (this == &other)
        return *this;
    // Cloning the counters can throw, so it happens before any member changes. owner_ keeps its
    // value, and the derived used events and truth table are emptied until the next build.
    CStatisticsEventCounter copy(other);
    model_ = copy.model_;
    kind_ = copy.kind_;
    reserved_ = copy.reserved_;
    samplingMode_ = copy.samplingMode_;
    name_ = std::move(copy.name_);
    counters_ = std::move(copy.counters_);
    used_.clear();
    truth_.clear();
    return *this;
}

void CStatisticsEventCounter::SetOwner(CSubStatisticsSetup* owner)
{
    owner_ = owner;
    model_ = owner ? owner->GetModelDefinition() : nullptr;
    for (auto& c : counters_)
        c->SetModel(model_);
    BuildTruthTable(true);
}

const CStatisticsEventCounter::EventArray& CStatisticsEventCounter::GetEvents() const
{
    // A static empty list, so that the returned reference stays valid for a page without owner.
    static const EventArray kNone;
    return owner_ ? owner_->GetEvents() : kNone;
}

// The range 3 to 8 bounds the truth table to 8 to 256 entries and lets each counter have its own
// bit in a byte. A model reporting 2 events gives 3 slots, one reporting 12 gives 8, and no model
// gives 8.
int CStatisticsEventCounter::EventSlots() const
{
    const int n = model_ ? model_->GetMaxEvents() : 8;
    return std::clamp(n, 3, 8);
}

std::unique_ptr<CStatisticsEventExpression> CStatisticsEventCounter::NewCounter() const
{
    auto c = std::make_unique<CStatisticsEventExpression>();
    c->SetModel(model_);
    return c;
}

CStatisticsEventExpression* CStatisticsEventCounter::GetCounter(int index) const
{
    return index >= 0 && index < GetCounterCount() ? counters_[static_cast<std::size_t>(index)].get() : nullptr;
}

bool CStatisticsEventCounter::BuildTruthTable(bool enabledOnly)
{
    truth_.assign(std::size_t(1) << EventSlots(), 0);
    used_.clear();
    unsigned q = 0;
    for (auto& c : counters_) {
        if (enabledOnly && !c->IsEnabled())
            continue;
        // One used_ list is handed to every counter, so an event shared by two equations has the
        // same position in both and their tables can be merged.
        if (!c->Compile(&GetEvents(), &used_))
            return false;
        const auto& table = c->GetCompiledTable();
        // A compiled table packs eight combinations to a byte: combination 10 is bit 2 of byte 1.
        // Combinations past the end of a shorter table count as not matched.
        for (std::size_t combination = 0; combination < truth_.size(); ++combination)
            if (combination / 8 < table.size() && ((table[combination / 8] >> (combination % 8)) & 1u) && q < 8)
                truth_[combination] = static_cast<std::uint8_t>(truth_[combination] | (1u << q));
        // Skipped counters take no bit. With counters 0 and 2 enabled and 1 disabled, counter 2
        // sets bit 1, so bits must not be read as counter indexes.
        ++q;
    }
    return true;
}

int CStatisticsEventCounter::GetUsedEventCount()
{
    BuildTruthTable(true);
    return static_cast<int>(used_.size());
}

std::vector<std::uint8_t> CStatisticsEventCounter::GetTruthTable()
{
    BuildTruthTable(true);
    return truth_;
}

bool CStatisticsEventCounter::UsesEvent(const CEventPattern* event)
{
    // Disabled counters are included, so an event named only by one of them is still found. This
    // leaves used_ and truth_ covering all counters until the next build over the enabled ones.
    BuildTruthTable(false);
    return std::find(used_.begin(), used_.end(), event) != used_.end();
}

// The search by name comes before the limit check, so an event already in use is found even when
// all slots are taken. An unknown name and a full list both give -1.
int CStatisticsEventCounter::FindOrAddUsedEvent(const std::string& name)
{
    for (std::size_t v = 0; v < used_.size(); ++v)
        if (used_[v]->GetName() == name)
            return static_cast<int>(v);
    if (used_.size() >= static_cast<std::size_t>(EventSlots()))
        return -1;
    for (CEventPattern* e : GetEvents())
        if (e->GetName() == name) {
            used_.push_back(e);
            return static_cast<int>(used_.size()) - 1;
        }
    return -1;
}

void CStatisticsEventCounter::SyncWithEvents(int index)
{
    if (kind_ != kOneToOne)
        return;
    const EventArray& events = GetEvents();
    // The enabled flags live in the counters, which are destroyed below, so they are saved first.
    std::vector<bool> flags;
    for (const auto& c : counters_)
        flags.push_back(c->IsEnabled());
    const auto at = static_cast<std::size_t>(std::max(index, 0));
    if (counters_.size() < events.size())
        flags.insert(flags.begin() + static_cast<std::ptrdiff_t>(std::min(at, flags.size())), true);
    else if (counters_.size() > events.size() && at < flags.size())
        flags.erase(flags.begin() + static_cast<std::ptrdiff_t>(at));
    counters_.clear();
    // Old entries would take up slots and could refuse the current events.
    used_.clear();
    for (int j = 0; j < EventSlots(); ++j) {
        auto counter = NewCounter();
        const auto slot = static_cast<std::size_t>(j);
        if (slot < events.size() && FindOrAddUsedEvent(events[slot]->GetName()) >= 0) {
            counter->SetName(events[slot]->GetName());
            counter->SetEquation(events[slot]->GetName());
            // A slot without a saved flag starts enabled.
            counter->SetEnabled(slot < flags.size() ? flags[slot] : true);
        } else {
            counter->SetEnabled(false);
        }
        counters_.push_back(std::move(counter));
    }
}

// The counter's own name changes only when it equals the old one exactly, while the replacement
// runs on every equation. used_ holds pointers, not names, and needs no update.
void CStatisticsEventCounter::RenameEvent(const std::string& oldName, const std::string& newName)
{
    for (auto& c : counters_) {
        if (c->GetName() == oldName)
            c->SetName(newName);
        c->ReplaceEventName(oldName, newName);
    }
}

void CStatisticsEventCounter::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << name_ << static_cast<std::uint32_t>(samplingMode_) << kind_ << reserved_
           << static_cast<std::uint32_t>(counters_.size());
        for (auto& c : counters_)
            c->Serialize(ar);
        return;
    }
    const std::uint32_t version = setup::ReadU32(ar);
    if (version != kVersion)
        throw setup::SetupFileError(stats::kUnknownVersionText);
    // The temporary page borrows owner and model, so that its slot limit and its new counters
    // match this page.
    CStatisticsEventCounter loaded;
    loaded.owner_ = owner_;
    loaded.model_ = model_;
    ar >> loaded.name_;
    loaded.samplingMode_ = static_cast<int>(setup::ReadU32(ar));
    loaded.kind_ = setup::ReadU32(ar);
    loaded.reserved_ = setup::ReadU32(ar);
    const std::uint32_t count = setup::ReadU32(ar);
    if (count > static_cast<std::uint32_t>(EventSlots()))
        throw setup::SetupFileError(plat::Format("The counter page \"%s\" holds %u counters, but the bus has %d events.",
                                                 loaded.name_.c_str(), count, EventSlots()));
    for (std::uint32_t i = 0; i < count; ++i) {
        auto c = loaded.NewCounter();
        const std::uint64_t start = ar.Stream().Position();
        c->Serialize(ar);
        stats::RequireRecordRead(ar, start);
        loaded.counters_.push_back(std::move(c));
    }
    name_ = std::move(loaded.name_);
    samplingMode_ = loaded.samplingMode_;
    kind_ = loaded.kind_;
    reserved_ = loaded.reserved_;
    counters_ = std::move(loaded.counters_);
    // The record holds no used events or truth table, so they are rebuilt from the loaded
    // equations.
    BuildTruthTable(true);
}
