#pragma once
// The rules of the serial trace grid that need no widget: the found list
// test, the marker that a click activates, the delta texts, the lane row
// times and start symbols, the cell colour precedence, the column rules,
// the display flags of the field formatting and the clipboard formats of a
// copy. The grid and its data source (trace/serial/ui) apply them.

#include <cstdint>
#include <string>
#include <vector>

namespace serialgrid {

// Modes (view types) of the serial displays.
inline constexpr int kPacketDisplay = 1;
inline constexpr int kDataDisplay = 3;
inline constexpr int kLaneDisplay = 4;
// PacketToRow's mode that means the current one.
inline constexpr int kCurrentMode = 5;

// Decode flag bits of the grid.
inline constexpr std::uint32_t kDecodeNames = 0x1;
inline constexpr std::uint32_t kDecodeTimeUnits = 0x2;
inline constexpr std::uint32_t kDecodeMnemonics = 0x20;
inline constexpr std::uint32_t kDecodeSymbolFormats = 0x7C0;   // bits 6 to 10, one of five
inline constexpr std::uint32_t kDecodeKSymbols = 0x800;
inline constexpr std::uint32_t kDefaultGridDecodeFlags = 2147;
// The bits StoreColumnsInTrace clears when the grid lacks them.
inline constexpr std::uint32_t kStoredDecodeBits = 0x1FE1;

// The found list of a search or filter: packet numbers in two runs (see
// IsRowFound), the direction (0 forward, 1 backward) and the split.
struct FoundList {
    std::vector<std::uint32_t> entries;
    int split = 0;
    int direction = 0;
    bool highlight = false;
};
// Whether a row number is in the list: never unless highlighted and not
// empty; the first entry; else the run that can hold the row (forward: a
// smaller row in the second run, a larger one in the first run after its
// first entry; backward reversed; split <= 0: the whole list) is bisected.
// A direction other than 0 or 1 finds nothing.
bool IsRowFound(const FoundList& list, std::int64_t row);

// Markers: index 0 halt, 1 trigger, 2 Z, 3 Y, 4 X; rows -1 when unset.
struct MarkerRows {
    std::int64_t row[5] = {-1, -1, -1, -1, -1};
    int level[5] = {0, 0, 0, 0, 0};
};
// The marker (2 Z, 3 Y, 4 X) nearest to a row: the nearer of X and Y (the
// higher level at the same distance), then Z when nearer still or equally
// near with a higher level; -1 when X, Y and Z are all unset.
int NearestMarker(const MarkerRows& markers, std::int64_t row);
// The active marker (0 X, 1 Y, 2 Z) of a marker index 4, 3, 2 (-1 else).
int ActiveOfMarker(int marker);

// The difference of two times (clock ticks or symbol times) as a delta
// text: units 0 "%lld sym", 2 "%lld", 1 seconds (difference times the
// period in ps, "%.9f" grouped in threes from the right with one blank, a
// leading blank unless negative, "s" appended).
std::string FormatDelta(std::int64_t difference, int units, std::uint32_t periodPs);
// "-" when a row is negative, else FormatDelta of the difference.
std::string DeltaText(std::int64_t rowA, std::int64_t rowB, std::int64_t timeA, std::int64_t timeB, int units,
                      std::uint32_t periodPs);

// The row of a lane line's packet in symbol times: main version below 2
// stamp + position / width, else stamp - ((width / 2 + length - position) /
// width) + 1 (integer divisions; width 0 counts as 1).
std::int64_t LaneRowTime(std::uint32_t majorVersion, std::int64_t stamp, std::int64_t position, int linkWidth,
                         std::int64_t lengthSymbols);
// GetRowSymbolTime: stamp - (length - position - 1) / width.
std::int64_t LaneSymbolTime(std::int64_t stamp, std::int64_t position, int linkWidth, std::int64_t lengthSymbols);
// The packet class of a 9-bit start symbol: 0x1FB 0 (TLP), 0x15C 1 (DLLP),
// 0x1BC 2 (PLP), 0x101 and 0x102 3 (link change), any other 4; and its
// hint type text ("TLP", "DLLP", "PLP", "LNKCHG", "UDEF").
int StartSymbolClass(std::uint16_t symbol);
const char* StartSymbolType(std::uint16_t symbol);

// The "Packet" cell: "TRIG" for the trigger packet of a triggered capture,
// "HALT" for that of a halted one, else the number relative to the trigger.
std::string PacketNumberText(std::int64_t packet, std::int64_t trigger, bool triggered);
// The row heading of the data display: row - trigger row (0 when the
// trigger row is negative).
std::string RowHeadingText(std::int64_t row, std::int64_t triggerRow);

// The flags a data cell is formatted with: 1 when decoding applies
// (grid bit 0 and the column's flag 2), the decode flags' bits 0x22,
// 0x2000, and 8 on row 0. Hints add 0x10 and leave 0x2000 out.
int DataCellFlags(std::uint32_t decodeFlags, bool columnDecoded, bool firstRow);
int DataHintFlags(std::uint32_t decodeFlags, bool columnDecoded, bool firstRow);
// A lane cell: decode bits 0xFC2, plus 1 when decoding applies.
int LaneCellFlags(std::uint32_t decodeFlags, bool columnDecoded);
// "Payload" columns: characters that fit ((width * 10) / width of ten
// digits, at least 10), and double words per line ((chars - 1) / 9, 1 to 1024).
int PayloadChars(int columnWidth, int digitsWidth);
int PayloadDwordsPerLine(int chars);

// How a data cell is shaded, in precedence: the compare (grey beyond the
// other line; equal [8] or differing [9], on a found row [10] / [11]; a
// grey cell on a found row [7]) while a compare runs and the line differs,
// else a found row [7]. Colour indices of SetColors; -1 none.
struct CellShade {
    bool grey = false;
    int background = -1;
};
CellShade ShadeCell(bool comparing, bool lineDiffers, bool beyondCompare, bool equalsCompare, bool found);

// Column rules: columns above 0 can be sized and dragged; a swap needs a
// mode other than the lane display and a target other than column 0.
bool CanSizeColumn(int col);
bool CanStartColumnSwap(int col);
bool CanSwapColumns(int mode, int toCol);

// Selection kinds: 0 nothing, 1 cells, 2 one whole row, 3 several whole
// rows, 4 one whole column, 5 several whole columns, 6 everything.
// Selected blocks (inclusive bounds) against the grid's size.
struct SelectionBlock {
    int col1 = 0, col2 = 0;
    std::int64_t row1 = 0, row2 = 0;
};
int SelectionType(const std::vector<SelectionBlock>& blocks, int cols, std::int64_t rows);
// The columns of the blocks, sorted without repetition.
std::vector<int> SelectedColumns(const std::vector<SelectionBlock>& blocks);

// The private clipboard format of a copy and its data: cells
// "TVCT_QUORBIT_TRACE_CELL" with the side heading text, "\n" and the text;
// columns "TVCT_QUORBIT_TRACE_COLUMN" and rows or everything
// "TVCT_QUORBIT_TRACE_ROW" with the heading line (each name of a selected
// column above 0 and "\t", then "\n") and the text. Nothing: empty format.
struct CopyData {
    std::string format;
    std::string data;
};
CopyData MakeCopyData(int selectionType, const std::string& sideHeading, const std::vector<std::string>& columnNames,
                      const std::string& text);

// The side heading width in "+" widths: 10 in the data display, 20 in the
// lane display (plus 8 pixels); top heading rows 1 or 2.
int SideHeadingPlusWidths(int mode);
int TopHeadingRows(int mode);

// The lane template of a link width (x1 0, x2 1, x4 2, x8 3, x12 4, x16 5,
// x32 6), -1 for other widths.
int LaneTemplateOfWidth(int linkWidth);

// A row count for the grid: counts above 2^31 - 1 are clamped.
std::int32_t ClampRows(std::uint64_t count);

} // namespace serialgrid
