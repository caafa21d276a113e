/*
 * Reads command arguments strictly and offers the means to check the reading. ScanArguments walks
 * the text once, using ScanHex and ScanDec, which move the position only on success. Its count can
 * be held against CountTokens, and the output of ReprintArguments against that of
 * NormalizeArguments. No state is kept between calls.
 */
#include "exerciser/ExerciserArgScanner.h"

namespace exer {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsDecDigit(char c) { return c >= '0' && c <= '9'; }

namespace {

unsigned HexValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return static_cast<unsigned>(c - 'A' + 10);
}

// A run of hexadecimal digits at pos; significant digits (after leading
// zeros) are bounded by maxSignificant.
bool ScanHex(std::string_view text, std::size_t& pos, unsigned maxSignificant, std::uint64_t& value) {
    std::size_t p = pos;
    unsigned significant = 0;
    std::uint64_t v = 0;
    while (p < text.size() && IsHexDigit(text[p])) {
        // v stays nonzero after the first nonzero digit, so later zeros count: 0010 has two
        // significant digits. One digit too many fails the whole run instead of splitting it.
        if (v != 0 || text[p] != '0') {
            if (++significant > maxSignificant) return false;
        }
        v = (v << 4) | HexValue(text[p]);
        ++p;
    }
    if (p == pos) return false;
    value = v;
    pos = p;
    return true;
}

bool ScanDec(std::string_view text, std::size_t& pos, std::uint64_t& value) {
    std::size_t p = pos;
    std::uint64_t v = 0;
    while (p < text.size() && IsDecDigit(text[p])) {
        v = v * 10 + static_cast<unsigned>(text[p] - '0');
        // Checked at each digit, so v fits 32 bits before the next step and v * 10 + 9 cannot
        // overflow 64 bits. 4294967295 passes, 4294967296 fails.
        if (v > 0xFFFFFFFFu) return false;
        ++p;
    }
    if (p == pos) return false;
    value = v;
    pos = p;
    return true;
}

void AppendHex(std::string& out, std::uint64_t v, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char buf[16];
    int n = 0;
    // Digits come out lowest first and are then copied backwards; the do-while makes 0 print as
    // one digit.
    do {
        buf[n++] = digits[v & 0xF];
        v >>= 4;
    } while (v != 0);
    while (n > 0) out.push_back(buf[--n]);
}

void AppendDec(std::string& out, std::uint64_t v) {
    char buf[20];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) out.push_back(buf[--n]);
}

} // namespace

// out needs room for convs.size() values. No blank is required between arguments: 1Fq with X, C
// gives 31 and q and returns 2, while CountTokens sees one token.
std::size_t ScanArguments(std::string_view text, std::span<const Conv> convs, ArgValue* out) {
    std::size_t pos = 0, n = 0;
    for (Conv conv : convs) {
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        if (pos >= text.size()) break;
        ArgValue& a = out[n];
        a = ArgValue{};
        bool ok = false;
        switch (conv) {
        case Conv::X64: ok = ScanHex(text, pos, 16, a.num); break;
        case Conv::X: ok = ScanHex(text, pos, 8, a.num); break;
        case Conv::D: ok = ScanDec(text, pos, a.num); break;
        case Conv::C:
            a.ch = text[pos++];
            ok = true;
            break;
        case Conv::W: {
            std::size_t end = pos;
            while (end < text.size() && !IsBlank(text[end])) ++end;
            if (end - pos <= kMaxWordLength) {
                // The word points into text, so text must outlive the values. A word over the
                // limit is a failure and is not cut short.
                a.word = text.substr(pos, end - pos);
                pos = end;
                ok = true;
            }
            break;
        }
        }
        if (!ok) break;
        ++n;
    }
    return n;
}

std::size_t CountTokens(std::string_view text) {
    std::size_t count = 0;
    bool inToken = false;
    for (char c : text) {
        // Not the same set as IsBlank: a comma separates here, while vertical tab, form feed and
        // carriage return do not.
        const bool sep = c == ' ' || c == ',' || c == '\t' || c == '\n';
        if (!sep && !inToken) ++count;
        inToken = !sep;
    }
    return count;
}

std::string ReprintArguments(std::span<const Conv> convs, const ArgValue* values, std::size_t count, bool upperHex) {
    std::string out;
    for (std::size_t i = 0; i < count && i < convs.size(); ++i) {
        if (i) out.push_back(' ');
        switch (convs[i]) {
        case Conv::X64:
        case Conv::X: AppendHex(out, values[i].num, upperHex); break;
        case Conv::D: AppendDec(out, values[i].num); break;
        case Conv::C: out.push_back(values[i].ch); break;
        case Conv::W: out.append(values[i].word); break;
        }
    }
    return out;
}

bool IsHexText(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!IsHexDigit(c)) return false;
    return true;
}

bool ParseHexText(std::string_view text, std::size_t maxDigits, std::uint64_t& value) {
    // Unlike in ScanHex, leading zeros use up digits: 0012 fails with maxDigits 3. The limit of 16
    // keeps the value within 64 bits whatever maxDigits is.
    if (text.empty() || text.size() > maxDigits || text.size() > 16 || !IsHexText(text)) return false;
    std::uint64_t v = 0;
    for (char c : text) v = (v << 4) | HexValue(c);
    value = v;
    return true;
}

bool ParseDecText(std::string_view text, std::uint32_t& value) {
    std::size_t pos = 0;
    std::uint64_t v = 0;
    // The whole text must be used: 12a stops at the a and is refused.
    if (!ScanDec(text, pos, v) || pos != text.size()) return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

std::string_view TrimBlanks(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

std::string NormalizeArguments(std::string_view text) {
    std::size_t e = text.size();
    while (e > 0 && IsBlank(text[e - 1])) --e;
    // One pass gives what the repeated search from the start gives: a zero
    // is dropped while a space stands before it and a non-space after it.
    std::string out;
    out.reserve(e);
    for (std::size_t i = 0; i < e; ++i) {
        const char c = text[i];
        // "x 007" becomes "x 7", and "x 00" becomes "x 0" since the last zero has nothing after
        // it. Zeros at the very start stay unless a space precedes them, so removing the leading
        // blanks before this loop would change the result.
        if (c == '0' && !out.empty() && out.back() == ' ' && i + 1 < e && text[i + 1] != ' ') continue;
        out.push_back(c);
    }
    std::size_t b = 0;
    while (b < out.size() && IsBlank(out[b])) ++b;
    return out.substr(b);
}

} // namespace exer
