// The link time line widget, offscreen: a three-packet trace painted as
// boxes with its range texts, the "Packet Info" tooltip and a click on a
// box; markers with repeated ranks; zooming between markers and by a
// Shift-drag; a held calculation that painting does not wait for while
// "Calculating" animates; attaching, detaching and destroying the widget
// while its worker calculates; a width it cannot draw.
#include "trace/serial/CLinkPacketTable.h"
#include "trace/serial/ui/CLineHistoryCtrl.h"
#include "uikit/GridBitmaps.h"
#include "support/EventWait.h"
#include "support/WidgetImage.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

const QColor kTlp(0, 0, 192), kDllp(0, 192, 0), kPlp(192, 0, 0);

class FakeBar : public ILineHistoryBar {
public:
    void SetTimeText(int index, const std::string& text) override { times[index & 1] = text; }
    void SetPacketCountText(const std::string& text) override { packets = text; }
    void GetScrollRange(int& max, int& min) override
    {
        max = maximum;
        min = 1;
    }
    void SetScrollPosition(int p) override { position = p; }
    std::string times[2];
    std::string packets;
    int maximum = 1000;
    int position = 0;
};

class FakeView : public ILineHistoryView {
public:
    QColor GetPacketClassColor(int c) const override
    {
        return c == 0 ? kTlp : c == 1 ? kDllp : c == 2 ? kPlp : QColor(128, 128, 0);
    }
    linktime::TraceFacts GetLinkTimeFacts() const override { return facts; }
    void GoToTime(std::int64_t offset, bool hit, std::int64_t packet) override
    {
        clicks.push_back({offset, hit, packet});
    }
    struct Click {
        std::int64_t offset;
        bool hit;
        std::int64_t packet;
    };
    linktime::TraceFacts facts;
    std::vector<Click> clicks;
};

LinkPacketRecords Records(std::vector<_SerialTracePacketInfo> r) { return std::make_shared<CLinkPacketTable>(std::move(r)); }

LinkPacketRecords ThreePackets() { return Records({{0x1200, 0, 10}, {0x0300, 30, 4}, {0x1400, 50, 2}}); }

std::vector<_SerialTracePacketInfo> Alternating(std::uint32_t n)
{
    std::vector<_SerialTracePacketInfo> r(n);
    for (std::uint32_t i = 0; i < n; ++i)
        r[i] = {std::uint16_t(i % 2 ? 0x0300 : 0x1200), i * 10, 1};
    return r;
}

bool WaitUntil(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        qbtest::PumpEvents(5);
    }
    return true;
}

class LineHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.facts.linkWidth = 4;
        view.facts.traceDataSize = 80;
        view.facts.clockPeriodPs = 4000;
        view.facts.triggerIndex = 0;
        view.facts.typeNames = {{"TLP", "MRd32"}, {"DLLP"}, {"PLP"}, {"MISC"}};
        ctrl = std::make_unique<CLineHistoryCtrl>(&bar);
        // Client 111 x 96 above the scroll bar: L 100, edge 101, rows of 10.
        ctrl->resize(111, 96 + ctrl->ScrollBar()->sizeHint().height());
        ctrl->show();
    }
    // Paints until a new picture of the worker is on the widget (fresh), or
    // until the last one is (the markers changed, not the picture).
    QImage Picture(bool fresh = true)
    {
        const std::size_t before = ctrl->Worker().CompletedCalculations();
        EXPECT_TRUE(WaitUntil([&] {
            ctrl->grab(QRect(0, 0, 111, 96));
            return (!fresh || ctrl->Worker().CompletedCalculations() > before) && ctrl->Worker().IsIdle() &&
                   ctrl->GetPacketsInView() >= 0 && !ctrl->IsAnimating();
        }));
        return qbtest::WidgetImage(*ctrl, QRect(0, 0, 111, 96));
    }
    FakeBar bar;
    FakeView view;
    std::unique_ptr<CLineHistoryCtrl> ctrl;
};

