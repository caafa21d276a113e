// The packet grid control and its drawing window on the offscreen platform.
#include "grid/CNumberLocale.h"
#include "grid/CPCCell.h"
#include "grid/CPCDataSource.h"
#include "grid/ui/CPCCheckBoxType.h"
#include "grid/ui/CPCEllipsisType.h"
#include "grid/ui/CPCGrid.h"
#include "grid/ui/CPCSpinButtonType.h"
#include "grid/ui/CPCVScroll.h"
#include "grid/ui/CPacketCtrl.h"
#include "grid/ui/PCSystem.h"
#include "uikit/GridBitmaps.h"
#include "support/EventWait.h"
#include "support/WidgetImage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using grid::CPacketCtrl;
using grid::CPCCell;

// Rows of `columns` fields of a fixed width; cells can be preset.
class FixedSource : public grid::CPCDataSource {
public:
    FixedSource(std::int32_t rows, int columns, int width) : rows_(rows), columns_(columns), width_(width) {}
    std::int32_t GetRowCount() override { return rows_; }
    int GetColumnCount() override { return columns_; }
    // A row outside 0 to rows_ - 1 has no columns.
    int GetRowColumnCount(std::int32_t row) override { return row >= 0 && row < rows_ ? columns_ : 0; }
    // Without a setup function the cell is left as the caller passed it, and the call still
    // reports success with 0.
    int GetCell(int col, std::int32_t row, CPCCell* cell) override
    {
        ++fetched;
        if (setup)
            setup(col, row, cell);
        return 0;
    }
    // Keeps a copy of the written cell and nothing more. GetCell does not give it back, so a test
    // that needs an edit to last must carry the value into its own setup.
    int SetCell(int col, std::int32_t row, CPCCell* cell) override
    {
        stored.push_back({col, row, *cell});
        return 0;
    }
    // widthOf, when set, decides the width of each single cell; otherwise the fixed width holds
    // for the whole grid.
    int GetColumnWidth(int col, std::int32_t row) override { return widthOf ? widthOf(col, row) : width_; }
    int GetDefaultColumnWidth(int col) override { return width_; }
    struct Stored {
        int col;
        std::int32_t row;
        CPCCell cell;
    };
    std::vector<Stored> stored;
    std::function<void(int, std::int32_t, CPCCell*)> setup;
    std::function<int(int, std::int32_t)> widthOf;
    long fetched = 0;

private:
    std::int32_t rows_;
    int columns_, width_;
};

// A control that logs the events its cell types send, as pairs of event code and numeric
// parameter, in order of arrival. Column and row are not kept, so tests must know which cell they
// acted on.
class Recorder : public CPacketCtrl {
public:
    int OnCellTypeEvent(int type, int col, std::int32_t row, int code, const uikit::CellTypeParam& parameter) override
    {
        events.push_back({code, parameter.Number()});
        return 1;
    }
    std::vector<std::pair<int, long long>> events;
};

// Runs pending events in three passes, so that work posted while showing or painting the control
// is done before a test reads geometry.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A shown control on top of a FixedSource, built in the order register, select, create, load,
// show. The source is declared before the control, so it is destroyed after it and the registered
// pointer stays valid for the control's whole life.
struct Fixture {
    Fixture(std::int32_t rows, int columns, int width, QSize size = QSize(640, 400))
        : source(rows, columns, width)
    {
        index = ctrl.RegisterDataSource(&source);
        ctrl.SelectDataSource(index);
        ctrl.CreateControl(QRect(QPoint(0, 0), size));
        ctrl.LoadFromDataSource(index);
        // Fixes the number format, so that texts do not depend on the machine's locale. The
        // setting is not put back afterwards.
        grid::CNumberLocale::SetCurrent(grid::CNumberLocale::EnglishUS());
        ctrl.show();
        Settle();
    }
    // repaint() paints at once rather than queueing a request, so the image shows changes made
    // just before the call.
    QImage Grab()
    {
        ctrl.GridWindow()->repaint();
        return qbtest::WidgetImage(*ctrl.GridWindow());
    }
    QWidget* Window() { return ctrl.GridWindow(); }
    FixedSource source;
    Recorder ctrl;
    int index = 0;
};

// The point is in the widget's own coordinates. held is the button state after the event, which is
// why releases pass Qt::NoButton. sendEvent returns only after the event has been handled, so
// results can be checked right away.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held = Qt::LeftButton)
{
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Sends a press without a matching release. text matters for keys that type something, such as the
// space bar.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
}

const QColor kGlyph(200, 200, 200);

TEST(PacketCtrl, NewControlDefaultsAndRegistry)
{
    CPacketCtrl ctrl;
    const grid::CPCGridInfo& in = *ctrl.Info();
    EXPECT_EQ(in.rowMarginWidth, 60);
    EXPECT_EQ(in.DefaultLineHeight(), 48);
    EXPECT_EQ(in.rowGap, 5);
    EXPECT_TRUE(ctrl.IsWrapMode());
    EXPECT_EQ(ctrl.GetDataSource(0), in.memory.get());
    std::vector<std::unique_ptr<FixedSource>> sources;
    // Index 0 already belongs to the memory source, so registration hands out 1 to 63 and the 64th
    // attempt finds no slot and gives -1.
    for (int i = 1; i <= 64; ++i) {
        sources.push_back(std::make_unique<FixedSource>(1, 1, 10));
        const int index = ctrl.RegisterDataSource(sources.back().get());
        EXPECT_EQ(index, i == 64 ? -1 : i);
    }
    EXPECT_EQ(ctrl.RegisterDataSource(nullptr), -1);
    EXPECT_EQ(ctrl.SelectDataSource(5), 0);
    EXPECT_EQ(ctrl.GetSelectedDataSourceIndex(), 5);
    EXPECT_EQ(ctrl.SelectDataSource(0), 0);
    EXPECT_EQ(ctrl.Info()->source, in.memory.get());
    // An index without a cell type falls back to type 0 instead of giving null.
    EXPECT_EQ(ctrl.GetCellTypeByIndex(99), ctrl.GetCellTypeByIndex(0));
    EXPECT_EQ(ctrl.GetCellTypeByIndex(0)->GetName(), QStringLiteral("Normal Cell Type (default)"));
}

