/*
 * Formats a sample's bus word as hex first and then decides from the State sub-field what may
 * stay: dual-address phases keep the plain digits, the address phase comes next, and the rest is
 * treated as data. Undecoded modes stop after the hex step.
 */
#include "model/parallel/CPCIADFieldDefinition.h"

#include "model/parallel/PciDecode.h"

int CPCIADFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                       const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                       SampleWords related)
{
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, context, {});
    if (!(mode & kModeDecode))
        return 1;
    const std::uint64_t state = pci::SubFieldValue(*this, 0, sample);
    const std::uint64_t command = pci::SubFieldValue(*this, 1, sample) & 0xFF;
    if (pci::IsDacFirstPhase(state) || pci::IsDacSecondPhase(state))
        return 1;
    const bool wide = GetBitCount() == 64;
    if (pci::IsAddressPhase(state)) {
        if (command == pci::kSpecial) {
            text = pci::kDots8;
        } else if (wide) {
            pci::CutTo(text, 8);
            if (mode & 0x20)
                pci::ApplyAddressMnemonic(text, ExtractValue(sample, nullptr, 0) & 0xFFFFFFFFu, command, mnemonics);
        }
        return 1;
    }
    // State bits 5 and 0 are IRDY# and TRDY#, both active low, so data counts when both are 0; a
    // special cycle has no answering target, so IRDY# alone decides.
    const bool dataValid = (state & 0x21) == 0 || (command == pci::kSpecial && (state & 0x20) == 0);
    if (!dataValid) {
        text = pci::kDots8;
        return 1;
    }
    const CFieldDefinition* be = GetSubField(2);
    int lanes = be ? be->GetBitCount() : 0;
    // A definition that is not 64 bits wide uses only half the BE# lanes: 8 enables give 4 lanes.
    if (!wide)
        lanes /= 2;
    pci::BlankByteLanes(text, pci::SubFieldValue(*this, 2, sample) & 0xFF, lanes);
    if (wide && pci::SubFieldValue(*this, 3, sample) == 0)
        pci::CutTo(text, static_cast<std::size_t>(lanes));
    return 1;
}
