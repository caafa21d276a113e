/*
 * Plain values that describe one packet while it is decoded; the TLP CRC checks take PacketLength
 * and Digest from here.
 */
#pragma once
// Per-packet decode context of the PCI Express model.

#include <cstdint>

struct DecodeContext {
    std::int32_t FirstSymbolBit = 0;
    // Counted in 10-bit symbols; at the default 0 both TLP CRC checks answer NotChecked.
    std::uint32_t PacketLength = 0;
    std::uint32_t HeaderEndBit = 0;
    std::uint32_t PayloadBits = 0;
    // Zero means that there is no ECRC to check.
    std::uint32_t Digest = 0;
    std::int64_t TimeZero = 0;
    std::uint8_t LinkWidth = 1;
    std::uint8_t SymbolBits = 0;
    std::uint16_t SymbolIndex = 0;
    std::uint16_t StartSymbol = 0;
    std::uint16_t StartPhase = 0;
    std::uint32_t ScramblerKind = 0;
    std::uint16_t ScramblerPosition = 0;
    std::int32_t RequestHasFirstBE = 0;
    std::int32_t RequestHasLastBE = 0;
    std::uint16_t ByteOffset = 0;
    std::uint16_t SequenceNumber = 0;
    std::uint32_t PayloadShowDWs = 0;
    std::uint32_t PayloadDWsPerLine = 0;
};
