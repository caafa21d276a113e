/*
 * Formats one lane's symbol as a data byte, descrambled byte, code group, character name or
 * position in the packet, depending on the mode bits. Read unpacks the symbol and descrambles it
 * with the position held in the decode context, and PositionName works out the packet part from
 * the same context. FormatValue and the tooltip both build on these two helpers. Without a context
 * nothing is descrambled and no position is given.
 */
#include "model/pcie/CPCIeLaneFieldDefinition.h"

#include "model/DecodeContext.h"
#include "model/LaneCodes.h"
#include "model/pcie/PcieCrc.h"
#include "model/pcie/PcieRecord.h"
#include "platform/Text.h"

using namespace pcie;

namespace {

struct LaneSymbol {
    std::uint32_t v = 0;      // 10-bit symbol
    std::uint32_t data = 0;   // data byte
    std::uint32_t d = 0;      // descrambled data byte, or the data byte
    bool control = false;
    bool inCom = false;
};

LaneSymbol Read(const CFieldDefinition& def, SampleWords sample, const DecodeContext* ctx) {
    LaneSymbol s;
    // The mask also keeps v a valid index for the 1024 code group entries addressed with it later.
    s.v = std::uint32_t(def.ExtractValue(sample, ctx, 0)) & 0x3FF;
    s.data = s.v & 0xFF;
    s.control = (s.v & 0x100) != 0;
    s.inCom = ctx && ctx->StartSymbol == kSymCOM;
    s.d = s.data;
    // Control symbols and everything in a packet started by COM are left as they are; other bytes
    // are XORed with the scrambler byte for their position.
    if (!s.inCom && !s.control && ctx)
        s.d ^= GetScramblerByte(ctx->ScramblerPosition, int(ctx->ScramblerKind));
    return s;
}

// Code group as "bbbbbb bbbb", first digit bit 9.
std::string CodeGroupText(std::uint32_t code, int bits) {
    std::string s;
    for (int b = bits - 1; b >= 0; --b) {
        s += ((code >> b) & 1) ? '1' : '0';
        // The length is exactly 6 only once, because the space itself makes it 7, so a single gap
        // is inserted.
        if (s.size() == 6)
            s += ' ';
    }
    return s;
}

// The low five bits come before the dot and the high three after it: control byte 0xBC gives
// K28.5. Bit 9 of v supplies the sign.
std::string CharacterText(std::uint32_t byte, bool control, std::uint32_t v) {
    return plat::Format("%c%d.%d(%c)", control ? 'K' : 'D', int(byte & 0x1F), int(byte >> 5),
                        (v & 0x200) ? '+' : '-');
}

// Position of the shown symbol inside its packet; null outside the known parts.
const char* PositionName(const DecodeContext& ctx, bool countIndexZero) {
    // Index 0 is the start symbol itself. It takes the name of the part that follows only if
    // countIndexZero is set.
    const int index = ctx.SymbolIndex;
    if (ctx.StartSymbol == kSymSDP) {
        if ((index >= 1 || countIndexZero) && index <= 4)
            return "Header";
        if (index >= 5 && index <= 6)
            return "CRC";
        return nullptr;
    }
    // The zero check protects the divisions by SymbolBits below.
    if (ctx.StartSymbol != kSymSTP || ctx.SymbolBits == 0)
        return nullptr;
    if ((index >= 1 || countIndexZero) && index <= 2)
        return "Sequence No";
    if (index == 0)
        return nullptr;
    // h and p are the symbol indices where the header and the payload end. With 10-bit symbols,
    // 150 bits up to the header end and 40 payload bits, h is 15 and p is 19: header 3..14,
    // payload 15..18, then LCRC 19..22, or ECRC 19..22 and LCRC 23..26 with a digest.
    const int h = int((std::int64_t(ctx.HeaderEndBit) - ctx.FirstSymbolBit) / ctx.SymbolBits);
    const int p = h + int(ctx.PayloadBits / ctx.SymbolBits);
    if (index < h)
        return "Header";
    if (index < p)
        return "Payload";
    if (ctx.Digest && index < p + 4)
        return "ECRC";
    if (index < p + 4 + (ctx.Digest ? 4 : 0))
        return "LCRC";
    return nullptr;
}

} // namespace

