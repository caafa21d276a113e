#pragma once
// One field of a trace search pattern: the twin of the event-pattern field
// (CField), bound to a first (20-word pattern layout) and an optional second
// (10-word trace layout) field definition. The pattern words, their clipping
// and their text go through the same code as the event-pattern field's.

#include "model/FieldTypes.h"

#include <cstdint>
#include <string>

class CSearchField {
public:
    CSearchField() = default;
    CSearchField(CFieldDefinition* first, CFieldDefinition* second) : first_(first), second_(second) {}
    virtual ~CSearchField() = default;

    // 0 the first definition, 1 the second; null otherwise.
    CFieldDefinition* GetFieldDefinition(int i) const { return i == 0 ? first_ : i == 1 ? second_ : nullptr; }
    void SetFieldDefinitions(CFieldDefinition* first, CFieldDefinition* second);

    void GetPattern(std::uint64_t& value, std::uint64_t& mask, std::uint64_t& high, int& negate, int& range,
                    int& option, int* compare = nullptr) const;
    // Each 64-bit word clipped to the first definition's width, or to its
    // lower half while the full-width word is 0.
    void SetPattern(std::uint64_t value, std::uint64_t mask, std::uint64_t high, int negate, int range, int option,
                    int compare);
    // Value and mask from two 32-bit words each (low word first), clipped as
    // by SetPattern; the other pattern words stay.
    void SetMask(std::uint32_t valueLow, std::uint32_t valueHigh, std::uint32_t maskLow, std::uint32_t maskHigh);
    const FieldPattern& Pattern() const { return pattern_; }

    // Through the first definition; empty when cleared.
    std::string GetText(int style) const;
    // 0 accepted; -2 a range whose high value is below its low value; -3 a
    // negated pattern without any compared bit; -1 no first definition.
    // Nothing changes unless the result is 0.
    int ParseText(const std::string& text);

    bool IsCleared() const { return cleared_ != 0; }
    void SetCleared(bool cleared) { cleared_ = cleared ? 1 : 0; }
    // 0 while cleared.
    std::uint32_t GetOptionWord() const { return cleared_ ? 0 : optionWord_; }
    void SetOptionWord(std::uint32_t word) { optionWord_ = word; }
    // 1 (the default): the whole field takes part; 0: only its lower half.
    int GetWidthFlag() const { return pattern_.fullWidth; }
    void SetWidthFlag(int widthFlag) { pattern_.fullWidth = widthFlag; }

private:
    CFieldDefinition* first_ = nullptr;    // borrowed from the bus model
    CFieldDefinition* second_ = nullptr;
    FieldPattern pattern_;                 // value, mask, high, negation, range, option, width, compare
    int cleared_ = 0;
    std::uint32_t optionWord_ = 1;
};
