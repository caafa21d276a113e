#pragma once
// The grid of the serial trace view's data display (mode 3) and lane
// display (mode 4), on the kit grid. Rows have one uniform height and the
// counts come from the data source, so nothing is kept per packet or row.
// The grid keeps the column sets of both displays, the decode flags, the
// found list of a search, and moves the markers with the current row,
// writing the host's delta texts; 300 ms after the row stops changing it
// shows the row's packet in the packet details pane (timer 498). Copying a
// selection of more than one screen runs on a worker with a second data
// source, with a progress dialog that Escape cancels.

#include "trace/serial/SerialGridRules.h"
#include "uikit/CommandTarget.h"
#include "uikit/GridDragCtrl.h"

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <functional>
#include <vector>

class CFieldDefinition;
class CSerialTrace;
class CSerialTraceDataSource;
class CTraceField;
class ISerialTraceGridHost;
class QMenu;
class QTimer;

class CSerialTraceGrid : public uikit::GridDragCtrl, public uikit::CommandTarget {
    Q_OBJECT
public:
    static constexpr const char* kSection = "SerialTraceProfileName";
    static constexpr const char* kDecodeFlagsValue = "GridDecodeFlags";
    static constexpr int kDetailsTimer = 498;
    static constexpr int kDetailsDelayMs = 300;
    static constexpr int kColumnSets = 5;

    explicit CSerialTraceGrid(ISerialTraceGridHost* host, QWidget* parent = nullptr);
    ~CSerialTraceGrid() override;

    void SetTrace(CSerialTrace* trace) { trace_ = trace; }
    CSerialTrace* GetTrace() const { return trace_; }
    ISerialTraceGridHost* GetHost() const { return host_; }
    CSerialTraceDataSource* GetTraceSource() const { return source_; }

    // Mode set-up: the data source becomes the grid's, gets the mode and
    // the mode's column set and is refreshed; headings and row height.
    void SetMode(int mode, CSerialTraceDataSource* source);
    int GetMode() const { return mode_; }
    // WM_TRACE_BLOCK_CACHED / WM_TRACE_LOADED: the counts again and a repaint
    // (rows of blocks not yet built drew empty).
    void OnBlockCached();
    void ApplyFontMetrics();
    // Best fit of columns first to last measured on the headings and on 50
    // rows at the start, at the trigger and at the end of the trace, where
    // packet numbers and times are the widest; the side heading is widened
    // (never narrowed below its default) to its widest text.
    void FitColumnsToTrace(int firstCol, int lastCol);
    int GetRowHeightPixels() const { return rowHeight_; }
    void ApplyDisplayOptions(bool swapOption, int ballisticMouse, bool ballisticKeys, int keysBeforeDoubling,
                             bool tracking, bool headingHints, bool cellHints, bool bookmarkHints);

    // Column sets (owned fields) per mode.
    std::vector<CTraceField*>& ColumnSet(int mode) { return columnSets_[mode % kColumnSets]; }
    void LoadColumnsFromTrace(int laneTemplate);
    void StoreColumnsInTrace();
    bool InsertFieldColumn(int mode, CFieldDefinition* definition, int after);
    bool RemoveFieldColumn(int column, int mode);
    bool MoveFieldColumn(int from, int to, int mode);
    void ClearColumnSet(int mode);
    std::vector<CFieldDefinition*> GetAvailableFields() const;

    std::uint32_t GetDecodeFlags() const { return decodeFlags_; }
    void SetDecodeFlags(std::uint32_t set, std::uint32_t clear);
    bool GetTimeUnits() const { return timeUnits_; }
    void SetSaveInProgress(bool on);
    bool IsSaveInProgress() const { return saveInProgress_; }
    void SetSyncSuppressed(bool on) { syncSuppressed_ = on; }
    void SetCompareDocument(void* document, std::int64_t dataOffset, std::int64_t laneOffset);
    int GetMarkerMoveFlags() const { return markerMoveFlags_; }
    void SetMarkerMoveFlags(int flags) { markerMoveFlags_ = flags; }

    // Search results: the grid only highlights the listed rows.
    void SetFoundList(int direction, int split, const std::vector<std::uint32_t>& list, std::int64_t startPacket,
                      bool hideListed, bool showListedOnly, bool highlightListed);
    bool IsRowFound(std::int64_t row) const;
    std::string GetDeltaText(std::int64_t rowA, std::int64_t rowB, int units);
    std::vector<int> GetSelectedColumnList();
    int GetSelectionKind();

    // Markers and the details pane.
    void MoveMarkers(std::int64_t oldRow, std::int64_t newRow);
    void WriteDeltaTexts();
    // The four delta texts with row as the current row.
    void WriteDeltaTexts(std::int64_t row);
    void ShowPacketDetails();
    void UpdateTimeLineMarkers();
    // Fires the pending details timer now (tests).
    bool FireDetailsTimer();
    bool IsDetailsTimerPending() const;