// The methods in the list answer 0 for success and 1 for a refused argument. With 10 rows and 3
// columns, row 99 and column 3 are out of range. The fixture registers one source beside the
// memory source, so slots 7 and 9 are empty. The getters at the end have their own answers for a
// miss: -1 for a marker's row, 0 for a height or width.
TEST(PacketCtrl, BadArgumentsGiveOne)
{
    Fixture f(10, 3, 100);
    std::string text;
    QRect rect;
    const std::vector<std::pair<const char*, int>> results = {
        {"SetMarker 5", f.ctrl.SetMarker(5, 0)},
        {"SetRowCount -1", f.ctrl.SetRowCount(-1)},
        {"SetLineHeight row 99", f.ctrl.SetLineHeight(99, 10)},
        {"SetLineHeight -1", f.ctrl.SetLineHeight(0, -1)},
        {"SetDefaultLineHeight 129", f.ctrl.SetDefaultLineHeight(129)},
        {"SetRowGlyph level 2", f.ctrl.SetRowGlyph(0, 2, 1)},
        {"SetRowGlyph code 16", f.ctrl.SetRowGlyph(0, 0, 16)},
        {"SetRowLineCount 256", f.ctrl.SetRowLineCount(0, 256)},
        {"SelectDataSource -1", f.ctrl.SelectDataSource(-1)},
        {"SelectDataSource 7", f.ctrl.SelectDataSource(7)},
        {"LoadFromDataSource 9", f.ctrl.LoadFromDataSource(9)},
        {"SetKeyAcceleration 1001", f.ctrl.SetKeyAcceleration(1001)},
        {"SetDragScrollPower 4", f.ctrl.SetDragScrollPower(4)},
        {"SetRowMarginWidth -1", f.ctrl.SetRowMarginWidth(-1)},
        {"MoveToCell row 99", f.ctrl.MoveToCell(0, 99)},
        {"DeleteColumnAt 3", f.ctrl.DeleteColumnAt(3, 0)},
        {"GetGlyphBoxRect row 99", f.ctrl.GetGlyphBoxRect(99, 0, &rect)},
        {"GetBookmarkIconRect no text", f.ctrl.GetBookmarkIconRect(0, &rect)},
        {"GetBookmarkText none", f.ctrl.GetBookmarkText(0, &text)},
        {"JumpToBookmarkText none", f.ctrl.JumpToBookmarkText("none", false)},
        {"SetDefaultFont null", f.ctrl.SetDefaultFont(nullptr)},
    };
    for (const auto& [what, result] : results)
        EXPECT_EQ(result, 1) << what;
    EXPECT_EQ(f.ctrl.GetMarkerRow(7), -1);
    EXPECT_EQ(f.ctrl.GetRowHeight(99), 0);
    EXPECT_EQ(f.ctrl.GetColumnWidth(5, 0), 0);
}

// The current row has to stay in step with the row count: 0 once the first row exists, -1 when the
// last one is deleted, and 0 again after a row is appended.
TEST(PacketCtrl, CurrentRowFollowsRowChanges)
{
    CPacketCtrl ctrl;
    ctrl.CreateControl(QRect(0, 0, 300, 200));
    CPCCell cell;
    cell.SetText("a");
    ctrl.StoreCell(0, 0, &cell);
    ctrl.SetRowColumnCount(1, 0);
    ctrl.SetRowCount(1);
    EXPECT_EQ(ctrl.Info()->currentRow, 0);
    EXPECT_EQ(ctrl.DeleteRowAt(0), 0);
    EXPECT_EQ(ctrl.Info()->currentRow, -1);
    ctrl.StoreCell(0, 0, &cell);
    EXPECT_EQ(ctrl.AppendRow(), 0);
    EXPECT_EQ(ctrl.Info()->currentRow, 0);
}

