/*
 * Prints the symbols of an unrecognised record, read one after another from the first symbol bit.
 * The grid text stops after four symbols; the tooltip has FormatValue write them all and then cuts
 * that text into a dump. Both rest on entries of exactly four characters, three for the symbol and
 * one blank.
 */
#include "model/pcie/CPCIeUdefPktDataFieldDefinition.h"

#include "model/CHexFieldDefinition.h"
#include "model/DecodeContext.h"
#include "model/pcie/PcieDumpTable.h"
#include "model/pcie/PcieRecord.h"
#include "platform/Text.h"

#include <algorithm>

using namespace pcie;

int CPCIeUdefPktDataFieldDefinition::GetDisplayWidth() const {
    // Whole hex digits, rounded up, plus two characters, the length of the "->" mark.
    return std::max<int>(int(GetName().size()), (GetBitCount() + 3) / 4) + 2;
}

int CPCIeUdefPktDataFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode,
                                                 std::uint32_t factor, const CAddrMnemonicArray* mnemonics,
                                                 const DecodeContext* context, SampleWords related) {
    // Without a context the length is 0 and the text stays empty.
    const std::uint32_t length = context ? context->PacketLength : 0;
    const std::uint32_t shown = (mode & kModeToolTip) ? length : std::min<std::uint32_t>(4, length);
    const RecordBits bits(sample);
    CFieldDefinition* lane = GetSubFieldCount() > 0 ? GetSubField(0) : nullptr;
    text.clear();
    for (std::uint32_t i = 0; i < shown; ++i) {
        const std::uint64_t at = kFirstSymbolBit + kSymbolBits * std::uint64_t(i);
        if (!(mode & kModeDecode) || !lane) {
            // Nine bits fit three hex digits, which with the blank makes a four-character entry.
            text += plat::Format("%03X ", bits.Read(at, 9));
            continue;
        }
        // The lane field reads lane 0 of a x1 context positioned on this symbol.
        DecodeContext one;
        one.FirstSymbolBit = std::int32_t(at);
        one.SymbolBits = std::uint8_t(kSymbolBits);
        one.LinkWidth = 1;
        one.StartSymbol = context ? context->StartSymbol : 0;
        one.ScramblerKind = context ? context->ScramblerKind : 0;
        one.ScramblerPosition = context ? context->ScramblerPosition : 0;
        // The symbol is copied to bit 0 of a small record of its own, so the lane field can read
        // it there.
        std::uint32_t word[2] = {bits.Read(at, 10), 0};
        std::string s;
        lane->FormatValue(s, SampleWords(word, 2), mode | 0xC00, factor, mnemonics, nullptr, related);
        // Numeric text keeps only its last two digits, "1BC" becoming "BC", while names that start
        // with a letter stay whole.
        if (!s.empty() && s[0] >= '0' && s[0] <= '3' && s.size() > 2)
            s = s.substr(s.size() - 2);
        // Pads to three characters but does not shorten; a longer name would shift the tooltip's
        // cuts.
        text += plat::Format("%3s ", s.c_str());
    }
    if (length > 4 && !(mode & kModeToolTip))
        text += "->";
    return 1;
}

int CPCIeUdefPktDataFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode,
                                                     std::uint32_t factor, const CAddrMnemonicArray* mnemonics,
                                                     const DecodeContext* context, SampleWords related) {
    const std::uint32_t length = context ? context->PacketLength : 0;
    // Up to four symbols fit the grid text, so no table is built.
    if (length <= 4) {
        FormatValue(text, sample, mode, factor, mnemonics, context, related);
        return 1;
    }
    std::string all;
    FormatValue(all, sample, mode | kModeDecode | kModeToolTip, factor, mnemonics, context, related);
    // Limits the count to entries really present, so that substr stays inside the text.
    const std::size_t count = std::min<std::size_t>(length, all.size() / 4);
    const std::size_t perLine = length > 50 ? 8 : 4;
    const std::string source = all;
    // The label is the symbol's index in hex, so the line starting at symbol 16 reads "010 : ".
    text = DumpTable(
        count, perLine, [&](std::size_t i) { return source.substr(4 * i, 3); },
        [](std::size_t i) { return plat::Format("%03X : ", unsigned(i)); });
    return 1;
}
