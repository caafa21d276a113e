/*
 * Shows the completer ID as hexadecimal digits, a mnemonic or dots, and builds its value and
 * pattern tooltips. Edits follow the shared kCompleterId rule.
 */
#include "model/pcix/CCompIDFieldDefinition.h"

#include "model/pcix/AttributeFields.h"
#include "model/pcix/SplitCompletion.h"

int CCompIDFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return pcix::UpdateAttributeField(*this, field, fields, pcix::AttributeRule::kCompleterId);
}

int CCompIDFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return pcix::UpdateAttributeField(*this, field, fields, pcix::AttributeRule::kCompleterId);
}

int CCompIDFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                        const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    if (!(mode & kModeDecode))
        return 1;
    // The mnemonic is looked up by the low 16 bits of the value. It comes before the dots so that
    // they replace it where the ID has no meaning.
    if (mode & pcix::kModeMnemonics)
        pcix::ApplySpaceMnemonic(text, ExtractValue(sample, nullptr, 0) & 0xFFFF, 3, mnemonics);
    pcix::DotAttributeField(*this, text, sample, mode, pcix::AttributeRule::kCompleterId);
    return 1;
}

int CCompIDFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                            const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                            SampleWords related)
{
    std::string shown;
    // The exclusive or flips both bits, so the tooltip shows the form the cell does not: a mode
    // with both set gives plain digits, one with neither gives the decoded text.
    const int result = FormatValue(shown, sample, mode ^ (kModeDecode | pcix::kModeMnemonics), factor, mnemonics,
                                   context, related);
    // When the flipped mode yields dots, they are shown alone, since a table would break down an
    // ID that has no meaning here.
    text = shown == "...." ? shown : pcix::IdValueTable("Completor", shown, ExtractValue(sample, nullptr, 0));
    return result;
}

void CCompIDFieldDefinition::GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t maskOrHigh,
                                               int, int, int, int, const CFieldArray*,
                                               const CAddrMnemonicArray* mnemonics)
{
    // The table depends only on the value, the mask or upper bound, and the mnemonics; the other
    // arguments are ignored.
    text = pcix::IdPatternTable(*this, value, maskOrHigh, mnemonics);
}
