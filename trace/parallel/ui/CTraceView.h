#pragma once
// The view of an analyzer trace of a parallel bus: until the trace object
// has indexed the trace, an area with a progress bar; then a one-line
// marker bar (zoom, view type and grid-line buttons, markers X, Y and Z and
// the four marker deltas) above the trace grid, which shows the trace as a
// list or as waveforms. Several views of one document move in step.

#include "platform/MessageBus.h"
#include "trace/parallel/TraceJump.h"
#include "trace/parallel/ui/CTraceDataSource.h"
#include "trace/parallel/ITraceEdgeSearchSetup.h"
#include "trace/TraceSaveRange.h"
#include "trace/parallel/ui/ITraceDocView.h"
#include "uikit/PrintJob.h"
#include "uikit/View.h"

#include <QDialog>
#include <QFont>
#include <QMenu>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

class CTraceCountDlg;
class CTraceDoc;
class QDialog;
class QPainter;
class QPrinter;
class CTraceGrid;
class QLabel;
class QProgressBar;
class QScrollBar;
class QToolButton;
class QWidget;

class CTraceView : public uikit::View, public ITraceDocView {
    Q_OBJECT
public:
    static constexpr const char* kSavingSuffix = "   (Wait while save operation is in progress!)";

    explicit CTraceView(uikit::Document* document);
    ~CTraceView() override;

    void OnInitialUpdate() override;

    CTraceGrid* GetGrid() const { return grid_; }
    CTraceDataSource& GetDataSource() { return source_; }
    bool IsReady() const { return ready_; }
    bool IsInitialised() const { return initialised_; }
    bool IsProgressShown() const { return progressShown_; }
    int GetProgressPosition() const;
    bool IsSaving() const { return saving_; }
    // The state of the trace as a line: loading, or samples and trigger.
    QString GetStateText() const;
    int GetReadyCount() const { return readyCount_; }

    void InitView(bool firstLoad);
    void OnTraceReady();
    void ShowProgress(unsigned percent) override;
    void OnWaveformView();
    void SetSaving(bool saving) override;
    void SetActiveMarker(int marker);
    int GetActiveMarker() const { return activeMarker_; }
    void UpdateMarkerButton(int marker, std::int64_t line);
    void SetMarkerDelta(int index, const std::string& text);
    QString GetMarkerDelta(int index) const;
    QString GetDeltaCaption(int index) const;
    QString GetMarkerButtonTip(int marker) const;
    // The bar's filter word (hidden while no filter hides lines).
    QLabel* FilterIndicator() const { return filterIndicator_; }
    bool IsSyncScrolling() const { return true; }
    std::int64_t GetFirstVisibleLine() const override;
    std::int64_t GetLastVisibleLine() const override;
    void StoreLayout() override;
    void GetExportSettings(int& collapseMode, std::map<int, int>& groupMap) const override;
    // Search kinds: 0 reset, 1 find, 2 hide, 3 show only, 4 mark all,
    // 5 edge, 6 and 7 compare in the list and the waveform view.
    void SetSearchParameters(int kind, int direction, std::int64_t start);
    int GetSearchKind() const { return searchKind_; }
    // Lines from the trace's first line; without lines the last results stay.
    void ApplySearchResults(const std::vector<std::uint32_t>& lines, std::int32_t matchIndex) override;
    const std::vector<std::uint32_t>& GetSearchResults() const { return searchResults_; }

