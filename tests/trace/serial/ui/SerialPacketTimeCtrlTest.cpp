// The packet distribution bar on its own, offscreen: without a trace its
// slider runs from 1 to 1000 and moving it changes nothing; a span of 3200
// gives the maximum 100 and page 1, and a zoom factor of 5*10^7 places the
// slider at 50; a span beyond 2^31 * 32 gives 2^31 - 1; a low bar hides
// only the class labels; "ZoomFactor" outlives the bar; the context menu's
// commands are enabled by the time line's state, and "To &Trigger/Halt"
// prefers the trigger marker.
#include "appbase/FrameServices.h"
#include "appbase/ui/OptionFont.h"
#include "platform/SettingsStore.h"
#include "resources/ResourceIds.h"
#include "trace/serial/SerialTimeBarRules.h"
#include "trace/serial/ui/CSerialPacketTimeCtrl.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr const char* kKey = "Software\\Test\\PacketTimeDistribution";
// The value of a marker that is not set. A command that needs such a marker is expected to be
// disabled, and "To &Trigger/Halt" falls back to the halt marker when the trigger holds it.
constexpr std::int64_t kUnset = linktime::kMarkerUnset;

} // namespace

// A trace of n TLPs 8 symbols apart, alternately up and down.
class PacketTimeFakeRecords : public ILinkPacketRecords {
public:
    explicit PacketTimeFakeRecords(std::uint32_t n)
    {
        // Record i starts at i * 20, so 100 records cover 0 to 2000, which is the traceDataSize
        // that PacketTimeFakeView reports. Keep the two in step when either changes. Odd records
        // carry the extra bit 0x1000, which gives the alternating direction.
        for (std::uint32_t i = 0; i < n; ++i)
            records_.push_back({std::uint16_t(0x0200 | ((i & 1) ? 0x1000 : 0)), i * 20, 4});
    }
    std::uint32_t GetCount() const override { return std::uint32_t(records_.size()); }
    bool Read(std::uint32_t first, std::uint32_t count, _SerialTracePacketInfo* out) const override
    {
        // Checking first before subtracting keeps size() - first from wrapping below zero, and
        // comparing count with the remainder avoids first + count overflowing 32 bits. With 100
        // records, first 99 and count 2 fail because 2 > 1, while first 100 with count 0 passes
        // and copies nothing.
        if (first > records_.size() || count > records_.size() - first)
            return false;
        std::copy_n(records_.begin() + first, count, out);
        return true;
    }

private:
    std::vector<_SerialTracePacketInfo> records_;
};

class PacketTimeFakeView : public ILineHistoryView {
public:
    QColor GetPacketClassColor(int) const override { return Qt::blue; }
    // Fixed facts, independent of the records a test attaches. The data size stays 2000 even where
    // a test passes a span of 3200 or 32000, because the bar gets its span as a separate argument
    // of SetTrace.
    linktime::TraceFacts GetLinkTimeFacts() const override
    {
        linktime::TraceFacts facts;
        facts.clockPeriodPs = 4000;
        facts.linkWidth = 4;
        facts.traceDataSize = 20 * 100;
        return facts;
    }
    void GoToTime(std::int64_t, bool, std::int64_t) override {}
};

// Display options with a large trace font.
class PacketTimeFontServices : public appbase::IFrameServices {
public:
    appbase::TraceOptions GetTraceOptions() override
    {
        // Only size and weight differ from the default options, so the font test can recognise
        // both on the labels: 21 points, and weight 700, which must arrive as bold.
        appbase::TraceOptions options;
        options.font.pointSize = 21;
        options.font.weight = 700;
        return options;
    }
};

// Each test gets its own settings file in its own temporary directory, so a zoom factor stored by
// one test is not seen by the next. The bars hold raw pointers to store and view; they are locals
// of the test bodies and therefore go before these members do.
class SerialPacketTimeCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<plat::SettingsStore>(dir.filePath("settings.reg").toStdString());
    }
    // A test that wants a stored zoom factor must write it before calling this, since the position
    // is expected right after construction. The bar is shown and the events are processed so that
    // the layout is in place when the test reads geometry.
    std::unique_ptr<CSerialPacketTimeCtrl> MakeBar(int width = 800, int height = 240)
    {
        auto bar = std::make_unique<CSerialPacketTimeCtrl>(store.get(), kKey);
        bar->resize(width, height);
        bar->show();
        QApplication::processEvents();
        return bar;
    }
    static LinkPacketRecords Records(std::uint32_t n = 100) { return std::make_shared<PacketTimeFakeRecords>(n); }
    // Two answers are checked here: the bar must claim the command by returning true, even when it
    // disables it, and the enabled state is then handed to the caller.
    static bool Enabled(CSerialPacketTimeCtrl& bar, res::Id id)
    {
        uikit::CmdUI ui(id);
        EXPECT_TRUE(bar.OnUpdateCmdUI(ui)) << id;
        return ui.enabled;
    }

    // Declared before store, so it is destroyed after it: the directory is removed only once the
    // settings object on its file is gone.
    QTemporaryDir dir;
    std::unique_ptr<plat::SettingsStore> store;
    PacketTimeFakeView view;
};

