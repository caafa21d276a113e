#include "model/vme/CVMEA310FieldDefinition.h"

#include "model/parallel/PatternFieldAccess.h"

namespace {

// Bits 31-1 only: A0 is always 0 on the bus.
constexpr std::uint64_t kAddressBits = 0xFFFFFFFEu;

// Writes the pattern back without A0 and bits 32-63; the event-pattern form
// resets the compare word, the search form keeps it.
template <class Field>
void DropA0(Field& field, bool keepCompare)
{
    const FieldPattern p = field.Pattern();
    field.SetPattern(p.value & kAddressBits, p.mask, p.high & kAddressBits, p.negate, p.range, p.edge,
                     keepCompare ? p.seqCode : 0);
}

} // namespace

int CVMEA310FieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray&)
{
    DropA0(field, true);
    return 1;
}

int CVMEA310FieldDefinition::UpdateRelatedField(CField& field, CFieldArray&)
{
    DropA0(field, false);
    return 1;
}

int CVMEA310FieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                         const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    return CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
}
