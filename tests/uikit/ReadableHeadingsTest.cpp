// What a user reads in the kit's widgets on the offscreen platform, taken
// from screenshots and measured against the font metrics: heading texts wider
// than their column keep their start, stay inside the cell and give the whole
// text as tooltip; toolbar buttons give their tip also while disabled, and an
// enabled Run button is drawn in colour, not grey like a disabled one.
#include "resources/ResourceIds.h"
#include "uikit/GridCell.h"
#include "uikit/GridCtrl.h"
#include "uikit/GridDataSource.h"
#include "uikit/MdiFrame.h"
#include "uikit/ToolBar.h"
#include "support/EventWait.h"
#include "support/PinnedFont.h"
#include "support/WidgetImage.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QtMath>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace readable {

void Pump(int ms = 0)
{
    QDeadlineTimer deadline(ms);
    do
        qbtest::PumpEvents(10);
    while (!deadline.hasExpired());
}

bool WaitUntil(const std::function<bool()>& condition, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        qbtest::PumpEvents(20);
    }
    return true;
}

class HeadingSource : public uikit::GridDataSource {
public:
    int GetCell(int col, std::int32_t row, uikit::GridCell* cell) override
    {
        if (row == -1 && col >= 0 && col < static_cast<int>(std::size(kHeadings)))
            cell->SetText(QString::fromLatin1(kHeadings[col]));
        else if (row >= 0 && col >= 0)
            cell->SetText(QStringLiteral("1"));
        return 0;
    }
    static constexpr const char* kHeadings[] = {"UpdateFC-NPH", "Tag", "Explicit ACK in Packet"};
};

