/*
 * Turns raw PCI-X sample values into byte-lane masks and display text, with no state kept between
 * calls. An address lookup goes from the command to an address space, then to the first matching
 * mnemonic, whose name and offset replace the text. In the lane masks a set bit means a lane that
 * carries nothing, the active-low sense of BE#.
 */
#include "model/pcix/PcixDecode.h"

#include "model/CFieldDefinition.h"
#include "model/CAddrMnemonic.h"

#include <stdexcept>

namespace pcix {

int MnemonicSpace(std::uint64_t command, std::uint64_t address)
{
    switch (command) {
    case kConfigRead: case kConfigWrite:
        // Bit 1 must be clear for a configuration lookup: 0x40 and 0x41 give space 2, 0x42 gives
        // -1.
        return (address & 0x2) ? -1 : 2;
    case kIoRead: case kIoWrite:
        return 1;
    case kMemReadDword: case kMemWrite: case kAliasReadBlock: case kAliasWriteBlock: case kMemReadBlock:
    case kMemWriteBlock:
        return 0;
    default:
        return -1;
    }
}

bool ApplySpaceMnemonic(std::string& text, std::uint64_t value, std::uint32_t space,
                        const CAddrMnemonicArray* mnemonics, bool low32)
{
    if (!mnemonics)
        return false;
    for (const CAddrMnemonic& m : *mnemonics) {
        std::uint64_t low = m.GetLowAddress(), high = m.GetHighAddress();
        // The cut low end also serves as the base of the offset: a range starting at 0x100001000
        // and value 0x1010 give offset 0x10.
        if (low32) {
            low &= 0xFFFFFFFFu;
            high &= 0xFFFFFFFFu;
        }
        if (m.GetKind() == space && low <= value && value <= high) {
            text = pci::MnemonicOffsetText(m.GetName(), m.GetOffsetDigits(), value - low);
            return true;
        }
    }
    return false;
}

void ApplyAddressMnemonic(std::string& text, std::uint64_t address, std::uint64_t command,
                          const CAddrMnemonicArray* mnemonics)
{
    const int space = MnemonicSpace(command, address);
    if (space >= 0)
        ApplySpaceMnemonic(text, address, static_cast<std::uint32_t>(space), mnemonics);
}

std::uint8_t BurstByteMask(bool d64, std::uint64_t address, std::uint64_t byteCount)
{
    const std::uint64_t width = d64 ? 8 : 4;
    const std::uint64_t start = address % width;
    const std::uint64_t count = byteCount == 0 ? 4096 : byteCount;
    // On a 64-bit bus, address 0x1003 and count 2 cover lanes 3 and 4, mask 0xE7. On a 32-bit bus
    // bits 4-7 stay set.
    const std::uint64_t end = start + count < width ? start + count : width;
    std::uint8_t mask = 0xFF;
    for (std::uint64_t lane = start; lane < end; ++lane)
        mask = static_cast<std::uint8_t>(mask & ~(1u << lane));
    return mask;
}

std::uint64_t DataPhaseMask(std::uint64_t command, bool dword, std::uint64_t byteCount, std::uint64_t be,
                            std::uint64_t address, std::uint64_t& d64)
{
    if (dword) {
        d64 = 0;
        // The DWORD byte enables are the top four bits of the 12-bit byte count: 0xE00 gives 0x0E.
        return (byteCount >> 8) & 0xFF;
    }
    if (command == kMemWrite)
        return be & 0xFF;
    return BurstByteMask(d64 != 0, address, byteCount);
}

void BlankLowerLanes(std::string& text, std::uint64_t mask, int lanes)
{
    if (lanes <= 0)
        return;
    if (static_cast<std::size_t>(2 * lanes) > text.size())
        throw std::invalid_argument("byte lane past the end of \"" + text + "\"");
    // With 8 lanes and mask 0x0E, "0011223344556677" ends as "......77". Each replacement keeps
    // the length, so later positions stay valid.
    for (int i = lanes / 2; i < lanes; ++i)
        if ((mask >> (lanes - 1 - i)) & 1)
            text.replace(static_cast<std::size_t>(2 * i), 2, "..");
    pci::CutTo(text, static_cast<std::size_t>(lanes));
}

bool SubValue(const CFieldDefinition& definition, int i, SampleWords sample, std::uint64_t& value)
{
    const CFieldDefinition* sub = definition.GetSubField(i);
    if (!sub)
        return false;
    value = sub->ExtractValue(sample, nullptr, 0);
    return true;
}

} // namespace pcix
