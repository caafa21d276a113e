#pragma once
// The packet display of a serial trace: the packet grid with one row per
// packet, or per split or link transaction header and member, the fields
// of each packet's type as labelled cells, the link and split groups as a
// two-level tree in the row margin (box clicks, Ctrl+Right/Left and the
// four collapse commands), the search display, the markers and the moves
// of the other views of the document.
//
// Rows are built off the GUI thread: Rebuild (a layer) and SetSearchDisplay
// start a build of the compact row state (CSerialPacketLayerBuild) that
// the display swaps into its grid at once when it is done; meanwhile a
// progress bar shows and Escape cancels it, keeping the rows shown. The
// packet layer keeps nothing per row until a search display hides rows.

#include "grid/ui/CPacketCtrl.h"
#include "model/FieldTypes.h"
#include "trace/serial/CSerialPacketLayerBuild.h"
#include "trace/serial/CSerialPacketLine.h"
#include "trace/serial/CSerialPacketRows.h"
#include "trace/serial/SerialPacketLabels.h"
#include "uikit/CommandTarget.h"

#include <QMenu>
#include <QPointer>

#include <array>
#include <string>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class CSerialTrace;
class CSerialTraceDoc;
class CSerialTraceView;
class CTraceField;
class CFieldDefinition;
class CTracePacketDataSource;
class QProgressBar;
class QTimer;

class CTracePacketCtrl : public grid::CPacketCtrl {
    Q_OBJECT
public:
    static constexpr unsigned kCollapseAllLink = 34127;
    static constexpr unsigned kExpandAllLink = 34204;
    static constexpr unsigned kCollapseAllSplit = 34251;
    static constexpr unsigned kExpandAllSplit = 34252;
    static constexpr unsigned kExpandCurrent = 34214;
    static constexpr unsigned kCollapseCurrent = 34215;
    static constexpr unsigned kCopy = 57634;
    static constexpr unsigned kInsertFields = 34125;
    static constexpr unsigned kInsertKey = 34010;
    static constexpr unsigned kDeleteField = 34126;
    static constexpr unsigned kDeleteKey = 34009;
    static constexpr unsigned kSelectAll = 34011;
    static constexpr unsigned kDecoding = 34026;
    static constexpr unsigned kTraceOptions = 34080;
    static constexpr unsigned kCustomize = 34137;
    static constexpr unsigned kToggleBookmark = 34129;
    static constexpr unsigned kFirstBookmarkCommand = 34128;
    static constexpr unsigned kLastBookmarkCommand = 34132;
    // The decode flags: bit 0 global decoding, bit 1 times in seconds, bit 5 address mnemonics.
    static constexpr std::uint32_t kDecodeGlobal = 0x1;
    static constexpr std::uint32_t kDecodeTime = 0x2;
    static constexpr std::uint32_t kDecodeMnemonics = 0x20;
    static constexpr const char* kNoDeleteText = "Packet and Dir fields can not be deleted\n";

    // view may be null (a display alone, the benchmarks).
    explicit CTracePacketCtrl(CSerialTraceView* view, QWidget* parent = nullptr);
    ~CTracePacketCtrl() override;

    void SetTrace(CSerialTrace* trace);
    CSerialTrace* GetTrace() const { return trace_; }
    CTracePacketDataSource* GetSource() const { return source_.get(); }
    // The column sets of the 41 packet types, copied from the trace's field set 1.
    void LoadColumns();
    void FreeColumns();
    const CSerialPacketLine::Columns& Columns() const { return columns_; }

    // ---- Commands of the display (CTracePacketCtrlCommands.cpp): the
    // context menu's own and the keys'; the bookmark and customize commands
    // go to the view. The view offers them first while it shows the display.
    uikit::CommandTarget& Commands() { return commands_; }
    // Pop-up "SerialTracePacket" of the trace context menu at a screen point
    // (its commands routed by the main window); null without a main window.
    QMenu* ShowContextMenu(const QPoint& globalPos);
    QMenu* GetContextMenu() const { return contextMenu_; }
    void InsertFields();
    void DeleteFields();
    void SelectAll();
    void DecodingAndFormatting();
    void TraceOptions();
    std::uint32_t GetDecodeFlags() const;
    void ChangeDecodeFlags(std::uint32_t set, std::uint32_t clear);
    int GetTimeUnit() const { return (GetDecodeFlags() & kDecodeTime) ? 1 : 0; }
    // The model's fields of a packet type for the trace's sampling mode (null without a model).
    const CFieldDefinitionArray* GetFieldDefinitions(int type) const;
    // false when index is past the type's columns.
    bool InsertColumn(int index, CTraceField* field, int type);
    // false when index is not below the type's column count.
    bool RemoveColumn(int index, int type);
    // The distinct selected column indices, ascending.
    std::vector<int> GetSelectedColumns() const;
    // The packet type of a row (-1 when it cannot be read).
    int RowPacketType(std::int32_t row);
    // The column sets changed: the source's labels and widths follow, all redrawn.
    void ColumnsChanged();

