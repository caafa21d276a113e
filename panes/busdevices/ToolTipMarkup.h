/*
 * Builds the HTML table rows that register tooltips are put together from. The row helpers all end
 * in Row, which sets the three cells for bit, description and value. BitRow and its Yes and En
 * forms decode one bit, while NumberRow takes a bit range through Field and prints it in decimal.
 */
#pragma once
// Markup pieces of the register tooltips.

#include "panes/busdevices/RegisterList.h"
#include "platform/Text.h"

#include <cstdint>
#include <string>

namespace busdev::tip {

inline std::string Title3(const std::string& title) {
    return "<tr><td colspan=3><center><h2>" + title + "</h2></center></td></tr>";
}
inline std::string Title2(const std::string& title) {
    return "<tr><td colspan=2><center><h2>" + title + "</h2></center></td></tr>";
}
inline const char* ColumnHeader() {
    return "<tr><td><font color=blue style=b>Bit</font></td><td><font color=blue style=b>Description</font></td>"
           "<td><font color=blue style=b>Value</font></td></tr>";
}
// The texts are inserted as they are, so markup in them takes effect; literal special characters
// must be escaped by the caller.
inline std::string Row(const std::string& bit, const std::string& description, const std::string& value) {
    return "<tr><td>" + bit + "</td><td>" + description + "</td><td>" + value + "</td></tr>";
}
// Bits lo to hi of v, both included, moved down to bit 0: Field(0x1234, 4, 7) gives 3. Needs lo no
// greater than hi, and hi below 32.
inline std::uint32_t Field(std::uint32_t v, unsigned lo, unsigned hi) {
    const unsigned width = hi - lo + 1;
    // A full 32-bit field skips the mask, since shifting 1u by 32 is undefined.
    return width >= 32 ? v >> lo : (v >> lo) & ((1u << width) - 1);
}
// A one-bit row with the bit as 0 or 1, or with the given texts.
inline std::string BitRow(std::uint32_t v, unsigned bit, const char* description) {
    return Row(std::to_string(bit), description, std::to_string((v >> bit) & 1));
}
inline std::string BitRow(std::uint32_t v, unsigned bit, const char* description, const char* set, const char* clear) {
    return Row(std::to_string(bit), description, (v >> bit) & 1 ? set : clear);
}
inline std::string Yes(std::uint32_t v, unsigned bit, const char* d) { return BitRow(v, bit, d, "Yes", "No"); }
inline std::string En(std::uint32_t v, unsigned bit, const char* d) { return BitRow(v, bit, d, "Enabled", "Disabled"); }
inline std::string Range(unsigned lo, unsigned hi) { return std::to_string(lo) + "-" + std::to_string(hi); }
inline std::string FieldRow(std::uint32_t v, unsigned lo, unsigned hi, const char* description, const std::string& value) {
    return Row(Range(lo, hi), description, value);
}
inline std::string NumberRow(std::uint32_t v, unsigned lo, unsigned hi, const char* description) {
    return FieldRow(v, lo, hi, description, std::to_string(Field(v, lo, hi)));
}

// The capability stage of standard capabilities (IDs 1-255).
std::string CapabilityRows(unsigned id, unsigned offsetInCap, std::uint32_t value, unsigned headerType);
// The capability stage of extended capabilities (1001h and above).
std::string ExtCapabilityRows(unsigned id, unsigned offsetInCap, std::uint32_t value, const PciDeviceRecord* record);

} // namespace busdev::tip
