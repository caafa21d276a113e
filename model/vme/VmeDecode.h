#pragma once
// Decoding helpers of the VME field classes.

#include "model/FieldTypes.h"

#include <cstdint>
#include <string>

namespace vme {

// AM/XAM value: bits 13-8 the address modifier, bits 7-0 the extended one.
constexpr std::uint64_t AddressModifier(std::uint64_t amXam) { return (amXam >> 8) & 0x3F; }
constexpr std::uint64_t ExtendedModifier(std::uint64_t amXam) { return amXam & 0xFF; }
// AM 0x20 or 0x21: a 2eVME or 2eSST cycle; 2eSST with XAM 0x10 and above.
constexpr bool Is2eCycle(std::uint64_t amXam) { return (amXam & 0x3E00) == 0x2000; }
constexpr bool Is2eSstCycle(std::uint64_t amXam) { return Is2eCycle(amXam) && ExtendedModifier(amXam) >= 0x10; }
// Iack value: bit 3 IACK* (0 asserted), bits 2-0 A03-A01.
constexpr bool IsInterruptAcknowledge(std::uint64_t iack) { return (iack & 0x8) == 0; }

// "." unless sub-field 0 (AM/XAM) marks a 2e cycle (sst: a 2eSST cycle);
// an empty entry keeps the text.
void Dot2eField(const CFieldDefinition& d, std::string& text, SampleWords sample, int mode, bool sst);

} // namespace vme
