/*
 * Shows a binary field by value name and leaves the rest to CBinFieldDefinition. Formatting and
 * parsing both ask mnemonics_ first and go to the base class only on a miss, so Init has to fill
 * the names before any can match.
 */
#include "model/CMnemonicBinFieldDefinition.h"

#include "model/FieldText.h"

#include <algorithm>

int CMnemonicBinFieldDefinition::GetDisplayWidth() const
{
    return std::max({static_cast<int>(GetName().size()), (GetBitCount() + 3) / 4, mnemonics_.MaxNameLength()});
}

void CMnemonicBinFieldDefinition::GetMnemonicList(std::vector<std::string>& list, bool withPatterns)
{
    const int width = GetBitCount();
    // The row of x stops at 64 characters, the number of bits a 64-bit value can hold.
    mnemonics_.AppendList(
        list, withPatterns,
        [width](std::uint64_t v, std::uint64_t m) { return fieldtext::BinaryPattern(v, m, width); },
        std::string(static_cast<std::size_t>(std::min(width, 64)), 'x'));
}

int CMnemonicBinFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                             const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                             SampleWords related)
{
    // Names are tried only when mode contains kModeDecode. The result tells the caller which form
    // it got: 1 for a name, 0 for the base class's text, whose own result is dropped.
    if ((mode & kModeDecode) && mnemonics_.MatchValue(ExtractValue(sample, context, 0), text))
        return 1;
    CBinFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, context, related);
    return 0;
}

void CMnemonicBinFieldDefinition::ParsePattern(std::string& text, std::uint64_t& value, std::uint64_t& maskOrHigh,
                                               int& negate, int& range, int& edge, int& fullWidth, int& seqCode)
{
    edge = 0;
    // A matching name sets value, mask and negate only; range, fullWidth and seqCode go on to
    // FormatPattern as the caller passed them.
    if (!mnemonics_.MatchText(text, value, maskOrHigh, negate))
        CBinFieldDefinition::ParsePattern(text, value, maskOrHigh, negate, range, edge, fullWidth, seqCode);
    // Needed for the name path, where text still holds the typed name and has to be replaced by
    // the rendered pattern.
    text = FormatPattern(value, maskOrHigh, 0, negate, range, edge, fullWidth, seqCode);
}

void CMnemonicBinFieldDefinition::Init(std::uint32_t flags, const std::string& name, const std::string& description,
                                       const std::vector<std::uint16_t>& positions,
                                       const CMnemonicFieldValueArray& mnemonics)
{
    InitFields(flags, name, description, positions);
    mnemonics_.Assign(mnemonics);
}
