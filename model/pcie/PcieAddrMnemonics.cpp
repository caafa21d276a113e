/*
 * Finds the named range around an address by a linear scan, formats it with the offset into that
 * range, and tests whether a mask is an unbroken run of top bits.
 */
#include "model/pcie/PcieAddrMnemonics.h"

#include "model/CAddrMnemonic.h"
#include "model/FieldText.h"

namespace pcie {

const CAddrMnemonic* FindAddrMnemonic(const CAddrMnemonicArray* mnemonics, std::uint32_t space,
                                      std::uint64_t address) {
    if (!mnemonics)
        return nullptr;
    for (const CAddrMnemonic& m : *mnemonics)
        if (m.GetSpace() == space && m.GetLowAddress() <= address && address <= m.GetHighAddress())
            return &m;
    return nullptr;
}

std::string AddrMnemonicText(const CAddrMnemonic& m, std::uint64_t address) {
    const int digits = m.GetOffsetDigits();
    if (digits == 0)
        return m.GetName();
    // The name ends at a NUL character, as a C string does.
    std::string text(m.GetName().c_str());
    text += " : ";
    fieldtext::AppendHex(text, address - m.GetLowAddress(), digits);
    return text;
}

bool IsTopRunMask(std::uint64_t mask, int top) {
    // Shifting a 64-bit value by 64 is undefined, so top = 63 gets its full mask directly.
    const std::uint64_t limit = top >= 63 ? ~std::uint64_t(0) : (std::uint64_t(1) << (top + 1)) - 1;
    mask &= limit;
    if (mask == 0)
        return false;
    const std::uint64_t lowest = mask & (~mask + 1);
    // With top 31, 0xFFFF0000 passes, while 0xFF0F0000 fails because its lowest bit 16 demands
    // 0xFFFF0000.
    return mask == (limit & ~(lowest - 1));
}

} // namespace pcie
