/*
 * Keeps one field's pattern words and passes the work on them to the shared fieldpattern
 * functions, along with the first definition. Both definitions are borrowed and may be null until
 * set.
 */
#include "search/CSearchField.h"

#include "model/FieldPatternText.h"

void CSearchField::SetFieldDefinitions(CFieldDefinition* first, CFieldDefinition* second)
{
    first_ = first;
    second_ = second;
}

void CSearchField::GetPattern(std::uint64_t& value, std::uint64_t& mask, std::uint64_t& high, int& negate,
                              int& range, int& option, int* compare) const
{
    fieldpattern::CopyOut(pattern_, value, mask, high, negate, range, option, compare);
}

void CSearchField::SetPattern(std::uint64_t value, std::uint64_t mask, std::uint64_t high, int negate, int range,
                              int option, int compare)
{
    fieldpattern::StoreClipped(first_, pattern_, value, mask, high, negate, range, option, compare);
}

void CSearchField::SetMask(std::uint32_t valueLow, std::uint32_t valueHigh, std::uint32_t maskLow,
                           std::uint32_t maskHigh)
{
    const FieldPattern p = pattern_;
    // The widening casts must precede the shifts, as a 32-bit value cannot be shifted by 32. Low 1
    // and high 2 give 0x200000001. The other words are read from pattern_ and handed back as they
    // are.
    SetPattern(valueLow | (static_cast<std::uint64_t>(valueHigh) << 32),
               maskLow | (static_cast<std::uint64_t>(maskHigh) << 32), p.high, p.negate, p.range, p.edge, p.seqCode);
}

std::string CSearchField::GetText(int style) const
{
    return cleared_ ? std::string() : fieldpattern::FormatText(first_, pattern_, style);
}

int CSearchField::ParseText(const std::string& text) { return fieldpattern::ParseText(first_, text, pattern_); }