TEST(PacketCtrl, MarkersAndBookmarks)
{
    Fixture f(30, 2, 100);
    // Two markers on one row are told apart by their order. Marker 0 is set last and gets 4, which
    // pushes marker 2 down to 3. Setting marker 0 on the same row again must not push marker 2 any
    // further.
    ASSERT_EQ(f.ctrl.SetMarker(2, 4), 0);
    ASSERT_EQ(f.ctrl.SetMarker(0, 4), 0);
    EXPECT_EQ(f.ctrl.GetMarkerOrder(0), 4);
    EXPECT_EQ(f.ctrl.GetMarkerOrder(2), 3);
    EXPECT_EQ(f.ctrl.SetMarker(0, 4), 0);
    EXPECT_EQ(f.ctrl.GetMarkerOrder(2), 3);
    const std::string t = "find me";
    // Rows 20 and 8 share a text, and row 20 is marked first. The jump still lands on row 8, so
    // the order of marking does not decide.
    f.ctrl.ToggleBookmark(20, &t);
    f.ctrl.ToggleBookmark(8, &t);
    f.ctrl.ToggleBookmark(5, nullptr);
    EXPECT_EQ(f.ctrl.JumpToBookmarkText("find me", false), 0);
    EXPECT_EQ(f.ctrl.Info()->currentRow, 8);
    // Toggling a marked row takes its bookmark and text away. Rows 5 and 20 remain, so the next
    // bookmark from row 6 is 20 and the previous one from row 19 is 5.
    f.ctrl.ToggleBookmark(8, nullptr);
    std::string text;
    EXPECT_EQ(f.ctrl.GetBookmarkText(8, &text), 1);
    EXPECT_EQ(f.ctrl.CountBookmarks(false), 2);
    EXPECT_EQ(f.ctrl.JumpToNextBookmark(6, false), 0);
    EXPECT_EQ(f.ctrl.Info()->currentRow, 20);
    EXPECT_EQ(f.ctrl.JumpToPreviousBookmark(19, false), 0);
    EXPECT_EQ(f.ctrl.Info()->currentRow, 5);
    // The rectangle works in both directions: it goes in as a margin area 60 wide and one 48 pixel
    // line high, and comes back as the icon's own place, 19 by 14.
    QRect icon(0, 0, 60, 48);
    EXPECT_EQ(f.ctrl.GetBookmarkIconRect(20, &icon), 0);
    EXPECT_EQ(icon.size(), QSize(19, 14));
}

// The third argument picks the half of the cell, with 1 giving "Hdr" and 0 giving "Data".
// CellFromPoint reports the halves with the same numbers.
TEST(PacketCtrl, DefaultHintNamesHalfColumnAndRow)
{
    CPacketCtrl ctrl;
    QString text;
    QRect rect;
    QPoint point;
    EXPECT_EQ(ctrl.GetHintText(2, 7, 1, 1, &text, &rect, &point), 1);
    EXPECT_EQ(text, QStringLiteral("Hdr Col:2 Row:7"));
    ctrl.GetHintText(3, 9, 0, 1, &text, &rect, &point);
    EXPECT_EQ(text, QStringLiteral("Data Col:3 Row:9"));
}

// Checks the two directions of the layout against each other: a point taken from a cell's
// rectangle must lead back to the same column, row and rectangle. Wrapped lines, uneven widths,
// glyph indentation and a field without width are mixed in, because each of them shifts where
// fields start.
TEST(PacketCtrl, CellFromPointAndGetCellRectAgree)
{
    Fixture f(12, 6, 150, QSize(520, 700));
    // Widths run from 90 to 150 in steps of 20; column 1 of row 2 gets 90 + 20 * 3 = 150. Row 0
    // adds up to 680 pixels, more than the 520 pixel window, so its fields wrap. Column 2 of row 3
    // has no width at all.
    f.source.widthOf = [](int col, std::int32_t row) { return col == 2 && row == 3 ? 0 : 90 + 20 * ((col + row) % 4); };
    const int codes[][2] = {{0, 0}, {1, 0}, {4, 0}, {2, 3}, {0, 5}, {8, 9}, {10, 4}, {3, 7}};
    for (int r = 0; r < 8; ++r) {
        f.ctrl.SetRowGlyph(r, 0, codes[r][0]);
        f.ctrl.SetRowGlyph(r, 1, codes[r][1]);
    }
    // Paints, lets posted events run and paints again, so that the rectangles are read from a
    // layout that has settled under the new widths and glyphs.
    f.Grab();
    Settle();
    f.Grab();
    int checked = 0;
    for (std::int32_t row = 0; row < 12; ++row) {
        for (int col = 0; col < 6; ++col) {
            QRect rect;
            // A missing rectangle is accepted only for the field without width and for rows after
            // 3, which may lie below the window.
            if (f.ctrl.GetCellRect(col, row, &rect) != 0) {
                EXPECT_TRUE((col == 2 && row == 3) || row > 3) << col << "," << row;
                continue;
            }
            // QRect's bottomRight() is the last pixel inside the rectangle, so both corners must
            // still hit this cell and not its neighbour.
            for (QPoint p : {rect.center(), rect.topLeft(), rect.bottomRight()}) {
                if (p.y() >= f.Window()->height() || p.x() >= f.Window()->width())
                    continue;
                // The start value -9 is no possible answer, whereas -1 is the column reported for
                // the margin. A call that wrote nothing would therefore show up.
                int c = -9, half = -1;
                std::int32_t r = -9;
                QRect found;
                ASSERT_EQ(f.ctrl.CellFromPoint(p.x(), p.y(), &c, &r, &half, &found), 0) << col << "," << row;
                EXPECT_EQ(c, col);
                EXPECT_EQ(r, row);
                EXPECT_EQ(found, rect);
                // The upper half is the header (1) and the lower half the data (0). In a rectangle
                // at top 0 and 48 high, y = 23 gives 1 and y = 24 gives 0.
                EXPECT_EQ(half, p.y() < rect.top() + rect.height() / 2 ? 1 : 0);
            }
            ++checked;
        }
    }
    // Guards against a loop that skips its way to success. Rows 0 to 3 have 24 fields, one of them
    // without width, so at least 23 must have been checked.
    EXPECT_GT(checked, 20);
    // Glyph indentation shifts the fields; wrapped lines start a slot further in.
    QRect plain, indented;
    // Row 1 carries code 1 and row 2 code 4, both at level 0, and code 4 moves the first field 30
    // pixels further right.
    f.ctrl.GetCellRect(0, 1, &plain);
    f.ctrl.GetCellRect(0, 2, &indented);
    EXPECT_EQ(indented.left() - plain.left(), 30);
    int c;
    std::int32_t r;
    int half;
    // x = 10 lies in the row margin, which counts as a hit with column -1. A point left of the
    // window is a miss and returns 1.
    EXPECT_EQ(f.ctrl.CellFromPoint(10, plain.center().y(), &c, &r, &half, nullptr), 0);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(f.ctrl.CellFromPoint(-1, 5, &c, &r, &half, nullptr), 1);
}