    // ---- Edge and split-completion searches, compare, count and printing (CTraceViewSearch.cpp) ----
public:
    using EdgeSetupMaker = std::function<std::unique_ptr<ITraceEdgeSearchSetup>()>;
    // The search model of the edge search (none: an edge search builds no request).
    static void SetEdgeSearchSetupMaker(EdgeSetupMaker maker);
    // Next (0) or previous (1) edge of the selected field.
    void SearchEdge(int direction);
    // Next (0) or previous (1) split completion or split response (PCI-X).
    void SearchSplitCompletion(int direction);
    // Binds the view to a compare trace (none unbinds) with the offset of
    // the two sync points.
    void SynchronizeTo(int ownSync, std::int64_t ownLine, CTraceDoc* other, int otherSync, std::int64_t otherLine);
    // The next difference to the compare trace; includeCurrent compares the
    // marker's own line first.
    void CompareTrace(int direction, bool includeCurrent);
    CTraceDoc* GetCompareDocument() const;
    // A bound compare ends with the view or its document: the frame's marks
    // go, the compare searches of both traces end, and the partner's views
    // are unbound.
    void EndCompare() override;
    std::int64_t GetCompareOffset() const { return compareOffset_; }
    int GetSearchDirection() const { return searchDirection_; }
    std::int64_t GetSearchStart() const { return searchStart_; }
    // The trace count dialog over the whole trace; the open one, or none.
    void OnTraceCount();
    CTraceCountDlg* GetCountDialog() const { return countDialog_; }
    // Asks an open count dialog to end (the trace windows close after it).
    bool CancelCountDialog();
    // Printing: the line range dialog ("Print Trace Lines"; false when
    // cancelled), then the pages of the range.
    bool OnPreparePrinting();
    // File > Print's pages: a print job that draws a page an event-loop turn
    // and leaves the printer's work to its worker, with progress and Cancel;
    // false when it does not start. The view closing ends it. Print Preview
    // draws its pages in a job the same way before the preview shows them.
    bool BeginPrinting(std::unique_ptr<QPrinter> printer);
    uikit::PrintJob* GetPrintJob() const { return printJob_.get(); }
    // The chosen range, lines from the first line.
    std::int64_t GetPrintFirstLine() const { return printFirst_; }
    std::int64_t GetPrintLastLine() const { return printLast_; }
    bool IsPrinting() const;
    // Print (the system's print dialog) and Print Preview. Tests answer the
    // print dialog: the printer is set up and true prints.
    using PrintDialogResponder = std::function<bool(QPrinter&)>;
    static PrintDialogResponder SetPrintDialogResponder(PrintDialogResponder responder);
    void OnFilePrint();
    void OnFilePrintPreview();

private:
    void RegisterSearchCommands();
    std::int64_t SearchMarkerLine() const;
    void EndSearchDialogs();
    int PreparePrintPages(QPrinter& printer);
    uikit::PrintJob::PageDrawer PageDrawer(const uikit::PrintSheet& sheet, int pages);
    void EndPrintWithWindow();
    // The range's pages drawn for printer in a job that keeps them (Print
    // Preview); false when cancelled or the view went.
    bool RecordPrintPages(QPrinter& printer, uikit::PrintJob::Recordings& recordings);
    void PrintPage(QPainter& painter, const uikit::PrintSheet& sheet, int page);
    CTraceDoc* compareDocument_ = nullptr;   // valid while the grid still finds it open
    std::int64_t compareOffset_ = 0;
    CTraceCountDlg* countDialog_ = nullptr;
    bool countCancelled_ = false;
    CTraceSaveRange printRange_;
    std::int64_t printFirst_ = 0;
    std::int64_t printLast_ = 0;
    std::unique_ptr<uikit::PrintJob> printJob_;
    QPointer<QDialog> printDialog_;
    // ---- end of the searches, compare, count and printing ----
public:
    // Re-reads the Analyzer Trace options: eight values to the grid, the
    // twelve colours and the ladder font to the data source, the list font
    // to the bar and the grid; with relayout the ready view is laid out again.
    void ApplyCustomizeSettings(bool relayout);
    const QFont& GetBarFont() const { return barFont_; }
    // Whether the bar buttons show their tooltips (the heading-hints option).
    bool AreBarTipsShown() const { return barTips_; }
    int GetBarHeight() const { return barHeight_; }
    // The view's frame became the active window (or stopped being it).
    void OnActivateView(bool activate);
    QToolButton* ViewTypeButton() const { return viewTypeButton_; }
    QToolButton* GridLinesButton() const { return gridLinesButton_; }
    QToolButton* MarkerButton(int marker) const { return markerButtons_[marker]; }
    QScrollBar* ZoomBar() const { return zoomBar_; }