TEST_F(SerialPacketTimeCtrlTest, WithoutATraceTheSliderRunsFrom1To1000AndIsInert)
{
    // The factor is a share of 10^8, so 20000000 means 0.2, and on the range up to 1000 that is
    // position 200.
    store->SetDword(kKey, CSerialPacketTimeCtrl::kZoomFactorValue, 20000000);
    auto bar = MakeBar();
    // GetScrollRange takes the maximum as its first argument and the minimum as its second. The
    // two expected values differ, so swapped arguments would show.
    int maximum = 0, minimum = 0;
    bar->GetScrollRange(maximum, minimum);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 1000);
    EXPECT_EQ(bar->GetSlider().page, 50);
    EXPECT_EQ(bar->GetSlider().position, 200);
    QScrollBar* slider = bar->GetZoomSlider();
    EXPECT_EQ(slider->objectName().toInt(), res::IDC_PACKET_TIME_SLIDER);
    EXPECT_EQ(slider->value(), 200);
    // Every scroll code and every action of the scroll bar itself: nothing moves.
    for (int code : {serialtimebar::kLineLeft, serialtimebar::kLineRight, serialtimebar::kPageLeft,
                     serialtimebar::kPageRight, serialtimebar::kThumbTrack, serialtimebar::kThumbPosition})
        bar->OnSliderScroll(code, 600);
    // QAbstractSlider::triggerAction moves the scroll bar's own position before it emits
    // actionTriggered and takes that position as its value afterwards. The bar therefore has to
    // put the widget back itself, which is why value() is checked below besides GetSlider().
    for (auto action : {QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderPageStepAdd,
                        QAbstractSlider::SliderPageStepSub, QAbstractSlider::SliderToMaximum})
        slider->triggerAction(action);
    EXPECT_EQ(bar->GetSlider().position, 200);
    EXPECT_EQ(slider->value(), 200);
    EXPECT_EQ(bar->GetZoomFactor(), 20000000);
    bar->SetScrollPosition(700);
    EXPECT_EQ(bar->GetSlider().position, 200) << "the time line's zoom cannot move it either";
    EXPECT_EQ(bar->GetSpan(), 0);
}

