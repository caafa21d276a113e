#pragma once
// The text side of a field pattern, shared by event-pattern fields and
// search fields: parse user text through the field's definition with the
// owner's checks, and format the pattern back.

#include "model/FieldTypes.h"

#include <string>

namespace fieldpattern {

// Result codes of ParseText.
inline constexpr int kAccepted = 0;
inline constexpr int kNoDefinition = -1;
inline constexpr int kRangeReversed = -2;   // "High value less than Low value in range!"
inline constexpr int kNegatedDontCare = -3; // "Illegal don't care pattern!"

// Parses text through the definition; on 0 stores the result into pattern,
// otherwise leaves it as it was. A range gets an all-ones mask over the
// field's (half) width.
int ParseText(CFieldDefinition* definition, const std::string& text, FieldPattern& pattern);
// The definition's FormatPattern of the pattern; empty without a definition.
std::string FormatText(CFieldDefinition* definition, const FieldPattern& pattern, int style);
// The seven pattern outputs of the pattern fields' GetPattern.
void CopyOut(const FieldPattern& pattern, std::uint64_t& value, std::uint64_t& mask, std::uint64_t& high,
             int& negate, int& range, int& edge, int* seqCode);
// Stores the seven pattern inputs of the pattern fields' SetPattern, each
// 64-bit word clipped to the pattern's width (PatternWidth); the full-width
// word stays as it is.
void StoreClipped(const CFieldDefinition* definition, FieldPattern& pattern, std::uint64_t value,
                  std::uint64_t mask, std::uint64_t high, int negate, int range, int edge, int seqCode);
// Field width the pattern compares: the bit count, or half of it for a
// 32-bit pattern of a dual-width field; at most 64.
int PatternWidth(const CFieldDefinition* definition, int fullWidth);

} // namespace fieldpattern