    // Commands: the view's own, then the grid's while the trace is ready
    // (disabled before).
    bool OnCmdMsg(res::Id id) override;
    bool OnUpdateCmdUI(uikit::CmdUI& ui) override;
    // The context menu (the first pop-up of menu 176) at a screen point,
    // only while ready; its commands go through the main frame.
    void ShowContextMenu(const QPoint& globalPos);
    // The context menu shown last while it is open, else none.
    QMenu* ContextMenu() const { return contextMenu_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void RegisterCommands();
    CTraceDoc* TraceDocument() const;
    void LayOut();
    void ShowBarForView();
    void OnGridLinesClicked();
    void OnMarkerClicked(int marker);
    void OnZoomChanged(int zoom);
    std::string CurrentTitle() const;
    void SetTitleSuffix(bool on);
    void OnSearchResults(const std::vector<std::uint32_t>& values);
    void UpdateFilterIndicator();

    CTraceDataSource source_;
    CTraceGrid* grid_ = nullptr;
    QWidget* bar_ = nullptr;
    std::array<QLabel*, 4> deltaCaptions_{};
    std::array<QLabel*, 4> deltaValues_{};
    QLabel* zoomCaption_ = nullptr;
    QLabel* filterIndicator_ = nullptr;   // shown while lines are filtered out
    QScrollBar* zoomBar_ = nullptr;
    QToolButton* viewTypeButton_ = nullptr;
    QToolButton* gridLinesButton_ = nullptr;
    std::array<QToolButton*, 3> markerButtons_{};
    QProgressBar* progress_ = nullptr;
    int activeMarker_ = 0;
    int barHeight_ = 24;
    bool traceLoaded_ = false;
    bool initialised_ = false;
    bool saving_ = false;
    bool ready_ = false;
    bool hadDocument_ = false;   // made on a document (see OnCmdMsg)
    bool progressShown_ = true;
    int readyCount_ = 0;
    // A result that comes before any search was set up is applied as a find.
    int searchKind_ = 1;
    int searchDirection_ = 0;
    std::int64_t searchStart_ = 0;
    std::vector<std::uint32_t> searchResults_;
    plat::MessageBus::HandlerId busHandler_ = 0;
    QPointer<QMenu> contextMenu_;
    QFont barFont_;
    QFont fieldFont_;
    bool barTips_ = true;
    bool frameActive_ = false;

    // ---- Jumps, bookmarks, zoom and templates (CTraceViewNavigation.cpp) ----
public:
    // Goes to a line (the other views follow); a hidden row of the list is
    // uncovered first. MoveToLine moves this view only.
    void GoToLine(std::int64_t line);
    void MoveToLine(std::int64_t line);
    // To the trigger line, else the last line; a warning without one.
    void OnJumpTrigger();
    // The jump dialog, filled with the last answer; OK jumps.
    void OnJumpLineTime();
    const CTraceJumpRequest& GetJumpMemory() const { return jump_; }
    // Makes marker 0 X, 1 Y or 2 Z active and goes to its line (line 0 unset).
    void OnJumpMarker(int marker);
    // Bookmarks are kept by the grid and by the trace, changed in both;
    // the other views reload them.
    void OnToggleBookmark();
    void OnClearBookmarks();
    void OnNextBookmark();
    void OnPreviousBookmark();
    void OnUpdate() override;
    // The waveform zoom (the column width, 2..300).
    void OnZoomIn();
    void OnZoomOut();
    // Marker slots (4, 3), (4, 2) or (3, 2): the lines between them fill the grid.
    void ZoomBetweenMarkers(int slotA, int slotB);
    void SetZoom(int zoom);
    // Ctrl+wheel: zooms in (steps above 0) or out, step by step, keeping
    // the line under the pointer (pixels from the data area's left) in place.
    void ZoomAround(int steps, int pointer);
    // Fit to Window of the waveform view: the whole trace in the grid's width
    // (as far as the smallest zoom allows).
    void FitTraceToWindow();
    // Best Fit of the waveform view: the name and value columns fit their texts.
    void FitWaveformHeadings();
    // Field templates: the file dialog, then the document's template
    // serializer; the grid refilled from the trace's field lists.
    bool PromptTemplateFile(std::string& path, bool open);
    bool LoadTemplate(const std::string& path);
    bool SaveTemplate(const std::string& path);
    void OnLoadTemplate();
    void OnSaveTemplate();
    void OnLoadDefaultTemplate();
    // The default template of the trace's bus and sampling mode ("" without
    // a Templates folder or a bus model).
    std::string DefaultTemplatePath() const;
    // The modal dialog the view has open (the jump dialog), else none.
    QDialog* GetOpenDialog() const { return openDialog_; }

private:
    void RegisterNavigationCommands();
    // Runs a modal dialog as the view's open dialog; its result.
    int RunOpenDialog(QDialog& dialog, const std::function<int()>& run);
    // In the list view: a hidden row opens its group, else the filters go.
    void UncoverRow(std::int32_t row);
    void RefillFieldsFromTrace();
    void UpdateOtherViews();
    void LoadBookmarksFromTrace();
    // A live trace's first showing reads the default template.
    void ReadDefaultTemplate();
    // The frame closes: the default template is written, an open dialog ends.
    void OnFrameClosing();

    CTraceJumpRequest jump_;
    QPointer<QDialog> openDialog_;
    bool closing_ = false;
    // ---- end of jumps, bookmarks, zoom and templates ----
};
