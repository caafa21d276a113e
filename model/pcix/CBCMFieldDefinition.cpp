/*
 * Formats the bit in binary and passes the result to the split completion helpers, which also
 * handle edits of search and pattern fields alike.
 */
#include "model/pcix/CBCMFieldDefinition.h"

#include "model/pcix/SplitCompletion.h"

int CBCMFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return pcix::UpdateSplitAttribute(*this, field, fields);
}

int CBCMFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return pcix::UpdateSplitAttribute(*this, field, fields);
}

int CBCMFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                    const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CBinFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    // The helper receives the text already formatted, so the base call must come first.
    pcix::FormatSplitAttribute(*this, text, sample, mode);
    return 1;
}
