#pragma once
// The link logic of the XMC board that a replayed packet needs: the data
// link layer numbers every TLP it sends and acknowledges the other
// direction's TLPs by number, and each number is covered by a CRC (the LCRC
// of a TLP, the 16-bit CRC of an Ack or Nak). A packet sent again under a
// later number gets both anew.
//
// Packets are packed symbols, four 10-bit symbols per five bytes,
// little-endian; the data byte of a symbol is its low 8 bits.

#include <cstdint>

namespace xmclink {

// The CRCs over count data bytes from symbol first on: LCRC (04C11DB7h,
// seed FFFFFFFFh) and DLLP CRC (100Bh, seed FFFFh), shifted least
// significant bit first. The high byte goes out in the first CRC symbol.
std::uint32_t Lcrc(const std::uint8_t* packed, std::uint32_t first, std::uint32_t count);
std::uint16_t DllpCrc(const std::uint8_t* packed, std::uint32_t first, std::uint32_t count);

// Renumbers a packet of `symbols` symbols (PAD not included) of a link of
// width lanes: a TLP's sequence number grows by tlpStep, an Ack's or Nak's
// acknowledged number by ackStep (both modulo 4096), and the CRC that
// covers it is made anew. Any other packet stays as it is. False when the
// packet is none of these or too short to hold its CRC.
bool Renumber(std::uint8_t* packed, std::uint32_t symbols, int width, std::uint32_t tlpStep, std::uint32_t ackStep);

} // namespace xmclink
