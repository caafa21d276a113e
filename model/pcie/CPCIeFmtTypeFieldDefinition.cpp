/*
 * Keeps the address and payload fields of a pattern in step with its Fmt/Type, and builds the HTML
 * tooltips for values and patterns. After an edit, the field's text decides how wide the address
 * compare is and whether the payload pattern is rewritten. Both tooltips split the byte into
 * format bits 6..5 and type bits 4..0. The row helpers hold no state and also serve the completion
 * tooltip.
 */
#include "model/pcie/CPCIeFmtTypeFieldDefinition.h"

#include "model/pcie/PcieHeaderText.h"
#include "platform/Text.h"
#include "model/CSearchField.h"
#include "model/CField.h"

using namespace pcie;

namespace {

const char* const kRow3 = "<tr><td>%s</td><td>%s</td><td>%s</td></tr>";

// Format text of a partly known format: M the mask of bits 6..5, V their value.
const char* PatternFormatText(std::uint32_t m, std::uint32_t v) {
    // Bit 0 of the format tells a 3DW from a 4DW header and bit 1 tells whether data follows, so a
    // mask with one bit set still gives a useful half of the answer.
    switch (m) {
    case 0: return "Any header type";
    case 1: return (v & 1) ? "4DW header with or without data" : "3DW header with or without data";
    case 2: return (v & 2) ? "3DW or 4DW header with data" : "3DW or 4DW header with no data";
    default: return FormatText(v);
    }
}

// Compares displayed text, not codes, so a changed mnemonic spelling must be changed here as well
// or the address falls back to half width.
bool WantsFullWidthAddress(const std::string& t) {
    return t == "xx" || t == "MRd64" || t == "MRdLk64" || t == "MWr64" || t == "Msg Addr" || t == "MsgD Addr";
}

// This overload pair lets the SetAddressWidth template find its target in either kind of field
// array.
CField* Related(const CFieldDefinition& d, const CFieldArray& fields, int i) { return d.FindSubField(fields, i); }
CSearchField* Related(const CFieldDefinition& d, const CSearchFieldArray& fields, int i) {
    return d.FindSubSearchField(fields, i);
}

} // namespace

// The address follows the header size the Fmt/Type text selects: the full
// 64 bits for a 4DW address (or an open Fmt/Type), else its lower half.
template <class Field, class Fields>
void CPCIeFmtTypeFieldDefinition::SetAddressWidth(const Field& field, const Fields& fields) const {
    // A definition without sub-fields, or a pattern without the address field, is left as it is.
    if (GetSubFieldCount() > 0)
        if (auto* address = Related(*this, fields, 0))
            address->SetWidthFlag(WantsFullWidthAddress(field.GetText(0)) ? 1 : 0);
}

int CPCIeFmtTypeFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields) {
    SetAddressWidth(field, fields);
    const std::string t = field.GetText(0);
    // Sub-field 1 is optional, so its presence is checked before the lookup.
    if (GetSubFieldCount() > 1 && (t == "IOWr" || t == "CfgWr0" || t == "CfgWr1"))
        if (CField* payload = FindSubField(fields, 1)) {
            std::uint64_t value = 0, mask = 0, high = 0;
            int negate = 0, range = 0, extra = 0;
            // The pattern is read and written back whole, because SetPattern takes all of its
            // parts at once; only the last argument is new.
            payload->GetPattern(value, mask, high, negate, range, extra);
            payload->SetPattern(value, mask, high, negate, range, extra, 2);
        }
    return 1;
}

int CPCIeFmtTypeFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) {
    // A search pattern has no payload rule.
    SetAddressWidth(field, fields);
    return 1;
}

std::string CPCIeFmtTypeFieldDefinition::HeadingRow(const std::string& first, const std::string& second,
                                                    const std::string& third) {
    return plat::Format("<tr><td><center><h2>%s</h2></center></td><td><center><h2>%s</h2></center></td>"
                        "<td><center><h2>%s</h2></center></td></tr>",
                        first.c_str(), second.c_str(), third.c_str());
}

std::string CPCIeFmtTypeFieldDefinition::SubFieldRows(std::uint64_t value) {
    const std::uint32_t x = std::uint32_t(value);
    // 0x4A has format bits 10 and type bits 01010. Values from 0x80 up would give a format index
    // above 3, so their format text is left empty.
    return plat::Format(kRow3, "Format", BitDigits(x, 0x60, 6, 5).c_str(), x >= 128 ? "" : FormatText(x >> 5)) +
           plat::Format(kRow3, "Type", BitDigits(x, 0x1F, 4, 0).c_str(), TypeText(x));
}

int CPCIeFmtTypeFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode,
                                                 std::uint32_t factor, const CAddrMnemonicArray* mnemonics,
                                                 const DecodeContext* context, SampleWords related) {
    std::string mnemonic, hex;
    // The same value is formatted twice, first with decoding forced on for the mnemonic and then
    // with it off for the hex digits. If either call reports 0, the tooltip is just the mnemonic
    // text and 0 is passed on.
    if (!FormatValue(mnemonic, sample, mode | kModeDecode | kModeToolTip, factor, mnemonics, context, related)) {
        text = mnemonic;
        return 0;
    }
    if (!FormatValue(hex, sample, (mode & ~kModeDecode) | kModeToolTip, factor, mnemonics, context, related)) {
        text = mnemonic;
        return 0;
    }
    const std::uint64_t x = ExtractValue(sample, context, 0);
    text = "<table border=1>" + HeadingRow("Field", "Mnemonic", "Value") +
           plat::Format("<tr><td>%s</td><td>%s%s</td><td>0x%s</td></tr>", "FmtType", mnemonic.c_str(),
                        RoutingSuffix(std::uint32_t(x)), hex.c_str()) +
           HeadingRow("Sub Field", "", "") + SubFieldRows(x) + "</table>";
    return 1;
}

void CPCIeFmtTypeFieldDefinition::GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t mask,
                                                    int negate, int range, int edge, int fullWidth,
                                                    const CFieldArray*, const CAddrMnemonicArray*) {
    const std::string mnemonic = FormatPattern(value, mask, 0, negate, range, edge, fullWidth, 2);
    const std::string hex = FormatPattern(value, mask, kStyleNumbers, negate, range, edge, fullWidth, 2);
    const std::uint32_t x = std::uint32_t(value), m = std::uint32_t(mask);
    // A type name and routing suffix need all five type bits; with even one of them masked, the
    // table says so and the suffix is dropped.
    const std::uint32_t typeMask = m & 0x1F;
    const std::string typeText =
        typeMask == 0x1F ? std::string(TypeText(x)) + RoutingSuffix(x) : std::string("Type masked");
    // The format is described from the compared bits alone. Value 0x4A with mask 0x5F leaves bit 5
    // open, so mask and value both reduce to 2 and the text is "3DW or 4DW header with data".
    text = "<table border=1>" + HeadingRow("Field", "Mnemonic", "Value") +
           plat::Format("<tr><td>%s</td><td>%s%s</td><td>%s(hex)</td></tr>", "FmtType", mnemonic.c_str(),
                        typeMask == 0x1F ? RoutingSuffix(x) : "", hex.c_str()) +
           HeadingRow("Sub Field", "", "") +
           plat::Format(kRow3, "Format", BitDigits(x, m, 6, 5).c_str(),
                        PatternFormatText((m >> 5) & 3, (x & m) >> 5 & 3)) +
           plat::Format(kRow3, "Type", BitDigits(x, m, 4, 0).c_str(), typeText.c_str()) + "</table>";
}
