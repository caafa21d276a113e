#pragma once
// The packet tooltip of a PCI Express record: an HTML table in the tooltip
// control's dialect that draws the header bit-exactly (title, byte and bit
// ruler, one cell per field as wide as the field), and, for the details
// pane, the packet's address, payload bytes and byte enables.

#include "model/FieldTypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct DecodeContext;
class CModelDefinition;

namespace pcie {

struct PacketToolTip {
    std::string html;                    // the table is appended
    std::uint64_t address = 0;
    std::vector<std::uint8_t> payload;   // resized to 4 x payloadDWords
    int payloadDWords = 0;
    int firstByteEnables = 0x0F;
    int lastByteEnables = 0x0F;
};

// The context must be filled for the record. The request (may be empty) is
// the request a completion answers. Field tables and classification come
// from the model. A record that does not hold all of its packet's symbols
// gives empty field texts; bits past a record's end read as 0.
void WritePacketToolTip(const CModelDefinition& model, std::uint64_t packetNumber, const DecodeContext& context,
                        SampleWords record, SampleWords request, int mode, const CAddrMnemonicArray* mnemonics,
                        PacketToolTip& out);

} // namespace pcie
