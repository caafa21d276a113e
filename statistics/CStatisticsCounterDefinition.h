#pragma once
// One counter that a bus model offers to statistics runs: its name, its
// description, a kind word and the slot it occupies in a statistics sample.

#include <cstdint>
#include <string>

class CStatisticsCounterDefinition {
public:
    CStatisticsCounterDefinition() = default;
    virtual ~CStatisticsCounterDefinition() = default;

    void SetName(const std::string& name) { name_ = name; }
    void SetDescription(const std::string& description) { description_ = description; }
    void SetKind(std::uint32_t kind) { kind_ = kind; }
    void SetCounterSlot(std::uint32_t slot) { slot_ = slot; }

    const std::string& GetName() const { return name_; }
    const std::string& GetDescription() const { return description_; }
    std::uint32_t GetKind() const { return kind_; }
    std::uint32_t GetCounterSlot() const { return slot_; }

private:
    std::string name_;
    std::string description_;
    std::uint32_t kind_ = 0;
    std::uint32_t slot_ = 0;
};
