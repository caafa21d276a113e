#pragma once
// The view of an analyzer trace of a parallel bus: until the trace object
// has indexed the trace, an area with a progress bar; then a one-line
// marker bar (zoom, view type and grid-line buttons, markers X, Y and Z and
// the four marker deltas) above the trace grid, which shows the trace as a
// list or as waveforms. Several views of one document move in step.

#include "platform/MessageBus.h"
#include "trace/parallel/ui/CTraceDataSource.h"
#include "uikit/View.h"

#include <array>
#include <cstdint>
#include <string>

class CTraceDoc;
class CTraceGrid;
class QLabel;
class QProgressBar;
class QScrollBar;
class QToolButton;
class QWidget;

class CTraceView : public uikit::View {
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
    void ShowProgress(unsigned percent);
    void OnWaveformView();
    void SetSaving(bool saving);
    void SetActiveMarker(int marker);
    int GetActiveMarker() const { return activeMarker_; }
    void UpdateMarkerButton(int marker, std::int64_t line);
    void SetMarkerDelta(int index, const std::string& text);
    QString GetMarkerDelta(int index) const;
    QString GetDeltaCaption(int index) const;
    QString GetMarkerButtonTip(int marker) const;
    bool IsSyncScrolling() const { return true; }
    std::int64_t GetFirstVisibleLine() const;
    std::int64_t GetLastVisibleLine() const;
    void StoreLayout();
    // Options of the customize page: the eight grid values.
    void ApplyCustomizeSettings(bool relayout);
    QToolButton* ViewTypeButton() const { return viewTypeButton_; }
    QToolButton* GridLinesButton() const { return gridLinesButton_; }
    QToolButton* MarkerButton(int marker) const { return markerButtons_[marker]; }
    QScrollBar* ZoomBar() const { return zoomBar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CTraceDoc* TraceDocument() const;
    void LayOut();
    void ShowBarForView();
    void OnGridLinesClicked();
    void OnMarkerClicked(int marker);
    void OnZoomChanged(int zoom);
    std::string CurrentTitle() const;
    void SetTitleSuffix(bool on);

    CTraceDataSource source_;
    CTraceGrid* grid_ = nullptr;
    QWidget* bar_ = nullptr;
    std::array<QLabel*, 4> deltaCaptions_{};
    std::array<QLabel*, 4> deltaValues_{};
    QLabel* zoomCaption_ = nullptr;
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
    bool progressShown_ = true;
    int readyCount_ = 0;
    plat::MessageBus::HandlerId busHandler_ = 0;
};