// Two fields need 400 pixels and the window has 300, so each line takes a single field. Four
// fields make four lines, 4 * 48 = 192 pixels.
TEST(PacketCtrl, NarrowWindowPutsEveryFieldOnItsOwnLine)
{
    Fixture f(3, 4, 200, QSize(300, 700));
    f.Grab();
    Settle();
    EXPECT_EQ(f.ctrl.GetRowLineCount(0), 4);
    EXPECT_EQ(f.ctrl.GetRowHeight(0), 4 * 48);
    // A hidden row takes no room: the next row is drawn where it would have been.
    f.ctrl.SetLineHeight(1, 0);
    f.Grab();
    Settle();
    QRect rect;
    ASSERT_EQ(f.ctrl.GetCellRect(0, 2, &rect), 0);
    EXPECT_EQ(rect.top(), 4 * 48);
}

TEST(PacketCtrl, KeysAccelerateAndWheelSkipsHiddenRows)
{
    Fixture f(100, 2, 100);
    // The step grows as presses follow each other. With 4, the first three presses move one row
    // and the fourth moves two, which goes through rows 1, 2, 3 and 5.
    f.ctrl.SetKeyAcceleration(4);
    f.ctrl.MoveToCell(0, 0);
    f.Window()->setFocus();
    std::vector<int> steps;
    for (int i = 0; i < 4; ++i) {
        const std::int32_t before = f.ctrl.Info()->currentRow;
        Key(f.Window(), Qt::Key_Down);
        steps.push_back(f.ctrl.Info()->currentRow - before);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 1, 1, 2}));

    // Height 0 hides rows 10 to 12. A delta of -120 is one wheel notch down, and it moves three
    // visible rows from row 9: 13, 14 and 15. Counting hidden rows as well would end at 12.
    f.ctrl.SetLineHeights(10, 3, 0);
    ASSERT_EQ(f.ctrl.SetFirstRow(9), 0);
    QWheelEvent wheel(QPointF(50, 50), f.Window()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.Window(), &wheel);
    EXPECT_EQ(f.ctrl.Info()->firstRow, 15);
    // The arrow keys pass over the hidden rows too.
    f.ctrl.SetKeyAcceleration(0);
    f.ctrl.MoveToCell(0, 9);
    Key(f.Window(), Qt::Key_Down);
    EXPECT_EQ(f.ctrl.Info()->currentRow, 13);
    Key(f.Window(), Qt::Key_Up);
    EXPECT_EQ(f.ctrl.Info()->currentRow, 9);
}

// Above a thousand rows the bar keeps a range of 0 to 1000 and positions are scaled. The middle,
// 500, leads to row 2499, half of the last index 4999 rounded down. With 300 rows there is one
// position per row, so the maximum is 299.
TEST(PacketCtrl, ScrollBarScalesAboveAThousandRows)
{
    Fixture f(5000, 2, 100);
    grid::CPCVScroll* bar = f.ctrl.VScroll();
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 1000);
    // Imitates dragging the thumb. Qt treats a position set while the slider is down as a drag,
    // and letting go emits sliderReleased.
    bar->setSliderDown(true);
    bar->setSliderPosition(500);
    bar->setSliderDown(false);
    EXPECT_EQ(f.ctrl.Info()->firstRow, 2499);
    Fixture small(300, 2, 100);
    EXPECT_EQ(small.ctrl.VScroll()->maximum(), 299);
    // In this mode the range no longer depends on the row count: it is 0 to 2 with the thumb
    // resting in the middle.
    small.ctrl.SetVerticalTracking(2);
    EXPECT_EQ(small.ctrl.VScroll()->maximum(), 2);
    EXPECT_EQ(small.ctrl.VScroll()->value(), 1);
}

// The pixels expected for one glyph code, given for row 0 at level 0; the test moves them right by
// 18 for level 1. Points in clear are checked only for not being the glyph grey.
struct GlyphProbe {
    int code;
    std::vector<QPoint> glyph;   // pixels in the glyph pen's grey
    std::vector<QPoint> black;   // stroke pixels
    std::vector<QPoint> clear;   // pixels that stay background
};

