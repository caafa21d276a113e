#include "model/CBEFieldDefinition.h"

#include "model/DependentFields.h"
#include "model/CSearchField.h"
#include "model/CField.h"

namespace {

// Pattern text in which the user gave at least one compared bit or a negation.
bool NamesByteEnables(const std::string& text) { return text.find_first_of("01!") != std::string::npos; }

template <class Field, class Array>
int CoupleByteEnables(const CFieldDefinition& definition, Field& field, Array& fields)
{
    if (!NamesByteEnables(field.GetText(0)))
        return 1;
    Field* phase = dependent::FindRelated(definition, fields, 0);
    if (!phase)
        return 1;
    const std::string text = phase->GetText(0);
    if (text == "xxxxxxxxx" || text == "........." || text.find("Addr") != std::string::npos ||
        text.find("Attrib") != std::string::npos)
        phase->ParseText("Data");
    return 1;
}

} // namespace

int CBEFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return CoupleByteEnables(*this, field, fields);
}

int CBEFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return CoupleByteEnables(*this, field, fields);
}

int CBEFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                    SampleWords related)
{
    CBinFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, context, related);
    if (!(mode & kModeDecode))
        return 1;
    const std::uint64_t s = dependent::SubValue(*this, 0, sample);
    const std::uint64_t c = dependent::SubValue(*this, 3, sample);
    if (s & 0x21)
        text = "........";
    else if (c == 0 || (s & 0x77) == 0x37)
        text = dependent::DotNibble(text);
    return 1;
}
