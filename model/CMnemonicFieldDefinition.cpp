/*
 * Shows and parses a field by the names of its values, with binary digits as the fallback. Sample
 * values are matched under each name's mask, while patterns need the exact value and mask to be
 * shown by name. ParsePattern ends in FormatPattern, so typed text is brought into the same form
 * that stored patterns are shown in.
 */
#include "model/CMnemonicFieldDefinition.h"

#include "model/FieldText.h"

#include <algorithm>

int CMnemonicFieldDefinition::GetDisplayWidth() const
{
    // The fallback prints one character per bit, so the full bit count is reserved here, not the
    // hexadecimal digit count.
    return std::max({static_cast<int>(GetName().size()), GetBitCount(), mnemonics_.MaxNameLength()});
}

void CMnemonicFieldDefinition::GetMnemonicList(std::vector<std::string>& list, bool withPatterns)
{
    const int width = GetBitCount();
    // Fields wider than 64 bits pass an empty filler instead of a row of x.
    mnemonics_.AppendList(
        list, withPatterns,
        [width](std::uint64_t v, std::uint64_t m) { return fieldtext::BinaryPattern(v, m, width); },
        width <= 64 ? std::string(static_cast<std::size_t>(width), 'x') : std::string());
}

int CMnemonicFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t,
                                          const CAddrMnemonicArray*, const DecodeContext* context, SampleWords)
{
    const std::uint64_t value = ExtractValue(sample, context, 0);
    // 1 reports that text holds a name; 0 below reports plain binary digits, also when mode lacks
    // kModeDecode.
    if ((mode & kModeDecode) && mnemonics_.MatchValue(value, text))
        return 1;
    text = fieldtext::BinaryValue(value, GetBitCount());
    return 0;
}

void CMnemonicFieldDefinition::ParsePattern(std::string& text, std::uint64_t& value, std::uint64_t& maskOrHigh,
                                            int& negate, int& range, int& edge, int& fullWidth, int& seqCode)
{
    edge = 0;
    if (!mnemonics_.MatchText(text, value, maskOrHigh, negate)) {
        // The loop only sets bits, so old contents of value and mask must be cleared first.
        value = maskOrHigh = 0;
        negate = 0;
        const int width = ValueBits();
        int k = 0;
        // Reads from the right, the last character being bit 0. Each character uses up one
        // position, and one that is neither 0 nor 1 leaves its mask bit clear: "1x0" gives value 4
        // (100) and mask 5 (101). Characters beyond the field width are not read.
        for (std::size_t i = text.size(); i > 0 && k < width; ++k) {
            const char c = text[--i];
            if (c == '0' || c == '1') {
                maskOrHigh |= std::uint64_t(1) << k;
                if (c == '1')
                    value |= std::uint64_t(1) << k;
            } else if (c == '!' && i == 0) {
                negate = 1;
            }
        }
    }
    // Style 0 allows names, so digits typed for a value and mask that carry a name come back as
    // that name.
    text = FormatPattern(value, maskOrHigh, 0, negate, range, edge, fullWidth, seqCode);
}

const std::string& CMnemonicFieldDefinition::FormatPattern(std::uint64_t value, std::uint64_t maskOrHigh, int style,
                                                           int negate, int, int, int, int)
{
    std::string& out = PatternBuffer();
    // kStyleNumbers forces digits even where a name exists; otherwise MatchPattern has already put
    // the name into out.
    if ((style & kStyleNumbers) || !mnemonics_.MatchPattern(value, maskOrHigh, out))
        out = fieldtext::BinaryPattern(value, maskOrHigh, GetBitCount());
    // The sign goes in last because either branch above replaces the buffer's contents.
    if (negate)
        out.insert(out.begin(), '!');
    return out;
}

void CMnemonicFieldDefinition::Init(std::uint32_t flags, const std::string& name, const std::string& description,
                                    const std::vector<std::uint16_t>& positions,
                                    const CMnemonicFieldValueArray& mnemonics)
{
    InitFields(flags, name, description, positions);
    mnemonics_.Assign(mnemonics);
}