    // ---- Rows
    // Starts building the layer (0 packets, 1 split, 2 link); the current
    // packet stays current, the trigger markers go to the trigger packet.
    void Rebuild(int layer);
    int GetLayer() const;
    bool IsBuilding() const { return worker_.joinable(); }
    int GetBuildProgress() const { return progress_.load(); }
    // The trace built more of its layers (33269 of a block a view waited
    // for, 33271 at the end): a split or link layer built while the
    // trace's layers were incomplete is built again (off the GUI thread,
    // keeping the current packet and the exceptions). False when nothing
    // needs it.
    bool OnLayersChanged();
    // Stops a running build; the rows shown stay as they are.
    void CancelBuild();
    int GetShownLineHeight() const { return shownHeight_; }
    // The display font changed (zoom): the shown line height is measured
    // again and the rows rebuilt, keeping layer, groups and search display.
    void UpdateRowHeights();
    std::size_t GetBuildsSwapped() const { return swaps_; }

    // ---- Positions (for the view and its commands)
    std::int64_t RowToPacketIndex(std::int64_t row) const;
    std::int64_t PacketIndexToRow(std::int64_t packet, int skip = 0) const;
    std::int64_t GetCurrentPacket() const;
    // Makes the first row of the packet current (nothing for a packet past the trace).
    bool GoToPacket(std::int64_t packet);

    // ---- Groups
    bool ToggleRowGroup(std::int32_t row, int level);
    void ExpandCurrent() { ToggleCurrent(true); }
    void CollapseCurrent() { ToggleCurrent(false); }
    // The four collapse commands (link or split, collapse or expand).
    void SetAllGroups(bool split, bool collapse);
    bool IsAllChecked(bool split, bool collapse) const;
    bool IsCommandEnabled(bool split) const;
    bool GetCollapseLink() const { return collapseLink_; }
    bool GetCollapseSplit() const { return collapseSplit_; }
    const CSerialPacketRows::Exceptions& LinkExceptions() const { return linkExceptions_; }
    const CSerialPacketRows::Exceptions& SplitExceptions() const { return splitExceptions_; }

    // ---- Search display (the match list: ascending packet indexes).
    void SetSearchDisplay(int direction, std::int64_t matchPosition, std::vector<std::uint32_t> matches,
                          std::int64_t startPacket, bool hideMatches, bool showOnly, bool highlight);
    bool IsFoundPacket(std::int64_t packet) const;

    // ---- Markers
    void SetMarkerMoveFlags(int flags) { moveFlags_ = flags; }
    int GetMarkerMoveFlags() const { return moveFlags_; }
    // Moves the markers of the move flags to the row, writes the view's
    // four delta texts and, for a new row, starts the details timer (499,
    // 300 ms) and passes the markers to the packet time distribution pane.
    void MoveMarkers(std::int32_t row);
    void SetSyncing(bool on) { syncing_ = on; }
    // The linked compare trace's document (null: none) and the packet
    // offset of its rows: a row change moves its views to row + offset.
    void SetCompareLink(CSerialTraceDoc* document, std::int64_t offset)
    {
        compareDoc_ = document;
        compareOffset_ = offset;
    }
    CSerialTraceDoc* GetCompareLink() const { return compareDoc_; }
    // "-" when a row is negative, else the time from one row's packet to the
    // other's: unit 0 "%d sym", 1 seconds grouped in threes with "s".
    std::string FormatMarkerDistance(std::int64_t fromRow, std::int64_t toRow, int unit);
    // The five markers' times from packet 0 (unset -2^31), their drawing
    // orders and the marker moving with the row, to the view's time line
    // pane: only while this view is the active one and the display visible.
    void UpdatePacketTimeMarkers();
    // After the details timer: the last row's packet to the packet details pane.
    void UpdatePacketDetails();
    static constexpr int kDetailsTimer = 499;
    static constexpr int kDetailsDelayMs = 300;
    bool IsDetailsTimerPending() const;
    std::int32_t GetDetailsRow() const { return lastRow_; }

    // ---- Cells
    const void* KindBitmap(int kind) const;
    std::uint32_t KindBackColour(serialpacketlabels::KindBitmap kind) const;
    void SetKindColours(const std::array<std::uint32_t, 7>& back) { kindBack_ = back; }
    // The selection as text (labels and values per row) onto the clipboard;
    // a selection beyond one screen of rows is copied on a worker.
    void CopySelection();
    // Selections of more rows than this are copied on a worker.
    void SetScreenCopyRows(std::int64_t rows) { screenCopyRows_ = rows; }
    // The text of the selection, rows read through line (the worker's own
    // for a large copy); empty when stopped.
    std::string SelectionTextOf(CSerialPacketLine& line, const std::atomic<bool>* stop,
                                std::atomic<std::int64_t>* done) const;

