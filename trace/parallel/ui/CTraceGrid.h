#pragma once
// The grid of a parallel-bus trace view, on the kit grid. List view: a row
// per trace line, a column per field (column 0 the bookmarks). Waveform
// view: the grid transposed, a column per line of uniform width, a row per
// field. Line visibility of the list view (collapsed groups, filters, search
// modes) is row heights of 0, written in bulk; the waveform view shows every
// line. Markers follow the current line; hints, copy and the field drop of
// the waveform side heading live here too.

#include "model/FieldTypes.h"
#include "trace/CTraceCache.h"
#include "trace/parallel/TraceFieldSet.h"
#include "trace/parallel/TraceRowVisibility.h"
#include "uikit/CommandTarget.h"
#include "uikit/GridDragCtrl.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CQBTrace;
class CTraceDataSource;
class CTraceSHCellDropTarget;
class CTraceView;
class CWaveformCellType;
class CFieldDefinition;
namespace uikit { class Document; }

// The grid answers its own commands (copy, fields, filters, groups, select
// all, options); the view passes them on while it is ready.
class CTraceGrid : public uikit::GridDragCtrl, public uikit::CommandTarget {
    Q_OBJECT
public:
    // Settings section and the profile values the grid keeps there.
    static constexpr const char* kSection = "TraceProfileName";
    static constexpr std::uint32_t kDecodeGlobal = 0x1;
    static constexpr std::uint32_t kDecodeTime = 0x2;
    static constexpr std::uint32_t kDecodeMnemonics = 0x20;
    static constexpr std::uint32_t kDecodeRulerSamples = 0x1000;

    explicit CTraceGrid(CTraceView* view, QWidget* parent = nullptr);
    ~CTraceGrid() override;

    void SetTrace(CQBTrace* trace) { trace_ = trace; }
    CQBTrace* GetTrace() const { return trace_; }
    CTraceView* GetView() const { return view_; }
    CTraceDataSource* GetTraceSource() const { return source_; }

    bool IsWaveformView() const { return waveform_; }
    void SetViewType(bool waveform, CTraceDataSource* source);
    int FixedRows() const;

    // Column sets: 0 primary (list view), 1 secondary (waveform view).
    CTraceFieldSet& FieldSet(int set) { return set == 0 ? primary_ : secondary_; }
    const CTraceFieldSet& FieldSet(int set) const { return set == 0 ? primary_ : secondary_; }
    void LoadColumnsFromTrace();
    void ClearColumns(int set) { FieldSet(set).Clear(); }
    bool InsertFieldAt(std::size_t index, std::unique_ptr<CTraceField> field, int set);
    bool RemoveField(std::size_t index, int set);
    bool MoveField(std::size_t from, std::size_t to, int set);
    // Adds a row (waveform) or column (list) for a field definition.
    int InsertField(int viewType, CFieldDefinition* definition, bool after);
    void StoreSettingsInTrace();

    std::uint32_t GetDecodeFlags() const { return decodeFlags_; }
    void SetDecodeFlags(std::uint32_t set, std::uint32_t clear);
    bool GetTimeUnits() const { return timeUnits_; }
    int GetZoomFactor() const { return zoom_; }
    void SetZoomFactor(int zoom) { zoom_ = zoom; }
    int GetMarkerMask() const { return markerMask_; }
    void SetMarkerMask(int mask) { markerMask_ = mask; }
    int LineHeight() const { return lineHeight_; }

