/*
 * Searches a list of named values by asking the entries one after another and stopping at the
 * first that accepts, and measures their names for column layout. What counts as a match is
 * decided by the entry itself.
 */
#include "model/MnemonicValues.h"

#include <algorithm>
#include <cstring>

bool MnemonicValues::MatchValue(std::uint64_t value, std::string& text) const
{
    // Walking backwards makes the order of the list significant: reordering entries with
    // overlapping masks changes which name is shown.
    for (auto it = values_.rbegin(); it != values_.rend(); ++it)
        if (it->MatchValue(value, text))
            return true;
    return false;
}

bool MnemonicValues::MatchPattern(std::uint64_t value, std::uint64_t mask, std::string& text) const
{
    for (auto it = values_.rbegin(); it != values_.rend(); ++it)
        if (it->MatchPattern(value, mask, text))
            return true;
    return false;
}

bool MnemonicValues::MatchText(const std::string& text, std::uint64_t& value, std::uint64_t& mask,
                               int& negate) const
{
    for (const CMnemonicFieldValue& v : values_)
        if (v.MatchText(text, value, mask, negate))
            return true;
    return false;
}

int MnemonicValues::LongestName() const
{
    // Starting from the 7 characters of "<clear>" keeps that entry aligned when all names are
    // shorter.
    std::size_t longest = std::strlen(kClear);
    for (const CMnemonicFieldValue& v : values_)
        longest = std::max(longest, v.GetName().size());
    return static_cast<int>(longest);
}

int MnemonicValues::MaxNameLength() const
{
    std::size_t longest = 0;
    for (const CMnemonicFieldValue& v : values_)
        longest = std::max(longest, v.GetName().size());
    return static_cast<int>(longest);
}
