#pragma once
// The VME address modifier codes the exerciser knows: a code below 0x2000
// is a VME address modifier (low six bits), a code 0x2000-0x20FF a 2eSST
// transfer whose low byte is the extended modifier. Each code has a name
// and is also known under its hexadecimal spellings; the spellings are
// made from the one table of names.

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct VmeModifier {
    const char* name;
    std::uint16_t code;
    bool data64; // moves 64-bit data
    bool block;  // a block transfer (kept for the table; no operation reads it)
};

// The named codes, in table order.
const std::vector<VmeModifier>& VmeModifierNames();

struct VmeModifierSpelling {
    std::string text;
    std::uint16_t code;
    bool data64;
    bool block;
};

// Every spelling: the names first, then per code its hexadecimal forms
// (shortest and two-digit, upper and lower case; four digits for 2eSST).
const std::vector<VmeModifierSpelling>& VmeModifierSpellings();

// Whether a code moves 64-bit data: the flag of the first entry with that
// code, 0 for a code not in the table.
bool VmeModifierIs64Bit(std::uint32_t code);
// The code of a spelling (exact text); false when none matches.
bool VmeModifierFromText(const std::string& text, std::uint16_t* code);

inline bool IsVme2eSST(std::uint32_t code) { return code >= 0x2000 && code <= 0x20FF; }
// The 2eSST broadcast codes (extended modifier 0x21 or 0x22).
inline bool IsVme2eSSTBroadcast(std::uint32_t code) { return code == 0x2021 || code == 0x2022; }

} // namespace sim
