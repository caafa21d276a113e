#pragma once
// The text side of a field pattern, shared by event-pattern fields and
// search fields: parse user text through the field's definition with the
// owner's checks, and format the pattern back.

#include "model/FieldTypes.h"

#include <string>
#include <vector>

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

// Payload patterns (fields wider than 64 bits) as arrays of words: 64 bits
// per word for a definition with flag 0x40, else 32 (held in the low half);
// `unbound` is the word size while no definition is bound.
int PayloadWordBits(const CFieldDefinition* definition, int unbound);
// The definition's bit count divided by the word size; 0 without definition.
std::size_t PayloadWordCount(const CFieldDefinition* definition, int unbound);
// Resizes the arrays to PayloadWordCount and stores each element masked to
// the word size (missing input elements are 0).
void StorePayload(const CFieldDefinition* definition, int unbound, const std::vector<std::uint64_t>& values,
                  const std::vector<std::uint64_t>& masks, std::vector<std::uint64_t>& outValues,
                  std::vector<std::uint64_t>& outMasks);
// The words as packed 32-bit words (a 64-bit word as its low, then high half).
void NarrowPayload(bool wideWords, const std::vector<std::uint64_t>& words, std::vector<std::uint32_t>& out);

} // namespace fieldpattern
