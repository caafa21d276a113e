/*
 * Splits a 16-bit ID into bus, device and function for display, and replaces or extends the text
 * with a device ID mnemonic when one matches. The value tooltip reuses FormatValue for its heading
 * and then lists the three parts; the pattern tooltip builds the same table but marks parts that
 * are not fully compared. The kParts, kPartMasks and kPartShifts arrays drive both tables and must
 * stay in the same order.
 */
#include "model/pcie/CPCIeDeviceIDFieldDefinition.h"

#include "model/pcie/PcieAddrMnemonics.h"
#include "model/FieldText.h"
#include "platform/Text.h"
#include "model/CAddrMnemonic.h"

#include <algorithm>
#include <cstring>

using namespace pcie;

namespace {

const char* const kParts[3][2] = {{"8-15", "Bus Number"}, {"3-7", "Device Number"}, {"0-2", "Function Number"}};
// The masks cover all 16 bits without overlap, so 0x01A3 splits into bus 1, device 20 and function
// 3.
const unsigned kPartMasks[3] = {0xFF00, 0xF8, 0x07};
const int kPartShifts[3] = {8, 3, 0};

std::string Table(const std::string& heading, const std::string& valueHeader, const std::string& rows) {
    return "<table border=1>" + plat::Format("<tr><td colspan=3><center><h2>%s</h2></center></td></tr>", heading.c_str()) +
           plat::Format("<tr><td><font color=blue style=b>Bit</font></td><td><font color=blue style=b>Field</font>"
                        "</td><td><font color=blue style=b>%s</font></td></tr>",
                        valueHeader.c_str()) +
           rows + "</table>";
}

} // namespace

// Seven characters hold a full ID, whatever the separator; a longer field name widens the column.
int CPCIeDeviceIDFieldDefinition::GetDisplayWidth() const {
    return std::max<int>(int(std::strlen("XX.XX.X")), int(GetName().size()));
}

int CPCIeDeviceIDFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                              const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                              SampleWords related) {
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, context, related);
    const std::uint64_t v = ExtractValue(sample, context, 0);
    // True when exactly one of the two bits is set, so a tooltip shows the opposite form of its
    // column: hex for a decoded column, bus:device:function for a plain one.
    if (bool(mode & kModeDecode) != bool(mode & kModeToolTip)) {
        // bus:device:function
        text.clear();
        fieldtext::AppendHex(text, (v >> 8) & 0xFF, 2);
        text += ':';
        fieldtext::AppendHex(text, (v >> 3) & 0x1F, 2);
        text += ':';
        fieldtext::AppendHex(text, v & 7, 1);
    }
    // A tooltip looks for a name even without the 0x20 bit, and appends it so the number stays
    // visible. Elsewhere the name replaces the text.
    if (mode & (kModeToolTip | 0x20)) {
        if (const CAddrMnemonic* m = FindAddrMnemonic(mnemonics, kSpaceDeviceId, v)) {
            const std::string named = AddrMnemonicText(*m, v);
            text = (mode & kModeToolTip) ? text + " = " + named : named;
        }
    }
    return 1;
}

int CPCIeDeviceIDFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode,
                                                  std::uint32_t factor, const CAddrMnemonicArray* mnemonics,
                                                  const DecodeContext* context, SampleWords related) {
    std::string value;
    // Adding kModeToolTip to the caller's mode is what selects the opposite form and the appended
    // name.
    FormatValue(value, sample, mode | kModeToolTip, factor, mnemonics, context, related);
    const std::uint64_t v = ExtractValue(sample, context, 0);
    std::string rows;
    for (int i = 0; i < 3; ++i)
        rows += plat::Format("<tr><td>%s</td><td>%s</td><td>%d</td></tr>", kParts[i][0], kParts[i][1],
                             int((v & kPartMasks[i]) >> kPartShifts[i]));
    text = Table(GetName() + " sub fields\n" + value, "Decimal Value", rows);
    return 1;
}

void CPCIeDeviceIDFieldDefinition::GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t mask,
                                                     int, int, int, int, const CFieldArray*,
                                                     const CAddrMnemonicArray* mnemonics) {
    std::string rows;
    for (int i = 0; i < 3; ++i) {
        // A part gets a number only if all its bits are compared. Mask 0xFFF0 leaves out bit 3 of
        // the device, so the bus is shown while device and function read Masked.
        if ((mask & kPartMasks[i]) == kPartMasks[i])
            rows += plat::Format("<tr><td>%s</td><td>%s</td><td>%d</td></tr>", kParts[i][0], kParts[i][1],
                                 int((value & mask & kPartMasks[i]) >> kPartShifts[i]));
        else
            rows += plat::Format("<tr><td>%s</td><td>%s</td><td>Masked</td></tr>", kParts[i][0], kParts[i][1]);
    }
    std::string heading = GetName() + " sub fields\n";
    // The name lookup is limited to masks that IsTopRunMask accepts for top bit 15; for others the
    // heading has no name.
    if (IsTopRunMask(mask, 15))
        if (const CAddrMnemonic* m = FindAddrMnemonic(mnemonics, kSpaceDeviceId, value & mask))
            heading += AddrMnemonicText(*m, value & mask);
    text = Table(heading, "Value", rows);
}
