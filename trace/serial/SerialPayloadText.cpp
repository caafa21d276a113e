#include "trace/serial/SerialPayloadText.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace serialpayload {

namespace {

constexpr std::uint64_t k4G = std::uint64_t(1) << 32;

bool IsHexOrBinary(int dataWidth, int intFormat)
{
    return dataWidth >= kInt1 && dataWidth <= kInt8 && (intFormat == kHex || intFormat == kBinary);
}

bool ShowsText(const Options& o) { return o.showText || o.dataWidth == kNoData; }

// The element's value from its n bytes after the byte order.
std::uint64_t Assemble(const std::uint8_t* b, int n, bool bigEndian)
{
    std::uint64_t v = 0;
    for (int k = 0; k < n; ++k)
        v |= std::uint64_t(b[k]) << (8 * (bigEndian ? n - 1 - k : k));
    return v;
}

void AppendNumber(std::string& out, int dataWidth, int intFormat, std::uint64_t v)
{
    char buf[48];
    int len = 0;
    if (dataWidth == kFloat4) {
        float f;
        const std::uint32_t bits = std::uint32_t(v);
        std::memcpy(&f, &bits, sizeof f);
        len = std::snprintf(buf, sizeof buf, " % 15.15e", double(f));
    } else if (dataWidth == kFloat8) {
        double d;
        std::memcpy(&d, &v, sizeof d);
        len = std::snprintf(buf, sizeof buf, " % 24.24e", d);
    } else {
        const int n = ElementBytes(dataWidth);
        if (intFormat == kSigned) {
            const int shift = 64 - 8 * n;
            const std::int64_t s = std::int64_t(v << shift) >> shift;
            static constexpr const char* kForms[] = {" %4" PRId64, " %6" PRId64, " %11" PRId64, " %21" PRId64};
            len = std::snprintf(buf, sizeof buf, kForms[dataWidth - 1], s);
        } else {
            static constexpr const char* kForms[] = {" %3" PRIu64, " %5" PRIu64, " %10" PRIu64, " %19" PRIu64};
            len = std::snprintf(buf, sizeof buf, kForms[dataWidth - 1], v);
        }
    }
    out.append(buf, std::size_t(std::clamp(len, 0, int(sizeof buf) - 1)));
}

} // namespace

bool ReadBoolean(std::uint32_t stored, bool fallback) { return stored <= 1 ? stored == 1 : fallback; }

int ReadDataWidth(std::uint32_t stored) { return stored <= kFloat8 ? int(stored) : Options{}.dataWidth; }

int ReadIntFormat(std::uint32_t stored) { return stored <= kUnsigned ? int(stored) : Options{}.intFormat; }

int ReadDataPerRow(std::uint32_t stored)
{
    if (stored == 0)
        return 0;
    for (int n : kRowLengths)
        if (std::uint32_t(n) == stored)
            return n;
    return Options{}.dataPerRow;
}

int ElementBytes(int dataWidth)
{
    static constexpr int kBytes[] = {0, 1, 2, 4, 8, 4, 8};
    return dataWidth >= 0 && dataWidth <= kFloat8 ? kBytes[dataWidth] : 0;
}

int RowElementBytes(int dataWidth) { return dataWidth == kNoData ? 1 : ElementBytes(dataWidth); }

int DigitWidth(int dataWidth, int intFormat)
{
    if (dataWidth == kFloat4)
        return 16;
    if (dataWidth == kFloat8)
        return 25;
    if (dataWidth < kInt1 || dataWidth > kInt8 || intFormat < kHex || intFormat > kUnsigned)
        return 0;
    static constexpr int kWidths[4][4] = {
        {2, 8, 4, 3}, {4, 16, 6, 5}, {8, 32, 11, 10}, {16, 64, 21, 19}};
    return kWidths[dataWidth - 1][intFormat];
}

int ElementsPerRow(const Options& options, std::uint64_t address, int clientWidth, int charWidth)
{
    if (options.dataPerRow != 0)
        return std::max(1, options.dataPerRow);
    if (charWidth <= 0)
        return 1;
    const int a = (address >= k4G ? 18 : 10) * charWidth;
    const int t = ShowsText(options) ? ElementBytes(options.dataWidth) + 1 : 1;
    const int per = (DigitWidth(options.dataWidth, options.intFormat) + t) * charWidth;
    const int n = (clientWidth - a - 10) / per;
    return n > 0 ? n : 1;
}

