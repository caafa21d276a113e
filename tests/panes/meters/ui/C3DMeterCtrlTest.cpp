// The needle meter offscreen: its cached background, its needle and its
// value text.

#include "panes/meters/ui/C3DMeterCtrl.h"
#include "support/WidgetImage.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// std::cos and std::sin take radians, so an angle in degrees is multiplied by this first: 180 *
// kDegree gives pi.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Each test gets a fresh 400 by 400 meter and steers it through status_ and the setters. Results
// are checked twice where possible: through the meter's getters and counters, and through the
// pixels of a rendered image.
class MeterCtrl : public ::testing::Test {
protected:
    void SetUp() override
    {
        meter_.resize(400, 400);
        // The source reads status_ at the moment it is called, so a test changes the status by
        // assigning the field and need not set a new source. status_ is declared before meter_ and
        // so outlives it, which keeps the captured pointer valid for as long as the meter can call
        // it.
        meter_.SetStatusSource([this] { return status_; });
    }

    // The pixel at angle degrees and radius r from the meter's centre.
    static QColor PixelAt(const QImage& image, const C3DMeterCtrl& meter, double degrees, double r)
    {
        const QPoint c = meter.Centre();
        const int x = static_cast<int>(std::lround(c.x() + r * std::cos(degrees * kDegree)));
        // The sine is subtracted because image rows grow downward while angles turn
        // counter-clockwise: 90 degrees at radius 50 lands 50 rows above the centre.
        const int y = static_cast<int>(std::lround(c.y() - r * std::sin(degrees * kDegree)));
        return image.pixelColor(x, y);
    }

    static int CountPixels(const QImage& image, const QColor& colour)
    {
        // Only exact matches count, so a pixel blended with its neighbours at the edge of a stroke
        // is not included.
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == colour) ++n;
        return n;
    }

    meters::MeterStatus status_{1, 0, 0, false};
    C3DMeterCtrl meter_;
};

TEST_F(MeterCtrl, BackgroundDrawnOncePerSizeAndSetting)
{
    meter_.grab();
    EXPECT_EQ(meter_.BackgroundBuilds(), 1);
    // Taken after the first grab, so the + 2 below covers just the two grabs that follow a new
    // value.
    const int paints = meter_.PaintCount();
    meter_.SetValue(-2.0);
    meter_.grab();
    meter_.SetValue(3.0);
    meter_.grab();
    EXPECT_EQ(meter_.BackgroundBuilds(), 1) << "a new value never rebuilds";
    EXPECT_EQ(meter_.PaintCount(), paints + 2);
    meter_.resize(300, 200);
    // Two grabs follow one resize: the first builds the background for the new size, the second
    // must take it from the cache, so the count goes from 1 to 2 and not to 3.
    meter_.grab();
    meter_.grab();
    EXPECT_EQ(meter_.BackgroundBuilds(), 2) << "a resize rebuilds once";
    meter_.SetUnits("Efficiency(%)");
    meter_.grab();
    EXPECT_EQ(meter_.BackgroundBuilds(), 3) << "a setting rebuilds";
}

TEST_F(MeterCtrl, SameNeedleColourCausesNoRepaint)
{
    meter_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter_));
    // The baseline needs a first paint that has already happened. Otherwise that paint could
    // arrive during the wait below and look as if the colour had caused it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return meter_.PaintCount() > 0; }, 5000));
    const int paints = meter_.PaintCount(), builds = meter_.BackgroundBuilds();
    meter_.SetNeedleColor(meter_.GetNeedleColor());
    // The event loop runs during this wait, so a repaint queued by the setter would be delivered
    // and counted here.
    QTest::qWait(200);
    EXPECT_EQ(meter_.PaintCount(), paints);
    EXPECT_EQ(meter_.BackgroundBuilds(), builds);
    meter_.SetNeedleColor(0x0000FF);
    EXPECT_TRUE(QTest::qWaitFor([&] { return meter_.PaintCount() > paints; }, 5000));
    // A changed needle colour counts as a setting: it costs one background rebuild as well as a
    // repaint.
    EXPECT_EQ(meter_.BackgroundBuilds(), builds + 1);
}

