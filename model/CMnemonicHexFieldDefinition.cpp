/*
 * Puts value names in front of the hexadecimal kind. Formatting, parsing and pattern output each
 * try mnemonics_ first and pass the work to CHexFieldDefinition on a miss. Because FormatPattern
 * is virtual, the base class's ParsePattern also renders through the override here, so typed
 * digits can come back as a name.
 */
#include "model/CMnemonicHexFieldDefinition.h"

#include "model/FieldText.h"

#include <algorithm>

int CMnemonicHexFieldDefinition::GetDisplayWidth() const
{
    return std::max({static_cast<int>(GetName().size()), (GetBitCount() + 3) / 4, mnemonics_.MaxNameLength()});
}

void CMnemonicHexFieldDefinition::GetMnemonicList(std::vector<std::string>& list, bool withPatterns)
{
    // The qualified call goes round the override in this class, which would return the name again
    // instead of its digits. fullWidth is 1 so that the upper half of the field is not cut off.
    // The filler has one x per hexadecimal digit.
    mnemonics_.AppendList(
        list, withPatterns,
        [this](std::uint64_t v, std::uint64_t m) {
            return CHexFieldDefinition::FormatPattern(v, m, kStyleBinaryGroups, 0, 0, 0, 1, 2);
        },
        std::string(static_cast<std::size_t>((GetBitCount() + 3) / 4), 'x'));
}

int CMnemonicHexFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                             const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                             SampleWords related)
{
    // The base class returns 1 as well, so unlike in the binary mnemonic kinds the result does not
    // tell a name from digits.
    if ((mode & kModeDecode) && mnemonics_.MatchValue(ExtractValue(sample, context, 0), text))
        return 1;
    return CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, context, related);
}

void CMnemonicHexFieldDefinition::ParsePattern(std::string& text, std::uint64_t& value, std::uint64_t& maskOrHigh,
                                               int& negate, int& range, int& edge, int& fullWidth, int& seqCode)
{
    edge = 0;
    // On a miss the base class parses and already renders text. On a match only value, mask and
    // negate are set, and the final FormatPattern call does the rendering with the caller's other
    // settings.
    if (!mnemonics_.MatchText(text, value, maskOrHigh, negate))
        CHexFieldDefinition::ParsePattern(text, value, maskOrHigh, negate, range, edge, fullWidth, seqCode);
    text = FormatPattern(value, maskOrHigh, 0, negate, range, edge, fullWidth, seqCode);
}

const std::string& CMnemonicHexFieldDefinition::FormatPattern(std::uint64_t value, std::uint64_t maskOrHigh,
                                                              int style, int negate, int range, int edge,
                                                              int fullWidth, int seqCode)
{
    std::string& out = PatternBuffer();
    // Names are skipped under kStyleNumbers. On a miss the base class fills the pattern buffer
    // itself, including the sign.
    if (!(style & kStyleNumbers) && mnemonics_.MatchPattern(value, maskOrHigh, out)) {
        // The base class adds "!" only to text it builds, so a name has to get its sign here.
        if (negate)
            out.insert(out.begin(), '!');
        return out;
    }
    return CHexFieldDefinition::FormatPattern(value, maskOrHigh, style, negate, range, edge, fullWidth, seqCode);
}

void CMnemonicHexFieldDefinition::Init(std::uint32_t flags, const std::string& name, const std::string& description,
                                       const std::vector<std::uint16_t>& positions,
                                       const CMnemonicFieldValueArray& mnemonics)
{
    // This is all that the hexadecimal Init does, so calling InitFields directly leaves no base
    // setup out.
    InitFields(flags, name, description, positions);
    mnemonics_.Assign(mnemonics);
}
