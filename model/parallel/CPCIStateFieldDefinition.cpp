/*
 * Links the chosen bus state to the fields that make sense in it, and shows a sampled state by
 * name. Both update overrides run one template over the four related fields; it stops early when
 * the field has no definition and skips a related field that is absent.
 */
#include "model/parallel/CPCIStateFieldDefinition.h"

#include "model/parallel/PatternFieldAccess.h"

template <class Field, class Fields>
int CPCIStateFieldDefinition::UpdateRelated(Field& field, Fields& fields)
{
    const std::string text = field.GetText(0);
    const CFieldDefinition* own = patternaccess::Definition(field);
    if (!own)
        return 1;
    // Cleared flags of Address, Data, Command and BE# by the chosen state.
    bool cleared[4] = {false, false, false, false};
    if (text == ".........")
        cleared[0] = cleared[1] = cleared[2] = cleared[3] = true;
    else if (text == "AddrL")
        cleared[1] = cleared[2] = cleared[3] = true;
    else if (text == "Addr" || text == "AddrH")
        cleared[1] = cleared[3] = true;
    for (int i = 0; i < 4; ++i) {
        auto* related = patternaccess::Related(*own, fields, i);
        if (!related)
            continue;
        // The flag is written for false as well, so going from the idle state to a data state
        // brings the fields back.
        related->SetCleared(cleared[i]);
        if (text == "xxxxxxxxx")
            related->ParseText("");
    }
    return 1;
}

int CPCIStateFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return UpdateRelated(field, fields);
}

int CPCIStateFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return UpdateRelated(field, fields);
}

int CPCIStateFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                          const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                          SampleWords related)
{
    // Character k of the binary text is bit 8 - k, so index 2 is FRAME# and index 7 is STOP#: an
    // unnamed 011111101 becomes a dot. The length test keeps a shorter mnemonic from being indexed
    // past its end.
    CMnemonicFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, context, related);
    // No mnemonic matched (the binary digits): FRAME# high and STOP# low.
    if ((mode & kModeDecode) && text.size() >= 9 && text[2] == '1' && text[7] == '0')
        text = ".";
    return 1;
}
