#pragma once
// The view of a serial trace: a header band (grid-lines button, the marker
// buttons X, Y and Z and four marker-delta fields) above the display in use
// (packet 1, data 3, lane 4), and a progress bar while the trace is being
// processed. It takes the view messages of its own trace from the bus; on
// 33268 it stops waiting and, 100 ms later, initialises its displays. The
// data and lane displays are the serial trace grid with its data source;
// the packet display is CTracePacketCtrl. A line (not shown) tells the state
// of the trace (loading, ready, packets, link width).

#include "platform/MessageBus.h"
#include "trace/serial/SerialClassFilter.h"
#include "trace/serial/SerialJumpRules.h"
#include "trace/serial/SerialViewCommandRules.h"
#include "trace/serial/ui/ISerialTraceGridHost.h"
#include "uikit/PrintJob.h"
#include "uikit/View.h"

#include <QFont>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CSerialTraceDataSource;
struct SerialTraceInfo_T;
class CSerialTraceDoc;
class CSerialTraceGrid;
class CTraceCheckDlg;
class CTraceCountDlg;
class CTraceCompareDlg;
class QDialog;
class CTracePacketCtrl;
class QLabel;
class QPainter;
class QPrinter;
class QProgressDialog;
class QTimer;
namespace grid { class CBookmarkList; }
class QProgressBar;
class QToolButton;

class CSerialTraceView : public uikit::View, public ISerialTraceGridHost {
    Q_OBJECT
public:
    static constexpr unsigned kPacketDisplayCommand = 34216;
    static constexpr unsigned kDataDisplayCommand = 34218;
    static constexpr unsigned kLaneDisplayCommand = 34219;
    static constexpr int kPacketView = 1;
    static constexpr int kDataView = 3;
    static constexpr int kLaneView = 4;
    static constexpr unsigned kWrapCommand = 34195;
    // The settings of the customize Trace page ("GridLines", "Wordwrap").
    static constexpr const char* kCustomizeTraceKey = "Software\\TRELAX\\Quorbit5\\CustomizeTracePage";

    explicit CSerialTraceView(uikit::Document* document);
    ~CSerialTraceView() override;

    void OnInitialUpdate() override;
    // The view's frame became the active window (or stopped being it): the
    // search sheet, the active display's focus and the panes follow.
    void OnActivateView(bool activate);
    // The packet details pane's refresh request (posted with this view):
    // the active display hands its current row's details again.
    void RefreshPanes();
    bool IsFrameActive() const { return frameActive_; }
    // Where a further view took its packet display's rows from: the
    // model view's X, Y and Z marker, current and top packets (-1 unset).
    struct ModelPackets {
        std::array<std::int64_t, 3> markers{-1, -1, -1};   // X, Y, Z
        std::int64_t current = -1;
        std::int64_t top = -1;
    };
    // The packets at the active display's marker, current and top rows.
    ModelPackets ActivePackets() const;
    // The state line as shown.
    QString GetStateText() const;
    int GetReadyCount() const { return readyCount_; }

    int GetViewType() const { return viewType_; }
    int GetViewOption() const { return viewLayer_; }
    bool IsWaiting() const { return waiting_; }
    bool IsTraceReady() const { return traceReady_; }
    bool AreDisplaysReady() const { return displaysReady_; }

    // The processing progress (only while waiting): the document's title
    // "Processing Trace: %d%%" and the progress bar, at most 100.
    void ShowProgress(int percent);
    int GetProgressPosition() const;
    bool IsProgressVisible() const;
    // Disables the view while the document saves; the frame title carries the wait note.
    void SetSaveInProgress(bool on);
    bool IsSaveInProgress() const { return saveInProgress_; }

    CSerialTraceGrid* GetGrid() const { return grid_; }
    CTracePacketCtrl* GetPacketCtrl() const { return packetCtrl_; }
    // The packet display's layer (0 packets, 1 split, 2 link): rebuilt when shown.
    void SetViewLayer(int layer);
    CSerialTraceDataSource* GetGridSource() const { return gridSource_.get(); }

