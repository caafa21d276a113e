/*
 * Turns the address bits of a TLP header into text and tooltips, with the Fmt/Type value in
 * sub-field 0 deciding the width, the address space and the layout. FormatValue does the main work
 * and, when decoding, leaves the address in lastAddress_, which GetValueToolTip reads straight
 * afterwards to fill its table. A completion is formatted from its request's record when one is
 * supplied. Pattern tooltips take a separate path that only looks for an address mnemonic.
 */
#include "model/pcie/CPCIeAdrFieldDefinition.h"

#include "model/DecodeContext.h"
#include "model/FieldText.h"
#include "model/pcie/PcieAddrMnemonics.h"
#include "model/pcie/PcieHeaderText.h"
#include "platform/Text.h"
#include "model/CAddrMnemonic.h"
#include "model/CField.h"

using namespace pcie;

namespace {

bool Is64BitAddressing(std::uint64_t f) { return f == 0x20 || f == 0x21 || f == 0x60 || f == 0x31 || f == 0x71; }

bool IsMessageNotByAddress(std::uint64_t f) { return IsMessageFmtType(f) && f != 0x31 && f != 0x71; }

// Address space of a request's Fmt/Type; -1 for packets without one.
int SpaceOf(std::uint64_t f) {
    // Messages routed by address (0x31, 0x71) also end in the default, so they get no mnemonic
    // lookup.
    switch (f) {
    case 0x00: case 0x01: case 0x20: case 0x21: case 0x40: case 0x60: return kSpaceMemory;
    case 0x02: case 0x42: return kSpaceIo;
    case 0x04: case 0x05: case 0x44: case 0x45: return kSpaceConfig;
    default: return -1;
    }
}

} // namespace

// An address edit drives no other field: both hooks report 1 and leave their arguments alone.
int CPCIeAdrFieldDefinition::UpdateRelatedSearchField(CSearchField&, CSearchFieldArray&) { return 1; }
int CPCIeAdrFieldDefinition::UpdateRelatedField(CField&, CFieldArray&) { return 1; }

int CPCIeAdrFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                         const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                         SampleWords related) {
    std::uint64_t f = 0;
    SubFieldValue(*this, 0, sample, context, f);
    std::uint64_t offset = 0;
    if (IsCompletionFmtType(f)) {
        // With no request record, two digits of the lower address are the whole result. This early
        // return leaves lastAddress_ at its previous value.
        if (related.empty()) {
            std::uint64_t lower = 0;
            if (SubFieldValue(*this, 1, sample, context, lower)) {
                text.clear();
                fieldtext::AppendHex(text, std::uint32_t(lower), 2);
                return 1;
            }
        } else {
            // From here on the request stands in for the completion: its Fmt/Type picks the
            // layout, its record supplies the bits, and ByteOffset is added to its address.
            SubFieldValue(*this, 0, related, nullptr, f);
            sample = related;
            offset = context ? context->ByteOffset : 0;
        }
    }
    const std::uint64_t v = ExtractValue(sample, context, 0);
    const bool wide = Is64BitAddressing(f);
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, context, {});
    // A 32-bit address sits in the upper half of v, so the offset is shifted up to it. Address
    // 0x1000 with offset 0x40 starts with 00001040, the eight digits the cut below keeps.
    if (offset != 0) {
        text.clear();
        fieldtext::AppendHex(text, wide ? v + offset : v + (offset << 32), 16);
    }
    if (!wide)
        text.resize(std::min<std::size_t>(text.size(), 8));
    if (mode & kModeDecode) {
        // The 32-bit form is moved down from the upper half, so the split and the lookup below see
        // a right-aligned address in both cases.
        lastAddress_ = wide ? ((v + offset) & ~std::uint64_t(3)) : (((v >> 32) & ~std::uint64_t(3)) + offset);
        const std::uint64_t a = lastAddress_;
        if (IsConfigFmtType(f)) {
            // bus:device:function:register
            text.clear();
            // 0x01A30010 gives 01:14:3:004, with the bus in bits 31..24, device in 23..19,
            // function in 18..16 and register in 11..2.
            fieldtext::AppendHex(text, (a >> 24) & 0xFF, 2);
            text += ':';
            fieldtext::AppendHex(text, (a >> 19) & 0x1F, 2);
            text += ':';
            fieldtext::AppendHex(text, (a >> 16) & 7, 1);
            text += ':';
            fieldtext::AppendHex(text, (a >> 2) & 0x3FF, 3);
        } else if (IsMessageNotByAddress(f))
            text = ".";
        // Runs last, so a matching mnemonic also replaces the colon-separated configuration text.
        if ((mode & kModeMnemonics) && SpaceOf(f) >= 0)
            if (const CAddrMnemonic* m = FindAddrMnemonic(mnemonics, std::uint32_t(SpaceOf(f)), a))
                text = AddrMnemonicText(*m, a);
    }
    return 1;
}

int CPCIeAdrFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                             const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                             SampleWords related) {
    // Mnemonics are switched off because a name would replace the colon form tested below;
    // decoding is switched on because it sets lastAddress_.
    FormatValue(text, sample, (mode & ~kModeMnemonics) | kModeDecode, factor, mnemonics, context, related);
    if (text.find(':') == std::string::npos)
        return 1;
    const std::uint64_t a = lastAddress_;
    const char* row = "<tr><td>%s</td><td>%d</td></tr>";
    text = "<table border=1><tr><td colspan=2><center><h2>Config Address</h2></center></td></tr>"
           "<tr><td><font color=blue style=b>Field</font></td><td><font color=blue style=b>Value</font></td></tr>" +
           plat::Format(row, "Bus Number", int(a >> 24) & 0xFF) + plat::Format(row, "Device Number", int(a >> 19) & 0x1F) +
           plat::Format(row, "Function Number", int(a >> 16) & 7) +
           plat::Format(row, "Register Number", int(a >> 2) & 0x3FF) + "</table>";
    return 1;
}

void CPCIeAdrFieldDefinition::GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t mask, int,
                                                int, int, int fullWidth, const CFieldArray* fields,
                                                const CAddrMnemonicArray* mnemonics) {
    text.clear();
    if (!IsTopRunMask(mask, fullWidth ? 63 : 31) || !fields || GetSubFieldCount() == 0)
        return;
    const CField* fmtType = FindSubField(*fields, 0);
    if (!fmtType)
        return;
    const std::uint64_t f = fmtType->Pattern().value;
    const int space = SpaceOf(f);
    // Completions and messages have no address space, so their tooltip stays empty.
    if (space < 0)
        return;
    if (const CAddrMnemonic* m = FindAddrMnemonic(mnemonics, std::uint32_t(space), value))
        text = AddrMnemonicText(*m, value);
}
