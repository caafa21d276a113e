/*
 * Keeps the rules for pattern words in one place, as free functions over a definition and a
 * FieldPattern. Scalar patterns are parsed, clipped and formatted here, and wide ones are cut into
 * words whose size and number come from the definition. Most functions accept a null definition
 * and fall back to a neutral result.
 */
#include "model/FieldPatternText.h"

#include "model/CFieldDefinition.h"

namespace fieldpattern {

int PatternWidth(const CFieldDefinition* definition, int fullWidth)
{
    if (!definition)
        return 64;
    const int bits = definition->GetBitCount();
    // With the width flag off, a 64-bit field compares 32 bits, while a 128-bit field still
    // reaches the cap of 64.
    const int width = fullWidth ? bits : bits / 2;
    return width < 64 ? width : 64;
}

int ParseText(CFieldDefinition* definition, const std::string& text, FieldPattern& pattern)
{
    if (!definition)
        return kNoDefinition;
    std::string work = text;
    // Parsing fills locals, so a refused text leaves the pattern untouched. The second word, b, is
    // the high bound of a range and the mask otherwise.
    std::uint64_t a = 0, b = 0;
    int negate = 0, range = 0, extra = 0, width = pattern.fullWidth, kind = 2;
    definition->ParsePattern(work, a, b, negate, range, extra, width, kind);
    // Equal bounds pass, so a range may cover a single value.
    if (range && b < a)
        return kRangeReversed;
    if (negate && !range && (b & WidthMask(definition->GetBitCount())) == 0)
        return kNegatedDontCare;
    pattern.value = a;
    pattern.edge = extra;
    pattern.fullWidth = width;
    pattern.seqCode = kind;
    pattern.negate = negate;
    pattern.range = range;
    if (range) {
        pattern.high = b;
        // A range has no mask of its own, so every bit of the compare width counts.
        pattern.mask = WidthMask(PatternWidth(definition, width));
    } else {
        pattern.mask = b;
    }
    return kAccepted;
}

void CopyOut(const FieldPattern& p, std::uint64_t& value, std::uint64_t& mask, std::uint64_t& high, int& negate,
             int& range, int& edge, int* seqCode)
{
    value = p.value;
    mask = p.mask;
    high = p.high;
    negate = p.negate;
    range = p.range;
    edge = p.edge;
    if (seqCode)
        *seqCode = p.seqCode;
}

void StoreClipped(const CFieldDefinition* definition, FieldPattern& p, std::uint64_t value, std::uint64_t mask,
                  std::uint64_t high, int negate, int range, int edge, int seqCode)
{
    // The flag stored in the pattern sets the width; this function does not change it.
    const std::uint64_t clip = WidthMask(PatternWidth(definition, p.fullWidth));
    p.value = value & clip;
    p.mask = mask & clip;
    p.high = high & clip;
    p.negate = negate;
    p.range = range;
    p.edge = edge;
    p.seqCode = seqCode;
}

std::string FormatText(CFieldDefinition* definition, const FieldPattern& p, int style)
{
    if (!definition)
        return {};
    return definition->FormatPattern(p.value, p.MaskOrHigh(), style, p.negate, p.range, p.edge, p.fullWidth,
                                     p.seqCode);
}

int PayloadWordBits(const CFieldDefinition* definition, int unbound)
{
    if (!definition)
        return unbound;
    return (definition->GetFlags() & kFlagAddress) ? 64 : 32;
}

std::size_t PayloadWordCount(const CFieldDefinition* definition, int unbound)
{
    // The division drops a partial word: 144 bits in 64-bit words give 2.
    return definition ? static_cast<std::size_t>(definition->GetBitCount() / PayloadWordBits(definition, unbound))
                      : 0;
}

void StorePayload(const CFieldDefinition* definition, int unbound, const std::vector<std::uint64_t>& values,
                  const std::vector<std::uint64_t>& masks, std::vector<std::uint64_t>& outValues,
                  std::vector<std::uint64_t>& outMasks)
{
    const std::size_t n = PayloadWordCount(definition, unbound);
    const std::uint64_t cut = WidthMask(PayloadWordBits(definition, unbound));
    // The outputs are cleared before the inputs are read, so the same vector must not be passed as
    // both.
    outValues.assign(n, 0);
    outMasks.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        // Surplus input is ignored, and missing elements become 0.
        outValues[i] = i < values.size() ? values[i] & cut : 0;
        outMasks[i] = i < masks.size() ? masks[i] & cut : 0;
    }
}

void NarrowPayload(bool wideWords, const std::vector<std::uint64_t>& words, std::vector<std::uint32_t>& out)
{
    out.clear();
    for (const std::uint64_t w : words) {
        // The low half goes first: 0x1122334455667788 gives 0x55667788, then 0x11223344.
        out.push_back(static_cast<std::uint32_t>(w));
        if (wideWords)
            out.push_back(static_cast<std::uint32_t>(w >> 32));
    }
}

} // namespace fieldpattern
