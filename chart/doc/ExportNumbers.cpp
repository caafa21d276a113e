#include "chart/doc/ExportNumbers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace chartdoc {

namespace {

// 10^0 .. 10^22, every one exact in a double.
constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The decimal exponents the quick path takes: a value scaled by 10^(5 - e)
// with a single rounding (a product by an exact power for e <= 5, a
// quotient by one for e > 5).
constexpr int kLowestExponent = -17;
constexpr int kHighestExponent = 20;

// 10^e for the exponents of the quick path (near enough below 10^0: they
// only pick the first scale tried).
constexpr double kDecades[kHighestExponent - kLowestExponent + 1] = {
    1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5,
    1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,  1e5,  1e6,  1e7,  1e8,
    1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17, 1e18, 1e19, 1e20};

// The three digits of 0 .. 999 and how many of them end it as zeros.
struct Group {
    char digits[3];
    char trailingZeros;
};
static_assert(sizeof(Group) == 4);
struct Groups {
    Group at[1000];
    constexpr Groups() : at()
    {
        for (int n = 0; n < 1000; ++n) {
            at[n].digits[0] = static_cast<char>('0' + n / 100);
            at[n].digits[1] = static_cast<char>('0' + n / 10 % 10);
            at[n].digits[2] = static_cast<char>('0' + n % 10);
            at[n].trailingZeros = static_cast<char>(n % 100 == 0 ? 2 + (n == 0) : n % 10 == 0 ? 1 : 0);
        }
    }
};
constexpr Groups kGroups;

// value * 10^(5 - e), rounded once.
double Scaled(double value, int e)
{
    const int k = 5 - e;
    return k >= 0 ? value * kPow10[k] : value / kPow10[-k];
}

std::size_t Fallback(char* text, double value)
{
    const auto r = std::to_chars(text, text + 32, value, std::chars_format::general, 6);
    return static_cast<std::size_t>(r.ptr - text);
}

void Put2Digits(char*& p, int v)
{
    *p++ = static_cast<char>('0' + v / 10);
    *p++ = static_cast<char>('0' + v % 10);
}

} // namespace

