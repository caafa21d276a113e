#include "setup/FieldDialogRules.h"

#include <algorithm>

namespace setup {

void SetConditionBit(std::array<std::uint32_t, 2>& word, int bit, bool on)
{
    if (bit < 0 || bit >= kMaxConditions)
        return;
    std::uint32_t& w = word[bit < 32 ? 0 : 1];
    const std::uint32_t m = 1u << (bit % 32);
    w = on ? (w | m) : (w & ~m);
}

bool GetConditionBit(const std::array<std::uint32_t, 2>& word, int bit)
{
    return bit >= 0 && bit < kMaxConditions && (word[bit < 32 ? 0 : 1] >> (bit % 32)) & 1u;
}

std::uint64_t ConditionWordValue(const std::array<std::uint32_t, 2>& word)
{
    return (static_cast<std::uint64_t>(word[1]) << 32) | word[0];
}

std::array<std::uint32_t, 2> ConditionWordFromValue(std::uint64_t value)
{
    return {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
}

int PayloadRowCount(int dwords) { return std::clamp(dwords, 0, kMaxPayloadDwords); }

std::string PayloadEditMask(const std::string& text)
{
    std::string mask;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '(') {
            mask += "(BBBB)";
            i += 6;
        } else {
            mask += 'X';
            ++i;
        }
    }
    return mask;
}

std::string FieldDialogSection(const std::string& fieldName)
{
    std::string section;
    for (const char c : fieldName) {
        if (c == '%')
            section += "%25";
        else if (c == '\\')
            section += "%5C";
        else if (c == '/')
            section += "%2F";
        else
            section += c;
    }
    return section.empty() ? std::string("%") : section;
}

} // namespace setup
