#pragma once
// Types shared by the field definitions, the pattern fields that hold their
// patterns, and the bus models.

#include <cstdint>
#include <span>
#include <vector>

class CFieldDefinition;
class CField;
class CSearchField;
class CAddrMnemonic;

// A raw sample or packet record as little-endian 32-bit words. Bits outside
// the span read as 0.
using SampleWords = std::span<const std::uint32_t>;

using CFieldDefinitionArray = std::vector<CFieldDefinition*>;
using CFieldArray = std::vector<CField*>;              // an event pattern's fields (owned by the pattern)
using CSearchFieldArray = std::vector<CSearchField*>;  // a search pattern's fields
using CAddrMnemonicArray = std::vector<CAddrMnemonic>;

// Display kind codes (CFieldDefinition::GetKind).
enum FieldKind : int {
    kKindBinary = 0,
    kKindBinaryBit = 1,
    kKindHex = 2,
    kKindMnemonic = 3,
    kKindMnemonicBin = 4,
    kKindMnemonicHex = 5,
    kKindEdgeBit = 6,
    kKindDecimal = 7,
    kKindEllipsis = 8,
    kKindBase = 9,
};

// Flag bits the field definitions interpret; others are carried for the editors.
enum FieldFlag : std::uint32_t {
    kFlagConsecutive = 0x1,
    kFlagListed = 0x4,
    kFlagAddress = 0x40,
    kFlagUpperHalf32 = 0x4000,          // with kFlagAddress: 32-bit patterns sit on the upper 32 entries
    kFlagEdgeOrTimeTag = 0x10000,
    kFlagStartAllOnes = 0x100000,
    kFlagAddressSeq = 0x200000,
    kFlagPacket = 0x400000,
    kFlagLane = 0x800000,
    kFlagOptionalPacket = 0x1000000,
    kFlagFixedFullWidth = 0x4000000,
};

// FormatValue mode bits.
enum FormatMode : int {
    kModeDecode = 0x1,
    kModeTime = 0x2,
    kModePlaceholder = 0x8,
    kModeToolTip = 0x10,
};

// FormatPattern style bits.
enum PatternStyle : int {
    kStyleBinaryGroups = 0x1,
    kStyleNumbers = 0x2,
};

// All ones over the lowest `bits` bits (64 and more: all 64).
constexpr std::uint64_t WidthMask(int bits)
{
    return bits <= 0 ? 0 : bits >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
}

// The pattern of one field as event-pattern and search fields hold it.
struct FieldPattern {
    std::uint64_t value = 0;   // compare value; low bound of a range
    std::uint64_t mask = 0;    // 1 = bit compared
    std::uint64_t high = 0;    // high bound of a range
    int negate = 0;
    int range = 0;
    int edge = 0;              // 0 none, 1 rising, 2 falling, 3 any
    int fullWidth = 1;         // 0: only the lower half of the field takes part
    int seqCode = 2;

    // Mask, or the high bound for a range: what the text operations take.
    std::uint64_t MaskOrHigh() const { return range ? high : mask; }
};
