#pragma once
// The list of named values that the mnemonic kinds carry, with the searches
// they share: text matches in list order, value and pattern matches from
// the last entry back to the first (later entries win where masks overlap).

#include "model/CMnemonicFieldValue.h"

#include <string>
#include <vector>

using CMnemonicFieldValueArray = std::vector<CMnemonicFieldValue>;

class MnemonicValues {
public:
    void Assign(const CMnemonicFieldValueArray& values) { values_ = values; }
    const CMnemonicFieldValueArray& Values() const { return values_; }
    int Count() const { return static_cast<int>(values_.size()); }

    bool MatchValue(std::uint64_t value, std::string& text) const;
    bool MatchPattern(std::uint64_t value, std::uint64_t mask, std::string& text) const;
    bool MatchText(const std::string& text, std::uint64_t& value, std::uint64_t& mask, int& negate) const;
    // Longest name, at least that of "<clear>" (the list's padding).
    int LongestName() const;
    // Longest name (0 without names).
    int MaxNameLength() const;
    // Drop-down entries; with patterns each name is padded to the longest
    // name (or "<clear>") plus one and followed by pattern(value, mask);
    // clearPattern, when not empty, adds the "<clear>" entry.
    template <class PatternText>
    void AppendList(std::vector<std::string>& list, bool withPatterns, PatternText pattern,
                    const std::string& clearPattern) const
    {
        if (!withPatterns) {
            for (const CMnemonicFieldValue& v : values_)
                list.push_back(v.GetName());
            return;
        }
        const std::size_t pad = static_cast<std::size_t>(LongestName()) + 1;
        auto padded = [pad](const std::string& name) {
            std::string s = name;
            if (s.size() < pad)
                s.append(pad - s.size(), ' ');
            return s;
        };
        for (const CMnemonicFieldValue& v : values_)
            list.push_back(padded(v.GetName()) + pattern(v.GetValue(), v.GetMask()));
        if (!clearPattern.empty())
            list.push_back(padded(kClear) + clearPattern);
    }

    static constexpr const char* kClear = "<clear>";

private:
    CMnemonicFieldValueArray values_;
};