TEST_F(MeterCtrl, NeedleHeldAtTheScaleEnds)
{
    meter_.SetRange(0, 100);
    const QColor needle = C3DMeterCtrl::FromColorRef(meter_.GetNeedleColor());
    // The range 0 to 100 runs from 120 degrees at the left to 60 at the right, so 50 stands at 90.
    // Values beyond the range stop at the nearer end: -50 gives 120 and 150 gives 60. The inside
    // angle lies half a degree within the scale at the ends, where the needle's own pixels are
    // sampled.
    struct { double value, angle, inside; bool atLeft, atRight; } cases[] = {
        {-50, 120, 119.5, true, false}, {0, 120, 119.5, true, false},   {150, 60, 60.5, false, true},
        {100, 60, 60.5, false, true},   {50, 90, 90.0, false, false},
    };
    for (const auto& c : cases) {
        meter_.SetValue(c.value);
        const QImage image = qbtest::WidgetImage(meter_);
        EXPECT_DOUBLE_EQ(meter_.NeedleAngle(), c.angle) << c.value;
        const double r = meter_.InnerRadius() + 10;
        // Both ends are sampled for every value, so a needle painted at the wrong end fails even
        // if NeedleAngle is right. For 50 neither end may show it.
        EXPECT_EQ(PixelAt(image, meter_, 119.5, r) == needle, c.atLeft) << c.value;
        EXPECT_EQ(PixelAt(image, meter_, 60.5, r) == needle, c.atRight) << c.value;
        EXPECT_EQ(PixelAt(image, meter_, c.inside, r), needle) << c.value;
    }
    meter_.SetValueDecimals(1);
    meter_.SetValue(-50);
    EXPECT_EQ(meter_.ValueText(), "-50.0") << "the text shows the true value";
}

TEST_F(MeterCtrl, ValueTextsAndColours)
{
    const QColor red(255, 0, 0);
    const QColor grey = meter_.palette().color(QPalette::Disabled, QPalette::WindowText);
    // In these rows a first status field of 0 gives "Not Connected", and a second field of 4 with
    // a third of 0 gives "Link Down". With 4 in both, the value shows again.
    struct { meters::MeterStatus status; bool inactive; const char* text; bool redShown; } cases[] = {
        {{1, 0, 0, false}, false, "12.346", false},
        {{1, 4, 4, false}, false, "12.346", false},
        {{0, 4, 4, false}, false, "Not Connected", false},
        {{0, 0, 0, false}, true, "Not Connected", false},
        {{1, 4, 0, false}, false, "Link Down", true},
        {{1, 4, 0, false}, true, "Link Down", false},
    };
    meter_.SetValue(12.3456);
    for (const auto& c : cases) {
        status_ = c.status;
        meter_.SetInactive(c.inactive);
        const QImage image = qbtest::WidgetImage(meter_);
        EXPECT_EQ(meter_.ValueText(), c.text) << c.text;
        // The image is searched as well as the getter asked. The test relies on no other part of
        // the meter being pure red, and an inactive meter must lose the red even while the link is
        // down.
        EXPECT_EQ(CountPixels(image, red) > 0, c.redShown) << c.text << (c.inactive ? " inactive" : "");
        if (c.inactive) {
            EXPECT_EQ(meter_.ValueTextColor(), grey) << c.text;
        } else if (c.redShown) {
            EXPECT_EQ(meter_.ValueTextColor(), red);
        }
    }
}

// On a narrow meter the units ("Utilization(%)") take a smaller font and
// are written whole inside the meter, not cut at both sides: the pixels the
// units change lie inside the frame, with room at both ends.
TEST_F(MeterCtrl, UnitsWiderThanTheMeterAreWrittenWholeInside)
{
    for (const QSize size : {QSize(110, 260), QSize(400, 400)}) {
        meter_.resize(size);
        meter_.SetUnits("");
        // The same meter is rendered without and with units, so the pixels that differ are those
        // the units text changed.
        const QImage without = qbtest::WidgetImage(meter_);
        meter_.SetUnits("Utilization(%)");
        const QImage with = qbtest::WidgetImage(meter_);
        ASSERT_EQ(with.size(), without.size());
        // The bounds start inside out. If no pixel differs, right stays at -1 and the ASSERT_GE
        // below stops the test before the margins are compared.
        int left = with.width(), right = -1;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, 0) << "the units are drawn at " << size.width();
        EXPECT_GE(left, 3) << "cut at the left at " << size.width();
        EXPECT_LE(right, with.width() - 4) << "cut at the right at " << size.width();
        // A lower bound on the width, so that shrinking the font to almost nothing does not pass:
        // at 110 wide the text must span more than 27 pixels.
        EXPECT_GT(right - left, size.width() / 4) << "readable at " << size.width();
    }
}

} // namespace
