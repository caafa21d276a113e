/*
 * Answers the serial grid's questions from plain numbers, flags and texts; each function depends
 * on its arguments alone and keeps nothing between calls. Several build on one another so that
 * related answers agree: DeltaText formats through FormatDelta, StartSymbolType names the result
 * of StartSymbolClass, and DataHintFlags starts from DataCellFlags. PayloadDwordsPerLine takes a
 * character count such as PayloadChars yields. Unset rows are negative throughout, and sizes that
 * would divide by zero are replaced or answered early.
 */
#include "trace/serial/SerialGridRules.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace serialgrid {

namespace {

// Bisects entries [first, end), ascending or descending, for value.
bool BisectRun(const std::vector<std::uint32_t>& entries, std::size_t first, std::size_t end, std::int64_t value,
               bool descending)
{
    // The range test must come before the narrowing below: 4294967296 would otherwise wrap to 0
    // and match an entry 0. An empty run ends here too.
    if (value < 0 || value > 0xFFFFFFFFLL || first >= end)
        return false;
    const auto v = static_cast<std::uint32_t>(value);
    const auto begin = entries.begin() + static_cast<std::ptrdiff_t>(first);
    const auto stop = entries.begin() + static_cast<std::ptrdiff_t>(end);
    // The comparator has to match the run's order, or the bisection misses entries that are
    // present.
    if (descending)
        return std::binary_search(begin, stop, v, std::greater<std::uint32_t>());
    return std::binary_search(begin, stop, v);
}

std::int64_t Distance(std::int64_t a, std::int64_t b) { return a > b ? a - b : b - a; }

} // namespace

bool IsRowFound(const FoundList& list, std::int64_t row)
{
    if (!list.highlight || list.entries.empty())
        return false;
    if (list.direction != 0 && list.direction != 1)
        return false;
    const std::int64_t first = list.entries.front();
    if (row == first)
        return true;
    const std::size_t n = list.entries.size();
    const bool backward = list.direction == 1;
    // Without a split the list is one sorted run. With one, a forward list such as {50, 60, 90,
    // 10, 30} and split 3 looks for row 30 in the last two entries and for row 60 in the second
    // and third.
    if (list.split <= 0)
        return BisectRun(list.entries, 0, n, row, backward);
    // A split past the end is cut to the size, which leaves the second run empty and makes a
    // search there return false.
    const std::size_t split = std::min<std::size_t>(static_cast<std::size_t>(list.split), n);
    // Forward: the second run lies before the first entry; backward after it.
    const bool inSecondRun = backward ? row > first : row < first;
    if (inSecondRun)
        return BisectRun(list.entries, split, n, row, backward);
    return BisectRun(list.entries, 1, split, row, backward);
}

int NearestMarker(const MarkerRows& markers, std::int64_t row)
{
    constexpr int kZ = 2, kY = 3, kX = 4;
    // An unset candidate loses and a set one beats no choice. Otherwise the smaller distance wins,
    // and a tie needs a strictly higher level to replace the earlier choice.
    auto better = [&](int candidate, int chosen) {
        if (markers.row[candidate] < 0)
            return false;
        if (chosen < 0)
            return true;
        const std::int64_t dc = Distance(markers.row[candidate], row);
        const std::int64_t dh = Distance(markers.row[chosen], row);
        return dc < dh || (dc == dh && markers.level[candidate] > markers.level[chosen]);
    };
    // The order decides full ties: with X at 10, Y at 20 and row 15, both are 5 away, and at equal
    // levels X stays chosen.
    int chosen = -1;
    if (better(kX, chosen))
        chosen = kX;
    if (better(kY, chosen))
        chosen = kY;
    if (better(kZ, chosen))
        chosen = kZ;
    return chosen;
}

int ActiveOfMarker(int marker)
{
    switch (marker) {
    case 4: return 0;
    case 3: return 1;
    case 2: return 2;
    default: return -1;
    }
}

