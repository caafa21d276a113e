/*
 * Formats the transaction address, builds its tooltips and passes pattern edits on to the shared
 * address helper. The command decides what the address bits mean: a plain address, the lower
 * address bits of a split completion, or nothing worth showing. The value tooltip reuses
 * FormatValue with a changed mode and adds a breakdown for configuration accesses. The pattern
 * tooltip works from the value range of the pattern instead of a sample.
 */
#include "model/pcix/CPCIXAdrFieldDefinition.h"

#include "model/parallel/PatternFieldAccess.h"
#include "model/pcix/PcixDecode.h"
#include "platform/Text.h"
#include "model/CAddrMnemonic.h"

namespace {

// A missing field reads as 0, so callers that must tell the two apart check the pointer
// themselves.
std::uint64_t PatternValue(const CField* field) { return field ? field->Pattern().value : 0; }

} // namespace

int CPCIXAdrFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return patternaccess::UpdateAddressRelated(*this, field, fields);
}

int CPCIXAdrFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return patternaccess::UpdateAddressRelated(*this, field, fields);
}

int CPCIXAdrFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                         const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    using namespace pcix;
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    std::uint64_t a64 = 0, command = 0, state = 0;
    if (!SubValue(*this, 0, sample, a64) || !SubValue(*this, 1, sample, command) || !SubValue(*this, 2, sample, state))
        return 1;
    a64 &= 0xFF;
    if (!(mode & kModeDecode)) {
        // Undecoded tooltips drop to eight digits for a 32-bit address, while other undecoded
        // output keeps the full width.
        if ((mode & kModeToolTip) && a64 == 0)
            pci::CutTo(text, 8);
        return 1;
    }
    command &= 0xFF;
    std::uint64_t address = ExtractValue(sample, nullptr, 0);
    // Idle is tested before the command is used to interpret the address, so such a clock shows
    // dots whatever command it holds. A split completion shows bits 6:0 only: 0x1C5 & 0x7F is
    // 0x45, giving "......45".
    if (IsIdle(state) || command == kIntAck || command == kSpecial) {
        text = pci::kDots8;
    } else if (command == kSplitCompletion) {
        // The completion's lower address bits.
        text = plat::Format("......%02lX", static_cast<unsigned long>(address & 0x7F));
    } else {
        // Text and number are narrowed together, so the mnemonic lookup works on the same 32 bits
        // that the cell shows.
        if (a64 == 0) {
            pci::CutTo(text, 8);
            address &= 0xFFFFFFFFu;
        }
        if (mode & kModeMnemonics)
            ApplyAddressMnemonic(text, address, command, mnemonics);
    }
    return 1;
}

int CPCIXAdrFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                             const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                             SampleWords related)
{
    // With mnemonics when the cell shows none, the plain address when it does.
    std::string shown;
    // The OR forces decoding on and the XOR flips the mnemonic bit alone. A cell formatted with
    // mnemonics thus gets the plain address in its tooltip, and a plain cell gets the mnemonic.
    const int result =
        FormatValue(shown, sample, (mode | kModeDecode) ^ pcix::kModeMnemonics, factor, mnemonics, context, related);
    text = shown;
    std::uint64_t command = 0;
    // Dots mean there is no address to break down, so they are returned as the whole tooltip.
    if (shown == pci::kDots8 || !pcix::SubValue(*this, 1, sample, command))
        return result;
    command &= 0xFF;
    const auto v = static_cast<std::uint32_t>(ExtractValue(sample, nullptr, 0));
    // Only configuration accesses with address bit 1 clear go on to the breakdown, so low bits 00
    // and 01 both pass while 10 and 11 keep the text above.
    if ((command != pcix::kConfigRead && command != pcix::kConfigWrite) || (v & 0x2))
        return result;
    // PCI-X carries the IDSEL line from AD16 up.
    text = pci::ConfigAddressToolTip(v, shown, (mode & pcix::kModeMnemonics) || shown.find(':') != std::string::npos,
                                     16);
    return result;
}

void CPCIXAdrFieldDefinition::GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t maskOrHigh,
                                                int negate, int range, int, int fullWidth, const CFieldArray* fields,
                                                const CAddrMnemonicArray* mnemonics)
{
    text.clear();
    // A negated pattern matches everything outside its value, so it has no single range to name.
    if (negate || !fields)
        return;
    std::uint64_t low = 0, high = 0;
    if (!pci::PatternAddressRange(value, maskOrHigh, range, fullWidth, low, high))
        return;
    // Without a command the address space is unknown, and the tooltip stays empty.
    const CField* commandField = FindSubField(*fields, 1);
    if (!commandField)
        return;
    const std::uint64_t command = PatternValue(commandField) & 0xFF;
    const std::uint64_t state = PatternValue(FindSubField(*fields, 0));
    // Interrupt acknowledge and special cycles carry no usable address, and a split completion
    // carries transaction IDs in its place, so none of them is looked up.
    if (pcix::IsIdle(state) || command == pcix::kIntAck || command == pcix::kSpecial ||
        command == pcix::kSplitCompletion)
        return;
    // The low end of the range selects the address space for the whole range.
    text = pci::RangeMnemonicText(low, high, range != 0, pcix::MnemonicSpace(command, low), mnemonics,
                                  &CAddrMnemonic::GetKind);
}
