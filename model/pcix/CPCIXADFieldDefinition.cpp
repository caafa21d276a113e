/*
 * Turns the AD value of one clock into text according to the bus phase it was sampled in. The base
 * class writes plain hex first and the later steps shorten, replace or blank it, so an early
 * return leaves the hex as it stands. In data phases the sub-field values yield a lane mask, and
 * the lanes it marks are blanked.
 */
#include "model/pcix/CPCIXADFieldDefinition.h"

#include "model/pcix/PcixDecode.h"

int CPCIXADFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                        const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    using namespace pcix;
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    if (!(mode & kModeDecode))
        return 1;
    std::uint64_t state = 0, byteCount = 0, command = 0, d64 = 0, address = 0, dword = 0, be = 0;
    if (!SubValue(*this, 7, sample, state) || !SubValue(*this, 1, sample, byteCount) ||
        !SubValue(*this, 2, sample, command) || !SubValue(*this, 3, sample, d64) ||
        !SubValue(*this, 4, sample, address) || !SubValue(*this, 5, sample, dword) || !SubValue(*this, 6, sample, be))
        return 1;
    command &= 0xFF;
    if (IsDacPhase(state))
        return 1;
    const bool wide = GetBitCount() == 64;
    if (IsAddressPhase(state) || IsAttributePhase(state)) {
        if (IsAddressPhase(state) && command == kSpecial) {
            text = pci::kDots8;
        } else if (wide) {
            // Eight hex digits are 32 bits; the mnemonic lookup below masks the number to the same
            // width.
            pci::CutTo(text, 8);
            if (IsAddressPhase(state) && (mode & kModeMnemonics))
                ApplyAddressMnemonic(text, ExtractValue(sample, nullptr, 0) & 0xFFFFFFFFu, command, mnemonics);
        }
        return 1;
    }
    // A set bit marks a lane to blank, so a clock without valid data starts with all eight lanes
    // blanked.
    std::uint64_t mask = 0xFF;
    // Data is valid when state bits 0 and 5 are both clear; a special cycle needs only bit 5
    // clear. State 0x01 is therefore valid for a special cycle alone, and 0x20 for no command.
    const bool valid = (state & 0x21) == 0 || (command == kSpecial && (state & 0x20) == 0);
    if (valid)
        mask = DataPhaseMask(command, dword != 0, byteCount, be, address, d64);
    const CFieldDefinition* beField = GetSubField(6);
    int lanes = beField ? beField->GetBitCount() : 8;
    if (d64 == 0 && GetBitCount() > 32) {
        BlankLowerLanes(text, mask, lanes);   // only the lower lanes travel on a 32-bit bus
    } else {
        // A 32-bit field has half the lanes of a 64-bit one, so eight byte enables give four lanes
        // here.
        if (GetBitCount() == 32)
            lanes /= 2;
        pci::BlankByteLanes(text, mask, lanes);
    }
    return 1;
}