    // Commands.
    void CopyToClipboard();
    // The clipboard contents a copy of the selection gives (plain text and
    // the private format), built on the GUI thread: selections within one
    // screen of rows.
    serialgrid::CopyData MakeCopyData(std::string* plainText);
    // A copy beyond one screen: on a worker with a second data source;
    // false when cancelled.
    bool CopyLargeSelection(std::string* plainText, serialgrid::CopyData* data);
    // Tests: called on the copy's worker after each row (empty: none).
    static void SetCopyRowProbe(std::function<void(std::int64_t row)> probe);
    void DeleteSelectedColumns();
    void InsertColumns();
    void SelectAllCells();
    void OnTraceOptions();
    void OnDecodingAndFormatting();
    int GetMenuOrigin() const { return menuOrigin_; }
    // The display's context menu ("SerialTraceData" or "SerialTraceLane") at
    // a screen position; its commands go to the main window.
    QMenu* ShowContextMenu(const QPoint& globalPos);
    QMenu* GetContextMenu() const { return contextMenu_; }

    // Grid notifications.
    void OnSetup() override;
    int OnCanMove(int oldCol, std::int32_t oldRow, int newCol, std::int32_t newRow) override;
    void OnColChange(int oldCol, int newCol) override;
    void OnRowChange(std::int32_t oldRow, std::int32_t newRow) override;
    void OnTopRowChange(std::int32_t oldRow, std::int32_t newRow) override;
    void OnLClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point,
                    int processed) override;
    void OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    void OnTH_LClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point,
                       int processed) override;
    void OnTH_DClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    void OnSH_LClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point,
                       int processed) override;
    void OnKeyDown(int* key, int processed) override;
    int OnHint(int col, std::int32_t row, int section, QString* text) override;
    int OnTH_Hint(int col, std::int32_t row, int section, QString* text) override;
    int OnSH_Hint(int col, std::int32_t row, int section, QString* text) override;
    int OnCellTypeNotify(int, int, std::int32_t, int, const uikit::CellTypeParam&) override { return 0; }
    int OnEditStart(int, std::int32_t, QLineEdit**) override { return 0; }
    int OnEditContinue(int, std::int32_t, int*, std::int32_t*) override { return 0; }
    int OnCanColSwap(int fromCol, int toCol) override;
    int OnCanSizeCol(int col) override { return serialgrid::CanSizeColumn(col) ? 1 : 0; }
    void OnColSwapped(int fromCol, int toCol) override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    static std::function<void(std::int64_t)>& CopyRowProbe();
    void RegisterCommands();
    void ReadSettings();
    void WriteSettings();
    std::string RawHint(int col, std::int32_t row);
    std::int64_t MarkerRow(int marker) const;
    // The selection as blocks (the grid's own row, column and whole-grid
    // selections; else the current cell).
    std::vector<serialgrid::SelectionBlock> SelectionBlocks() const;
    // The text of the blocks' cells, tab separated, read through a data
    // source; false when stop was set.
    bool SelectionText(CSerialTraceDataSource& source, const std::vector<serialgrid::SelectionBlock>& blocks,
                       std::string* text, const std::atomic<bool>* stop, std::atomic<std::int64_t>* done);

    ISerialTraceGridHost* host_;
    CSerialTrace* trace_ = nullptr;
    int insertMode_ = 1;     // the insert field dialog's remembered options
    int hideInserted_ = 0;
    CSerialTraceDataSource* source_ = nullptr;
    int mode_ = serialgrid::kDataDisplay;
    std::vector<CTraceField*> columnSets_[kColumnSets];
    int rowHeight_ = 20;
    int insertOptionA_ = 1;
    int insertOptionB_ = 0;
    serialgrid::FoundList found_;
    int markerMoveFlags_ = 1;
    bool markerLatch_ = false;
    bool swapOption_ = true;
    bool headingHints_ = true, cellHints_ = true, bookmarkHints_ = true;
    std::uint32_t decodeFlags_ = serialgrid::kDefaultGridDecodeFlags;
    bool timeUnits_ = true;
    int menuOrigin_ = 0;
    bool inRowChange_ = false;
    bool syncSuppressed_ = false;
    void* compareDoc_ = nullptr;
    std::int64_t compareOffset_ = 0, compareDataOffset_ = 0, compareLaneOffset_ = 0;
    bool saveInProgress_ = false;
    QTimer* detailsTimer_ = nullptr;
    std::int64_t detailsRow_ = -1;
    std::vector<serialgrid::SelectionBlock> blocks_;
    QPointer<QMenu> contextMenu_;
};
