/*
 * Formats and edits an attribute that belongs to split completions alone, leaving the rules for
 * both to the shared split-attribute helpers.
 */
#include "model/pcix/CSCEFieldDefinition.h"

#include "model/pcix/SplitCompletion.h"

int CSCEFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return pcix::UpdateSplitAttribute(*this, field, fields);
}

int CSCEFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return pcix::UpdateSplitAttribute(*this, field, fields);
}

int CSCEFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                    const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CBinFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    // The helper gets the finished digit, so it has to run after the base class.
    pcix::FormatSplitAttribute(*this, text, sample, mode);
    return 1;
}
