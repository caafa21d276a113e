/*
 * Shows the data size as a mnemonic where it has a meaning, and lets an entered size choose the
 * width of the Data pattern. Formatting depends on AS*, AM/XAM and Iack of the same sample, while
 * the update overrides look only at the entered text and the Data field.
 */
#include "model/vme/CVMESizeFieldDefinition.h"

#include "model/parallel/PatternFieldAccess.h"
#include "model/pcix/PcixDecode.h"
#include "model/vme/VmeDecode.h"

namespace {

// "D64" makes the Data pattern 64 bits wide, any other given size 32 bits.
template <class Field, class Fields>
int UpdateCoupling(const CFieldDefinition& d, Field& field, Fields& fields)
{
    using namespace patternaccess;
    auto* data = Related(d, fields, 0);
    const std::string text = field.GetText(0);
    if (!data)
        return 1;
    if (text == "D64")
        SetFullWidth(data, 1);
    else if (!IsAllDontCare(text, &d))
        SetFullWidth(data, 0);
    return 1;
}

} // namespace

int CVMESizeFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return UpdateCoupling(*this, field, fields);
}

int CVMESizeFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return UpdateCoupling(*this, field, fields);
}

int CVMESizeFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                         const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CMnemonicFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    std::uint64_t as = 0, amXam = 0, iack = 0;
    // All three sub-fields must be readable; otherwise the plain mnemonic stays.
    if (!(mode & kModeDecode) || !pcix::SubValue(*this, 1, sample, as) || !pcix::SubValue(*this, 2, sample, amXam) ||
        !pcix::SubValue(*this, 3, sample, iack))
        return 1;
    if (as == 1)
        text = "...";
    else if (!vme::IsInterruptAcknowledge(iack) && vme::Is2eCycle(amXam) &&
             (ExtractValue(sample, nullptr, 0) & 0x30) == 0)
        text = "...";
    return 1;
}
