#pragma once
// The two serial packet columns whose value does not come from the packet
// record: "IdleTime", the idle time before the packet from the packet
// table (symbol times), and "PktLen", the decoded packet length. Both are
// formatted by their field: IdleTime with the decode flags' bits 0x22,
// 1 when decoding applies (decode bit 0 and the column's decoding bit) and
// 8 for the first packet; PktLen with bit 0x20 and the decoding bit. The
// packet display (cells and hints), the search's compare and the text
// export share it.

#include "model/FieldTypes.h"

#include <cstdint>
#include <string>

class CFieldDefinition;
struct DecodeContext;

namespace serialcolumns {

// Whether a column (its definition's name) is one of the two.
bool IsOwnValueColumn(const std::string& name);
// The column's text of a packet with this idle time and decoding context;
// false (text untouched) for any other column.
bool FormatOwnValue(std::string& text, CFieldDefinition& definition, std::uint32_t idleTime,
                    const DecodeContext& context, std::uint32_t decodeFlags, bool columnDecoded, bool firstPacket,
                    std::uint32_t periodPs, const CAddrMnemonicArray* mnemonics);
// The column's value tool tip (the field's, on the same value and flags);
// false (text untouched) for any other column.
bool OwnValueToolTip(std::string& text, CFieldDefinition& definition, std::uint32_t idleTime,
                     const DecodeContext& context, std::uint32_t decodeFlags, bool columnDecoded, bool firstPacket,
                     std::uint32_t periodPs, const CAddrMnemonicArray* mnemonics);

} // namespace serialcolumns
