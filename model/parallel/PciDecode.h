#pragma once
// Decoding helpers shared by the PCI field classes (and their PCI-X twins):
// the bus-phase tests on the 9-bit state code, text cuts, byte-lane blanking
// and the address mnemonic lookup.

#include "model/FieldTypes.h"

#include <cstdint>
#include <string>

class CAddrMnemonic;
class CFieldDefinition;

namespace pci {

// State code: bit 8 Start, 7 DAC, 6 FRAME#, 5 IRDY#, 4 Retry, 3 MAbort,
// 2 DEVSEL#, 1 STOP#, 0 TRDY#.
constexpr bool IsAddressPhase(std::uint64_t s) { return (s & 0x100) != 0; }
constexpr bool IsDacFirstPhase(std::uint64_t s) { return (s & 0x1E7) == 0x1A7; }
constexpr bool IsDacSecondPhase(std::uint64_t s) { return (s & 0x1E7) == 0x0A7; }
constexpr bool IsIdle(std::uint64_t s) { return (s & 0x68) == 0x60; }

// PCI bus commands.
enum : std::uint64_t {
    kIntAck = 0, kSpecial = 1, kIoRead = 2, kIoWrite = 3, kMemRead = 6, kMemWrite = 7,
    kConfigRead = 10, kConfigWrite = 11, kMemReadMultiple = 12, kMemReadLine = 14, kMemWriteInvalidate = 15,
};

inline const char* const kDots8 = "........";

// Value of sub-field i of `definition` in the sample. An index outside the
// sub-field list raises std::out_of_range, an empty entry std::invalid_argument.
std::uint64_t SubFieldValue(const CFieldDefinition& definition, int i, SampleWords sample);

// Keeps the last n characters.
void CutTo(std::string& text, std::size_t n);

// For i = 0..n-1: when bit n-1-i of mask is set, characters 2i and 2i+1
// become ".". A position past the end of the text raises std::invalid_argument
// before anything changes.
void BlankByteLanes(std::string& text, std::uint64_t mask, int lanes);

// Address space a command addresses (0 memory, 1 I/O, 2 configuration), or
// -1 for none: other commands, and configuration commands with address bit 1 set.
int MnemonicSpace(std::uint64_t command, std::uint64_t address);

// Name and offset of the first address mnemonic of the command's space that
// holds the address; the text stays when none does.
void ApplyAddressMnemonic(std::string& text, std::uint64_t address, std::uint64_t command,
                          const CAddrMnemonicArray* mnemonics);

// "name : offset" with the offset in d upper-case hexadecimal digits, or the
// name alone for d = 0.
std::string MnemonicOffsetText(const std::string& name, int digits, std::uint64_t offset);

// Where the address mnemonic's address space is read from: the PCI field
// classes read its space word, the PCI-X ones its kind word.
using MnemonicSpaceOf = std::uint32_t (CAddrMnemonic::*)() const;

// The configuration address tooltip of an address value v (a type 0 address
// when bits 1..0 are 0, type 1 when 1): the heading, the shown text when
// withShown, and the bus, device, function and register numbers; a type 0
// device number counts from the first IDSEL line (AD11 on PCI, AD16 on PCI-X).
std::string ConfigAddressToolTip(std::uint32_t v, const std::string& shown, bool withShown, unsigned firstIdsel);

// The address range a pattern compares: a range as it stands; a value/mask
// pattern (its lower 32 bits unless fullWidth) only when the mask is one run
// of compared bits reaching the top, the low bits alone being don't care.
// False for a pattern that is no address range.
bool PatternAddressRange(std::uint64_t value, std::uint64_t maskOrHigh, int range, int fullWidth,
                         std::uint64_t& low, std::uint64_t& high);

// "name : offset" (and " - offset" of the high end for a range) of the first
// mnemonic of `space` that holds low..high; empty for none.
std::string RangeMnemonicText(std::uint64_t low, std::uint64_t high, bool range, int space,
                              const CAddrMnemonicArray* mnemonics, MnemonicSpaceOf spaceOf);

} // namespace pci