std::size_t FormatGeneral(char* text, double value)
{
    if (value == 0) {
        if (std::signbit(value)) {
            text[0] = '-';
            text[1] = '0';
            return 2;
        }
        text[0] = '0';
        return 1;
    }
    if (!std::isfinite(value))
        return Fallback(text, value);
    const double a = std::fabs(value);
    // A whole number below 10^6 is its own six digits.
    if (a < 1e6) {
        const auto whole = static_cast<std::uint32_t>(a);
        if (static_cast<double>(whole) == a) {
            char* p = text;
            if (value < 0)
                *p++ = '-';
            return static_cast<std::size_t>(std::to_chars(p, p + 8, whole).ptr - text);
        }
    }
    // The decimal exponent, first from the binary one (floor of its
    // product by log10(2), 78913 / 2^18), then put right by the scaled
    // value itself.
    const int binary = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7FF) - 1023;
    int e = (binary * 78913) >> 18;
    if (e < kLowestExponent || e > kHighestExponent)
        return Fallback(text, value);
    if (e < kHighestExponent && a >= kDecades[e + 1 - kLowestExponent])
        ++e;
    double x = Scaled(a, e);
    while (x >= 1e6 || x < 1e5) {
        e += x >= 1e6 ? 1 : -1;
        if (e < kLowestExponent || e > kHighestExponent)
            return Fallback(text, value);
        x = Scaled(a, e);
    }
    // x is within 2^-34 of the exact a * 10^(5 - e) (below 2^20, one
    // rounding), so it rounds to the same six digits unless it lies that
    // close to a half: those few go the long way, which rounds the exact
    // binary value.
    const auto whole = static_cast<std::uint32_t>(x);
    const double fraction = x - whole;
    if (std::fabs(fraction - 0.5) < 1e-6)
        return Fallback(text, value);
    std::uint32_t q = whole + (fraction > 0.5 ? 1 : 0);
    if (q == 1000000) {
        q = 100000;
        ++e;
    }
    // The six digits as two groups of three (q is at least 100000).
    const Group& high = kGroups.at[q / 1000];
    const Group& low = kGroups.at[q % 1000];
    const int significant = q % 1000 != 0 ? 6 - low.trailingZeros : 3 - high.trailingZeros;
    // On a little-endian machine the digits are put together as the bytes
    // of one word, first lowest, from the groups' words (bytes stored one by
    // one and read back as a word would wait for the stores).
    std::uint64_t word = 0;
    char d[8] = {};
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t h = 0, l = 0;
        std::memcpy(&h, &high, 4);
        std::memcpy(&l, &low, 4);
        word = (h & 0xFFFFFFu) | (std::uint64_t{l & 0xFFFFFFu} << 24);
        std::memcpy(d, &word, 8);
    } else {
        std::memcpy(d, high.digits, 3);
        std::memcpy(d + 3, low.digits, 3);
    }
    char* p = text;
    if (value < 0)
        *p++ = '-';
    if (e < -4 || e >= 6) {
        *p++ = d[0];
        if (significant > 1) {
            *p++ = '.';
            for (int i = 1; i < significant; ++i)
                *p++ = d[i];
        }
        *p++ = 'e';
        *p++ = e < 0 ? '-' : '+';
        const int magnitude = e < 0 ? -e : e;
        if (magnitude >= 100) {
            *p++ = static_cast<char>('0' + magnitude / 100);
            Put2Digits(p, magnitude % 100);
        } else {
            Put2Digits(p, magnitude);
        }
    } else if constexpr (std::endian::native == std::endian::little) {
        // Without a branch per digit (their count varies from number to
        // number): the six digits as the bytes of a word, first lowest,
        // stored whole; the text's length is counted. The room of 32
        // characters takes the bytes stored past its end.
        if (e >= 0) {
            // e + 1 digits, the point, the rest.
            const int whole = e + 1;
            const std::uint64_t low = (1ULL << (8 * whole)) - 1;
            const std::uint64_t out = (word & low) | (std::uint64_t{'.'} << (8 * whole)) | ((word & ~low) << 8);
            std::memcpy(p, &out, 8);
            p += significant > whole ? significant + 1 : whole;
        } else {
            // "0.", -e - 1 zeros, the digits.
            std::memcpy(p, "0.000", 5);
            const int zeros = -e - 1;
            std::memcpy(p + 2 + zeros, &word, 8);
            p += 2 + zeros + significant;
        }
    } else if (e >= 0) {
        for (int i = 0; i <= e; ++i)
            *p++ = d[i];
        if (significant > e + 1) {
            *p++ = '.';
            for (int i = e + 1; i < significant; ++i)
                *p++ = d[i];
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int i = -1; i > e; --i)
            *p++ = '0';
        for (int i = 0; i < significant; ++i)
            *p++ = d[i];
    }
    return static_cast<std::size_t>(p - text);
}

void AppendGeneral(std::string& out, double value, int width)
{
    char digits[32];
    const std::size_t n = FormatGeneral(digits, value);
    if (width > 0 && n < static_cast<std::size_t>(width))
        out.append(static_cast<std::size_t>(width) - n, ' ');
    out.append(digits, n);
}

void AppendInteger(std::string& out, long long value, int width)
{
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, value);
    const std::size_t n = static_cast<std::size_t>(r.ptr - digits);
    if (width > 0 && n < static_cast<std::size_t>(width))
        out.append(static_cast<std::size_t>(width) - n, ' ');
    out.append(digits, n);
}

namespace {

// Right-aligns the n characters at p in a field of width (when wider).
char* Align(char* p, std::size_t n, int width)
{
    if (width > 0 && n < static_cast<std::size_t>(width)) {
        const std::size_t pad = static_cast<std::size_t>(width) - n;
        std::memmove(p + pad, p, n);
        std::memset(p, ' ', pad);
        return p + width;
    }
    return p + n;
}

} // namespace

char* PutGeneral(char* p, double value, int width)
{
    return Align(p, FormatGeneral(p, value), width);
}

char* PutInteger(char* p, long long value, int width)
{
    const auto r = std::to_chars(p, p + kIntegerRoom, value);
    return Align(p, static_cast<std::size_t>(r.ptr - p), width);
}

} // namespace chartdoc
