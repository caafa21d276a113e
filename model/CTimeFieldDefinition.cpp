/*
 * Turns a raw time field into text in up to two steps. FormatValue extracts the value and, in the
 * decoding modes, converts it by one of three encodings, noting overflow and validity on the way.
 * It then prints a time through FormatTime, a count of clocks, or raw hexadecimal. FormatTime
 * picks the unit from the magnitude and rounds before splitting off the fraction, so a carry never
 * shows as 1000 of a smaller unit.
 */
#include "model/CTimeFieldDefinition.h"

#include "model/TimeTag.h"
#include "platform/Text.h"

namespace {

// Whole part of a rounded time in `width` places; the sign stays when the
// shown magnitude rounds to a zero whole part (so -0.5ns keeps its minus).
std::string TimeWholePart(bool negative, std::uint64_t whole, std::uint64_t fraction, int width)
{
    std::string digits = std::to_string(whole);
    // A value that rounds to zero altogether loses its minus: -20 ps is shown as 0.0ns.
    if (negative && (whole != 0 || fraction != 0))
        digits.insert(digits.begin(), '-');
    // The width is a minimum, so longer text is kept whole. The comparison also keeps the unsigned
    // subtraction below from wrapping.
    if (static_cast<int>(digits.size()) < width)
        digits.insert(digits.begin(), static_cast<std::size_t>(width) - digits.size(), ' ');
    return digits;
}

} // namespace

std::string CTimeFieldDefinition::FormatTime(std::int64_t v, char marker)
{
    const bool negative = v < 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the lowest 64-bit value,
    // which has no positive counterpart.
    const std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    struct Row {
        std::uint64_t limit, unit, fractionUnit;
        int width, fractionDigits;
        const char* suffix;
    };
    // Each limit is the largest magnitude that still rounds within its unit. 999949 ps gives
    // 999.9ns, while 999950 would round to 1000.0ns and so moves on to become 1.000us. Rows must
    // stay in ascending order, as the first match wins.
    static constexpr Row kRows[] = {
        {999949ull, 1000ull, 100ull, 5, 1, "ns"},
        {999999499ull, 1000000ull, 1000ull, 3, 3, "us"},
        {999999499999ull, 1000000000ull, 1000000ull, 3, 3, "ms"},
        {59999499999999ull, 1000000000000ull, 1000000000ull, 3, 3, "s"},
    };
    for (const Row& row : kRows) {
        if (a > row.limit)
            continue;
        // Magnitude rounded half away from zero, then split.
        const std::uint64_t rounded = a + row.fractionUnit / 2;
        const std::uint64_t whole = rounded / row.unit;
        const std::uint64_t fraction = (rounded % row.unit) / row.fractionUnit;
        return plat::Format("%c%s.%0*llu%s", marker, TimeWholePart(negative, whole, fraction, row.width).c_str(),
                            row.fractionDigits, static_cast<unsigned long long>(fraction), row.suffix);
    }
    const char* sign = negative ? "-" : "";
    if (a <= 3599999499999999ull) {
        // Rounding to whole milliseconds first lets carries reach the minutes: 61500000000000 ps
        // is 61500 ms, shown as 1m01.500s.
        const std::uint64_t ms = (a + 500000000ull) / 1000000000ull;
        return plat::Format("%c%s%2llum%02llu.%03llus", marker, sign,
                            static_cast<unsigned long long>(ms / 60000),
                            static_cast<unsigned long long>(ms % 60000 / 1000),
                            static_cast<unsigned long long>(ms % 1000));
    }
    // From one hour on, the last digit is a tenth of a second, so 36000 tenths make an hour and
    // 600 a minute.
    const std::uint64_t tenths = (a + 50000000000ull) / 100000000000ull;
    return plat::Format("%c%s%lluh%02llum%02llu.%01llus", marker, sign,
                        static_cast<unsigned long long>(tenths / 36000),
                        static_cast<unsigned long long>(tenths % 36000 / 600),
                        static_cast<unsigned long long>(tenths % 600 / 10),
                        static_cast<unsigned long long>(tenths % 10));
}

int CTimeFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                      const CAddrMnemonicArray*, const DecodeContext* context, SampleWords)
{
    std::uint64_t v = ExtractValue(sample, context, 0);
    const bool compressed = (GetFlags() & kFlagEdgeOrTimeTag) != 0;
    const bool decoded = (mode & (kModeDecode | kModeToolTip)) != 0;
    char marker = ' ';
    bool valid = true;
    if (decoded) {
        bool saturated = false;
        if (compressed) {
            // Saturation is tested on the raw tag, before decoding overwrites it.
            saturated = v == 0xFFFF;
            v = DecodeTimeTag(static_cast<std::uint16_t>(v), factor);
        } else if (GetSubFieldCount() == 1) {
            const CFieldDefinition* overflow = GetSubField(0);
            saturated = overflow && overflow->ExtractValue(sample, nullptr, 0) != 0;
        } else {
            const CFieldDefinition* status = GetSubField(0);
            valid = status && (status->ExtractValue(sample, nullptr, 0) & 0x2) != 0;
            // The all-ones test must precede the scaling. The stored count is one less than the
            // clocks it stands for: raw 4 with factor 2500 becomes 12500, shown as 12.5ns.
            saturated = v == WidthMask(GetBitCount());
            v = (v + 1) * factor;
        }
        if (saturated)
            marker = static_cast<std::int64_t>(v) < 0 ? '<' : '>';
    }
    const bool placeholder = compressed && (mode & kModePlaceholder);
    // Shown as a time if both low bits are set, or if 0x10 is set without 0x2.
    if ((mode & 0x3) == 0x3 || (mode & 0x12) == 0x10) {
        text = (!valid || placeholder) ? std::string(".") : FormatTime(static_cast<std::int64_t>(v), marker);
    } else if (decoded) {
        // The factor test also guards the division below, which turns 12500 at factor 2500 back
        // into 5 clocks.
        if (!valid || factor == 0 || placeholder)
            text = ".";
        else
            text = plat::Format("%c%lld", marker,
                                static_cast<long long>(static_cast<std::int64_t>(v) / static_cast<std::int64_t>(factor)));
    } else {
        text = plat::Format("%llX", static_cast<unsigned long long>(v));
    }
    return 1;
}
