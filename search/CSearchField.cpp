#include "search/CSearchField.h"

#include "model/FieldPatternText.h"

void CSearchField::SetFieldDefinitions(CFieldDefinition* first, CFieldDefinition* second)
{
    first_ = first;
    second_ = second;
}

void CSearchField::GetPattern(std::uint64_t& value, std::uint64_t& mask, std::uint64_t& high, int& negate,
                              int& range, int& edge, int* seqCode) const
{
    fieldpattern::CopyOut(pattern_, value, mask, high, negate, range, edge, seqCode);
}

std::string CSearchField::GetText(int style) const
{
    return cleared_ ? std::string() : fieldpattern::FormatText(first_, pattern_, style);
}

int CSearchField::ParseText(const std::string& text) { return fieldpattern::ParseText(first_, text, pattern_); }
