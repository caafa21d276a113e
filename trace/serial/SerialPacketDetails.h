#pragma once
// The packet details of one packet of a serial trace, as the serial
// displays hand them to the packet details pane after their details timer:
// the bus model's packet tool tip (HTML) for the packet number counted from
// the trigger packet, with, for a completion with data, the address offset
// of the earlier completions of the same request (followed back through
// the cache's back-links while they are completions with data themselves)
// added to the payload address. No widgets.

#include <cstdint>
#include <string>
#include <vector>

class CSerialTrace;

namespace serialdetails {

struct PacketDetails {
    std::string html;
    std::uint64_t address = 0;   // the payload address plus the earlier completions' offset
    std::vector<std::uint8_t> payload;
    int payloadDwords = 0;
    int firstByteEnables = 0;
    int lastByteEnables = 0;
};

// The format flags of the tool tip: 8 for packet 0 (firstPacketFlag), the
// decode flags' bits 1 and 5, 1 when the pane asks for decoded header data.
int DetailsFlags(std::uint32_t decodeFlags, bool headerDataDecoded, bool firstPacket);

// False when the packet cannot be read or the trace has no bus model.
bool BuildPacketDetails(CSerialTrace& trace, std::int64_t packet, int flags, PacketDetails& out);

} // namespace serialdetails