    // Notifications.
    void OnGridCreated() override;
    void OnLeftButton(int col, std::int32_t row, int pressed, const QRect& rect, const QPoint& point,
                      int handled) override;
    void OnRightButton(int col, std::int32_t row, int pressed, const QRect& rect, const QPoint& point,
                       int handled) override;
    void OnDoubleClick(int col, std::int32_t row, const QRect& rect, const QPoint& point, int handled) override;
    void OnGridKeyDown(int* key, int handled) override;
    int CanMoveTo(int oldCol, std::int32_t oldRow, int newCol, std::int32_t newRow) override;
    void OnRowChanged(std::int32_t oldRow, std::int32_t newRow) override;
    void OnFirstRowChanged(std::int32_t oldRow, std::int32_t newRow) override;
    int OnCellTypeEvent(int, int, std::int32_t, int, const uikit::CellTypeParam&) override { return 0; }
    int OnBeginEdit(int, std::int32_t, grid::CPCEditBase**) override { return 0; }
    int OnEditNextCell(int, std::int32_t, int*, std::int32_t*) override { return 0; }
    int GetHintText(int col, std::int32_t row, int labelHalf, int section, QString* text, QRect* rect,
                    QPoint* point) override;
    QColor GetBackgroundColor() const override;

signals:
    void BuildFinished(bool swapped);

private:
    void RegisterCommands();
    void StartBuild(CSerialPacketLayerBuild::Request request);
    void PollBuild();
    void TakeResult();
    CSerialPacketLayerBuild::Request MakeRequest(int layer) const;
    // Twice the height of "+" in the grid font, plus 14.
    int MeasureShownHeight() const;
    void ToggleCurrent(bool expand);
    void MoveOtherViews(std::int64_t packet, bool rowChange, std::int32_t firstRow);
    // The linked compare trace's views to row + the compare offset.
    void MoveCompareViews(std::int32_t row, bool rowChange);
    void LayOutProgress();
    // The 48-bit time stamp of a row's packet; false when it cannot be read.
    bool ReadRowTime(std::int64_t row, std::int64_t& time) const;
    std::int64_t RowTime(std::int64_t row) const;
    void resizeEvent(QResizeEvent* event) override;
    // The menu key shows the context menu; a mouse's request was served by the right button.
    void contextMenuEvent(QContextMenuEvent* event) override;

    CSerialTraceView* view_;
    CSerialTrace* trace_ = nullptr;
    std::unique_ptr<CTracePacketDataSource> source_;
    CSerialPacketLine::Columns columns_;
    int shownHeight_ = 20;
    bool collapseLink_ = true;
    bool collapseSplit_ = true;
    CSerialPacketRows::Exceptions linkExceptions_;
    CSerialPacketRows::Exceptions splitExceptions_;
    // The search display.
    bool hideMatches_ = false, showOnly_ = false, highlight_ = false;
    int direction_ = 0;
    std::int64_t matchPosition_ = 0;
    std::int64_t startPacket_ = -1;
    std::vector<std::uint32_t> matches_;
    int moveFlags_ = 1;
    bool syncing_ = false;
    CSerialTraceDoc* compareDoc_ = nullptr;
    std::int64_t compareOffset_ = 0;
    bool leftDown_ = false;
    std::int32_t lastRow_ = -1;   // the row whose details were last asked for
    QTimer* detailsTimer_ = nullptr;
    std::array<int, 7> bitmaps_{-1, -1, -1, -1, -1, -1, -1};
    std::array<std::uint32_t, 7> kindBack_{0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u,
                                           0x80000000u, 0x80000000u, 0x80000000u};
    // The build under way.
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::atomic<int> progress_{0};
    bool ok_ = false;
    CSerialPacketLayerBuild::Result result_;
    std::int64_t keepPacket_ = -1;
    bool layerChange_ = false;
    int buildLayer_ = 0;   // the layer the running build makes
    bool builtIncomplete_ = false;
    bool incompleteAtStart_ = false;   // the shown layer was copied before the trace's layers were whole
    std::size_t swaps_ = 0;
    std::int64_t screenCopyRows_ = 200;
    QTimer* poll_ = nullptr;
    QProgressBar* bar_ = nullptr;
    uikit::CommandTarget commands_;
    QPointer<QMenu> contextMenu_;
    // The insert-field dialog's two settings, kept from one use to the next.
    int insertMode_ = 1;
    int hideInserted_ = 0;
};
