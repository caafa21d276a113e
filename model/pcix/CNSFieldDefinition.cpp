/*
 * Formats and edits one attribute bit through the shared attribute helpers. Both update paths and
 * the formatter pass the same rule, so the pattern side and the trace side treat the bit alike.
 */
#include "model/pcix/CNSFieldDefinition.h"

#include "model/pcix/AttributeFields.h"

int CNSFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return pcix::UpdateAttributeField(*this, field, fields, pcix::AttributeRule::kNoSnoop);
}

int CNSFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return pcix::UpdateAttributeField(*this, field, fields, pcix::AttributeRule::kNoSnoop);
}

int CNSFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                    const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CBinFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    // Runs after the base class because it may replace the digit just written.
    pcix::DotAttributeField(*this, text, sample, mode, pcix::AttributeRule::kNoSnoop);
    return 1;
}
