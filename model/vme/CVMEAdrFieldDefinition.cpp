/*
 * Shows a VME address at the width its address modifier implies and keeps the interrupt
 * acknowledge pattern in step with an entered address. FormatValue starts from the plain
 * hexadecimal text and replaces it only in decode mode, when the IACK, AM/XAM and size sub-fields
 * (0, 1 and 2) can all be read. Both update methods share one template, since event and search
 * patterns need the same coupling.
 */
#include "model/vme/CVMEAdrFieldDefinition.h"

#include "model/parallel/PatternFieldAccess.h"
#include "model/pcix/PcixDecode.h"
#include "model/vme/VmeDecode.h"
#include "platform/Text.h"

namespace {

// Address spaces of the mnemonics.
enum : std::uint32_t { kA16 = 0, kA24 = 1, kA32 = 2, kA40 = 3, kA64 = 4 };

// Hexadecimal digits shown and the space for an AM/XAM value.
void AddressWidth(std::uint64_t amXam, int& digits, std::uint32_t& space)
{
    const std::uint64_t am = vme::AddressModifier(amXam), xam = vme::ExtendedModifier(amXam);
    const bool xam1 = xam == 0x01 || xam == 0x11 || xam == 0x21;
    const bool xam2 = xam == 0x02 || xam == 0x12 || xam == 0x22;
    if (am == 0x00 || am == 0x01 || am == 0x03 || am == 0x04) {
        digits = 16, space = kA64;
    } else if (am == 0x02 || (am >= 0x05 && am <= 0x1F)) {
        digits = 8, space = kA32;
    } else if (am == 0x20 || am == 0x21) {
        // These two modifiers leave the width to the XAM code. Codes ending in 1 give 8 digits;
        // those ending in 2 give 16 digits for 0x20 and 10 for 0x21. Other codes show all 16
        // digits but look mnemonics up in the A32 space.
        if (xam1)
            digits = 8, space = kA32;
        else if (xam2)
            am == 0x20 ? (digits = 16, space = kA64) : (digits = 10, space = kA40);
        else
            digits = 16, space = kA32;
    } else if (am >= 0x22 && am <= 0x2E) {
        digits = 4, space = kA16;
    } else if (am == 0x34 || am == 0x35 || am == 0x37) {
        digits = 10, space = kA40;
    } else {
        digits = 6, space = kA24;   // 0x2F (CR/CSR) - 0x33, 0x36, 0x38 - 0x3F
    }
}

// An entered address keeps the Iack field's A03-A01 (sub-field 0) in step.
template <class Field, class Fields>
int UpdateCoupling(const CFieldDefinition& d, Field& field, Fields& fields)
{
    using namespace patternaccess;
    auto* iack = Related(d, fields, 0);
    // An acknowledge pattern that is entirely don't-care is left alone, so entering an address
    // does not start to constrain it.
    if (!iack || Text(iack) == "xxxx")
        return 1;
    const FieldPattern& own = field.Pattern();
    const FieldPattern& ip = iack->Pattern();
    std::string text = "xxxx";   // IACK*, A03, A02, A01
    if (ip.mask & 0x8)
        text[0] = (ip.value & 0x8) ? '1' : '0';
    // Address bit 3 goes to character 1 and bit 1 to character 3. With IACK* at 0 and address 0x0A
    // fully specified, the text becomes "0101"; an address bit outside the mask stays x.
    for (int bit = 3; bit >= 1; --bit)
        if ((own.mask >> bit) & 1)
            text[static_cast<std::size_t>(4 - bit)] = ((own.value >> bit) & 1) ? '1' : '0';
    iack->ParseText(text);
    patternaccess::Update(*iack, fields);
    return 1;
}

} // namespace

int CVMEAdrFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return UpdateCoupling(*this, field, fields);
}

int CVMEAdrFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return UpdateCoupling(*this, field, fields);
}

int CVMEAdrFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                        const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    std::uint64_t iack = 0, amXam = 0, size = 0;
    if (!(mode & kModeDecode) || !pcix::SubValue(*this, 0, sample, iack) || !pcix::SubValue(*this, 1, sample, amXam) ||
        !pcix::SubValue(*this, 2, sample, size))
        return 1;
    std::uint64_t value = ExtractValue(sample, nullptr, 0);
    // In an acknowledge cycle A03-A01 carry the interrupt level, so 0x06 shows as IACK=3 and no
    // width or mnemonic applies.
    if (vme::IsInterruptAcknowledge(iack)) {
        text = plat::Format("IACK=%d", static_cast<int>((value >> 1) & 7));
        return 1;
    }
    int digits = 16;
    std::uint32_t space = kA64;
    AddressWidth(amXam, digits, space);
    // Sixteen digits need their own case because shifting a 64-bit number by 64 is undefined. Six
    // digits give the mask 0xFFFFFF.
    const std::uint64_t kept = digits < 16 ? (std::uint64_t(1) << (4 * digits)) - 1 : ~std::uint64_t(0);
    value &= kept;
    // The second masking handles the wrap: address 0 at six digits becomes FFFFFF instead of a
    // 64-bit value.
    if (size == 0x08)
        value = (value - 1) & kept;   // UNAL2 names the first byte accessed
    text = plat::Format("%0*llX", digits, static_cast<unsigned long long>(value));
    if (text.size() > static_cast<std::size_t>(digits))
        pci::CutTo(text, static_cast<std::size_t>(digits));
    if (mode & pcix::kModeMnemonics)
        pcix::ApplySpaceMnemonic(text, value, space, mnemonics);
    return 1;
}

// Decode mode is forced on because FormatValue returns the plain hexadecimal text without it and
// would never reach the mnemonic step.
int CVMEAdrFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                            const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                            SampleWords related)
{
    // The plain address shows its mnemonic and the other way round.
    return FormatValue(text, sample, (mode | kModeDecode) ^ pcix::kModeMnemonics, factor, mnemonics, context, related);
}