// Leaves room for "Sequence No" and for a ten-digit code group with its gap, 11 characters each.
int CPCIeLaneFieldDefinition::GetDisplayWidth() const { return 12; }

int CPCIeLaneFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                          const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                          SampleWords related) {
    // The base class sees the decode bit only if mnemonics are to be kept; otherwise the branches
    // below start from its undecoded text.
    const int baseMode = (mode & kModeKeepMnemonic) ? mode : (mode & ~kModeDecode);
    CMnemonicHexFieldDefinition::FormatValue(text, sample, baseMode, factor, mnemonics, context, related);
    if (!(mode & kModeDecode))
        return 1;
    // Ten bits are at most 3FF, so a hex text starts with 0 to 3 and a greater first character
    // marks a name.
    if (!text.empty() && text[0] > '3')
        return 1;   // a control symbol's name
    const LaneSymbol s = Read(*this, sample, context);
    const int symbolBits = context && context->SymbolBits ? context->SymbolBits : 10;
    auto lastTwo = [&] { return text.size() >= 2 ? text.substr(text.size() - 2) : text; };
    // The first matching mode bit wins. If none applies, or the position has no name, the base
    // text stays.
    if (mode & kModeDataByte) {
        text = lastTwo();
    } else if (mode & kModeScrambled) {
        text = (!s.control && !s.inCom) ? plat::Format("%02X", s.d) : lastTwo();
    } else if (mode & kModeCodeGroup) {
        // The descrambled byte replaces only bits 7..0; bits 9 and 8 are kept because they take
        // part in the table lookup.
        const std::uint32_t character = (s.control || s.inCom) ? s.v : ((s.v & 0x300) | s.d);
        text = CodeGroupText(lanecodes::CodeGroupTable()[character & 0x3FF], symbolBits);
    } else if (mode & kModeCharacter) {
        text = CharacterText(s.d, s.control, s.v);
    } else if ((mode & kModePosition) && context) {
        if (const char* name = PositionName(*context, false))
            text = name;
    }
    return 1;
}

int CPCIeLaneFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode,
                                              std::uint32_t factor, const CAddrMnemonicArray* mnemonics,
                                              const DecodeContext* context, SampleWords related) {
    const int symbolBits = context && context->SymbolBits ? context->SymbolBits : 10;
    // The lane follows from where the field starts: bit 30 with 10-bit symbols is lane 3.
    const int lane = GetBitCount() ? GetBitPosition(0) / symbolBits : 0;
    std::string t;
    // The caller's mode is not passed on, so the tooltip does not depend on the column's chosen
    // form.
    FormatValue(t, sample, kModeDecode, factor, mnemonics, context, related);
    if (!t.empty() && t[0] >= '0' && t[0] <= '3' && context)
        if (const char* name = PositionName(*context, true))
            t = name;
    const LaneSymbol s = Read(*this, sample, context);
    // The doubled percent sign leaves a literal %d in the result, so the returned text still holds
    // a placeholder for the packet number.
    text = "<table border=1>" +
           plat::Format("<tr><td><h2>Packet %%d</h2></td><td><h2>Lane %d</h2></td></tr>", lane) +
           plat::Format("<tr><td>Mnemonic</td><td>%s</td></tr>", t.c_str()) +
           plat::Format("<tr><td>Value</td><td>0x%02X</td></tr>", s.data) +
           plat::Format("<tr><td>Scrambled Value</td><td>0x%02X</td></tr>", s.d) +
           plat::Format("<tr><td>10 Bit Code</td><td>%s</td></tr>",
                        CodeGroupText(lanecodes::CodeGroupTable()[s.v], symbolBits).c_str()) +
           plat::Format("<tr><td>Symbol</td><td>%s</td></tr>", CharacterText(s.d, s.control, s.v).c_str()) +
           "</table>";
    return 1;
}
