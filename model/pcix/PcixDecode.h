#pragma once
// Decoding helpers of the PCI-X field classes: the bus-phase tests on the
// 9-bit state code, the PCI-X commands and their address spaces, the byte
// lanes a burst carries, and the address mnemonic lookups.

#include "model/FieldTypes.h"
#include "model/parallel/PciDecode.h"

#include <cstdint>
#include <string>

namespace pcix {

// Format flags the PCI-X classes read beyond decode (0x01) and tooltip (0x10).
inline constexpr int kModeClockRows = 0x04;   // the trace has one row per clock
inline constexpr int kModeMnemonics = 0x20;   // address mnemonics switched on

// State code: bit 8 Start, 7 DAC, 6 FRAME#, 5 IRDY#, 4 Attrib, 3 MAbort,
// 2 DEVSEL#, 1 STOP#, 0 TRDY#.
using pci::IsAddressPhase;
using pci::IsIdle;
constexpr bool IsDacPhase(std::uint64_t s) { return pci::IsDacFirstPhase(s) || pci::IsDacSecondPhase(s); }
constexpr bool IsAttributePhase(std::uint64_t s) { return (s & 0x77) == 0x37; }
constexpr bool IsInitiatorWait(std::uint64_t s) { return (s & 0x23) == 0x03; }
constexpr bool IsTargetResponse(std::uint64_t s) { return (s & 0x1F3) == 0x23; }
constexpr bool IsSpecialDataClock(std::uint64_t s) { return (s & 0x67) == 0x07; }
// Idle, a dual-address-cycle phase or an address phase: no attribute yet.
constexpr bool IsBeforeAttribute(std::uint64_t s) { return IsIdle(s) || IsDacPhase(s) || IsAddressPhase(s); }

// PCI-X bus commands.
enum : std::uint64_t {
    kIntAck = 0, kSpecial = 1, kIoRead = 2, kIoWrite = 3, kMemReadDword = 6, kMemWrite = 7,
    kAliasReadBlock = 8, kAliasWriteBlock = 9, kConfigRead = 10, kConfigWrite = 11, kSplitCompletion = 12,
    kDualAddress = 13, kMemReadBlock = 14, kMemWriteBlock = 15,
};

// Status code (MAbort, DEVSEL#, STOP#, TRDY#) of a split response.
inline constexpr std::uint64_t kSplitResponse = 6;

// Address space of a command (0 memory, 1 I/O, 2 configuration), -1 for none.
int MnemonicSpace(std::uint64_t command, std::uint64_t address);

// Name and offset of the first mnemonic of the command's space that holds
// the address; the text stays when none does.
void ApplyAddressMnemonic(std::string& text, std::uint64_t address, std::uint64_t command,
                          const CAddrMnemonicArray* mnemonics);

// The first mnemonic of `space` (array order) whose range holds the value:
// the text becomes its name and offset; false (text unchanged) for none.
// With low32 only the lower 32 bits of the range ends are compared.
bool ApplySpaceMnemonic(std::string& text, std::uint64_t value, std::uint32_t space,
                        const CAddrMnemonicArray* mnemonics, bool low32 = false);

// Byte lanes a burst's first data phase does not carry: 0xFF with the bits
// from the start lane (address modulo the bus width) up to the start lane
// plus the byte count (0 counting as 4096), at most the bus width, cleared.
std::uint8_t BurstByteMask(bool d64, std::uint64_t address, std::uint64_t byteCount);

// Byte lanes a valid data phase does not carry: the attribute-phase byte
// enables of a DWORD command (which is 32 bits wide: d64 becomes 0), BE#
// of a memory write, else the lanes of the burst.
std::uint64_t DataPhaseMask(std::uint64_t command, bool dword, std::uint64_t byteCount, std::uint64_t be,
                            std::uint64_t address, std::uint64_t& d64);

// A 64-bit value on a 32-bit bus: blanks the lower lanes n/2 .. n-1 whose
// mask bit n-1-i is set, then keeps the last n characters. A lane past the
// end of the text raises std::invalid_argument before anything changes.
void BlankLowerLanes(std::string& text, std::uint64_t mask, int lanes);

// Value of sub-field i in the sample; false for an empty entry (the caller
// then keeps its plain text). An index outside the list throws std::out_of_range.
bool SubValue(const CFieldDefinition& definition, int i, SampleWords sample, std::uint64_t& value);

} // namespace pcix
