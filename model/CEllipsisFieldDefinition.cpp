/*
 * Shows and edits a value in which every named bit is independent. ParsePattern tries the mnemonic
 * names, then the word "All", then hexadecimal, and finishes by calling FormatPattern so that the
 * user's text takes its normalised form. FormatPattern goes the other way and leaves its result in
 * the shared pattern buffer.
 */
#include "model/CEllipsisFieldDefinition.h"

#include "model/FieldText.h"
#include "platform/Text.h"

#include <algorithm>

int CEllipsisFieldDefinition::GetDisplayWidth() const
{
    // Rounds up to whole hex digits: 10 bits give (10 + 3) / 4 = 3 digits.
    return std::max(static_cast<int>(GetName().size()), (GetBitCount() + 3) / 4);
}

int CEllipsisFieldDefinition::FormatValue(std::string& text, SampleWords sample, int, std::uint32_t,
                                          const CAddrMnemonicArray*, const DecodeContext* context, SampleWords)
{
    text = fieldtext::HexValue(ExtractValue(sample, context, 0), GetBitCount());
    return 1;
}

void CEllipsisFieldDefinition::GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t, int, int,
                                                 int, int, const CFieldArray*, const CAddrMnemonicArray*)
{
    text.clear();
    const CMnemonicFieldValueArray& names = GetMnemonics();
    if (names.empty())
        return;
    text = "<table border=1>";
    text += plat::Format("<tr><td><center><h2>%s</h2></center></td></tr>", GetName().c_str());
    // The limit of 64 keeps the shift below the width of the value.
    for (std::size_t i = 0; i < names.size() && i < 64; ++i)
        if ((value >> i) & 1u)
            text += plat::Format("<tr><td>%s</td></tr>", names[i].GetName().c_str());
    text += "</table>";
}

void CEllipsisFieldDefinition::ParsePattern(std::string& text, std::uint64_t& value, std::uint64_t& maskOrHigh,
                                            int& negate, int& range, int& edge, int& fullWidth, int& seqCode)
{
    std::string_view trimmed = fieldtext::TrimRight(text);
    // The "..." that wide fields show is this kind's own suffix, not digits.
    if (trimmed.size() >= 3 && trimmed.substr(trimmed.size() - 3) == "...")
        trimmed.remove_suffix(3);
    const std::string body(trimmed);
    if (!Mnemonics().MatchText(body, value, maskOrHigh, negate)) {
        if (body == "All") {
            // The mask spans the whole field, the value just the named bits: 5 names in an 8-bit
            // field give value 0x1F under mask 0xFF.
            value = WidthMask(Mnemonics().Count());
            maskOrHigh = WidthMask(GetBitCount());
        } else {
            const fieldtext::HexReading r = fieldtext::ReadHexPattern(body);
            value = r.value & WidthMask(GetBitCount());
            maskOrHigh = r.maskOrHigh & WidthMask(GetBitCount());
            negate = r.negate;
            range = r.range;
            if (GetFlags() & kFlagAddress) {
                // One to eight digits select a 32-bit compare, which then drops the mask's upper
                // half. In a range maskOrHigh carries the high bound, so it is left whole.
                fullWidth = (r.digits >= 1 && r.digits <= 8) ? 0 : 1;
                if (fullWidth == 0 && !range)
                    maskOrHigh &= 0xFFFFFFFFu;
            }
        }
    }
    // Style 0 allows names, so a typed number that equals a single entry comes back as that
    // entry's name.
    text = FormatPattern(value, maskOrHigh, 0, negate, range, edge, fullWidth, seqCode);
}

const std::string& CEllipsisFieldDefinition::FormatPattern(std::uint64_t value, std::uint64_t maskOrHigh, int style,
                                                           int, int, int, int, int)
{
    std::string& out = PatternBuffer();
    const int width = GetBitCount();
    std::uint64_t v = value;
    if (!(style & kStyleNumbers)) {
        const std::uint64_t named = WidthMask(Mnemonics().Count());
        v &= named;
        if (v == named) {
            out = "All";
            return out;
        }
        // The reverse walk makes the last of several equal entries win. An entry counts only if
        // its value and mask both equal v.
        for (auto it = GetMnemonics().rbegin(); it != GetMnemonics().rend(); ++it)
            if (it->GetValue() == v && it->GetMask() == v) {
                out = it->GetName();
                return out;
            }
    }
    out = fieldtext::HexPattern(v, maskOrHigh, std::min(width, 32), (style & kStyleBinaryGroups) != 0);
    if (width > 32)
        out += "...";
    return out;
}