// The first and last pixel column in a rectangle of the image with dark
// (text) pixels; {-1, -1} when there are none.
std::pair<int, int> InkColumns(const QImage& image, const QRect& rect)
{
    int first = -1, last = -1;
    for (int x = rect.left(); x <= rect.right(); ++x)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            if (image.pixelColor(x, y).lightness() < 100) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// Hides the tooltip shown and waits until it is gone.
bool HideTip()
{
    QToolTip::hideText();
    return WaitUntil([] { return !QToolTip::isVisible(); });
}

QString TipAt(uikit::GridCtrl& grid, const QRect& rect)
{
    EXPECT_TRUE(HideTip());
    QHelpEvent help(QEvent::ToolTip, rect.center(), grid.viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(grid.viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST(ReadableHeadings, ANarrowHeadingEndsInAnEllipsisInsideItsCellWithTheWholeTextAsTooltip)
{
    // The ink of the glyphs is measured: in a font the test loads itself.
    const qbtest::PinnedFont font(9);
    ASSERT_TRUE(font.Loaded());
    HeadingSource source;
    uikit::GridCtrl grid;
    grid.resize(500, 200);
    grid.SetDataSource(&source);
    grid.SetNumberCols(3);
    grid.SetNumberRows(5);
    const QFontMetrics metrics(grid.font());
    const int longWidth = metrics.horizontalAdvance(QStringLiteral("UpdateFC-NPH"));
    const int tagWidth = metrics.horizontalAdvance(QStringLiteral("Tag"));
    // Column 0 holds half of its heading, column 1 more than its heading, column 2 a third.
    grid.SetColWidth(0, longWidth / 2 + 2 * uikit::GridCtrl::kCellMargin);
    grid.SetColWidth(1, tagWidth + 40);
    grid.SetColWidth(2, metrics.horizontalAdvance(QStringLiteral("Explicit ACK in Packet")) / 3);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    Pump(50);
    const QImage shot = qbtest::WidgetImage(*grid.viewport());

    for (int col : {0, 2}) {
        QRect cell;
        ASSERT_EQ(grid.GetCellRect(col, -1, &cell), 0);
        // Inside the borders: the text may use the cell less its margins.
        const QRect textArea = cell.adjusted(uikit::GridCtrl::kCellMargin, 2, -uikit::GridCtrl::kCellMargin, -2);
        const auto [first, last] = InkColumns(shot, cell.adjusted(1, 2, -2, -2));
        ASSERT_GE(first, 0) << "column " << col << ": nothing written";
        EXPECT_GE(first, textArea.left()) << "column " << col << ": the heading is cut at its start";
        EXPECT_LE(last, textArea.right()) << "column " << col << ": the heading is cut at the cell's edge";
        EXPECT_TRUE(grid.HeadingElided(col, -1));
        EXPECT_EQ(TipAt(grid, cell).toStdString(), HeadingSource::kHeadings[col]);
    }
    // The start of the heading stays: the first letter of "UpdateFC-NPH"
    // drawn alone has the same ink as the start of the cut heading.
    {
        QRect cell;
        grid.GetCellRect(0, -1, &cell);
        const auto [first, last] = InkColumns(shot, cell.adjusted(1, 2, -2, -2));
        QImage letter(metrics.horizontalAdvance(QLatin1Char('U')) + 4, cell.height(), QImage::Format_RGB32);
        letter.fill(Qt::white);
        {
            QPainter p(&letter);
            p.setFont(grid.font());
            p.setPen(Qt::black);
            p.drawText(QRect(2, 0, letter.width() - 4, letter.height()), Qt::AlignVCenter | Qt::AlignLeft,
                       QStringLiteral("U"));
        }
        const auto [lFirst, lLast] = InkColumns(letter, letter.rect());
        ASSERT_GE(lFirst, 0);
        EXPECT_GE(last - first, lLast - lFirst) << "at least the first letter is shown";
        // The column right after the U's ink is free of ink at the U's height
        // in the screenshot only if the U is the first glyph drawn there.
        int uRows = 0, shotRows = 0;
        for (int y = 0; y < cell.height() - 4; ++y) {
            uRows += letter.pixelColor(lFirst, y + 2).lightness() < 100;
            shotRows += shot.pixelColor(first, cell.top() + 2 + y).lightness() < 100;
        }
        EXPECT_NEAR(shotRows, uRows, 2) << "the first ink column is the stem of the U";
    }
    // A heading that fits is written whole, centred, as wide as the font
    // metrics say, and has no tooltip of its own.
    QRect tag;
    ASSERT_EQ(grid.GetCellRect(1, -1, &tag), 0);
    const auto [first, last] = InkColumns(shot, tag.adjusted(1, 2, -2, -2));
    const QRect ink = metrics.boundingRect(QStringLiteral("Tag"));
    EXPECT_NEAR(last - first + 1, ink.width(), 2);
    EXPECT_NEAR((first + last) / 2.0, tag.center().x(), 3);
    EXPECT_FALSE(grid.HeadingElided(1, -1));
    EXPECT_TRUE(TipAt(grid, tag).isEmpty());
    // Widened to its text, the long heading is no longer cut.
    grid.SetColWidth(0, longWidth + 2 * uikit::GridCtrl::kCellMargin + 2);
    EXPECT_FALSE(grid.HeadingElided(0, -1));
    QToolTip::hideText();
}

TEST(ReadableToolbar, EveryButtonGivesItsTipAlsoWhileDisabled)
{
    uikit::MdiFrame frame;
    frame.OnCommand(res::ID_RUN_ALL, [] {});
    uikit::ToolBar* bar = frame.CreateToolBar(res::IDR_TB_RUN, res::AFX_IDW_TOOLBAR_FIRST + 7, "Run");
    ASSERT_NE(bar, nullptr);
    frame.addToolBar(bar);
    frame.resize(600, 300);
    // Shown but not active (another program has the focus, or a desktop
    // without a window manager gave it none): the tips show all the same.
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    if (frame.isActiveWindow()) {
        QWidget other;
        other.show();
        other.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&other)) << "another window takes the focus";
        other.hide();
    }
    Pump(20);
    frame.UpdateCommandUI();
    // The tips of the command strings, written out.
    const std::pair<res::Id, const char*> tips[] = {{res::Id(34045), "Run All"},
                                                    {res::Id(34046), "Run Analyzer"},
                                                    {res::Id(34047), "Run Exerciser Script"},
                                                    {res::Id(34048), "Run Statistics"},
                                                    {res::Id(34049), "Run Protocol Checker"}};
    int disabled = 0;
    for (const auto& [id, tip] : tips) {
        QAction* action = frame.CommandAction(id);
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << id;
        disabled += !action->isEnabled();
        ASSERT_TRUE(HideTip());
        // The mouse comes to rest on the button, as a user's does.
        QTest::mouseMove(button, button->rect().center() - QPoint(2, 0));
        QTest::mouseMove(button, button->rect().center());
        const bool shown = WaitUntil([] { return QToolTip::isVisible(); });
        EXPECT_TRUE(shown) << "no tooltip on button " << id << (action->isEnabled() ? "" : " (disabled)");
        if (shown) {
            EXPECT_EQ(QToolTip::text().toStdString(), tip) << id;
        }
        QTest::mouseMove(&frame, QPoint(590, 290));
    }
    EXPECT_EQ(disabled, 4) << "only Run All has a handler";
    QToolTip::hideText();
}

// Share of the button's pixels that are strongly coloured.
double ColouredShare(const QImage& image)
{
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            coloured += c.hsvSaturation() > 120 && c.value() > 60;
        }
    return static_cast<double>(coloured) / (image.width() * image.height());
}

TEST(ReadableToolbar, AnEnabledRunButtonIsColouredAndLooksUnlikeADisabledOne)
{
    uikit::MdiFrame frame;
    bool enabled = true;
    for (res::Id id : {res::Id(34045), res::Id(34046), res::Id(34050)}) {
        frame.OnCommand(id, [] {});
        frame.OnUpdate(id, [&enabled](uikit::CmdUI& ui) { ui.Enable(enabled, "not now"); });
    }
    uikit::ToolBar* run = frame.CreateToolBar(res::IDR_TB_RUN, res::AFX_IDW_TOOLBAR_FIRST + 7, "Run");
    uikit::ToolBar* halt = frame.CreateToolBar(res::IDR_TB_HALT, res::AFX_IDW_TOOLBAR_FIRST + 8, "Halt");
    ASSERT_NE(run, nullptr);
    ASSERT_NE(halt, nullptr);
    frame.addToolBar(run);
    frame.addToolBar(halt);
    frame.resize(800, 300);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.UpdateCommandUI();
    Pump(20);
    const auto shot = [&](uikit::ToolBar* bar, res::Id id) {
        return qbtest::WidgetImage(*bar->widgetForAction(frame.CommandAction(id)));
    };
    const QImage all = shot(run, 34045), analyzer = shot(run, 34046), haltAll = shot(halt, 34050);
    enabled = false;
    frame.UpdateCommandUI();
    Pump(20);
    const QImage allOff = shot(run, 34045);
    EXPECT_GT(ColouredShare(all), 0.15) << "the enabled Run All button looks grey";
    EXPECT_GT(ColouredShare(analyzer), 0.15) << "the enabled Run Analyzer button looks grey";
    EXPECT_GT(ColouredShare(haltAll), 0.15) << "the enabled Halt All button looks grey";
    EXPECT_LT(ColouredShare(allOff), 0.05) << "a disabled button is greyed";
    // Green for Run, red for Halt. Hue is an angle and red lies on both
    // sides of 0 (the edges a scaled screen smooths into the bluish grey are
    // a red just under 360 degrees), so the mean is taken around the circle.
    const auto hueOf = [](const QImage& image) {
        double sumX = 0, sumY = 0;
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.hsvSaturation() > 120 && c.value() > 60) {
                    const double angle = qDegreesToRadians(double(c.hsvHue()));
                    sumX += std::cos(angle);
                    sumY += std::sin(angle);
                    ++n;
                }
        if (n == 0) return -1;
        const int degrees = qRound(qRadiansToDegrees(std::atan2(sumY, sumX)));
        return (degrees + 360) % 360;
    };
    EXPECT_NEAR(hueOf(all), 120, 30);
    const int red = hueOf(haltAll);
    EXPECT_TRUE(red < 20 || red > 340) << red;
    // Two Run buttons side by side are told apart.
    EXPECT_NE(all, analyzer);
}

} // namespace readable
