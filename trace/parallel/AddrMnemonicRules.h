#pragma once
// The editing rules of an address mnemonics list: the space lists of the
// bus modes, which of a mnemonic's two space indexes a bus mode shows, the
// names and places of new entries, the hexadecimal digits a space allows,
// and the cut of the addresses when a row changes its space.

#include "model/CAddrMnemonic.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace amn {

// Bus modes of the connected hardware.
enum : int { kBusPci = 0, kBusPcix = 1, kBusVme = 2, kBusPcie = 4 };

// The spaces in index order: PCI-X and PCI Express "Memory", "I/O",
// "Config", "DeviceID"; VME "A16" .. "CR/CSR"; any other mode "Memory",
// "I/O", "Config".
const std::vector<std::string>& SpaceTexts(int busMode);
// The same list as one text, each entry ended by a newline.
std::string SpaceListText(int busMode);
// The space index the mode shows and edits (VME space in VME mode, else the PCI space).
std::uint32_t ShownSpace(const CAddrMnemonic& m, int busMode);
// The shown space's text; empty for an index outside the list.
std::string ShownSpaceText(const CAddrMnemonic& m, int busMode);

// A new entry for a row: "NewDev<row>", Memory (PCI space 0) and A32 (VME
// space 2), range 0..255.
CAddrMnemonic NewMnemonic(std::int32_t row);

// Moves list[index] into a free range of its PCI space (the walk over the
// other entries of that space, sorted by address; see the dialog's Add).
// Overlapping other ranges never move the running free address back, and
// only a gap between ranges that do not overlap can take the entry.
void PlaceInFreeGap(std::vector<CAddrMnemonic>& list, std::size_t index);

// Hexadecimal digits an address of the space may have; 0 sets no limit.
int HexDigitLimit(int busMode, const std::string& spaceText);

// The row's choice of a space from the drop-down list: the mode's space
// index becomes the choice's and both addresses are cut to the space's width.
void ApplySpaceChoice(CAddrMnemonic& m, int busMode, const std::string& spaceText);

// "%I64X": upper-case hexadecimal without leading zeros.
std::string FormatAddress(std::uint64_t address);
// Hexadecimal text as an address; text that is not hexadecimal gives 0.
std::uint64_t ParseAddress(const std::string& text);

} // namespace amn