    // Markers: 0 X, 1 Y, 2 Z; the displays take the mask 1 << marker.
    void SetActiveMarker(int marker) override;
    int GetActiveMarker() const { return activeMarker_; }
    // Value field 0 to 3 of the header; field 0 first relabels "X-T:",
    // "Y-T:" or "Z-T:" after the active marker.
    void SetMarkerDeltaText(int field, const std::string& text);
    QString GetMarkerDeltaText(int field) const;
    QString GetMarkerDeltaLabel(int field) const;
    // "Set marker %c as the active marker (%d)" with the row as a line from the trigger row.
    void SetMarkerButtonTooltip(int marker, int row, int triggerRow);
    // The same with the grid source's trigger row.
    void SetMarkerButtonTooltip(int marker, std::int64_t row) override;
    void SetDeltaText(int field, const std::string& text) override { SetMarkerDeltaText(field, text); }
    // The main frame's serial panes, for both displays.
    bool IsActiveView() const override;
    bool IsHeaderDataDecoded() const override;
    // The details go to the packet details pane with this view, the payload as its payload text.
    void ShowPacketDetails(const std::string& html, std::uint64_t address, const std::vector<std::uint8_t>& payload,
                           int payloadDwords, int firstByteEnables, int lastByteEnables) override;
    int GetTimeLineTimeMode() const override;
    void SetPacketTimeMarkers(const std::int64_t times[5], const int levels[5], int active) override;
    // The active display's time-units flag (decode bit 1) and the packet
    // display's reference time relative to the start of the trace, to the
    // packet distribution bar; nothing when the first packet is unreadable.
    void UpdateTimeBar();
    // Decode bits 0, 1 and 5 (decoding, times in seconds, address
    // mnemonics) of the active display copied to the other one, the view
    // repainted and the time bar updated (after either display's options).
    void SyncDecodeFlags();
    void OnGridDecodeFlagsChanged(std::uint32_t) override { SyncDecodeFlags(); }
    // UpdateTimeBar, then the bar bound to this view with the trace's packet
    // count and time span (on activation and when the upload completed).
    void BindTimeBar();
    void SetModified() override;
    // While the packet display shows, its own commands (copy, fields,
    // Select All, decoding, options) come first (CSerialTraceViewPacketCalls.cpp).
    bool OnCmdMsg(res::Id id) override;
    bool OnUpdateCmdUI(uikit::CmdUI& ui) override;
    QToolButton* MarkerButton(int marker) const { return markerButtons_.at(static_cast<std::size_t>(marker)); }
    QToolButton* GridLinesButton() const { return gridLinesButton_; }
    int GetHeaderHeight() const { return headerHeight_; }

    // The customize Trace page's font and tooltips; relayout after an options change.
    void ApplyDisplayOptions(bool relayout);
    // The packet class colours of the customize Packet page to the grid's
    // data source (the trace's model names the classes).
    void ApplyPacketClassColours();
    // Switches to display 1, 3 or 4 (nothing when it is in use).
    void SwitchDisplay(int viewType);
    QWidget* ActiveDisplay() const;

    // ---- Commands on the trace as a whole (CSerialTraceViewCommands.cpp)
    static constexpr unsigned kVerifyTraceCommand = 34321;   // Ctrl+Shift+C
    // CRC and sequence number check of the lines first..last (from the
    // trigger; last below first: the whole trace) on a worker; its lines go
    // to the status log, its progress to the status bar. False while one runs.
    bool Verify(std::int64_t first, std::int64_t last, bool checkCrc, bool checkSequence);
    bool IsVerifying() const { return verifyRunning_; }
    // The trace was captured with a store qualifier (as the display set-up
    // found): only CRCs can be checked, no link or split layer is offered.
    bool IsStoreQualified() const { return storeQualified_; }
    // "Trace &Verification..." (34334): the trace check dialog, modal, on the
    // stored range (the whole trace while last is below first) and option.
    static constexpr unsigned kTraceVerificationCommand = 34334;
    void OpenTraceCheckDialog();
    CTraceCheckDlg* GetCheckDialog() const { return checkDlg_; }
    // "Trace &Counting..." (34072): the count dialog over the whole trace,
    // modal; at most one per view.
    void OpenTraceCountDialog();
    CTraceCountDlg* GetCountDialog() const { return countDlg_; }
    // The main frame's close of the open count dialog: true when there was
    // one (the close of all trace windows then runs once it has gone).
    bool CloseTraceCountDlg();
    // The frame closes all trace windows: an open check dialog is closed
    // and the flag set (its command then closes the windows again). Returns the flag.
    bool CloseTraceCheckDlg();
    // Upload complete with the frame's automatic CRC check on (live traces):
    // verify the whole trace; errors save it as a test trace, else the
    // analyzer runs again (34046). False when no check started.
    bool RunAutomaticCrcCheck();
    // Saves the whole trace as "<Documents>CrcTest<%y_%m_%d %H_%M_%S>.str"; false when it did not start.
    bool SaveCrcTestTrace();
    std::string GetLastCrcTestPath() const { return crcTestPath_; }