TEST_F(LineHistory, ThreePacketsDrawBoxesTextsTooltipAndClick)
{
    ctrl->SetTrace(&view, ThreePackets(), 20);
    const QImage image = Picture();
    EXPECT_EQ(ctrl->GetPacketsInView(), 3);
    EXPECT_EQ(image.pixelColor(55, 16), kTlp);
    EXPECT_EQ(image.pixelColor(25, 66), kDllp);
    EXPECT_EQ(image.pixelColor(85, 36), kPlp);
    EXPECT_EQ(bar.times[0], " 0.000 000 000s");
    EXPECT_EQ(bar.times[1], " 0.000 000 080s");   // 20 view units of 4 ns
    EXPECT_EQ(bar.packets, "3");
    ctrl->SetTimeMode(0);
    EXPECT_EQ(bar.times[1], "20 sym");
    ctrl->SetTimeZero(5);
    EXPECT_EQ(bar.times[0], "-5 sym");

    // The tooltip over the TLP box, over the 100 x 100 rectangle.
    std::string html;
    ASSERT_TRUE(ctrl->BuildPacketInfo(60, 20, html));
    EXPECT_NE(html.find("<h2>Packet Info</h2>"), std::string::npos);
    EXPECT_NE(html.find("<td>TLP MRd32</td>"), std::string::npos);
    EXPECT_FALSE(ctrl->BuildPacketInfo(40, 20, html));
    QHelpEvent help(QEvent::ToolTip, QPoint(60, 20), ctrl->mapToGlobal(QPoint(60, 20)));
    QApplication::sendEvent(ctrl.get(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_NE(QToolTip::text().indexOf("Packet Info"), -1);
    QToolTip::hideText();

    // A click on the box: the view moves to packet 0; beside it: no packet.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, 20), ctrl->mapToGlobal(QPointF(60, 20)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ctrl.get(), &press);
    QMouseEvent beside(QEvent::MouseButtonPress, QPointF(45, 90), ctrl->mapToGlobal(QPointF(45, 90)), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ctrl.get(), &beside);
    ASSERT_EQ(view.clicks.size(), 2u);
    EXPECT_TRUE(view.clicks[0].hit);
    EXPECT_EQ(view.clicks[0].packet, 0);
    EXPECT_EQ(view.clicks[0].offset, 11 - 14);   // (60 - 5) / 100 x 20, less the origin offset 14
    EXPECT_FALSE(view.clicks[1].hit);
    EXPECT_EQ(view.clicks[1].offset, 8 - 14);

    // Detached: texts cleared, nothing drawn, clicks go nowhere.
    EXPECT_EQ(ctrl->RemoveTrace(&view), &view);
    EXPECT_EQ(ctrl->GetView(), nullptr);
    EXPECT_EQ(bar.times[0], "");
    EXPECT_EQ(bar.packets, "");
    EXPECT_FALSE(ctrl->BuildPacketInfo(60, 20, html));
    QApplication::sendEvent(ctrl.get(), &press);
    EXPECT_EQ(view.clicks.size(), 2u);
}

// The bar's times and packet count come with the worker's picture, not
// with the paint that shows it: a frame grabbed while the bar is painted
// before the time line (as in the pane, whose labels come first) already
// shows them. Hidden, the control asks once for the picture and is never
// painted again.
TEST_F(LineHistory, TheBarsTextsFollowTheFinishedPictureBeforeItIsPainted)
{
    ctrl->hide();
    ctrl->SetTrace(&view, ThreePackets(), 20);
    const std::size_t before = ctrl->Worker().CompletedCalculations();
    ctrl->grab(QRect(0, 0, 111, 96));   // asks for the calculation
    ASSERT_TRUE(WaitUntil([&] { return ctrl->Worker().CompletedCalculations() > before && ctrl->Worker().IsIdle(); }));
    EXPECT_TRUE(WaitUntil([&] { return !bar.packets.empty(); }, 2000));
    EXPECT_EQ(bar.packets, "3");
    EXPECT_EQ(bar.times[0], " 0.000 000 000s");
    EXPECT_EQ(bar.times[1], " 0.000 000 080s");
}

TEST_F(LineHistory, MarkersDrawInRankOrderAndOnlyTheFirstOfARank)
{
    ctrl->SetTrace(&view, ThreePackets(), 20);
    Picture();
    // Origin offset 14: marker t lands at x = (t + 14) x 2 x 100 / 40 = 5 (t + 14) (+ 5 margin).
    // Y (3) at -10 -> x 25, X (4) at -6 -> x 45, both rank 0: only Y; Z (2) rank 1 at -2 -> x 65.
    const std::int64_t unset = linktime::kMarkerUnset;
    ctrl->SetMarkers({unset, unset, -2, -10, -6}, {4, 4, 1, 0, 0}, 0);
    const QImage image = Picture(false);
    EXPECT_EQ(image.pixelColor(25, 60), uikit::GridMarkerColor(3));
    EXPECT_NE(image.pixelColor(45, 60), uikit::GridMarkerColor(4));
    EXPECT_EQ(image.pixelColor(65, 60), uikit::GridMarkerColor(2));
    // Enabling: zoom 1 pans nowhere; two set, different markers zoom.
    EXPECT_FALSE(ctrl->CanPan());
    EXPECT_FALSE(ctrl->CanPanToMarker(4));
    EXPECT_TRUE(ctrl->CanZoomBetweenMarkers(4, 3));
    EXPECT_FALSE(ctrl->CanZoomBetweenMarkers(4, 0));
}

TEST_F(LineHistory, ZoomBetweenMarkersAndByShiftDrag)
{
    bar.maximum = 100;   // span 3200
    view.facts.traceDataSize = 80;
    ctrl->SetTrace(&view, ThreePackets(), 3200);
    ctrl->SetZoomFromSlider(1);
    Picture();   // the origin offset (14) comes with the first picture
    const std::int64_t unset = linktime::kMarkerUnset;
    ctrl->SetMarkers({unset, unset, 500, 500, 1000}, {0, 1, 2, 3, 4}, 0);
    ctrl->ZoomBetweenMarkers(3, 2);   // equal: nothing
    EXPECT_EQ(ctrl->GetZoom(), 1.0);
    EXPECT_FALSE(ctrl->CanZoomBetweenMarkers(3, 2));
    ctrl->ZoomBetweenMarkers(4, 3);   // 500 apart: 6.4 -> 6 (through the slider position 6 of 100)
    EXPECT_EQ(bar.position, 6);
    EXPECT_EQ(ctrl->GetZoom(), 6.0);
    EXPECT_EQ(ctrl->GetViewStart(), 500 + 14);
    EXPECT_TRUE(ctrl->CanPanToMarker(4));
    ctrl->SetZoomFromSlider(1);
    ctrl->SetMarkers({unset, unset, 510, 500, 1000}, {0, 1, 2, 3, 4}, 0);
    ctrl->ZoomBetweenMarkers(2, 3);   // closer than 32: span / 32
    EXPECT_EQ(ctrl->GetZoom(), 100.0);
    ctrl->SetZoomFromSlider(1);
    EXPECT_EQ(ctrl->GetZoom(), 1.0);

    auto drag = [&](int x1, int x2) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x1, 20), ctrl->mapToGlobal(QPointF(x1, 20)),
                          Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(ctrl.get(), &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(x2, 20), ctrl->mapToGlobal(QPointF(x2, 20)), Qt::NoButton,
                         Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(ctrl.get(), &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x2, 20), ctrl->mapToGlobal(QPointF(x2, 20)),
                            Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
        QApplication::sendEvent(ctrl.get(), &release);
    };
    drag(50, 50);   // under one pixel: no zoom
    EXPECT_EQ(ctrl->GetZoom(), 1.0);
    EXPECT_TRUE(view.clicks.empty());
    drag(20, 70);   // 1600 of 3200 view units: zoom 2 from 640
    EXPECT_EQ(ctrl->GetZoom(), 2.0);
    EXPECT_EQ(ctrl->GetViewStart(), 640);
    EXPECT_EQ(ctrl->ScrollBar()->value(), int(640 * 3201 / 3200));
}

TEST_F(LineHistory, SpanUnderThirtyTwoKeepsZoomOneAndNullsAreIgnored)
{
    bar.maximum = linktime::SliderMaximum(10);
    EXPECT_EQ(bar.maximum, 1);
    ctrl->SetTrace(nullptr, ThreePackets(), 10);
    ctrl->SetTrace(&view, nullptr, 10);
    ctrl->SetTrace(&view, ThreePackets(), 0);
    EXPECT_EQ(ctrl->GetView(), nullptr);
    ctrl->SetTrace(&view, ThreePackets(), 10);
    ctrl->SetZoomFromSlider(1000);
    EXPECT_EQ(ctrl->GetZoom(), 1.0);
    ctrl->SetZoom(50.0);
    EXPECT_EQ(ctrl->GetZoom(), 1.0);
    Picture();
    EXPECT_GE(ctrl->GetPacketsInView(), 0);
    // A width of 0 draws nothing and divides by nothing.
    FakeView zero;
    zero.facts.linkWidth = 0;
    ctrl->SetTrace(&zero, ThreePackets(), 20);
    const QImage image = Picture();
    EXPECT_EQ(ctrl->GetPacketsInView(), 0);
    EXPECT_EQ(image.pixelColor(55, 16), ctrl->palette().color(QPalette::Base));
    std::string html;
    EXPECT_FALSE(ctrl->BuildPacketInfo(60, 20, html));
}

struct Hold {
    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    void Enter()
    {
        std::unique_lock<std::mutex> l(m);
        held = true;
        cv.notify_all();
        cv.wait(l, [this] { return release; });
    }
    bool IsHeld()
    {
        std::lock_guard<std::mutex> l(m);
        return held;
    }
    void Release()
    {
        std::lock_guard<std::mutex> l(m);
        release = true;
        cv.notify_all();
    }
};

TEST_F(LineHistory, HeldCalculationPaintsWithoutWaitingAndAnimatesUntilItEnds)
{
    Hold hold;
    ctrl->Worker().SetCalculationHook([&hold] { hold.Enter(); });
    ctrl->SetTrace(&view, ThreePackets(), 20);
    ctrl->grab();   // asks for the calculation
    ASSERT_TRUE(WaitUntil([&] { return hold.IsHeld(); }));
    // Paint returns while the worker holds the lock; the animation starts.
    const QImage busy = qbtest::WidgetImage(*ctrl, QRect(0, 0, 111, 96));
    EXPECT_FALSE(busy.isNull());
    EXPECT_TRUE(ctrl->IsAnimating());
    const int step = ctrl->GetAnimationStep();
    ASSERT_TRUE(WaitUntil([&] { return ctrl->GetAnimationStep() != step; }, 5000));
    EXPECT_TRUE(ctrl->IsAnimating());
    hold.Release();
    ASSERT_TRUE(WaitUntil([&] {
        ctrl->grab();
        return !ctrl->IsAnimating() && ctrl->GetPacketsInView() == 3;
    }));
    ctrl->Worker().SetCalculationHook({});
}

TEST_F(LineHistory, SetRemoveAndDestroyWhileTheWorkerCalculates)
{
    const LinkPacketRecords longTrace = Records(Alternating(2'000'000));
    view.facts.traceDataSize = 20'000'000;
    FakeView other = view;
    other.facts.traceDataSize = 80;
    for (int action = 0; action < 3; ++action) {
        std::atomic<bool> entered{false};
        ctrl->Worker().SetCalculationHook([&entered] { entered.store(true); });
        ctrl->SetTrace(&view, longTrace, 4'000'000);
        ctrl->grab();
        ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
        if (action == 0) {
            ctrl->SetTrace(&other, ThreePackets(), 20);
            EXPECT_EQ(ctrl->GetView(), &other);
            ctrl->Worker().SetCalculationHook({});
            Picture();
            EXPECT_EQ(ctrl->GetPacketsInView(), 3);
            ctrl->RemoveTrace(&other);
        } else if (action == 1) {
            EXPECT_EQ(ctrl->RemoveTrace(&view), &view);
            EXPECT_EQ(ctrl->GetPacketsInView(), -1);
        } else {
            ctrl.reset();   // destroyed mid-calculation
            QApplication::processEvents();   // a queued repaint of the gone widget does nothing
        }
    }
}

} // namespace
