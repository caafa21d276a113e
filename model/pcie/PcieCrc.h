#pragma once
// CRCs of PCI Express packets in raw packet records, and the packet CRC
// check of the model.
//
// Both CRCs read one data byte per 10-bit symbol: the low 8 bits at record
// bits start, start + 10, start + 20, ... Bytes past the record's end read
// as 0; the check below never asks for them.

#include <cstddef>
#include <cstdint>

struct DecodeContext;

namespace pcie {

// DLLP CRC of the PCI Express Base Specification (polynomial 100Bh, seed
// FFFFh), in the bit order of the link: the result's high byte goes out in
// the first CRC symbol.
std::uint16_t CalcDllpCrc16(const std::uint8_t* record, std::size_t size,
                            std::uint32_t startBit, std::uint32_t count);

// LCRC / ECRC of the PCI Express Base Specification (polynomial 04C11DB7h,
// seed FFFFFFFFh). With ecrcVariant set, bit 0 of the first byte and bit 6
// of the third byte count as 1 (Type bit 0 and EP, which ECRC treats as set).
// The result's bits 31..24 go out in the first CRC symbol.
std::uint32_t CalcTlpCrc32(const std::uint8_t* record, std::size_t size,
                           std::uint32_t startBit, std::uint32_t count, bool ecrcVariant);

enum class CrcResult { Match, Mismatch, NotChecked };

// One CRC of one packet. NotChecked when the record does not hold the
// packet's symbols up to the last CRC symbol (or the packet has no such CRC).
// computed receives the computed value whenever it was computed.
CrcResult CheckEcrc(const DecodeContext& ctx, const std::uint8_t* record, std::size_t size,
                    std::uint32_t* computed);
CrcResult CheckLcrc(const DecodeContext& ctx, const std::uint8_t* record, std::size_t size,
                    std::uint32_t* computed);
CrcResult CheckDllpCrc(const std::uint8_t* record, std::size_t size, std::uint32_t* computed);

// The model's packet CRC check. selector for TLPs: 0 both (ECRC when
// present, then LCRC), 1 ECRC only, 2 LCRC only. Returns 1 when a checked
// CRC differs from the stored one; *computed gets the last computed CRC.
// Other packet types, and records too short for the packet, answer 0.
int CheckPacketCrc(int packetType, int selector, const DecodeContext& ctx,
                   const std::uint8_t* record, std::size_t size, std::uint32_t* computed);

} // namespace pcie

namespace pcie {

// Byte of a descrambling sequence (variant 0 or 1) at a position since the
// scrambler's reset; 0 for another variant or a position outside 0..5661.
std::uint8_t GetScramblerByte(int position, int variant);

} // namespace pcie
