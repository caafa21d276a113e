#pragma once
// One field of a trace search pattern: the twin of the event-pattern field,
// bound to a first (pattern layout) and an optional second (trace layout)
// field definition. Only the pattern operations the field definitions use
// are here so far.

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
                    int& edge, int* seqCode = nullptr) const;
    const FieldPattern& Pattern() const { return pattern_; }
    // Through the first definition; empty when cleared.
    std::string GetText(int style) const;
    // As the event-pattern field: 0, -2 or -3 (-1 without a definition).
    int ParseText(const std::string& text);
    bool IsCleared() const { return cleared_; }
    void SetCleared(bool cleared) { cleared_ = cleared; }

private:
    CFieldDefinition* first_ = nullptr;
    CFieldDefinition* second_ = nullptr;
    FieldPattern pattern_;
    bool cleared_ = false;
};
