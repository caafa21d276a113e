#pragma once
// Texts and value tests shared by the PCI Express header field definitions.

#include "model/FieldTypes.h"

struct DecodeContext;

#include <cstdint>
#include <string>

namespace pcie {

const char* FormatText(std::uint32_t format);          // bits 6..5 of Fmt/Type
const char* TypeText(std::uint32_t type);              // bits 4..0
const char* RoutingSuffix(std::uint32_t type);         // message routing, else ""
std::string MessageCodeDescription(std::uint32_t code);
const char* CompletionStatusDescription(std::uint32_t status);

inline bool IsCompletionFmtType(std::uint64_t x) { return x == 0x0A || x == 0x0B || x == 0x4A || x == 0x4B; }
inline bool IsMessageFmtType(std::uint64_t x) { return (x >= 0x30 && x <= 0x37) || (x >= 0x70 && x <= 0x77); }
inline bool IsConfigFmtType(std::uint64_t x) { return x == 0x04 || x == 0x05 || x == 0x44 || x == 0x45; }

// "0"/"1" digits of bits hi..lo, highest first; "x" where mask bit is 0.
std::string BitDigits(std::uint64_t value, std::uint64_t mask, int hi, int lo);

// Value of sub-field i of def read from the same sample and context; false
// when the definition has no such sub-field.
bool SubFieldValue(const CFieldDefinition& def, int i, SampleWords sample, const DecodeContext* context,
                   std::uint64_t& value);

} // namespace pcie
