/*
 * Formats the byte enables in binary and then applies the shared kDwordEnables rule. Search and
 * pattern fields go through the same template, so an edit has the same effects in both.
 */
#include "model/pcix/CAttrBEFieldDefinition.h"

#include "model/pcix/AttributeFields.h"

int CAttrBEFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return pcix::UpdateAttributeField(*this, field, fields, pcix::AttributeRule::kDwordEnables);
}

int CAttrBEFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return pcix::UpdateAttributeField(*this, field, fields, pcix::AttributeRule::kDwordEnables);
}

int CAttrBEFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                        const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CBinFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    // This has to follow the base call, which writes the text that the dots replace.
    pcix::DotAttributeField(*this, text, sample, mode, pcix::AttributeRule::kDwordEnables);
    return 1;
}