std::string FormatDelta(std::int64_t difference, int units, std::uint32_t periodPs)
{
    char buffer[64];
    if (units == 0) {
        std::snprintf(buffer, sizeof buffer, "%" PRId64 " sym", difference);
        return buffer;
    }
    if (units != 1) {
        std::snprintf(buffer, sizeof buffer, "%" PRId64, difference);
        return buffer;
    }
    // The difference is a count of periods; 1e-12 turns picoseconds into seconds.
    const double seconds = static_cast<double>(difference) * 1e-12 * static_cast<double>(periodPs);
    std::snprintf(buffer, sizeof buffer, "%.9f", seconds);
    std::string text = buffer;
    // Groups from the right: three fraction digits, three more, then up to
    // seven characters with the point, then the rest.
    std::vector<std::string> groups;
    // Moves up to count characters from the end of text into groups, so the groups are stored last
    // part first.
    auto take = [&](std::size_t count) {
        const std::size_t n = std::min(count, text.size());
        groups.push_back(text.substr(text.size() - n));
        text.erase(text.size() - n);
    };
    // For 1234.567890123 the groups are 123, 890, 234.567 and 1, which join to " 1 234.567 890
    // 123s".
    take(3);
    take(3);
    take(7);
    if (!text.empty())
        groups.push_back(text);
    std::string out;
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        if (it->empty())
            continue;
        // A minus sign can end up as a group of its own, as in -123.4, where seven characters take
        // "123.400". No blank follows it, giving "-123.400 000 000s".
        if (!out.empty() && out != "-")
            out += ' ';
        out += *it;
    }
    if (out.empty() || out[0] != '-')
        out.insert(out.begin(), ' ');
    return out + "s";
}

std::string DeltaText(std::int64_t rowA, std::int64_t rowB, std::int64_t timeA, std::int64_t timeB, int units,
                      std::uint32_t periodPs)
{
    if (rowA < 0 || rowB < 0)
        return "-";
    return FormatDelta(timeA - timeB, units, periodPs);
}

std::int64_t LaneRowTime(std::uint32_t majorVersion, std::int64_t stamp, std::int64_t position, int linkWidth,
                         std::int64_t lengthSymbols)
{
    // A zero or negative width would break the division below, so it counts as one lane.
    const std::int64_t width = linkWidth <= 0 ? 1 : linkWidth;
    if (majorVersion < 2)
        return stamp + position / width;
    // With stamp 100, width 4 and length 8, position 0 gives 100 - 10 / 4 + 1 = 99 and position 4
    // gives 100 - 6 / 4 + 1 = 100.
    return stamp - ((width / 2 + lengthSymbols - position) / width) + 1;
}

std::int64_t LaneSymbolTime(std::int64_t stamp, std::int64_t position, int linkWidth, std::int64_t lengthSymbols)
{
    const std::int64_t width = linkWidth <= 0 ? 1 : linkWidth;
    // The last symbol falls on the stamp itself: with stamp 100, width 4 and length 8, position 7
    // gives 100 and position 0 gives 100 - 7 / 4 = 99.
    return stamp - (lengthSymbols - position - 1) / width;
}

int StartSymbolClass(std::uint16_t symbol)
{
    // Bits above the ninth are ignored, so 0x3FB counts as 0x1FB.
    switch (symbol & 0x1FF) {
    case 0x1FB: return 0;
    case 0x15C: return 1;
    case 0x1BC: return 2;
    case 0x101:
    case 0x102: return 3;
    default: return 4;
    }
}

const char* StartSymbolType(std::uint16_t symbol)
{
    static const char* const kTypes[] = {"TLP", "DLLP", "PLP", "LNKCHG", "UDEF"};
    // The class is 0 to 4, so it indexes the table directly; a new class needs a text here as
    // well.
    return kTypes[StartSymbolClass(symbol)];
}

std::string PacketNumberText(std::int64_t packet, std::int64_t trigger, bool triggered)
{
    if (packet == trigger)
        return triggered ? "TRIG" : "HALT";
    return std::to_string(packet - trigger);
}

std::string RowHeadingText(std::int64_t row, std::int64_t triggerRow)
{
    return std::to_string(row - (triggerRow < 0 ? 0 : triggerRow));
}

int DataCellFlags(std::uint32_t decodeFlags, bool columnDecoded, bool firstRow)
{
    // The default flags 2147 (0x863) give 0x2022 here, 0x2023 in a decoded column and 0x202B when
    // that is also the first row.
    int flags = static_cast<int>(decodeFlags & 0x22) | 0x2000;
    if ((decodeFlags & kDecodeNames) && columnDecoded)
        flags |= 1;
    if (firstRow)
        flags |= 8;
    return flags;
}

int DataHintFlags(std::uint32_t decodeFlags, bool columnDecoded, bool firstRow)
{
    // Derived from the cell's flags, so a change to the decoding bits there reaches the hint as
    // well.
    return (DataCellFlags(decodeFlags, columnDecoded, firstRow) & ~0x2000) | 0x10;
}

int LaneCellFlags(std::uint32_t decodeFlags, bool columnDecoded)
{
    // Keeps the time unit, symbol format and K symbol bits and drops the mnemonics bit 0x20: 0x863
    // becomes 0x842.
    int flags = static_cast<int>(decodeFlags & 0xFC2);
    if ((decodeFlags & kDecodeNames) && columnDecoded)
        flags |= 1;
    return flags;
}