TEST_F(SerialPacketTimeCtrlTest, AnAttachedSpanSetsTheSlidersMaximumPageAndPosition)
{
    store->SetDword(kKey, CSerialPacketTimeCtrl::kZoomFactorValue, 50000000);
    auto bar = MakeBar();
    // The maximum is the span divided by 32, 3200 / 32 = 100, the page is a hundredth of that, 1,
    // and the stored factor 0.5 gives position 50. Attaching recomputes the position from the
    // factor, not the factor from the old position.
    bar->SetTrace(&view, Records(), 3200);
    EXPECT_EQ(bar->GetSpan(), 3200);
    EXPECT_EQ(bar->GetSlider(), (serialtimebar::Slider{1, 100, 1, 50}));
    EXPECT_EQ(bar->GetZoomSlider()->maximum(), 100);
    EXPECT_EQ(bar->GetZoomSlider()->pageStep(), 1);
    EXPECT_EQ(bar->GetZoomSlider()->value(), 50);
    EXPECT_EQ(bar->GetZoomFactor(), 50000000) << "attaching keeps the factor";

    // Moving it now: by the scroll bar's own actions and by the time line.
    const struct {
        const char* name;
        QAbstractSlider::SliderAction action;
        int position;
        std::int32_t factor;
    } moves[] = {
        {"line right", QAbstractSlider::SliderSingleStepAdd, 51, 51000000},
        {"page right (page 1)", QAbstractSlider::SliderPageStepAdd, 52, 52000000},
        {"line left", QAbstractSlider::SliderSingleStepSub, 51, 51000000},
        {"to the maximum is ignored", QAbstractSlider::SliderToMaximum, 51, 51000000},
    };
    // The rows build on each other, starting from 50: 51, 52, 51, and still 51 after the ignored
    // jump. Reordering them changes the expected numbers. Each accepted move also rewrites the
    // factor as position / 100 * 10^8, so 51 gives 51000000.
    for (const auto& m : moves) {
        bar->GetZoomSlider()->triggerAction(m.action);
        EXPECT_EQ(bar->GetSlider().position, m.position) << m.name;
        EXPECT_EQ(bar->GetZoomSlider()->value(), m.position) << m.name;
        EXPECT_EQ(bar->GetZoomFactor(), m.factor) << m.name;
    }
    bar->SetScrollPosition(500);
    EXPECT_EQ(bar->GetSlider().position, 100) << "limited to the maximum";
    EXPECT_EQ(bar->GetZoomFactor(), 100000000);

    // A span beyond 2^31 * 32: the 31-bit maximum.
    bar->SetTrace(&view, Records(), (std::int64_t(1) << 36) + 64);
    // (2^36 + 64) / 32 is 2^31 + 2, which does not fit a signed 32-bit position, so the maximum
    // stops at 2147483647. The page is derived from the limited maximum: 2147483647 / 100 =
    // 21474836.
    EXPECT_EQ(bar->GetSlider().maximum, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(bar->GetSlider().page, std::numeric_limits<std::int32_t>::max() / 100);
    int maximum = 0, minimum = 0;
    bar->GetScrollRange(maximum, minimum);
    EXPECT_EQ(maximum, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(minimum, 1);

    // Without a view or records: only the time line is told, the slider stays.
    const serialtimebar::Slider before = bar->GetSlider();
    bar->SetTrace(nullptr, Records(), 3200);
    bar->SetTrace(&view, nullptr, 3200);
    EXPECT_EQ(bar->GetSlider(), before);

    // Detached by another view: nothing; by its own view: the slider is inert again.
    PacketTimeFakeView other;
    // Views are told apart by address. This one has the same type and the same facts as the
    // attached view, yet the bar keeps its trace and returns the pointer it was given.
    EXPECT_EQ(bar->RemoveTrace(&other), &other);
    EXPECT_NE(bar->GetSpan(), 0);
    EXPECT_EQ(bar->GetView(), &view);
    bar->RemoveTrace(&view);
    EXPECT_EQ(bar->GetSpan(), 0);
    EXPECT_EQ(bar->GetView(), nullptr);
    // The slider's values after detaching are not prescribed here; the snapshot only proves that a
    // scroll code no longer changes them.
    const serialtimebar::Slider detached = bar->GetSlider();
    bar->OnSliderScroll(serialtimebar::kLineRight);
    EXPECT_EQ(bar->GetSlider(), detached);
}

TEST_F(SerialPacketTimeCtrlTest, ALowBarHidesOnlyTheClassLabels)
{
    auto bar = MakeBar(800, 300);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(bar->GetClassLabel(i)->isVisibleTo(bar.get())) << i;
    // The four classes repeat for the two directions, labels 0 to 3 and 4 to 7. The texts are
    // padded to six characters so that they line up in a fixed-width font.
    const QString classes[] = {"  TLP:", " DLLP:", "  PLP:", "OTHER:", "  TLP:", " DLLP:", "  PLP:", "OTHER:"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bar->GetClassLabel(i)->text(), classes[i]) << i;
    EXPECT_EQ(bar->GetDirectionLabel(0)->text(), "  Up");
    EXPECT_EQ(bar->GetDirectionLabel(1)->text(), "Down");
    // The time line fills the rest, right of the legend and under the top row.
    const serialtimebar::Layout& l = bar->GetLayout();
    EXPECT_EQ(bar->GetTimeLine()->geometry(),
              QRect(l.timeLine.x, l.timeLine.y, l.timeLine.width, l.timeLine.height));
    // QRect::right() and bottom() are the last pixel inside the rectangle, so a bar of 800 by 300
    // ends at 799 and 299.
    EXPECT_EQ(bar->GetTimeLine()->geometry().right(), 799);
    EXPECT_EQ(bar->GetTimeLine()->geometry().bottom(), 299);

    // Gives the eight class rows one pixel less than the font height each; for a font 15 pixels
    // high they share 8 * 14 = 112 pixels. The assertion on rowPitch below confirms that the bar
    // really got too low before the hidden labels are judged.
    const int rowsHeight = bar->GetLayout().timeLine.y + 16 + 8 * (bar->fontMetrics().height() - 1);
    bar->resize(800, rowsHeight);
    QApplication::processEvents();
    ASSERT_LT(bar->GetLayout().rowPitch, bar->fontMetrics().height());
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(bar->GetClassLabel(i)->isVisibleTo(bar.get())) << i;
    for (int d = 0; d < 2; ++d) {
        EXPECT_TRUE(bar->GetDirectionLabel(d)->isVisibleTo(bar.get())) << d;
        EXPECT_GT(bar->GetDirectionLabel(d)->width(), 0) << d;
    }
    EXPECT_TRUE(bar->GetZoomSlider()->isVisibleTo(bar.get()));
    // Tall again: the class labels are back.
    bar->resize(800, 300);
    QApplication::processEvents();
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(bar->GetClassLabel(i)->isVisibleTo(bar.get())) << i;
}

TEST_F(SerialPacketTimeCtrlTest, TheZoomFactorPersistsAcrossBars)
{
    {
        // The block ends this bar's life before the store is read and a second bar is made, so the
        // factor can reach the second bar through the settings alone.
        auto bar = MakeBar();
        EXPECT_EQ(bar->GetSlider().position, 1) << "nothing stored";
        bar->SetTrace(&view, Records(), 3200);
        bar->OnSliderScroll(serialtimebar::kThumbTrack, 30);
        // As a float, 0.3 is about 0.300000012, which times 10^8 is 30000001.2. Floats of this
        // size are 2 apart, so the result rounds to 30000002. Computing in double precision would
        // give 30000000 and fail here.
        EXPECT_EQ(bar->GetZoomFactor(), 30000002) << "30 / 100 * 10^8 in single precision";
    }
    EXPECT_EQ(store->GetDword(kKey, CSerialPacketTimeCtrl::kZoomFactorValue, 0), 30000002u);
    auto again = MakeBar();
    EXPECT_EQ(again->GetZoomFactor(), 30000002);
    EXPECT_EQ(again->GetSlider().position, 300);
    EXPECT_EQ(again->GetZoomSlider()->value(), 300);

    // A stored factor out of range is limited to the slider's positions.
    again.reset();
    store->SetDword(kKey, CSerialPacketTimeCtrl::kZoomFactorValue, 0xFFFFFFF0u);
    // Read as a signed 32-bit number, 0xFFFFFFF0 is -16, so the position falls below the range and
    // is raised to the minimum 1.
    EXPECT_EQ(MakeBar()->GetSlider().position, 1);
    store->SetDword(kKey, CSerialPacketTimeCtrl::kZoomFactorValue, 900000000u);
    // 9 * 1000 would be position 9000. The limit is not the maximum itself but the last position
    // that leaves room for a page: 1000 - 50 + 1 = 951. With an attached trace and page 1 the same
    // rule reaches the full maximum.
    EXPECT_EQ(MakeBar()->GetSlider().position, 951);
}

TEST_F(SerialPacketTimeCtrlTest, MenuCommandsFollowTheTimeLinesStateAndTriggerHaltPrefersTheTrigger)
{
    auto bar = MakeBar();
    const res::Id all[] = {res::ID_PACKET_TIME_PAN_VIEW, res::ID_PACKET_TIME_PAN_X,   res::ID_PACKET_TIME_PAN_Y,
                           res::ID_PACKET_TIME_PAN_Z,    res::ID_PACKET_TIME_PAN_TRIGGER, res::ID_PACKET_TIME_ZOOM_XY,
                           res::ID_PACKET_TIME_ZOOM_XZ,  res::ID_PACKET_TIME_ZOOM_YZ};
    for (res::Id id : all)
        EXPECT_FALSE(Enabled(*bar, id)) << id << ": no trace";

    bar->SetTrace(&view, Records(), 32000);
    // Halt 1000, trigger 20000, Z unset, Y 5000, X 5000 (X and Y equal).
    bar->SetMarkers({1000, 20000, kUnset, 5000, 5000}, {0, 1, 2, 3, 4}, 0);
    const struct {
        res::Id id;
        bool atZoom1, zoomed;
    } states[] = {
        {res::ID_PACKET_TIME_PAN_VIEW, false, true},    {res::ID_PACKET_TIME_PAN_TRIGGER, false, true},
        {res::ID_PACKET_TIME_PAN_X, false, true},       {res::ID_PACKET_TIME_PAN_Y, false, true},
        {res::ID_PACKET_TIME_PAN_Z, false, false},      {res::ID_PACKET_TIME_ZOOM_XY, false, false},
        {res::ID_PACKET_TIME_ZOOM_XZ, false, false},    {res::ID_PACKET_TIME_ZOOM_YZ, false, false},
    };
    // At zoom 1 the whole span is in view, and the pans are expected to be disabled even though
    // their markers are set. Zooming in is the only thing that changes before the second pass.
    for (const auto& s : states)
        EXPECT_EQ(Enabled(*bar, s.id), s.atZoom1) << s.id << " at zoom 1";
    bar->OnSliderScroll(serialtimebar::kThumbTrack, 500);
    ASSERT_GT(bar->GetTimeLine()->GetZoom(), 1.0);
    for (const auto& s : states)
        EXPECT_EQ(Enabled(*bar, s.id), s.zoomed) << s.id << " zoomed";
    // Y moved away from X and Z set: the zooms between them are enabled.
    bar->SetMarkers({1000, 20000, 9000, 3000, 5000}, {0, 1, 2, 3, 4}, 0);
    for (res::Id id : {res::ID_PACKET_TIME_ZOOM_XY, res::ID_PACKET_TIME_ZOOM_XZ, res::ID_PACKET_TIME_ZOOM_YZ,
                       res::ID_PACKET_TIME_PAN_Z})
        EXPECT_TRUE(Enabled(*bar, id)) << id;

    // "To &Trigger/Halt": the trigger while it is set, else the halt marker.
    CLineHistoryCtrl* line = bar->GetTimeLine();
    // The zoom is truncated to a whole number, so this is an upper estimate of the visible time: a
    // zoom of 2.5 gives 16000 instead of 12800. The assertion above that the zoom exceeds 1 also
    // keeps the divisor from being zero.
    const std::int64_t visible = std::int64_t(32000 / std::int64_t(line->GetZoom()));
    const struct {
        const char* name;
        std::int64_t halt, trigger;
        std::int64_t centre;
    } pans[] = {
        {"trigger and halt set", 1000, 20000, 20000},
        {"trigger set, halt unset", kUnset, 12000, 12000},
        {"trigger unset: the halt marker", 16000, kUnset, 16000},
    };
    for (const auto& p : pans) {
        bar->SetMarkers({p.halt, p.trigger, kUnset, kUnset, kUnset}, {0, 1, 2, 3, 4}, 0);
        EXPECT_TRUE(bar->OnCmdMsg(res::ID_PACKET_TIME_PAN_TRIGGER)) << p.name;
        const std::int64_t start = line->GetViewStart();
        EXPECT_LE(start, p.centre) << p.name;
        EXPECT_GE(start + visible, p.centre) << p.name;
        // Truncating a zoom between n and n + 1 makes half the estimate too large by at most
        // visible / 2 / (n + 1), which for n = 1 is visible / 4. The tolerance covers that error
        // and 8 more.
        EXPECT_NEAR(double(start + visible / 2), double(p.centre), double(visible) / 4 + 8) << p.name;
    }
}

TEST_F(SerialPacketTimeCtrlTest, TheTraceFontReachesEveryLabelAndTheBarIsLaidOutAgain)
{
    auto bar = MakeBar(900, 300);
    const int smallTop = bar->GetLayout().timeLine.y;
    PacketTimeFontServices services;
    // The services object is a local, so the global pointer must be reset before it goes out of
    // scope. ApplyDisplayOptions has to run between the two calls, because that is when the bar
    // can fetch the large font.
    appbase::SetFrameServices(&services);
    bar->ApplyDisplayOptions(true);
    appbase::SetFrameServices(nullptr);
    const QFont font = appbase::ToQFont(services.GetTraceOptions().font);
    // Direct children only, so that a label nested inside a child widget would not change the
    // count: 1 + 4 + 2 + 2 + 8 = 17.
    const QList<QLabel*> labels = bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    EXPECT_EQ(labels.size(), 17) << "zoom, 2 time labels and 2 values, packets and value, 2 directions, 8 classes";
    for (QLabel* label : labels) {
        EXPECT_EQ(label->font().pointSize(), 21) << label->text().toStdString();
        EXPECT_EQ(label->font().bold(), true) << label->text().toStdString();
    }
    EXPECT_EQ(bar->GetLayout().timeLine.y, QFontMetrics(font).height() + 8);
    EXPECT_GT(bar->GetLayout().timeLine.y, smallTop) << "the top row grew with the font";
}