    // ---- Position and display commands (CSerialTraceViewCommands.cpp)
    // The packet display as the commands reach it. Until the packet display
    // fills these in, the commands act on the data and lane displays only.
    struct PacketDisplayCalls {
        std::function<std::int64_t()> rowCount;
        std::function<std::int64_t()> currentRow;
        std::function<void(std::int64_t row, bool centred)> goToRow;   // uncovers a hidden row first
        std::function<std::int64_t(std::int64_t row)> rowToPacket;
        // The n-th row of a packet in a layer (0 packet, 1 split, 2 link).
        std::function<std::int64_t(int layer, std::int64_t packet, int n)> packetToRow;
        std::function<int(std::int64_t row)> rowKind;                 // the transaction kind
        std::function<std::int64_t(int slot)> markerRow;
        std::function<grid::CBookmarkList*()> bookmarks;
        std::function<void()> redraw;
        std::function<void(int zoom)> setZoom;   // the view font changed with it
        std::function<void(std::int64_t packet)> setAbsTimeZero;
        std::function<bool()> wordWrap;
    };
    void SetPacketDisplayCalls(PacketDisplayCalls calls) { packetCalls_ = std::move(calls); }
    // Limits the row to the active display and makes it current (centred when scrolled).
    void GoToRow(std::int64_t row);
    void GoToRowUncentered(std::int64_t row);
    // A click in the packet time distribution pane (offset after packet 0's time).
    void GoToTime(std::int64_t offset, bool hit, std::int64_t packet);
    // The time of the active display's middle visible row after packet 0's
    // (the packet time distribution pane's "To &Current View"); false when
    // it cannot be read.
    bool GetMiddleRowTime(std::int64_t& offset);
    const serialjump::JumpMemory& GetJumpMemory() const { return jump_; }
    int GetZoom() const { return zoom_; }
    std::int64_t GetAbsTimeZero() const { return absTimeZero_; }
    // The bookmark set of the display in use (0 link .. 4 lane).
    int ActiveBookmarkSet() const;
    // Reloads the display's bookmarks from its set of the trace.
    void LoadBookmarksFromTrace();
    void OnUpdate() override;
    void OnGridCommand(int id) override;

    // ---- Layers and synchronised views (CSerialTraceViewCommands.cpp)
    static constexpr unsigned kSynchronizeCommand = 34245;
    static constexpr unsigned kPacketLayerCommand = 34248;
    static constexpr unsigned kLinkLayerCommand = 34249;
    static constexpr unsigned kSplitLayerCommand = 34250;
    // "&Packet Transactions", "&Split Transactions", "&Link Transactions":
    // the packet display (switched to first) in layer 0, 1 or 2.
    void OnLayerCommand(int layer);
    // While set, the displays move and scroll the document's other views.
    bool IsSynchronized() const { return synchronize_; }
    void SetSynchronize(bool on) { synchronize_ = on; }
    bool IsSynchronising() const override { return synchronize_; }
    // Moves (row change) or scrolls every other view of the document to the
    // first row of a packet in the display it shows, without passing it on.
    void MoveOtherViews(const CSerialTraceGrid* from, std::int64_t packet, bool rowChange) override;
    // Shows a packet for a synchronised or compared view: as the current row
    // (rowChange) or the top row, without the move echoing back.
    void MoveToPacket(std::int64_t packet, bool rowChange);
    // "&Synchronize Views": toggles the flag in every view of the document and
    // gives the others this view's top row (as the packet it shows).
    void OnSynchronizeViews();
    // The split completion walk reads the packets through this (tests slow it down).
    using SplitReaderWrapper = std::function<serialview::SplitReader(serialview::SplitReader)>;
    static SplitReaderWrapper SetSplitReaderWrapper(SplitReaderWrapper wrapper);