// Black at (4, 21) belongs to the horizontal stroke in the box and black at (7, 18) to the
// vertical one. Code 2 has both and shows a plus, code 3 only the horizontal one and shows a
// minus.
TEST(PacketCtrl, GlyphCodesDrawAtBothLevels)
{
    // Row 0 at the top: T = 0, line 48, gap 5, so B = 43, M = 21; box 12.
    const std::vector<GlyphProbe> probes = {
        {1, {{7, 2}, {7, 40}, {30, 21}}, {}, {{25, 5}}},
        {2, {{1, 15}, {7, 3}, {7, 35}, {20, 21}}, {{4, 21}, {7, 18}}, {{25, 35}}},
        {3, {{1, 15}, {7, 3}, {25, 35}}, {{4, 21}}, {{7, 18}}},
        {4, {{7, 2}, {25, 2}, {25, 40}, {40, 21}}, {}, {}},
        {5, {{7, 2}, {7, 21}, {30, 21}}, {}, {{7, 35}}},
        {6, {{1, 15}, {7, 3}, {20, 21}}, {{7, 18}}, {{7, 35}}},
        {7, {{1, 15}, {25, 35}}, {{4, 21}}, {{7, 35}, {7, 18}}},
        {8, {{7, 2}, {7, 40}, {25, 5}, {40, 21}}, {}, {{25, 35}}},
        {9, {{25, 2}, {25, 40}, {40, 21}}, {}, {{7, 35}}},
        {10, {{25, 5}, {40, 21}}, {}, {{25, 35}, {7, 5}}},
    };
    Fixture f(2, 1, 200);
    f.source.setup = [](int, std::int32_t, CPCCell* cell) { cell->SetText("x"); };
    for (int level = 0; level < 2; ++level) {
        const int shift = level == 0 ? 0 : 18;
        for (const GlyphProbe& probe : probes) {
            // Only one level carries the code at a time and the other is set to 0, so a grey pixel
            // can come only from the level being probed.
            f.ctrl.SetRowGlyph(0, 0, level == 0 ? probe.code : 0);
            f.ctrl.SetRowGlyph(0, 1, level == 1 ? probe.code : 0);
            const QImage image = f.Grab();
            // Leaves a picture of code 3 per level in the build directory for looking at. Whether
            // saving worked is not checked.
            if (probe.code == 3)
                image.save(QDir(QStringLiteral(QB_TEST_BUILD_DIR)).filePath(QStringLiteral("packet-glyph-3-level%1.png").arg(level)));
            for (QPoint p : probe.glyph)
                EXPECT_EQ(image.pixelColor(p + QPoint(shift, 0)).rgb(), kGlyph.rgb()) << "code " << probe.code << " level " << level << " at " << p.x() << "," << p.y();
            for (QPoint p : probe.black)
                EXPECT_EQ(image.pixelColor(p + QPoint(shift, 0)).rgb(), QColor(0, 0, 0).rgb()) << "code " << probe.code << " level " << level << " at " << p.x() << "," << p.y();
            for (QPoint p : probe.clear)
                EXPECT_NE(image.pixelColor(p + QPoint(shift, 0)).rgb(), kGlyph.rgb()) << "code " << probe.code << " level " << level << " at " << p.x() << "," << p.y();
        }
    }
    // Codes 0 and 11 to 15 draw nothing.
    for (int code : {0, 11, 15}) {
        // The scan runs along y = 21, the middle of the line, where codes such as 1, 4 and 5 draw
        // their horizontal stroke.
        f.ctrl.SetRowGlyph(0, 0, code);
        f.ctrl.SetRowGlyph(0, 1, 0);
        const QImage image = f.Grab();
        for (int x = 0; x < 40; ++x)
            ASSERT_NE(image.pixelColor(x, 21).rgb(), kGlyph.rgb()) << code;
    }
}

TEST(PacketCtrl, MarkerLinesBitmapsAndTransparency)
{
    Fixture f(5, 2, 200);
    f.source.setup = [](int, std::int32_t, CPCCell* cell) { cell->SetText("v"); };
    const std::vector<std::pair<int, QColor>> markers = {
        {0, QColor(168, 0, 0)}, {1, QColor(168, 0, 0)}, {2, QColor(0, 168, 168)}, {3, QColor(168, 0, 168)}, {4, QColor(0, 168, 0)}};
    // Markers are tried one by one and removed with -1 afterwards, so that a later one is not
    // compared against pixels an earlier one left on the row.
    for (const auto& [index, color] : markers) {
        f.ctrl.SetMarker(index, 1);
        const QImage image = f.Grab();
        QRect cell;
        ASSERT_EQ(f.ctrl.GetCellRect(1, 1, &cell), 0);
        // Row 1 starts at 48 and the gap of 5 is left out, so the middle is 48 + 43 / 2 = 69. The
        // marker line is two pixels thick and covers 69 and 70.
        const int mid = cell.top() + (48 - 5) / 2;
        EXPECT_EQ(image.pixelColor(cell.center().x(), mid).rgb(), color.rgb()) << index;
        EXPECT_EQ(image.pixelColor(cell.center().x(), mid + 1).rgb(), color.rgb()) << index;
        // The flag sits right-aligned at the margin's edge in the same colour;
        // its magenta corner shows the background.
        EXPECT_EQ(image.pixelColor(60 - 14 + 5, mid - 5 + 3).rgb(), color.rgb()) << index;
        EXPECT_EQ(image.pixelColor(60 - 14, mid - 5).rgb(), QColor(255, 255, 255).rgb()) << index;
        f.ctrl.SetMarker(index, -1);
    }
    const std::string text = "t";
    f.ctrl.ToggleBookmark(2, &text);
    const QImage image = f.Grab();
    bool magenta = false;
    // Row 2 covers y from 96 to 143 and the margin is 60 wide. Magenta is the transparent colour
    // of the bitmaps, so not one pixel of it may reach the screen.
    for (int y = 96; y < 144; ++y)
        for (int x = 0; x < 60; ++x)
            magenta = magenta || image.pixelColor(x, y).rgb() == QColor(255, 0, 255).rgb();
    EXPECT_FALSE(magenta);
}