int PayloadChars(int columnWidth, int digitsWidth)
{
    if (digitsWidth <= 0 || columnWidth <= 0)
        return 10;
    // The product is formed in 64 bits so a wide column cannot overflow. A width of 200 with ten
    // digits taking 70 gives 2000 / 70 = 28 characters.
    return std::max(10, static_cast<int>(std::int64_t(columnWidth) * 10 / digitsWidth));
}

// Nine characters are counted per double word after taking one off: 28 characters give 27 / 9 = 3.
// The clamp keeps at least one per line even for zero or negative input.
int PayloadDwordsPerLine(int chars) { return std::clamp((chars - 1) / 9, 1, 1024); }

CellShade ShadeCell(bool comparing, bool lineDiffers, bool beyondCompare, bool equalsCompare, bool found)
{
    CellShade shade;
    if (comparing && lineDiffers) {
        // Tested before equality, so a cell beyond the other line turns grey even if equalsCompare
        // is set.
        if (beyondCompare) {
            shade.grey = true;
            shade.background = found ? 7 : -1;
        } else if (equalsCompare) {
            shade.background = found ? 10 : 8;
        } else {
            shade.background = found ? 11 : 9;
        }
    } else if (found) {
        shade.background = 7;
    }
    return shade;
}

bool CanSizeColumn(int col) { return col > 0; }
bool CanStartColumnSwap(int col) { return col > 0; }
bool CanSwapColumns(int mode, int toCol) { return mode != kLaneDisplay && toCol != 0; }

int SelectionType(const std::vector<SelectionBlock>& blocks, int cols, std::int64_t rows)
{
    if (blocks.empty() || cols <= 0 || rows <= 0)
        return 0;
    bool allRows = true, allCols = true;
    std::set<std::int64_t> rowSet;
    std::set<int> colSet;
    bool manyRows = false, manyCols = false;
    for (const SelectionBlock& b : blocks) {
        // Bounds are taken as ordered, first not above last. A block holds whole rows when it
        // spans the full column range, and whole columns when it spans the full row range.
        const bool wholeRows = b.col1 <= 0 && b.col2 >= cols - 1;
        const bool wholeCols = b.row1 <= 0 && b.row2 >= rows - 1;
        allRows = allRows && wholeRows;
        allCols = allCols && wholeCols;
        // A block of several rows settles the question at once; single rows go into a set, so the
        // same row selected twice still counts as one row.
        if (b.row2 > b.row1)
            manyRows = true;
        else
            rowSet.insert(b.row1);
        if (b.col2 > b.col1)
            manyCols = true;
        else
            colSet.insert(b.col1);
    }
    // Has to be tested first, because a selection of everything also satisfies the two tests after
    // it.
    if (allRows && allCols)
        return 6;
    if (allRows)
        return manyRows || rowSet.size() > 1 ? 3 : 2;
    if (allCols)
        return manyCols || colSet.size() > 1 ? 5 : 4;
    return 1;
}

std::vector<int> SelectedColumns(const std::vector<SelectionBlock>& blocks)
{
    std::set<int> cols;
    for (const SelectionBlock& b : blocks)
        for (int c = std::min(b.col1, b.col2); c <= std::max(b.col1, b.col2); ++c)
            cols.insert(c);
    return {cols.begin(), cols.end()};
}

CopyData MakeCopyData(int selectionType, const std::string& sideHeading, const std::vector<std::string>& columnNames,
                      const std::string& text)
{
    CopyData data;
    std::string heading;
    // Each name is followed by a tab, the last one included. The line goes into column and row
    // copies; a cell copy uses the side heading instead.
    for (const std::string& name : columnNames)
        heading += name + "\t";
    heading += "\n";
    switch (selectionType) {
    case 1:
        data.format = "TVCT_QUORBIT_TRACE_CELL";
        data.data = sideHeading + "\n" + text;
        break;
    case 4:
    case 5:
        data.format = "TVCT_QUORBIT_TRACE_COLUMN";
        data.data = heading + text;
        break;
    case 2:
    case 3:
    case 6:
        data.format = "TVCT_QUORBIT_TRACE_ROW";
        data.data = heading + text;
        break;
    default:
        break;
    }
    return data;
}

int SideHeadingPlusWidths(int mode) { return mode == kLaneDisplay ? 20 : 10; }
int TopHeadingRows(int mode) { return mode == kLaneDisplay ? 2 : 1; }

int LaneTemplateOfWidth(int linkWidth)
{
    switch (linkWidth) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    case 12: return 4;
    case 16: return 5;
    case 32: return 6;
    default: return -1;
    }
}

std::int32_t ClampRows(std::uint64_t count)
{
    // The comparison comes before the cast, since a count such as 0x80000000 does not fit the
    // signed result.
    return count > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(count);
}

} // namespace serialgrid