    // Line visibility.
    CTraceFilterState& Filters() { return filters_; }
    const std::map<std::int32_t, std::int32_t>& Exceptions() const { return exceptions_; }
    // What a text export follows: the collapse mode (1 when the exceptions
    // list the open groups, 0 when they list the closed ones), and the
    // exceptions as the group map. The waveform view shows every line:
    // mode 0 and an empty map.
    int GetExportSettings(std::map<int, int>& groupMap) const;
    void RefreshRows();
    void SetGroupState(std::int32_t line, std::int32_t count, bool expand);
    bool IsGroupExpanded(std::int32_t line) const;
    void CollapseAll();
    void ExpandAll();
    void ToggleFilter(TraceFilter filter);
    // The current row's group (Ctrl+Left closes it, Ctrl+Right opens it).
    void CollapseCurrentGroup();
    void ExpandCurrentGroup();
    void SetCurrentGroupOpen(bool open);
    // Removes the fields of the selected rows (waveform) or columns (list).
    void DeleteFields();
    void SelectAllCells();
    // The "Trace Options" sheet with its time units page.
    void OnTraceOptions();
    // Insert, Insert Field(s) and a heading's double click: the field
    // insertion dialog over the view's fields; the chosen fields go in at
    // the current column (list) or row (waveform).
    void InsertFields();
    // The bus model's fields of the view's table (2 waveform, 1 list) for
    // the trace's sampling mode.
    CFieldDefinitionArray GetFieldDefinitionsForView() const;
    // Decoding & Formatting of the current field and the trace's decoding.
    void OnDecodingAndFormatting();
    // The two choices the insertion dialog remembers (insert after, hide inserted).
    int GetInsertMode() const { return insertMode_; }
    // Where the last context menu was opened: 0 a cell, 1 the side heading,
    // 2 the top heading, 3 the corner button.
    int GetMenuContext() const { return menuContext_; }
    void ClearFilters();
    bool IsLineShown(std::int64_t line) const;
    std::int64_t SetSearchResults(int direction, int matchValue, const std::vector<std::int32_t>& results,
                                  std::int64_t startLine, bool hide, bool showOnly, bool mark);
    const CTraceSearchState& Search() const { return search_; }

    // Lines and markers.
    std::int64_t CurrentLine() const;
    void MoveActiveMarkers(std::int64_t line);
    std::string FormatTimeDelta(std::int64_t lineA, std::int64_t lineB, int format);
    std::int64_t FindPreviousShownLine(std::int64_t line);
    bool IsMarkedLine(std::int64_t line) const;
    // Goes to a line along the view's axis without moving the other views.
    void GoToLineQuietly(std::int64_t line);
    // The last line (the line count less one, -1 without lines).
    std::int64_t LastLine() const;
    // The trace this one is compared with: its document (none) and the line
    // offset from this trace's lines to its lines. Moves of the current line
    // and scrolling move the partner's views to line + offset.
    void SetComparePartner(uikit::Document* partner, std::int64_t offset);
    // The partner while its document is open, else none.
    uikit::Document* GetComparePartner() const;
    std::int64_t GetComparePartnerOffset() const { return partnerOffset_; }

    // Hints, copy and drop.
    void ApplyCustomizeSettings(bool cellTips, int currentMode, bool ballistic, int ballisticDelay, bool tracking,
                                bool headingHints, bool valueHints, bool bookmarkHints);
    void CopyToClipboard();
    // The clipboard data of the current selection (format, text).
    std::pair<std::string, std::string> MakeClipboardData();
    bool DropFieldText(int kind, const std::string& text, bool testOnly);
    // Drags the selection (its plain text and private data) with the copy
    // effect; the action the drop took.
    Qt::DropAction StartRowDrag();
    std::int64_t DragSourceLine() const { return dragSourceLine_; }
    CTraceSHCellDropTarget* SideDropTarget() const { return dropTarget_.get(); }
    // The hint of a cell or heading, as the tooltip shows it (rich text).
    QString HintAt(int col, std::int32_t row);

    void UpdateFontMetrics();
    // The length of the longest of the 16 external input names of the
    // trace's setup, less 10, at least 0.
    int GetLongestInputNameExtra() const;
    void SetInputDisabled(bool disabled);
    bool IsInputDisabled() const { return inputDisabled_; }

