/*
 * Shows the address in trace cells, trace tooltips and pattern tooltips, leaving out bus states
 * and commands that carry no address. The trace tooltip is built by running FormatValue again with
 * the mnemonic flag flipped, so both share the same dots and the same cut to 8 digits. The two
 * pattern updates hand over to a shared routine. Sub-field numbers differ by side: State is 2 for
 * a trace sample but 0 for a pattern.
 */
#include "model/parallel/CPCIAdrFieldDefinition.h"

#include "model/parallel/PatternFieldAccess.h"
#include "model/parallel/PciDecode.h"
#include "platform/Text.h"
#include "model/CAddrMnemonic.h"

namespace {

// The pattern field bound to sub-field i of `definition`, or null.
const CField* PatternFieldOf(const CFieldDefinition& definition, const CFieldArray* fields, int i)
{
    return fields ? definition.FindSubField(*fields, i) : nullptr;
}

// Only the value is kept; the mask is dropped, so a caller cannot tell a don't-care bit from a set
// or cleared one.
std::uint64_t PatternValue(const CField& field)
{
    std::uint64_t value = 0, mask = 0, high = 0;
    int negate = 0, range = 0, option = 0;
    field.GetPattern(value, mask, high, negate, range, option);
    return value;
}

} // namespace

int CPCIAdrFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return patternaccess::UpdateAddressRelated(*this, field, fields);
}

int CPCIAdrFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return patternaccess::UpdateAddressRelated(*this, field, fields);
}

int CPCIAdrFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                        SampleWords related)
{
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, context, {});
    const std::uint64_t a64 = pci::SubFieldValue(*this, 0, sample) & 0xFF;
    if (!(mode & kModeDecode)) {
        if ((mode & kModeToolTip) && a64 == 0)
            pci::CutTo(text, 8);
        return 1;
    }
    const std::uint64_t command = pci::SubFieldValue(*this, 1, sample) & 0xFF;
    const std::uint64_t state = pci::SubFieldValue(*this, 2, sample);
    if (pci::IsIdle(state) || command == pci::kIntAck || command == pci::kSpecial) {
        text = pci::kDots8;
        return 1;
    }
    std::uint64_t address = ExtractValue(sample, nullptr, 0);
    if (a64 == 0) {
        pci::CutTo(text, 8);
        // The upper half must go from the number as well as from the text, or the mnemonic lookup
        // would see bits that a 32-bit address does not have.
        address &= 0xFFFFFFFFu;
    }
    if (mode & 0x20)
        pci::ApplyAddressMnemonic(text, address, command, mnemonics);
    return 1;
}

int CPCIAdrFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                            const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                            SampleWords related)
{
    // The tooltip shows the address with mnemonics when the cell shows it
    // without, and the plain address when the cell shows the mnemonic.
    std::string shown;
    // Decoding is forced on, so an idle bus gives dots here even for an undecoded cell, and the
    // test below can stop there.
    const int result = FormatValue(shown, sample, (mode | kModeDecode) ^ 0x20, factor, mnemonics, context, related);
    text = shown;
    if (shown == pci::kDots8)
        return result;
    const std::uint64_t command = pci::SubFieldValue(*this, 1, sample) & 0xFF;
    const auto v = static_cast<std::uint32_t>(ExtractValue(sample, nullptr, 0));
    // The two lowest address bits give the configuration type, 00 or 01; with bit 1 set it is
    // neither, so an address ending in 10 keeps the text from above while one ending in 01 is
    // decoded.
    if ((command != pci::kConfigRead && command != pci::kConfigWrite) || (v & 0x2))
        return result;
    text = pci::ConfigAddressToolTip(v, shown, (mode & 0x20) || shown.find(':') != std::string::npos, 11);
    return result;
}

void CPCIAdrFieldDefinition::GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t maskOrHigh,
                                               int negate, int range, int edge, int fullWidth,
                                               const CFieldArray* fields, const CAddrMnemonicArray* mnemonics)
{
    // Cleared first, so each early return below leaves an empty tooltip: a negated pattern, no
    // usable range, no command field, an idle state or a command without an address.
    text.clear();
    if (negate)
        return;
    std::uint64_t low = 0, high = 0;
    if (!pci::PatternAddressRange(value, maskOrHigh, range, fullWidth, low, high))
        return;
    // The command is required because it helps to choose the mnemonic space; a missing State field
    // merely counts as 0.
    const CField* commandField = PatternFieldOf(*this, fields, 1);
    if (!commandField)
        return;
    const std::uint64_t command = PatternValue(*commandField) & 0xFF;
    const CField* stateField = PatternFieldOf(*this, fields, 0);
    const std::uint64_t state = stateField ? PatternValue(*stateField) : 0;
    if (pci::IsIdle(state) || command == pci::kIntAck || command == pci::kSpecial)
        return;
    // The space is chosen from the low end alone, even when the pattern is a range.
    text = pci::RangeMnemonicText(low, high, range != 0, pci::MnemonicSpace(command, low), mnemonics,
                                  &CAddrMnemonic::GetSpace);
}
