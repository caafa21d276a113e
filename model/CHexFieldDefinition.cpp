/*
 * Turns field values and compare patterns into hexadecimal text and back. Typed text is trimmed,
 * parted from its sequence suffix, read into value and mask or range bounds and cut to the field
 * width. It is then rendered again by FormatPattern, so the caller's text ends up in the form the
 * field itself would print.
 */
#include "model/CHexFieldDefinition.h"

#include "model/FieldText.h"

#include <algorithm>

int CHexFieldDefinition::GetDisplayWidth() const
{
    // Four bits make one digit, rounded up: a 10-bit field needs (10 + 3) / 4 = 3 columns, unless
    // its name is longer.
    return std::max(static_cast<int>(GetName().size()), (GetBitCount() + 3) / 4);
}

int CHexFieldDefinition::FormatValue(std::string& text, SampleWords sample, int, std::uint32_t,
                                     const CAddrMnemonicArray*, const DecodeContext* context, SampleWords)
{
    text = fieldtext::HexValue(ExtractValue(sample, context, 0), GetBitCount());
    return 1;
}

void CHexFieldDefinition::ParsePattern(std::string& text, std::uint64_t& value, std::uint64_t& maskOrHigh,
                                       int& negate, int& range, int& edge, int& fullWidth, int& seqCode)
{
    // body is only a view, so text must stay unchanged until the pattern has been read; it is
    // rewritten in the last step.
    std::string_view body = fieldtext::TrimRight(text);
    const std::size_t seq = body.find("seq");
    if (seq != std::string_view::npos) {
        // Only a digit names a sequence code; anything else keeps the old one.
        if (seq + 3 < body.size() && body[seq + 3] >= '0' && body[seq + 3] <= '9')
            seqCode = body[seq + 3] - '0';
        body = body.substr(0, seq);
    }
    const fieldtext::HexReading r = fieldtext::ReadHexPattern(body);
    edge = 0;
    negate = r.negate;
    range = r.range;
    value = r.value & WidthMask(GetBitCount());
    maskOrHigh = r.maskOrHigh & WidthMask(GetBitCount());
    // One to eight digits select the 32-bit compare, none or more than eight the full width; with
    // kFlagFixedFullWidth the caller's choice stands.
    if (GetFlags() & (kFlagAddress | kFlagAddressSeq)) {
        if (!(GetFlags() & kFlagFixedFullWidth))
            fullWidth = (r.digits >= 1 && r.digits <= 8) ? 0 : 1;
        // A 32-bit compare drops the upper mask bits, but a range keeps its high bound whole. For
        // a full-width compare codes 0 to 2 move up to 3 to 5, so "seq1" gives 4; the limit keeps
        // a code that has already moved from moving again.
        if (fullWidth == 0 && !range)
            maskOrHigh &= 0xFFFFFFFFu;
        else if (fullWidth == 1 && seqCode <= 2)
            seqCode += 3;
    }
    text = FormatPattern(value, maskOrHigh, 0, negate, range, edge, fullWidth, seqCode);
}

const std::string& CHexFieldDefinition::FormatPattern(std::uint64_t value, std::uint64_t maskOrHigh, int style,
                                                      int negate, int range, int, int fullWidth, int)
{
    // With fullWidth zero only the lower half is written: 64 bits become 32 bits and 8 digits.
    // ParsePattern passes on the caller's fullWidth for fields without an address flag, so there
    // the caller decides.
    const int width = fullWidth ? GetBitCount() : GetBitCount() / 2;
    const int digits = (width + 3) / 4;
    std::string& out = PatternBuffer();
    if (range) {
        const std::uint64_t m = WidthMask(width);
        out = fieldtext::HexDigits(value & m, digits) + "-" + fieldtext::HexDigits(maskOrHigh & m, digits);
    } else {
        out = fieldtext::HexPattern(value, maskOrHigh, width, (style & kStyleBinaryGroups) != 0);
    }
    if (negate)
        out.insert(out.begin(), '!');
    return out;
}

void CHexFieldDefinition::Init(std::uint32_t flags, const std::string& name, const std::string& description,
                               const std::vector<std::uint16_t>& positions)
{
    InitFields(flags, name, description, positions);
}