Dump BuildDump(std::uint64_t address, std::span<const std::uint8_t> bytes, int lengthDwords, int firstByteEnables,
               int lastByteEnables, const Options& options, int elementsPerRow)
{
    Dump dump;
    const std::int64_t dwords = std::clamp<std::int64_t>(lengthDwords, 0, std::int64_t(bytes.size() / 4));
    if (dwords == 0)
        return dump;
    const std::int64_t total = dwords * 4;
    const int width = ReadDataWidth(std::uint32_t(options.dataWidth));
    const int format = ReadIntFormat(std::uint32_t(options.intFormat));
    const int n = ElementBytes(width);
    const int size = RowElementBytes(width);
    const std::int64_t perRow = std::max(1, elementsPerRow);
    const std::int64_t elements = (total + size - 1) / size;
    const std::int64_t rows = (elements + perRow - 1) / perRow;
    const bool text = ShowsText(options);
    const bool grouped = IsHexOrBinary(width, format);
    const int groupChars = format == kBinary ? 8 : 2;
    const std::uint8_t* data = bytes.data();

    const auto enabled = [&](std::int64_t p) {
        if (p < 4)
            return ((firstByteEnables >> p) & 1) != 0;
        if (dwords > 1 && p >= total - 4)
            return ((lastByteEnables >> (p - (total - 4))) & 1) != 0;
        return true;
    };
    // The text of a full, enabled element of value 0: the blanks of a missing one.
    std::string zero;
    if (n > 0 && !grouped)
        AppendNumber(zero, width, format, 0);
    const std::string blanks(zero.size(), ' ');

    dump.heading = true;
    dump.rows.reserve(std::size_t(rows));
    std::string row;
    char buf[32];
    for (std::int64_t r = 0; r < rows; ++r) {
        row.clear();
        const std::uint64_t rowAddress = address + std::uint64_t(r * perRow * size);
        if (rowAddress >= k4G)
            std::snprintf(buf, sizeof buf, "%016" PRIX64 " :", rowAddress);
        else
            std::snprintf(buf, sizeof buf, "%08" PRIX32 " :", std::uint32_t(rowAddress));
        row += buf;
        const std::int64_t first = r * perRow;
        const std::int64_t count = std::min(perRow, elements - first);
        std::size_t lastLength = 0;
        for (std::int64_t e = first; e < first + count && n > 0; ++e) {
            const std::int64_t offset = e * n;
            const int available = int(std::min<std::int64_t>(n, total - offset));
            const std::size_t before = row.size();
            if (grouped) {
                row += ' ';
                for (int i = 0; i < n; ++i) {
                    const int k = options.bigEndian ? i : n - 1 - i;
                    if (k >= available) {
                        row.append(std::size_t(groupChars), ' ');
                    } else if (!enabled(offset + k)) {
                        row.append(std::size_t(groupChars), '.');
                    } else if (format == kHex) {
                        std::snprintf(buf, sizeof buf, "%02X", unsigned(data[offset + k]));
                        row += buf;
                    } else {
                        for (int bit = 7; bit >= 0; --bit)
                            row += char('0' + ((data[offset + k] >> bit) & 1));
                    }
                }
            } else if (available < n) {
                row += blanks;
            } else {
                AppendNumber(row, width, format, Assemble(data + offset, n, options.bigEndian));
            }
            lastLength = row.size() - before;
        }
        if (count < perRow)
            row.append(std::size_t(perRow - count) * lastLength, ' ');
        if (text) {
            row += ' ';
            const std::int64_t from = first * size;
            const std::int64_t to = std::min(total, from + perRow * size);
            for (std::int64_t p = from; p < to; ++p) {
                const std::uint8_t c = data[p];
                // (127 is a control character: a dot too)
                row += (c >= 33 && c < 127 && enabled(p)) ? char(c) : '.';
            }
        }
        dump.rows.push_back(row);
    }
    return dump;
}

} // namespace serialpayload