    // ---- Compare, search results and the packet class filter (CSerialTraceViewCompare.cpp)
    static constexpr unsigned kHideTlpCommand = 34318;
    static constexpr unsigned kHideDllpCommand = 34319;
    static constexpr unsigned kHidePlpCommand = 34320;
    // Binds this view to the other trace's document (null unbinds) with the
    // two alignments (0 trigger, 1 first packet, 2 offset from the trigger):
    // the grid and its data source mark the differing rows.
    void CompareWithDocument(int ownKind, std::int64_t ownOffset, CSerialTraceDoc* other, int otherKind,
                             std::int64_t otherOffset);
    // Binds two serial trace views to each other with the compare dialog's
    // synchronising points (0 "Trigger", 1 "Start of Trace", 2 "Line/Packet Number").
    static void CompareViews(CSerialTraceView& reference, int referenceSync, std::int64_t referenceLine,
                             CSerialTraceView& compare, int compareSync, std::int64_t compareLine);
    // The same with the points the compare dialog ("Trace Compare") was left with.
    static void CompareViews(const CTraceCompareDlg& dialog, CSerialTraceView& reference, CSerialTraceView& compare);
    // The next (0) or previous (1) difference from the active marker's
    // packet; step starts beside it. Without a compare "No trace compare file defined!".
    void CompareWithReference(int direction, bool step);
    CSerialTraceDoc* GetCompareDocument() const { return compareDoc_; }
    std::int64_t GetCompareOffset() const { return compareOffset_; }
    std::int64_t GetCompareDataOffset() const { return compareDataOffset_; }
    std::int64_t GetCompareLaneOffset() const { return compareLaneOffset_; }
    // The grids of the compared document's views: a row change moves them too.
    std::vector<CSerialTraceGrid*> GetCompareGrids() override;
    // The search whose results the view expects: mode (0 reset, 1 find, 2
    // hide, 3 show only, 4 highlight, 6 compare, 8 hide everything), its
    // data word (the direction) and start packet.
    void SetSearchPosition(int mode, int data, std::int64_t start);
    int GetSearchMode() const { return searchMode_; }
    std::int64_t GetSearchValue() const { return searchValue_; }
    // Takes a search's packets (null: none) and the current match's place.
    void SetFoundPackets(const std::vector<std::uint32_t>* found, int matchPosition);
    const std::vector<std::uint32_t>& GetFoundPackets() const { return foundPackets_; }
    // The packet class filter: Hide TLP, DLLP and PLP Packets (34318 to 34320).
    void ApplyPacketClassFilter();
    bool IsClassShown(int packetClass) const;
    bool IsFilterRetryPending() const;
    // What the packet display was last told of a search (hide, show only, highlight).
    const serialfilter::SearchDisplay& GetPacketSearchDisplay() const { return packetSearchDisplay_; }
    // Both displays write their columns, current row and decode flags into the trace.
    void StoreLayoutInTrace();

