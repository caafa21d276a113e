#pragma once
// Per-packet decode context. The bus model fills it for one packet record
// (InitDecodeContext) and the field definitions read packet-relative and
// lane-mapped bit positions through it. The parallel buses pass none.

#include <cstdint>

struct DecodeContext {
    std::int32_t FirstSymbolBit = 0;      // record bit of the first symbol; base of lane-mapped fields
    std::uint32_t PacketLength = 0;       // symbols
    std::uint32_t HeaderEndBit = 0;       // record bit where the payload starts
    std::uint32_t PayloadBits = 0;        // payload length in record bits
    std::uint32_t Digest = 0;             // 0: no digest; packet fields then sit 40 bits lower
    std::int64_t TimeZero = 0;            // zero point of the time columns, in symbol times
    std::uint8_t LinkWidth = 1;           // lanes interleaved
    std::uint8_t SymbolBits = 0;          // bits per lane unit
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
