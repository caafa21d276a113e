#pragma once
// The cells of the parallel-bus trace grid. For each cell the grid paints it
// decodes the cell's trace line through the trace object and the bus model's
// field definitions, keeping the texts of that line and of its neighbour so
// that a grid painting line after line decodes one new line per step, and
// the waveform shapes can tell a change from the line before. It answers the
// grid's questions about groups too.
//
// List view: a row per line, column 0 the bookmark column, side heading
// columns -2 (group buttons) and -1 (line numbers). Waveform view: a column
// per line, row 0 bookmarks, row 1 the clock (PCI and PCI-X), then a row
// per field; side heading columns -2 (names) and -1 (values at the current
// line), the top heading the ruler.

#include "model/FieldTypes.h"
#include "model/CAddrMnemonic.h"
#include "trace/CTraceCache.h"
#include "trace/TraceFileFormat.h"
#include "trace/CTraceTable.h"
#include "trace/parallel/TraceGroups.h"
#include "trace/parallel/TraceRowVisibility.h"
#include "trace/parallel/TraceTimeDelta.h"
#include "uikit/GridDataSource.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CQBTrace;
class CTraceFieldSet;
class CTraceGrid;
class CModelDefinition;

class CTraceDataSource : public uikit::GridDataSource, public ITraceTimeSource {
public:
    static constexpr std::int64_t kNoLine = 0x6FFFFFFF;
    enum Colour {
        kGroupText, kNormalText, kTriggerText, kClock, kBusText, kSignalText, kAlternateBack, kMarkedBack,
        kEqualBack, kDiffersBack, kMarkedDiffersBack, kMarkedEqualBack, kColourCount
    };

    CTraceDataSource();
    ~CTraceDataSource() override;

    void SetTraceGrid(CTraceGrid* grid) { grid_ = grid; }
    // The grid's index of the waveform cell type, which draws these cells.
    void SetWaveformType(int index) { waveType_ = index; }
    void SetTrace(CQBTrace* trace);
    CQBTrace* GetTrace() const { return trace_; }
    void SetColours(const std::array<QColor, kColourCount>& colours) { colours_ = colours; }
    void SetFont(const QFont* font);
    void SetGridLines(bool on) { gridLines_ = on; }
    bool GetGridLines() const { return gridLines_; }
    void SetClockRow(bool on) { clockRow_ = on; }
    bool HasClockRow() const { return clockRow_; }
    // The trace this one is compared with (none) and the offset from this
    // trace's lines to its lines. Each line's fields are decoded on both;
    // cells are coloured equal or differing.
    void SetCompareTrace(CQBTrace* trace, std::int64_t offset);
    CQBTrace* GetCompareTrace() const { return compare_; }
    // Whether the cached line differs from its compare line (or has none).
    bool CachedLineDiffers() const { return differs_[current_]; }
    void SetTimeRuler(bool on) { timeRuler_ = on; }
    bool GetTimeRuler() const { return timeRuler_; }

    // Re-reads the trace information and the headings of the view's fields.
    int RefreshColumns();
    // Decodes a line into the current buffer (see the class comment).
    bool LoadLine(std::int64_t line);
    // Forgets the cached line (after a change of flags or fields).
    void InvalidateLine() { cachedLine_ = kNoLine; }
    CTraceGroupHit FindGroup(std::int64_t line);
    CTraceGroupHit GetGroupInfo(std::int64_t line);
    std::uint32_t GetGroupCount();
    // The groups as runs (the line visibility rules take them so), read
    // from the trace's table piece by piece; the source keeps none of them.
    // Stops at a piece that cannot be read.
    void ForEachGroupRun(const TraceRunVisitor& visit);

    const CTraceInfo& Info() const { return info_; }
    std::int64_t LineCount() const { return lineCount_; }
    std::int64_t TriggerLine() const;
    int FixedRows() const { return clockRow_ ? 2 : 1; }
    // The displayed text of a field of the cached line (index into the
    // current view's field set), empty when it was not decoded.
    std::string FieldText(std::size_t field) const;
    const std::vector<QString>& Headings() const { return headings_; }
    int TimeLabelWidth() const { return timeLabelWidth_; }
    int LineLabelWidth() const { return lineLabelWidth_; }

    // The 64-bit time stamp of a line's sample (ps).
    std::optional<std::int64_t> GetLineTime(std::int64_t line) override;
    // Reads a whole record (W sample bytes, then the time stamp).
    bool ReadRecord(std::int64_t line, std::vector<std::uint32_t>& words);
    // The format flags the cells use for a field of a line.
    int FormatFlags(const class CTraceField& field, std::int64_t line) const;
    const CAddrMnemonicArray* Mnemonics() const { return &mnemonics_; }

    int GetCell(int col, std::int32_t row, uikit::GridCell* cell) override;
    std::int32_t GetNumRows() override;
    int GetNumCols() override;

private:
    bool Waveform() const;
    const CTraceFieldSet* Fields() const;
    bool DecodeInto(int buffer, std::int64_t line);
    void ListCell(int col, std::int32_t row, uikit::GridCell* cell);
    void WaveCell(int col, std::int32_t row, uikit::GridCell* cell);
    // Background (and, beyond the compare texts, the text colour) of the
    // field at slot of the cached line.
    void ApplyBackground(std::int64_t line, bool oddRow, std::size_t slot, uikit::GridCell* cell);
    void DecodeCompare(int buffer, std::int64_t line, const std::vector<std::string>& texts);
    QColor Colour(Colour c) const { return colours_[c]; }

    CTraceGrid* grid_ = nullptr;
    int waveType_ = 0;
    CQBTrace* trace_ = nullptr;
    CTraceInfo info_;
    std::int64_t lineCount_ = 0;
    int fieldCount_ = 0;
    std::vector<QString> headings_;
    std::vector<std::string> texts_[2];
    std::vector<std::string> raw_[2];
    std::vector<std::string> compareTexts_[2];
    bool differs_[2] = {false, false};
    CQBTrace* compare_ = nullptr;
    std::int64_t compareOffset_ = 0;
    CTraceInfo compareInfo_;
    std::vector<std::uint32_t> compareWords_;
    int current_ = 0;
    std::int64_t cachedLine_ = kNoLine;
    std::int64_t cachedTime_ = 0;
    bool gridLines_ = false;
    bool clockRow_ = true;
    bool timeRuler_ = true;
    std::array<QColor, kColourCount> colours_;
    std::optional<QFont> font_;
    // The trace's group table, taken once; its entries stay in the trace
    // file and every look-up reads the few it needs.
    const CHeaderDataTable& GroupTable();
    std::optional<CHeaderDataTable> groups_;
    CTraceGroupHit lastGroup_;   // the group FindGroup found last
    std::int64_t firstGroupLine_ = kNoLine;
    std::int64_t lastGroupLine_ = -1;
    int lineLabelWidth_ = 0;
    int timeLabelWidth_ = 0;
    CAddrMnemonicArray mnemonics_;
    std::vector<std::uint32_t> words_;
};