    // ---- Printing (CSerialTraceViewPrint.cpp)
    // Tests answer the print dialog (false: cancelled) instead of showing it.
    using PrintDialogResponder = std::function<bool(QPrinter&)>;
    static PrintDialogResponder SetPrintDialogResponder(PrintDialogResponder responder);
    // The range dialog "Print Trace Lines"; false when nothing is to be printed.
    bool OnPreparePrinting();
    // File > Print: the range, the print dialog, then a print job: a page
    // drawn an event-loop turn, the printer's work on its worker, with a
    // progress dialog whose Cancel stops after the page (no file is left).
    // Print Preview: the range, then the preview of its pages.
    void OnFilePrint();
    void OnFilePrintPreview();
    bool BeginPrinting(std::unique_ptr<QPrinter> printer);
    void CancelPrinting();
    bool IsPrinting() const { return printing_; }
    int GetPrintPageCount() const { return printPages_; }
    int GetPrintedPageCount() const;
    int GetPrintRangeKind() const { return printRangeKind_; }
    std::int64_t GetPrintFirstRow() const { return printFirstRow_; }
    std::int64_t GetPrintLastRow() const { return printLastRow_; }
    QProgressDialog* GetPrintProgress() const;
    uikit::PrintJob* GetPrintJob() const { return printJob_.get(); }

    // ---- Templates (CSerialTraceViewTemplates.cpp)
    // The file dialog "Load Template" or "Save Template" over "Field Template Files (*.tpl)".
    bool ChooseTemplateFile(std::string& path, bool open);
    // Read into the trace through the document; errors are shown, the columns kept.
    bool LoadTemplateFile(const std::string& path);
    bool SaveTemplateFile(const std::string& path);
    void OnLoadTemplate();
    void OnSaveTemplate();
    void OnLoadDefaultTemplate();
    // "$DefaultAnalyzerTrace$" with the bus and sampling mode in the
    // Templates folder; empty without one or without a bus model.
    std::string DefaultTemplatePath() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CSerialTraceDoc* SerialDocument() const;
    void ShowState();
    void OnTraceReady();
    // Lets the trace build its layers once the first screen is painted.
    void ReleaseBuildAfterFirstScreen();
    void InitDisplays(bool firstShowing);
    // A further view's packet display at the model view's packets, once its rows are built.
    void TakeModelPackets(const ModelPackets& model);
    // The capture setup checked against the capture's sampling mode; the
    // store-qualifier note before the data display of such a trace shows.
    void CheckStoreQualified(const SerialTraceInfo_T& info);
    void ShowStoreQualifierNote();
    // The grid in the mode of the display in use: trigger marker, optionally
    // the trigger row current, columns fitted (data Best Fit on 50 rows, lane Fit to Window).
    void ShowGridMode(bool toTrigger);
    void LayOut();
    void SetFrameTitleNote(bool on);
    void RegisterCommands();
    void OnGridLinesClicked();
    void RegisterTraceCommands();
    void RegisterPositionCommands();
    void StopVerify();
    void OnTraceLoaded();
    bool StartVerify(std::int64_t first, std::int64_t last, bool checkCrc, bool checkSequence,
                     std::function<void(bool errors)> done);
    // Position and display commands.
    bool PacketDisplayReachable() const;
    std::unique_ptr<serialjump::ISerialJumpDisplay> ActiveJumpDisplay();
    std::int64_t ActiveRowCount();
    std::int64_t ActiveCurrentRow();
    std::int64_t ActiveRowToPacket(std::int64_t row);
    grid::CBookmarkList* ActiveBookmarks();
    void RedrawActive();
    void OnJumpLineTime();
    void OnTriggerLine();
    void OnJumpMarker(int marker);
    void OnZoom(bool in);
    void SetAbsTimeZero(std::int64_t packet);
    void OnToggleBookmark();
    void OnClearBookmarks();
    void OnStepBookmark(bool forward);
    void OnSplitCompletion(bool forward);
    void UpdateOtherViews();
    // The packet display's side of the commands (CSerialTraceViewPacketCalls.cpp).
    void ConnectPacketDisplay();
    void OnWrap();
    void GoToPacketRow(std::int64_t row, bool centred);
    std::int64_t PacketLayerRow(int layer, std::int64_t packet, int n);