    int OnCanMove(int oldCol, std::int32_t oldRow, int newCol, std::int32_t newRow) override;
    void OnColChange(int oldCol, int newCol) override;
    void OnRowChange(std::int32_t oldRow, std::int32_t newRow) override;
    void OnLClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnSH_LClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnTH_LClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    void OnTH_DClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    void OnSH_DClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    int OnCanSizeSideHdg() override { return waveform_ ? 1 : 0; }
    void OnSideHdgSizing(int* width) override;
    void OnLeftColChange(int oldCol, int newCol) override;
    void OnTopRowChange(std::int32_t oldRow, std::int32_t newRow) override;
    void OnKeyDown(int* key, int processed) override;
    int OnHint(int col, std::int32_t row, int section, QString* text) override;
    int OnTH_Hint(int col, std::int32_t row, int section, QString* text) override;
    int OnSH_Hint(int col, std::int32_t row, int section, QString* text) override;
    int OnDragEnter(const QMimeData* data) override { return 1; }
    int OnDragOver(const QMimeData* data, int col, std::int32_t row) override;
    int OnDragDrop(const QMimeData* data, int col, std::int32_t row) override;
    int OnEditStart(int col, std::int32_t row, QLineEdit** edit) override { return 0; }
    int OnCanColSwap(int fromCol, int toCol) override;
    void OnColSwapped(int fromCol, int toCol) override;

signals:
    // The list view's rows were shown and hidden anew (collapse, filters,
    // search modes).
    void RowsRefreshed();

protected:
    // Waveform view: the wheel scrolls the lines, Ctrl+wheel zooms around
    // the pointer, Shift+wheel scrolls the fields. List view: the rows.
    void wheelEvent(QWheelEvent* event) override;
    // Waveform view: after the cells, each bus value is written inside its
    // segment, from its change to the next one (or the view's edge).
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void RegisterCommands();
    void ReadSettings();
    void WriteSettings();
    // Moves the other views after a move of this grid's current column
    // (colChange) or row to index.
    void SyncOtherViews(bool colChange, std::int64_t index);
    // The selection as plain text and the private data of its kind.
    QMimeData* MakeSelectionMimeData();
    // Scrolls the partner's views after this grid scrolled to a first line.
    void ScrollPartner(std::int64_t firstLine);
    // The grids of a document's trace views.
    static std::vector<CTraceGrid*> GridsOf(uikit::Document* document);
    // Sends a command to the owning view, as its menu would.
    void SendViewCommand(res::Id id);
    // The side heading of the waveform view: the width of "+" and the extra
    // length of the longest external input name.
    void WaveSideHeadingUnits(int* w, int* n) const;
    // The side heading widths of the view type for the font.
    void ApplySideHeadingWidths();
    std::string RawHint(int col, std::int32_t row, bool* show);
    const std::vector<CTraceRun>& RunsOf(int which);
    void PaintBusValues(const QRect& clip);

    CTraceView* view_;
    CQBTrace* trace_ = nullptr;
    CTraceDataSource* source_ = nullptr;
    bool waveform_ = true;
    CTraceFieldSet primary_;
    CTraceFieldSet secondary_;
    int lineHeight_ = 20;
    std::unique_ptr<CWaveformCellType> cellType_;
    int cellTypeIndex_ = 0;
    CTraceFilterState filters_;
    CTraceSearchState search_;
    int markerMask_ = 1;
    bool busy_ = false;
    std::map<std::int32_t, std::int32_t> exceptions_;
    bool cellTips_ = true, headingHints_ = true, valueHints_ = true, bookmarkHints_ = true;
    int zoom_ = 0;
    std::uint32_t decodeFlags_ = 35;
    bool timeUnits_ = true;
    std::unique_ptr<CTraceSHCellDropTarget> dropTarget_;
    std::int64_t dragSourceLine_ = -1;
    // A press on a field row of the waveform side heading, until the mouse
    // moves far enough to drag the field or the button is released.
    bool rowDragArmed_ = false;
    // The keys held at the last press (heading clicks do not carry them).
    Qt::KeyboardModifiers pressModifiers_;
    QPoint rowDragPoint_;
    bool synchronising_ = false;
    uikit::Document* partner_ = nullptr;
    std::int64_t partnerOffset_ = 0;
    bool inputDisabled_ = false;
    int insertMode_ = 0;
    int hideInserted_ = 1;
    int menuContext_ = 0;
    // Runs of the trace's filters, read once: idle, wait, split 1, split 2.
    std::vector<CTraceRun> runs_[4];
    bool runsRead_[4] = {false, false, false, false};
};
