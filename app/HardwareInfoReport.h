#pragma once
// The hardware information report of a board record: a fixed-layout text of
// two halves (identity and status) chosen by the product type, and the text
// of a packed PLD time tag.

#include "comm/HwInfo.h"

#include <cstdint>
#include <string>

namespace app {

// Kind 0 the identity half, 1 the status half, 2 both (0 then 1); any other
// kind "". A carrier load state of 0 sets the record's carrier image
// identity to 0 before anything is read.
std::string FormatHardwareInfo(HwInfo_T& record, int kind);

// Year - 2000 in bits 0-5, month 6-9, day 10-14, seconds of the day 15-31,
// as local time "%b %d %Y, %X"; "Illegal date & time" for a tag out of range.
std::string FormatPldTimeTag(std::uint32_t tag);

} // namespace app