    QLabel* state_ = nullptr;
    QWidget* packetDisplay_ = nullptr;   // 2104, the packet display
    CTracePacketCtrl* packetCtrl_ = nullptr;
    QWidget* gridDisplay_ = nullptr;     // 2105, the grid
    CSerialTraceGrid* grid_ = nullptr;
    std::unique_ptr<CSerialTraceDataSource> gridSource_;
    QProgressBar* progress_ = nullptr;   // 2500
    QToolButton* gridLinesButton_ = nullptr;
    std::array<QToolButton*, 3> markerButtons_{};
    std::array<QLabel*, 4> deltaLabels_{};
    std::array<QLabel*, 4> deltaValues_{};
    QFont font_;
    int baseFontHeight_ = 0;
    int headerHeight_ = 0;
    int viewLayer_ = 0;
    int viewType_ = kPacketView;
    int activeMarker_ = 0;
    bool waiting_ = true;
    bool traceReady_ = false;
    bool displaysReady_ = false;
    bool saveInProgress_ = false;
    bool saveTemplateOnClose_ = false;
    bool storeQualified_ = false;
    bool frameActive_ = false;
    int readyCount_ = 0;
    plat::MessageBus::HandlerId busHandler_ = 0;
    std::thread verifyThread_;
    std::atomic<bool> verifyStop_{false};
    bool verifyRunning_ = false;
    std::int64_t verifyFirst_ = 0;
    std::int64_t verifyLast_ = -1;
    int verifyOption_ = 2;
    CTraceCheckDlg* checkDlg_ = nullptr;
    CTraceCountDlg* countDlg_ = nullptr;
    bool countDlgClosed_ = false;

    // The window closes (its document still there): an open range dialog
    // ends, a print and a compare end, the default template is written.
    void OnFrameClosing();
    // Compare, search results, filter.
    void RegisterCompareCommands();
    void OnSearchResults(const std::vector<std::uint32_t>& values);
    void EndCompare();
    // Clears this view's side of a compare (the partner's side stays).
    void UnbindCompare();
    // The packet display's move to a found packet (its row by the search
    // direction), at once or once its rows are built.
    void GoToFoundPacket(std::int64_t packet);
    // Moves a modeless dialog (the search sheet) standing over the data
    // display's row off it, above or below the row.
    void KeepRowClearOfDialogs(std::int32_t row);
    void OnPacketBuildFinished();
    void StartFilterSearch();
    void ResetClassFilter();
    std::int64_t ActiveMarkerPacket() const;
    CSerialTraceDoc* compareDoc_ = nullptr;
    std::int64_t compareOffset_ = 0, compareDataOffset_ = 0, compareLaneOffset_ = 0;
    int searchMode_ = 0;
    int searchData_ = 0;
    std::int64_t searchValue_ = 0;
    std::vector<std::uint32_t> foundPackets_;
    bool showTlp_ = true, showDllp_ = true, showPlp_ = true;
    QTimer* filterRetry_ = nullptr;
    serialfilter::SearchDisplay packetSearchDisplay_;
    std::int64_t pendingFoundPacket_ = -1;
    std::vector<std::uint8_t> filterRequest_;
    // Printing.
    void RegisterPrintCommands();
    void EndPrinting();
    bool PreparePrintPages(QPrinter& printer, bool preview);
    // Draws page (from 1); true when another follows.
    bool PrintPage(QPainter& painter, const uikit::PrintSheet& sheet, int page);
    int printRangeKind_ = 0;
    std::int32_t printFirst_ = 0x7FFFFFFF, printLast_ = 0x7FFFFFFF;
    std::int64_t printFirstRow_ = 0, printLastRow_ = -1;
    bool printing_ = false;
    bool printPacketDisplay_ = false;   // the print runs over the packet display
    int printPages_ = 0, printedPages_ = 0;
    std::unique_ptr<uikit::PrintJob> printJob_;
    QDialog* modalDlg_ = nullptr;
    // Templates.
    void RegisterTemplateCommands();
    void RebuildColumnsFromTrace();
    void ReadDefaultTemplate();
    void WriteDefaultTemplate();
    bool checkDlgClosed_ = false;
    std::function<void(bool)> verifyDone_;
    std::string crcTestPath_;
    PacketDisplayCalls packetCalls_;
    serialjump::JumpMemory jump_;
    int zoom_ = 100;
    std::int64_t absTimeZero_ = -1;
    bool synchronize_ = true;
};
