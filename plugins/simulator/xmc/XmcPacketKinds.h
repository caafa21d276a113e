#pragma once
// Packet kinds of the XMC trace index (1 to 6 transaction layer packets,
// 7 and 8 Ack and Nak, 15 to 28 the other data link layer packets).

#include <cstdint>

// Kind of a transaction layer packet by its Fmt/Type byte (bits 0-6); a
// completion with data is kind 5 when its byte count (0 meaning 4096)
// rounded up to whole double words equals its length field, else 6.
int XmcTlpKind(std::uint32_t fmtType, std::uint32_t byteCount, std::uint32_t lengthField);
// Kind of a data link layer packet by its type byte (0 for an unknown type).
int XmcDllpKind(std::uint32_t type);