TEST(PacketCtrl, CheckBoxCyclesAndRespectsReadOnly)
{
    Fixture f(3, 1, 200);
    std::vector<double> values(3, 0);
    // Row 0 carries 0x2000 and is the one whose clicks run through three values, row 1 is
    // read-only and row 2 is a plain box. The numbers come from values, so a cell shows an edit
    // only after sync has copied it there.
    f.source.setup = [&](int, std::int32_t row, CPCCell* cell) {
        cell->SetCellType(2);
        cell->SetCellTypeEx(row == 0 ? 0x2000 : 0);
        cell->SetNumber(values[static_cast<std::size_t>(row)]);
        if (row == 1)
            cell->SetReadOnlyRaw(1);
    };
    f.source.stored.clear();
    struct Capture : grid::CPCDataSource {};
    // Stored values come back on the next fetch.
    auto sync = [&] {
        for (const auto& s : f.source.stored)
            values[static_cast<std::size_t>(s.row)] = s.cell.StoredNumber();
        f.source.stored.clear();
    };
    QRect rect;
    ASSERT_EQ(f.ctrl.GetCellRect(0, 0, &rect), 0);
    // BoxRect looks at the cell as well as the band, so the cell is fetched the way the control
    // sees it.
    CPCCell probe;
    f.ctrl.FetchCell(0, 0, &probe);
    const QRect box = grid::CPCCheckBoxType::BoxRect(grid::CPCCheckBoxType::ValueBand(rect), &probe);
    ASSERT_FALSE(box.isNull());
    for (int i = 0; i < 3; ++i) {
        Mouse(f.Window(), QEvent::MouseButtonPress, box.center());
        Mouse(f.Window(), QEvent::MouseButtonRelease, box.center(), Qt::NoButton);
        sync();
    }
    // Each click sends code 53 with the new value, and after 2 the box returns to 0.
    ASSERT_EQ(f.ctrl.events.size(), 3u);
    EXPECT_EQ(f.ctrl.events[0], std::make_pair(53, 1LL));
    EXPECT_EQ(f.ctrl.events[1], std::make_pair(53, 2LL));
    EXPECT_EQ(f.ctrl.events[2], std::make_pair(53, 0LL));
    // Read-only: neither the click nor the space bar changes it.
    QRect readOnly;
    f.ctrl.GetCellRect(0, 1, &readOnly);
    // The rows have one field of equal width, so the box of row 1 lies at the same place within
    // its cell. Moving the point by the distance between the two tops hits it.
    const QPoint at = box.center() + QPoint(0, readOnly.top() - rect.top());
    Mouse(f.Window(), QEvent::MouseButtonPress, at);
    Mouse(f.Window(), QEvent::MouseButtonRelease, at, Qt::NoButton);
    Key(f.Window(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(f.ctrl.events.size(), 3u);
    EXPECT_TRUE(f.source.stored.empty());
    // A space on an editable box toggles it.
    f.ctrl.MoveToCell(0, 2);
    Key(f.Window(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(f.ctrl.events.size(), 4u);
    // Below 12 pixels of value band there is no box, so nothing to click.
    f.ctrl.SetUniformLineHeight(true);
    f.ctrl.SetDefaultLineHeight(20);
    f.Grab();
    QRect low;
    ASSERT_EQ(f.ctrl.GetCellRect(0, 0, &low), 0);
    EXPECT_TRUE(grid::CPCCheckBoxType::BoxRect(grid::CPCCheckBoxType::ValueBand(low), &probe).isNull());
    const QImage image = f.Grab();
    // Searches the first 15 pixel columns of the band for black, since the box must be missing
    // from the picture as well as from the geometry.
    const QRect value = grid::CPCCheckBoxType::ValueBand(low);
    int dark = 0;
    for (int x = value.left() + 1; x < value.left() + 16; ++x)
        for (int y = value.top(); y <= value.bottom(); ++y)
            dark += image.pixelColor(x, y).rgb() == QColor(0, 0, 0).rgb();
    EXPECT_EQ(dark, 0);
}

TEST(PacketCtrl, SpinButtonsShowOnlyOnTheCurrentCellAndCtrlUpSpins)
{
    Fixture f(2, 2, 200);
    grid::CPCSpinButtonType spin;
    const int index = f.ctrl.RegisterCellType(&spin);
    f.source.setup = [&](int, std::int32_t, CPCCell* cell) {
        cell->SetCellType(index);
        cell->SetCellTypeEx(0x200);
        cell->SetText("5");
    };
    f.ctrl.MoveToCell(0, 0);
    const QImage image = f.Grab();
    QRect current, other;
    f.ctrl.GetCellRect(0, 0, &current);
    f.ctrl.GetCellRect(1, 0, &other);
    const QRect value = grid::CPCCheckBoxType::ValueBand(current);
    // Four pixels into the button strip at the right end of the band and two below its top, which
    // is on the upper button. That is why a click here later gives code 16, the same as Ctrl+Up.
    const QPoint inStrip(value.right() - grid::CPCCellType::ButtonWidth() + 4, value.top() + 2);
    const QColor face = grid::ToQColor(grid::CSystemColors::Current().buttonFace);
    EXPECT_EQ(image.pixelColor(inStrip).rgb(), face.rgb());
    // The same spot in the neighbouring cell. That cell has the same type but is not current, so
    // no button face may show there.
    EXPECT_NE(image.pixelColor(inStrip + QPoint(other.left() - current.left(), 0)).rgb(), face.rgb());
    f.Window()->setFocus();
    Key(f.Window(), Qt::Key_Up, Qt::ControlModifier);
    Key(f.Window(), Qt::Key_Down, Qt::ControlModifier);
    // Control let go again: the application's modifier state is shared with
    // the tests that follow.
    QWidget idle;
    // Goes to a separate widget, so the grid receives no extra key before its events are counted.
    Key(&idle, Qt::Key_unknown);
    ASSERT_EQ(f.ctrl.events.size(), 2u);
    EXPECT_EQ(f.ctrl.events[0].first, 16);
    EXPECT_EQ(f.ctrl.events[1].first, 17);
    // The last event so far was 17 from Ctrl+Down, so a 16 at the end can only come from this
    // click.
    Mouse(f.Window(), QEvent::MouseButtonPress, inStrip);
    Mouse(f.Window(), QEvent::MouseButtonRelease, inStrip, Qt::NoButton);
    EXPECT_EQ(f.ctrl.events.back().first, 16);
}

TEST(PacketCtrl, EllipsisReleasedOutsideSendsNothing)
{
    Fixture f(2, 1, 200);
    grid::CPCEllipsisType ellipsis;
    const int index = f.ctrl.RegisterCellType(&ellipsis);
    f.source.setup = [&](int, std::int32_t, CPCCell* cell) {
        cell->SetCellType(index);
        cell->SetText("file");
    };
    QRect rect;
    f.ctrl.GetCellRect(0, 0, &rect);
    const QRect button = grid::CPCEllipsisType::Button(grid::CPCCheckBoxType::ValueBand(rect));
    // Pressing arms the button, and the place of the release decides. A release 60 pixels left of
    // the cell's centre is off the button and sends nothing; a press and release on it sends code
    // 100 once.
    Mouse(f.Window(), QEvent::MouseButtonPress, button.center());
    Mouse(f.Window(), QEvent::MouseMove, rect.center() - QPoint(60, 0));
    Mouse(f.Window(), QEvent::MouseButtonRelease, rect.center() - QPoint(60, 0), Qt::NoButton);
    EXPECT_TRUE(f.ctrl.events.empty());
    Mouse(f.Window(), QEvent::MouseButtonPress, button.center());
    Mouse(f.Window(), QEvent::MouseButtonRelease, button.center(), Qt::NoButton);
    ASSERT_EQ(f.ctrl.events.size(), 1u);
    EXPECT_EQ(f.ctrl.events[0].first, 100);
}

TEST(PacketCtrl, MemorySourceCellsAndWidths)
{
    CPacketCtrl ctrl;
    ctrl.CreateControl(QRect(0, 0, 600, 300));
    // This test has no Fixture, so it sets the locale itself. The grouping comma in "1,234.5"
    // depends on it.
    grid::CNumberLocale::SetCurrent(grid::CNumberLocale::EnglishUS());
    CPCCell cell;
    cell.SetNumber(1234.5);
    ctrl.StoreCell(0, 0, &cell);
    ctrl.SetRowColumnCount(2, 0);
    ctrl.SetRowCount(1);
    EXPECT_EQ(ctrl.GetCellText(0, 0), "1,234.5");
    EXPECT_EQ(ctrl.SetCellLabelText(1, 0, "Len"), 0);
    EXPECT_EQ(ctrl.GetCellLabelText(1, 0), "Len");
    // The source's figure is not the width on screen: it reports 1024 while the control uses less
    // than 200 for the same column.
    EXPECT_EQ(ctrl.GetSourceColumnWidth(1), 1024);
    EXPECT_GT(ctrl.GetColumnWidth(1, 0), 0);
    EXPECT_LT(ctrl.GetColumnWidth(1, 0), 200);
}

} // namespace

namespace {

// Also logs right-button notifications. The callback carries a pressed flag, and only calls with
// it set are recorded.
class RightRecorder : public Recorder {
public:
    void OnRightButton(int col, std::int32_t row, int pressed, const QRect&, const QPoint&, int) override
    {
        if (pressed)
            rights.push_back({col, row});
    }
    std::vector<std::pair<int, std::int32_t>> rights;
};

// The control must be a RightRecorder, so the setup of Fixture is repeated by hand in the same
// order.
TEST(PacketCtrlInput, RightClickMovesByTheCellStyle)
{
    FixedSource source(5, 3, 150);
    RightRecorder ctrl;
    const int index = ctrl.RegisterDataSource(&source);
    ctrl.SelectDataSource(index);
    ctrl.CreateControl(QRect(0, 0, 640, 400));
    ctrl.LoadFromDataSource(index);
    ctrl.show();
    Settle();
    // The style sits in the top bits from 29 up, and each column gets its own index as style:
    // column 0 has 0, column 1 has 1 and column 2 has 2.
    source.setup = [](int col, std::int32_t row, CPCCell* cell) { cell->SetCellTypeEx(static_cast<std::uint32_t>(col) << 29); };
    ctrl.MoveToCell(0, 0);
    struct Case {
        int col;
        std::int32_t row;
        int expectCol;
        std::int32_t expectRow;
    };
    // Style 0 moves to the cell, 1 to its column, 2 to its row.
    const Case cases[] = {{0, 3, 0, 3}, {1, 1, 1, 3}, {2, 2, 1, 2}};
    // The cases build on each other and must keep their order. The click at (0, 3) moves there;
    // the one at (1, 1) takes only the column, giving (1, 3); the one at (2, 2) takes only the
    // row, giving (1, 2).
    for (const Case& c : cases) {
        QRect rect;
        ASSERT_EQ(ctrl.GetCellRect(c.col, c.row, &rect), 0);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(rect.center()), ctrl.GridWindow()->mapToGlobal(QPointF(rect.center())),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(ctrl.GridWindow(), &press);
        EXPECT_EQ(ctrl.Info()->currentCol, c.expectCol) << c.col;
        EXPECT_EQ(ctrl.Info()->currentRow, c.expectRow) << c.col;
    }
    // Style 3 leaves the current cell but still notifies.
    source.setup = [](int, std::int32_t, CPCCell* cell) { cell->SetCellTypeEx(3u << 29); };
    QRect rect;
    ctrl.GetCellRect(0, 4, &rect);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(rect.center()), ctrl.GridWindow()->mapToGlobal(QPointF(rect.center())),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(ctrl.GridWindow(), &press);
    // Row 2 is left over from the last case above, although the click was on row 4. The
    // notification names the clicked cell and not the current one.
    EXPECT_EQ(ctrl.Info()->currentRow, 2);
    ASSERT_FALSE(ctrl.rights.empty());
    EXPECT_EQ(ctrl.rights.back(), std::make_pair(0, std::int32_t{4}));
}

} // namespace

namespace {

// Keeps events running for a stretch of real time, so that timers can fire. Settle only handles
// what is already pending.
void Wait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        qbtest::PumpEvents(10);
}

TEST(PacketCtrlInput, DraggingBelowTheCellsScrollsUntilRelease)
{
    Fixture f(200, 2, 200);
    QRect first;
    ASSERT_EQ(f.ctrl.GetCellRect(0, 0, &first), 0);
    Mouse(f.Window(), QEvent::MouseButtonPress, first.center());
    QRect third;
    f.ctrl.GetCellRect(0, 2, &third);
    Mouse(f.Window(), QEvent::MouseMove, third.center());
    EXPECT_EQ(f.ctrl.Info()->currentRow, 2);
    // Far below with power 2: (150 / 48 + 1)^2 = 16 rows a pass.
    ASSERT_EQ(f.ctrl.SetDragScrollPower(2), 0);
    const QPoint below(first.center().x(), f.Window()->height() + 150);
    // A single move is sent. What scrolls during the wait must come from the control itself while
    // the button is held.
    Mouse(f.Window(), QEvent::MouseMove, below);
    Wait(300);
    // Read directly before the release with no events handled in between, so a different row after
    // the second wait would mean that scrolling went on.
    const std::int32_t reached = f.ctrl.Info()->currentRow;
    EXPECT_GT(reached, 2);
    EXPECT_GT(f.ctrl.Info()->firstRow, 0);
    Mouse(f.Window(), QEvent::MouseButtonRelease, below, Qt::NoButton);
    Wait(450);
    EXPECT_EQ(f.ctrl.Info()->currentRow, reached);
}

} // namespace

namespace {

// Gives five more rows each time a move or the painter goes past the end, up to 40.
class GrowingSource : public FixedSource {
public:
    // The growing count lives in rows, and both row queries are overridden to use it. The 3 passed
    // to the base class does not change.
    GrowingSource() : FixedSource(3, 2, 150) {}
    std::int32_t GetRowCount() override { return rows; }
    int GetRowColumnCount(std::int32_t row) override { return row >= 0 && row < rows ? 2 : 0; }
    // Reports 5 new rows while the count is below 40 and 0 after that, which tells the caller to
    // stop asking. found is set before rows grows, because it depends on the old count.
    int OnEndOfRows(std::int32_t count, std::int32_t past, std::int32_t* found) override
    {
        ++asked;
        *found = rows < 40 ? 5 : 0;
        rows = std::min(rows + 5, 40);
        return 0;
    }
    std::int32_t rows = 3;
    int asked = 0;
};

TEST(PacketCtrlInput, RowsPastTheEndAreOfferedToTheSource)
{
    GrowingSource source;
    CPacketCtrl ctrl;
    const int index = ctrl.RegisterDataSource(&source);
    ctrl.SelectDataSource(index);
    ctrl.CreateControl(QRect(0, 0, 640, 400));
    ctrl.LoadFromDataSource(index);
    ctrl.show();
    Settle();
    // The painter asked until the window was full: 8 rows of 48 pixels fit.
    EXPECT_GT(source.asked, 0);
    // 400 pixels hold 8 rows and part of a ninth, so at least 9 must exist. Staying under 40 shows
    // that the painter stops once the window is full instead of emptying the source.
    EXPECT_GE(ctrl.GetRowCount(), 9);
    EXPECT_LT(ctrl.GetRowCount(), 40);
    const std::int32_t before = ctrl.GetRowCount();
    // The last index is before - 1, so this row does not exist yet and the move has to ask the
    // source. With 13 rows, moving to row 15 raises the count to 18.
    EXPECT_EQ(ctrl.MoveToRow(before + 2), 0);
    EXPECT_EQ(ctrl.GetRowCount(), before + 5);
    EXPECT_EQ(ctrl.Info()->currentRow, before + 2);
}

} // namespace

namespace {

TEST(PacketCtrlInput, AttachTakesThePlaceholdersSlotAndFont)
{
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* placeholder = new QWidget;
    layout->addWidget(placeholder);
    QFont font = dialog.font();
    // The size is set on the dialog and not on the control, so finding 17 in the control's default
    // font later shows that it was taken over.
    font.setPointSize(17);
    dialog.setFont(font);
    auto* ctrl = new CPacketCtrl;
    // Here 1 means success and 0 failure, the reverse of the methods that return 0 when all went
    // well.
    EXPECT_EQ(ctrl->AttachToDialogItem(nullptr), 0);
    ASSERT_EQ(ctrl->AttachToDialogItem(placeholder), 1);
    // The control becomes a child of the dialog, which then deletes it. The placeholder leaves the
    // layout but is not destroyed, so the test deletes it at the end.
    EXPECT_EQ(ctrl->parentWidget(), &dialog);
    EXPECT_GE(layout->indexOf(ctrl), 0);
    EXPECT_LT(layout->indexOf(placeholder), 0);
    ASSERT_NE(ctrl->DefaultFont(), nullptr);
    EXPECT_EQ(ctrl->DefaultFont()->pointSize(), 17);
    // Attaching also creates the control; CreateControl is not called here.
    EXPECT_EQ(ctrl->Info()->created, 1);
    delete placeholder;
}

} // namespace
