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
#include "trace/serial/ui/ISerialTraceGridHost.h"
#include "uikit/View.h"

#include <QFont>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class CSerialTraceDataSource;
class CSerialTraceDoc;
class CSerialTraceGrid;
class CTraceCheckDlg;
class CTracePacketCtrl;
class QLabel;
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

    explicit CSerialTraceView(uikit::Document* document);
    ~CSerialTraceView() override;

    void OnInitialUpdate() override;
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
    void SetModified() override;
    QToolButton* MarkerButton(int marker) const { return markerButtons_.at(static_cast<std::size_t>(marker)); }
    QToolButton* GridLinesButton() const { return gridLinesButton_; }
    int GetHeaderHeight() const { return headerHeight_; }

    // The customize Trace page's font and tooltips; relayout after an options change.
    void ApplyDisplayOptions(bool relayout);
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
    // The trace was captured with a store qualifier: only CRCs can be checked.
    bool IsStoreQualified() const;
    // "Trace &Verification..." (34334): the trace check dialog, modal, on the
    // stored range (the whole trace while last is below first) and option.
    static constexpr unsigned kTraceVerificationCommand = 34334;
    void OpenTraceCheckDialog();
    CTraceCheckDlg* GetCheckDialog() const { return checkDlg_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CSerialTraceDoc* SerialDocument() const;
    void ShowState();
    void OnTraceReady();
    void InitDisplays(bool firstShowing);
    // The grid in the mode of the display in use: trigger marker, optionally
    // the trigger row current, columns fitted (data Best Fit on 50 rows, lane Fit to Window).
    void ShowGridMode(bool toTrigger);
    void LayOut();
    void SetFrameTitleNote(bool on);
    void RegisterCommands();
    void OnGridLinesClicked();
    void RegisterTraceCommands();
    void StopVerify();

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
    int readyCount_ = 0;
    plat::MessageBus::HandlerId busHandler_ = 0;
    std::thread verifyThread_;
    std::atomic<bool> verifyStop_{false};
    bool verifyRunning_ = false;
    std::int64_t verifyFirst_ = 0;
    std::int64_t verifyLast_ = -1;
    int verifyOption_ = 2;
    CTraceCheckDlg* checkDlg_ = nullptr;
};
