#pragma once
// A counter page of a statistics sub-setup: up to n counters (n the bus
// model's number of hardware event inputs), each a Boolean expression over
// the sub-setup's events, compiled together into a truth table of 2^n
// bytes in which bit k of entry c tells whether the k-th included counter
// counts for the event combination c. The events the counters name are the
// page's used events, in order of first use, at most n of them. Kind 1 is
// the "One To One" page, which holds one counter per event slot and
// follows the events.

#include "statistics/CStatisticsEventExpression.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CModelDefinition;
class CSubStatisticsSetup;

namespace plat { class Archive; }

class CStatisticsEventCounter {
public:
    using EventArray = CStatisticsEventExpression::EventArray;
    static constexpr std::uint32_t kVersion = 1;
    static constexpr std::uint32_t kOneToOne = 1;

    CStatisticsEventCounter() = default;
    // A page of owner: with a name, n counters named after events 0 to n-1
    // (slots without an event get a disabled counter without name).
    CStatisticsEventCounter(CSubStatisticsSetup* owner, int samplingMode, const std::string& name,
                            std::uint32_t kind);
    // Copies model, name, sampling mode, kind, reserved word and counters;
    // the copy has no owner until SetOwner.
    CStatisticsEventCounter(const CStatisticsEventCounter& other);
    CStatisticsEventCounter& operator=(const CStatisticsEventCounter& other);
    virtual ~CStatisticsEventCounter() = default;

    // Sets owner and model, gives every counter the model and rebuilds the
    // truth table over the enabled counters.
    void SetOwner(CSubStatisticsSetup* owner);
    CSubStatisticsSetup* GetOwner() const { return owner_; }
    const CModelDefinition* GetModel() const { return model_; }
    // The owner's events (an empty list without owner).
    const EventArray& GetEvents() const;

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    std::uint32_t GetKind() const { return kind_; }
    int GetSamplingMode() const { return samplingMode_; }
    std::uint32_t GetReservedWord() const { return reserved_; }

    int GetCounterCount() const { return static_cast<int>(counters_.size()); }
    // Null when out of range.
    CStatisticsEventExpression* GetCounter(int index) const;
    const EventArray& GetUsedEvents() const { return used_; }
    const std::vector<std::uint8_t>& GetTruthTableBytes() const { return truth_; }

    // Compiles the counters (all, or only the enabled ones) into the truth
    // table; false at the first that does not compile, leaving the table
    // and the used events as far as they got.
    bool BuildTruthTable(bool enabledOnly);
    int GetUsedEventCount();
    // The truth table over the enabled counters.
    std::vector<std::uint8_t> GetTruthTable();
    bool UsesEvent(const CEventPattern* event);
    // Index of the used event of that name, appending it from the owner's
    // events while fewer than n are used; negative when refused.
    int FindOrAddUsedEvent(const std::string& name);
    // Kind 1 only: the counters follow the owner's events after event i was
    // inserted, removed or renamed, keeping the enabled flags.
    void SyncWithEvents(int index);
    void RenameEvent(const std::string& oldName, const std::string& newName);
    // Forgets the used events (they may point to an event being deleted).
    void ForgetUsedEvents() { used_.clear(); }

    // Record: u32 version 1, name, u32 sampling mode, u32 kind, u32 reserved
    // word, u32 counter count, the counters. Loading needs the owner set; an
    // unknown version of the page or a counter raises
    // setup::SetupFileError, a short record plat::ArchiveError; the page
    // is then unchanged.
    void Serialize(plat::Archive& ar);

private:
    int EventSlots() const;
    std::unique_ptr<CStatisticsEventExpression> NewCounter() const;

    const CModelDefinition* model_ = nullptr;
    EventArray used_;
    std::uint32_t kind_ = 0;
    std::vector<std::uint8_t> truth_;
    std::uint32_t reserved_ = 0;
    CSubStatisticsSetup* owner_ = nullptr;
    int samplingMode_ = 0;
    std::string name_;
    std::vector<std::unique_ptr<CStatisticsEventExpression>> counters_;
};
