/*
 * Formats the two columns whose value is handed in or taken from the decoding context.
 * FormatOwnValue and OwnValueToolTip both let OwnValue pick the value and flags, then pass them to
 * the field definition as a single sample word, so cell text and hint agree on what they show.
 */
#include "trace/serial/SerialOwnValueColumns.h"

#include "model/CFieldDefinition.h"
#include "model/DecodeContext.h"

namespace serialcolumns {

namespace {
constexpr std::uint32_t kDecodeBit = 0x1;
constexpr int kFirstPacket = 0x8;
} // namespace

// These names must match the branches of OwnValue, which decides for itself whether it knows a
// column.
bool IsOwnValueColumn(const std::string& name)
{
    return name == "IdleTime" || name == "PktLen";
}

namespace {

// The value and the format flags of one of the two columns; false for any other.
bool OwnValue(const std::string& name, std::uint32_t idleTime, const DecodeContext& context,
              std::uint32_t decodeFlags, bool columnDecoded, bool firstPacket, std::uint32_t& value, int& flags)
{
    // Decoding needs both the global bit and the column's own switch; either one off gives 0.
    const int decoding = columnDecoded ? int(decodeFlags & kDecodeBit) : 0;
    if (name == "IdleTime") {
        value = idleTime;
        // With decodeFlags 0x23, a decoded column and the first packet this is 0x22 | 1 | 8 =
        // 0x2B; the same input gives 0x21 for PktLen, which ignores bit 0x02 and the first packet.
        flags = int(decodeFlags & 0x22) | decoding | (firstPacket ? kFirstPacket : 0);
    } else if (name == "PktLen") {
        value = context.PacketLength;
        flags = int(decodeFlags & 0x20) | decoding;
    } else {
        return false;
    }
    return true;
}

} // namespace

bool FormatOwnValue(std::string& text, CFieldDefinition& definition, std::uint32_t idleTime,
                    const DecodeContext& context, std::uint32_t decodeFlags, bool columnDecoded, bool firstPacket,
                    std::uint32_t periodPs, const CAddrMnemonicArray* mnemonics)
{
    std::uint32_t value = 0;
    int flags = 0;
    if (!OwnValue(definition.GetName(), idleTime, context, decodeFlags, columnDecoded, firstPacket, value, flags))
        return false;
    // Cleared only once the column is known, which keeps the caller's text intact when false is
    // returned.
    text.clear();
    definition.FormatValue(text, SampleWords(&value, 1), flags, periodPs, mnemonics, &context, {});
    return true;
}

bool OwnValueToolTip(std::string& text, CFieldDefinition& definition, std::uint32_t idleTime,
                     const DecodeContext& context, std::uint32_t decodeFlags, bool columnDecoded, bool firstPacket,
                     std::uint32_t periodPs, const CAddrMnemonicArray* mnemonics)
{
    std::uint32_t value = 0;
    int flags = 0;
    if (!OwnValue(definition.GetName(), idleTime, context, decodeFlags, columnDecoded, firstPacket, value, flags))
        return false;
    text.clear();
    definition.GetValueToolTip(text, SampleWords(&value, 1), flags, periodPs, mnemonics, &context, {});
    return true;
}

} // namespace serialcolumns
