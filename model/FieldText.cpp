/*
 * Renders field values and value/mask patterns as binary or hexadecimal text and reads hexadecimal
 * pattern text back into words. HexValue and HexPattern take their characters from HexDigits,
 * which pads through AppendHex; ReadHexPattern goes the other way and fills a HexReading. The
 * functions share no state, so the order of calls does not matter.
 */
#include "model/FieldText.h"

#include "model/FieldTypes.h"

namespace fieldtext {

std::string BinaryValue(std::uint64_t value, int width)
{
    // Shifting a 64-bit word by 64 or more is undefined, hence the cap; a width of 0 or less gives
    // an empty string.
    if (width > 64)
        width = 64;
    std::string text;
    for (int i = width - 1; i >= 0; --i)
        text += ((value >> i) & 1u) ? '1' : '0';
    return text;
}

std::string BinaryPattern(std::uint64_t value, std::uint64_t mask, int width)
{
    if (width > 64)
        width = 64;
    std::string text;
    for (int i = width - 1; i >= 0; --i)
        text += !((mask >> i) & 1u) ? 'x' : ((value >> i) & 1u) ? '1' : '0';
    return text;
}

void AppendHex(std::string& text, std::uint64_t value, int digits)
{
    char buffer[16];
    char* first = buffer + sizeof buffer;
    // Digits are written backwards from the buffer's end, and 16 places hold any 64-bit value.
    // Testing after the first digit makes 0 come out as "0"; 0x1F with digits 4 becomes "001F".
    do {
        *--first = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    const int n = static_cast<int>(buffer + sizeof buffer - first);
    if (digits > n)
        text.append(static_cast<std::size_t>(digits - n), '0');
    text.append(first, buffer + sizeof buffer);
}

std::string HexDigits(std::uint64_t value, int digits)
{
    std::string text;
    if (digits <= 0)
        return text;
    // Up to 8 digits show the lower 32 bits only.
    AppendHex(text, digits <= 8 ? static_cast<std::uint32_t>(value) : value, digits);
    return text;
}

std::string HexValue(std::uint64_t value, int width) { return HexDigits(value, (width + 3) / 4); }

std::string HexPattern(std::uint64_t value, std::uint64_t mask, int width, bool groups)
{
    const int digits = (width + 3) / 4;
    // AppendHex also writes surplus digits, so bits above the width would lengthen the text if
    // they were not cleared first.
    value &= WidthMask(width);
    const std::string plain = HexDigits(value, digits);
    // HexDigits pads to at least `digits`; digit k from the right sits at
    // plain.size() - 1 - k.
    std::string text;
    for (int k = static_cast<int>(plain.size()) - 1; k >= 0; --k) {
        const char c = plain[plain.size() - 1 - static_cast<std::size_t>(k)];
        const int shift = 4 * k;
        // For width 6 the top digit has full = 0x3. Value 0x2A with mask 0x3C then gives "2$", or
        // "2(10xx)" with groups.
        const unsigned full = shift >= 64 ? 0u : static_cast<unsigned>((WidthMask(width) >> shift) & 0xF);
        const unsigned m = shift >= 64 ? 0u : static_cast<unsigned>((mask >> shift) & full);
        if (full != 0 && m == full) {
            text += c;
        } else if (m == 0) {
            text += 'x';
        } else if (groups) {
            text += '(';
            for (int b = 3; b >= 0; --b)
                text += !((m >> b) & 1u) ? 'x' : ((value >> (shift + b)) & 1u) ? '1' : '0';
            text += ')';
        } else {
            text += '$';
        }
    }
    return text;
}

namespace {

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

HexReading ReadHexPattern(std::string_view text)
{
    HexReading r;
    int count = static_cast<int>(text.size());
    int k = 0;
    // Digits beyond the 16th cannot be held; they are read and dropped.
    auto setDigit = [&](std::uint64_t digitValue, std::uint64_t digitMask) {
        if (k < 16) {
            const int shift = 4 * k;
            r.value |= digitValue << shift;
            // After a '-' this member holds the high bound, so digits of the low side must not add
            // mask bits to it.
            if (!r.range)
                r.maskOrHigh |= digitMask << shift;
        }
        ++k;
    };
    std::size_t i = text.size();
    while (i > 0) {
        const char c = text[--i];
        const int digit = HexDigitValue(c);
        if (digit >= 0) {
            setDigit(static_cast<std::uint64_t>(digit), 0xF);
        } else if (c == '-') {
            // In "!10-1F" the 1F is read first and moves to the high bound, then 10 fills value
            // from digit 0 again. The count becomes (6 - 1) / 2 = 2; the division also absorbs the
            // '!'.
            r.maskOrHigh = r.value;
            r.value = 0;
            r.range = 1;
            k = 0;
            count = (count - 1) / 2;
        } else if (c == '!') {
            r.negate = 1;
            if (!r.range)
                --count;
            break;
        } else if (c == ')') {
            // A group of four bits stands for one digit: six characters, one digit.
            count -= 5;
            std::uint64_t bits = 0, bitMask = 0;
            bool complete = true;
            // The rightmost character is bit 0, so "(1x01)" yields bits 0x9 and bitMask 0xB.
            for (int b = 0; b < 4; ++b) {
                if (i == 0) {
                    complete = false;
                    break;
                }
                const char g = text[--i];
                if (g == '0' || g == '1') {
                    bitMask |= std::uint64_t(1) << b;
                    if (g == '1')
                        bits |= std::uint64_t(1) << b;
                }
            }
            setDigit(bits, bitMask);
            if (!complete || i == 0 || text[--i] != '(')
                break;
        } else {
            setDigit(0, 0);
        }
    }
    r.digits = count;
    return r;
}

int DecimalDigits(int width)
{
    std::uint64_t v = WidthMask(width);
    int digits = 1;
    while (v >= 10) {
        v /= 10;
        ++digits;
    }
    return digits;
}

// 10 bits (at most 1023) give 4. From 30 bits on the maximum has ten or more digits and the result
// is a fixed 20.
int DecimalDisplayDigits(int width)
{
    if (width >= 64)
        return 20;
    const std::uint64_t v = WidthMask(width);
    std::uint64_t limit = 10;
    for (int digits = 1; digits <= 9; ++digits, limit *= 10)
        if (v < limit)
            return digits;
    return 20;
}

// Removes blanks but not tabs. The result is a view into the caller's characters and is valid only
// as long as they are.
std::string_view TrimRight(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace fieldtext
