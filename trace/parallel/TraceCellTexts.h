#pragma once
// Texts and drawing flags of the parallel-bus trace grid's cells: the closed
// group's summary, the group tree of the line-number and group columns, the
// signal and bus shapes of the waveform view, the hint table of a closed
// group's data and the clipboard data of a selection.

#include <cstdint>
#include <string>
#include <vector>

// Drawing flags the waveform cell type reads.
enum TraceDrawFlag : std::uint32_t {
    kDrawLow = 0x100, kDrawHigh = 0x200, kDrawFalling = 0x400, kDrawRising = 0x800,
    kDrawBusSteady = 0x1000, kDrawBusChange = 0x2000, kDrawClock = 0x4000, kDrawGridLine = 0x8000,
    kDrawUnderline = 0x10000, kDrawBoxSingle = 0x20000, kDrawBoxDown = 0x40000, kDrawBoxBoth = 0x80000,
    kDrawBoxUp = 0x100000, kDrawStartNoBox = 0x200000, kDrawTreeThrough = 0x400000,
    kDrawTickDown = 0x800000, kDrawTickThrough = 0x1000000, kDrawTickFromTop = 0x2000000,
    kDrawTickOnly = 0x4000000, kDrawRulerLong = 0x8000000, kDrawRulerShort = 0x10000000,
    kDrawListCell = 0x20000000, kDrawWaveCell = 0x40000000, kDrawNoClip = 0x80000000,
};

// The size a range save gives a header data group that the range cuts.
constexpr std::uint32_t kTraceCutGroupSize = 0xFFFFFFFFu;

// The text of a field cell on a closed group's first line. dataField: the
// column shows one of the bus model's two data fields; open: the group is
// open; keepsText: the field's definition has flag 8. Returns whether the
// cell shows `text` (false: the field text stays, as for a data field of a
// group cut by a range save, whose size is kTraceCutGroupSize).
bool TraceClosedGroupText(std::string& text, const std::string& fieldText, bool dataField, bool open,
                          bool keepsText, std::uint32_t samplingMode, std::uint32_t size);

// The group line flags of a line-number cell.
std::uint32_t TraceLineNumberGroupFlags(bool groupStart, std::uint32_t groupCount, bool nextHidden,
                                        bool nextStartsGroup, bool lastLine);
// The tree flags of a group-button cell; *clearText when the cell's text goes.
std::uint32_t TraceGroupButtonFlags(std::int64_t row, bool groupStart, std::uint32_t groupCount,
                                    std::int64_t firstGroupLine, std::int64_t lastGroupLine, bool* clearText);

// The shape of a waveform field cell: one-bit fields by level and edge,
// wider fields steady or changing. `unchanged`: the text equals the line
// before's; rawText: the plain value.
std::uint32_t TraceSignalFlags(bool singleBit, bool unchanged, const std::string& rawText);

// The hint of a closed group's data column: up to 51 values four to a row,
// "<td> ..... </td>" after them; "NO DATA" without values or with size 0.
std::string TraceGroupDataHint(const std::vector<std::string>& values, std::uint32_t size);
// Whether a cell text counts as a data value for that hint.
bool IsTraceDataValueText(const std::string& text);

// What a copy of the grid's selection puts on the clipboard besides the
// plain text.
struct CTraceClipboardData {
    std::string format;   // "TVCT_QUORBIT_TRACE_CELL", "..._COLUMN", "..._ROW"; empty: none
    std::string text;
};
// kind: the grid's selection kind (1 cells, 2/3 rows, 4/5 columns, 6 all).
CTraceClipboardData MakeTraceClipboardData(int kind, const std::string& fieldNamesLine,
                                           const std::string& sideHeadingText, const std::string& selectionText);
// The field names line of the list view: each name then "\t", then "\n";
// empty in the waveform view.
std::string TraceFieldNamesLine(bool waveformView, const std::vector<std::string>& names);
// The first line of a dropped field text: the field's name.
std::string TraceDroppedFieldName(const std::string& text);

// Marker choice when the current line moves: the nearest of X, Y and Z.
struct CTraceMarkerPick {
    int marker = -1;          // 0 X, 1 Y, 2 Z; -1 none set
    std::int64_t distance = 0;
};
// lines: X, Y, Z (-1 unset); ranks: their recency (higher set later).
// vmeWaveform: a marker after the line counts one less.
CTraceMarkerPick PickTraceMarker(std::int64_t line, const std::int64_t lines[3], const int ranks[3],
                                 bool vmeWaveform);
// Whether the picked marker becomes the active one.
bool IsTraceMarkerActivated(const CTraceMarkerPick& pick, bool waveformView, int cellWidth);
