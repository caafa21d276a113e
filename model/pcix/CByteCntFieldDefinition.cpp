/*
 * Formats the count in hexadecimal and then applies the shared kByteCount rule, the same rule that
 * couples edits in search and pattern fields.
 */
#include "model/pcix/CByteCntFieldDefinition.h"

#include "model/pcix/AttributeFields.h"

int CByteCntFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return pcix::UpdateAttributeField(*this, field, fields, pcix::AttributeRule::kByteCount);
}

int CByteCntFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return pcix::UpdateAttributeField(*this, field, fields, pcix::AttributeRule::kByteCount);
}

int CByteCntFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                         const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    // The dots replace the finished hexadecimal text, so this comes after the base call. Without
    // decoding the digits stay.
    pcix::DotAttributeField(*this, text, sample, mode, pcix::AttributeRule::kByteCount);
    return 1;
}
