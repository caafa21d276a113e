/*
 * Compares typed text, a pattern or a sampled value with one named value. Each match writes its
 * outputs and returns 1 on success; on a miss it returns 0 and leaves them untouched, so a caller
 * can try one entry after another with the same variables.
 */
#include "model/CMnemonicFieldValue.h"

void CMnemonicFieldValue::Set(const std::string& name, std::uint64_t value, std::uint64_t mask)
{
    name_ = name;
    value_ = value;
    mask_ = mask;
}

int CMnemonicFieldValue::MatchText(const std::string& text, std::uint64_t& value, std::uint64_t& mask,
                                   int& negate) const
{
    const bool bang = text.find('!') != std::string::npos;
    // Finding a "!" proves that text has at least one character, so substr(1) cannot throw.
    const std::string_view rest = bang ? std::string_view(text).substr(1) : std::string_view(text);
    if (rest != name_)
        return 0;
    value = value_;
    mask = mask_;
    negate = bang ? 1 : 0;
    return 1;
}

int CMnemonicFieldValue::MatchPattern(std::uint64_t value, std::uint64_t mask, std::string& text) const
{
    if (value != value_ || mask != mask_)
        return 0;
    text = name_;
    return 1;
}

int CMnemonicFieldValue::MatchValue(std::uint64_t value, std::string& text) const
{
    // Bits outside mask_ do not count: with value 4 and mask 4, both 4 and 6 match. A zero mask
    // matches every value.
    if ((value & mask_) != (value_ & mask_))
        return 0;
    text = name_;
    return 1;
}
