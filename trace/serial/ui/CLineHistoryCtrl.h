#pragma once
// The link time line: where the packets of the active serial trace lie in
// time, upstream in the upper half and downstream in the lower, one row per
// packet class; a histogram bin per pixel column, or a hatched box per
// packet when zoomed in far enough ("Packet Info" tooltips on the boxes).
// The view's markers are drawn over the picture; the bar's slider, a
// Shift-drag or two markers zoom, the scroll bar and the markers pan, and
// a click moves the view to the time clicked. The picture comes from a
// worker thread (CLinkTimeLineWorker); painting only copies it.

#include "trace/serial/CLinkTimeLineWorker.h"
#include "trace/serial/ui/ILineHistoryHost.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QScrollBar;
class QTimer;

class CLineHistoryCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChildId = 1234;
    static constexpr int kAnimationMs = 500;

    explicit CLineHistoryCtrl(ILineHistoryBar* bar, QWidget* parent = nullptr);
    ~CLineHistoryCtrl() override;

    // Attach: ignored for a null view or records, a zero span, or the same
    // three again. Markers unset; zoom and view start stay.
    void SetTrace(ILineHistoryView* view, LinkPacketRecords records, std::int64_t span);
    // Detach when view is the attached one; returns view.
    ILineHistoryView* RemoveTrace(ILineHistoryView* view);
    // The colours of the attached view copied again (after option changes).
    void RefreshColours();
    // Times (halt, trigger, Z, Y, X), drawing ranks, the moved marker (2..4 pans to it).
    void SetMarkers(const std::array<std::int64_t, 5>& markers, const std::array<int, 5>& ranks, int moved);
    void SetTimeMode(int mode);
    void SetTimeZero(std::int64_t time);
    void UpdateRangeTexts();
    void SetZoomFromSlider(int position);
    void SetZoom(double zoom);
    void PanToMarker(int index);
    void ZoomBetweenMarkers(int a, int b);
    // "To Current View": the view start centred on centre (view units).
    void PanToCentre(std::int64_t centre);

    // Enabling of the bar's commands.
    bool CanPan() const;                    // a view and zoom != 1
    bool CanPanToMarker(int index) const;   // that and the marker set
    bool CanZoomBetweenMarkers(int a, int b) const;

    std::string FormatTime(std::int64_t value) const;
    std::string GetPacketTypeName(std::uint16_t flags) const;
    // "Packet Info" of the box under (x, y); false without a hit.
    bool BuildPacketInfo(int x, int y, std::string& html);

    ILineHistoryView* GetView() const { return view_; }
    std::int64_t GetSpan() const { return span_; }
    double GetZoom() const { return zoom_; }
    std::int64_t GetViewStart() const { return viewStart_; }
    std::int64_t GetMarker(int index) const { return markers_[std::size_t(index)]; }
    int GetTimeMode() const { return timeMode_; }
    int GetPacketsInView() const { return worker_.GetPacketsInView(); }
    bool IsAnimating() const;
    int GetAnimationStep() const { return animationStep_; }
    QScrollBar* ScrollBar() const { return scroll_; }
    CLinkTimeLineWorker& Worker() { return worker_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void OnScrollValue(int position);
    void OnAnimationTick();
    void StartAnimation();
    void StopAnimation();
    void CopyColours();
    // The scroll bar set from scrollState_ (signals blocked) and read back.
    int ApplyScroll();
    void ApplyViewStartToScroll();
    void Recalculate();
    void EndDrag();
    void DrawMarkers(QImage& image) const;
    void DrawCalculating(QPainter& p) const;
    linktime::Mapping CurrentMapping() const;
    int ClientWidth() const;
    int ClientHeight() const;

    ILineHistoryBar* bar_;
    ILineHistoryView* view_ = nullptr;
    LinkPacketRecords records_;
    std::int64_t span_ = 0;
    std::int64_t viewStart_ = 0;
    std::int64_t timeZero_ = 0;
    double zoom_ = 1.0;
    bool zoomApplied_ = false;
    linktime::TraceFacts facts_;
    std::array<std::int64_t, 5> markers_{};
    std::array<std::int64_t, 5> previousMarkers_{};
    std::array<int, 5> ranks_{};
    int timeMode_ = 1;
    int dragStart_ = 0, dragEnd_ = 0;
    bool dragging_ = false;
    std::string tooltipText_;
    QTimer* animation_ = nullptr;
    int animationStep_ = 0;
    QScrollBar* scroll_ = nullptr;
    linktime::ScrollState scrollState_;
    // Last: the worker ends (joined) before anything it could call back to.
    CLinkTimeLineWorker worker_;
};
