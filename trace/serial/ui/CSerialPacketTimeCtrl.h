#pragma once
// The main frame's "Packet Distribution" pane: the link time line of the
// active serial trace view, with a row of controls on top (the zoom slider,
// the low and high time of the visible range, the number of packets drawn)
// and a legend on the left (the two link directions and the four packet
// classes of each). The frame owns the one instance, routes the pane's
// context-menu commands to it and forwards the views' calls; a view attaches
// itself when it becomes active and detaches itself when it closes.
//
// The slider's position is kept across runs as "ZoomFactor" (position /
// maximum * 10^8) in the settings section "PacketTimeDistribution".

#include "trace/serial/SerialTimeBarRules.h"
#include "trace/serial/ui/CLineHistoryCtrl.h"
#include "uikit/CommandTarget.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

class QLabel;
class QScrollBar;
namespace plat { class SettingsStore; }

class CSerialPacketTimeCtrl : public QWidget, public uikit::CommandTarget, public ILineHistoryBar {
    Q_OBJECT
public:
    static constexpr const char* kSection = "PacketTimeDistribution";
    static constexpr const char* kZoomFactorValue = "ZoomFactor";
    static constexpr int kTimeLineId = 1234;

    // store and key: where "ZoomFactor" is kept (none: nothing is kept).
    CSerialPacketTimeCtrl(plat::SettingsStore* store, std::string key, QWidget* parent = nullptr);
    // Writes "ZoomFactor".
    ~CSerialPacketTimeCtrl() override;

    // ---- The views' calls, through the frame.
    // Binds the bar to a view's trace of span view units (without a view or
    // records only the time line is told, which ignores it).
    void SetTrace(ILineHistoryView* view, LinkPacketRecords records, std::int64_t span);
    // Detaches the bar from the view it shows (its span cleared); returns view.
    ILineHistoryView* RemoveTrace(ILineHistoryView* view);
    ILineHistoryView* GetView() const;
    void SetMarkers(const std::array<std::int64_t, 5>& times, const std::array<int, 5>& ranks, int moved);
    // The view's time-units flag: 0 symbol times, 1 seconds.
    void SetDecodeFlag(int mode);
    void SetTimeZero(std::int64_t time);
    int GetTimeMode() const;
    // The trace font of the display options to every label and value
    // field; relayout: lay the bar out again.
    void ApplyDisplayOptions(bool relayout);

    // ---- What the time line calls.
    void SetTimeText(int index, const std::string& text) override;
    void SetPacketCountText(const std::string& text) override;
    void GetScrollRange(int& maximum, int& minimum) override;
    void SetScrollPosition(int position) override;

    // ---- The slider (a scroll code as a horizontal scroll bar sends it).
    void OnSliderScroll(int code, int tracked = 0);
    const serialtimebar::Slider& GetSlider() const { return slider_; }
    std::int32_t GetZoomFactor() const { return zoomFactor_; }
    std::int64_t GetSpan() const { return span_; }

    // "To &Current View": the time line centred on centre (view units).
    void PanToCentre(std::int64_t centre);

    // The context menu of resource 398 at a global position (null outside
    // the main frame).
    QMenu* ShowContextMenu(const QPoint& globalPos);

    CLineHistoryCtrl* GetTimeLine() const { return timeLine_; }
    QScrollBar* GetZoomSlider() const { return sliderBar_; }
    QLabel* GetTimeValue(int index) const { return timeValues_[index == 0 ? 0 : 1]; }
    QLabel* GetPacketValue() const { return packetValue_; }
    QLabel* GetDirectionLabel(int index) const { return directionLabels_[index == 0 ? 0 : 1]; }
    QLabel* GetClassLabel(int index) const { return classLabels_[std::size_t(index) & 7]; }
    const serialtimebar::Layout& GetLayout() const { return layout_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void RegisterCommands();
    void LayOutBar();
    void ReadSlider();
    void WriteSlider();
    QLabel* MakeLabel(const char* text);
    QLabel* MakeValue();

    plat::SettingsStore* store_;
    std::string key_;
    std::int32_t zoomFactor_ = 0;
    std::int64_t span_ = 0;
    QLabel* zoomLabel_ = nullptr;
    QScrollBar* sliderBar_ = nullptr;
    serialtimebar::Slider slider_;
    bool writingSlider_ = false;
    std::array<QLabel*, 2> timeLabels_{};
    std::array<QLabel*, 2> timeValues_{};
    QLabel* packetLabel_ = nullptr;
    QLabel* packetValue_ = nullptr;
    std::array<QLabel*, 2> directionLabels_{};
    std::array<QLabel*, 8> classLabels_{};
    CLineHistoryCtrl* timeLine_ = nullptr;
    serialtimebar::Layout layout_;
    QPointer<QMenu> contextMenu_;
    std::mutex timeTextLock_;
    std::mutex packetTextLock_;
};
