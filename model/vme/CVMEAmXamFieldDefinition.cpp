/*
 * Shows the AM/XAM value as a mnemonic and passes the consequences of an entered modifier on to
 * the Address and Data patterns. Both update overrides run one template, so search fields and
 * ordinary pattern fields follow the same width rules. Formatting is separate: it reads AS* and
 * Iack from the same sample and touches no pattern.
 */
#include "model/vme/CVMEAmXamFieldDefinition.h"

#include "model/parallel/PatternFieldAccess.h"
#include "model/pcix/PcixDecode.h"
#include "model/vme/VmeDecode.h"

namespace {

bool OneOf(std::uint64_t v, std::initializer_list<std::uint64_t> values)
{
    for (std::uint64_t x : values)
        if (v == x)
            return true;
    return false;
}

// An entered modifier decides whether the Address (sub-field 0) and the Data
// (sub-field 2) patterns are 64 or 32 bits wide.
template <class Field, class Fields>
int UpdateCoupling(const CFieldDefinition& d, Field& field, Fields& fields)
{
    using namespace patternaccess;
    auto* address = Related(d, fields, 0);
    auto* data = Related(d, fields, 2);
    const FieldPattern& p = field.Pattern();
    // A wholly open or negated pattern names no single modifier, so both widths stay as they are.
    if (field.GetText(0) == "xxxx" || p.negate || !address || !data)
        return 1;
    // Bits outside the mask count as 0, so a partly open modifier is judged by its fixed bits
    // alone.
    const std::uint64_t b = p.value & p.mask & 0xFFFF;
    const std::uint64_t am = vme::AddressModifier(b), xam = vme::ExtendedModifier(b);
    // The XAM values listed here are the A32 forms, so 0x2011 (AM 0x20, XAM 0x11) gives a 32-bit
    // address with 64-bit data, while 0x2112 gives a 64-bit address pattern, as A40 needs more
    // than 32 bits, with 32-bit data.
    const bool a64 = OneOf(am, {0x00, 0x01, 0x03, 0x04}) || ((am == 0x20 || am == 0x21) && !OneOf(xam, {0x01, 0x11, 0x21}));
    const bool d64 = OneOf(am, {0x00, 0x08, 0x0C, 0x38, 0x3C}) ||
                     (am == 0x20 && OneOf(xam, {0x01, 0x02, 0x11, 0x12, 0x21, 0x22}));
    SetFullWidth(address, a64 ? 1 : 0);
    SetFullWidth(data, d64 ? 1 : 0);
    return 1;
}

} // namespace

int CVMEAmXamFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return UpdateCoupling(*this, field, fields);
}

int CVMEAmXamFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return UpdateCoupling(*this, field, fields);
}

int CVMEAmXamFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                          const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CMnemonicHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    std::uint64_t as = 0, iack = 0;
    // If AS* or Iack cannot be read, the mnemonic stays.
    if (!(mode & kModeDecode) || !pcix::SubValue(*this, 1, sample, as) || !pcix::SubValue(*this, 3, sample, iack))
        return 1;
    if (as == 1 || vme::IsInterruptAcknowledge(iack))
        text = "...";
    return 1;
}
