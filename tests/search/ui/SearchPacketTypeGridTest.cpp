// The packet-type page's check-box grid offscreen: a partly checked heading
// double-clicked checks every enabled cell and unchecks them again, the
// space key toggles the current cell and its heading, disabled types stay,
// and every change is reported with code -151.

#include "search/CPacketTypeStates.h"
#include "search/SearchPacketRules.h"
#include "search/ui/CSearchPacketTypeGrid.h"
#include "uikit/GridCell.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using searchpacket::CPacketTypeStates;

namespace {

struct Fixture {
    Fixture()
    {
        grid.resize(400, 300);
        grid.show();
        // TLP: MRd checked, MWr unchecked, Cpl disabled (no packets); DLLP empty.
        searchpacket::PacketTypeLayout layout;
        layout.headings = {"TLP (7)", "DLLP"};
        layout.cells = {{"MRd (5)", "MWr (2)", "Cpl"}, {"Ack", "", ""}};
        CPacketTypeStates s;
        s.Resize(2, 3);
        s.PutPicture(0, 0, 2);
        s.PutPicture(0, 1, 1);
        s.PutPicture(0, 2, 7);
        s.PutPicture(0, -1, 3);
        s.PutPicture(1, 0, 7);
        s.PutPicture(1, -1, 7);
        grid.Fill(layout, s);
        QObject::connect(&grid, &CSearchPacketTypeGrid::cellStateChanged,
                         [this](int id, int code, int col, int row, int state) {
                             EXPECT_EQ(id, 1218);
                             EXPECT_EQ(code, -151);
                             notices.push_back({col, row, state});
                         });
    }
    void DoubleClick(int col, int row)
    {
        QRect rect;
        ASSERT_EQ(grid.GetCellRect(col, row, &rect), 0);
        const QPointF at(rect.center());
        QMouseEvent event(QEvent::MouseButtonDblClick, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &event);
    }
    std::vector<int> Column0() const
    {
        return {grid.GetCellState(0, -1), grid.GetCellState(0, 0), grid.GetCellState(0, 1), grid.GetCellState(0, 2)};
    }
    CSearchPacketTypeGrid grid;
    std::vector<CPacketTypeStates::Notice> notices;
};

} // namespace

TEST(SearchPacketTypeGrid, HeadingDoubleClickChecksThenUnchecksEnabledCells)
{
    Fixture f;
    f.DoubleClick(0, -1);
    EXPECT_EQ(f.Column0(), (std::vector<int>{2, 2, 2, 7}));
    ASSERT_EQ(f.notices.size(), 2u);   // the heading and MWr
    EXPECT_EQ(f.notices[1].row, 1);
    f.DoubleClick(0, -1);
    EXPECT_EQ(f.Column0(), (std::vector<int>{1, 1, 1, 7}));
    // A disabled heading and a disabled cell do not change.
    f.notices.clear();
    f.DoubleClick(1, -1);
    f.DoubleClick(0, 2);
    EXPECT_TRUE(f.notices.empty());
    EXPECT_EQ(f.grid.GetCellState(1, 0), 7);
    // The pictures follow the states.
    uikit::GridCell cell;
    f.grid.GetCell(0, 0, &cell);
    ASSERT_NE(cell.GetBitmap(), nullptr);
    EXPECT_EQ(cell.GetBitmap()->toImage(), CSearchPacketTypeGrid::StatePicture(1).toImage());
}

TEST(SearchPacketTypeGrid, SpaceTogglesCurrentCellAndHeading)
{
    Fixture f;
    f.grid.GotoCell(0, 1);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&f.grid, &space);
    EXPECT_EQ(f.Column0(), (std::vector<int>{2, 2, 2, 7}));
    QApplication::sendEvent(&f.grid, &space);
    EXPECT_EQ(f.Column0(), (std::vector<int>{3, 2, 1, 7}));
    // The current cell never moves onto an empty cell.
    f.grid.GotoCell(1, 1);
    EXPECT_NE(f.grid.GetCurrentCol() * 10 + f.grid.GetCurrentRow(), 11);
}

TEST(SearchPacketTypeGrid, RowHeightFitsFontAndClearEmpties)
{
    Fixture f;
    QFont big = f.grid.font();
    big.setPointSize(30);
    f.grid.setFont(big);
    f.grid.FitRowHeightToFont();
    EXPECT_EQ(f.grid.GetDefRowHeight(), QFontMetrics(big).height() + 4);
    f.grid.Clear();
    EXPECT_EQ(f.grid.GetNumberCols(), 0);
    EXPECT_EQ(f.grid.GetNumberRows(), 0);
    EXPECT_EQ(f.grid.GetCellState(0, 0), 0);
}

namespace {

// Where the grid painted the box of a cell: the columns and rows of the
// cell's image holding a straight line of 11 pixels or more in the box's
// border colours (the text's antialiased greys make no such lines).
QRect PaintedBox(CSearchPacketTypeGrid& grid, int col, int row)
{
    QRect cell;
    if (grid.GetCellRect(col, row, &cell) != 0)
        return {};
    const QImage image = grid.viewport()->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    auto border = [&](int x, int y) {
        const QColor c = image.pixelColor(int(x * scale), int(y * scale));
        return c == QColor(0x40, 0x40, 0x40) || c == QColor(0xA0, 0xA0, 0xA0);
    };
    auto longestRun = [&](int from, int to, const auto& at) {
        int best = 0, run = 0;
        for (int i = from; i <= to; ++i) {
            run = at(i) ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    };
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = cell.left(); x <= cell.right(); ++x)
        if (longestRun(cell.top(), cell.bottom(), [&](int y) { return border(x, y); }) >= 11) {
            if (left < 0)
                left = x;
            right = x;
        }
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        if (longestRun(cell.left(), cell.right(), [&](int x) { return border(x, y); }) >= 11) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    if (left < 0 || top < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

TEST(SearchPacketTypeGrid, ClickOnTheBoxTogglesAndOnTheTextDoesNot)
{
    Fixture f;
    // MWr (unchecked): a click on its box ticks it, a second clears it.
    const QRect box = PaintedBox(f.grid, 0, 1);
    ASSERT_FALSE(box.isEmpty());
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    EXPECT_EQ(f.grid.GetCellState(0, 1), 2);
    ASSERT_EQ(f.notices.size(), 2u) << "MWr and the heading, now all checked";
    EXPECT_EQ(f.grid.GetCellState(0, -1), 2);
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    EXPECT_EQ(f.grid.GetCellState(0, 1), 1);
    // A click on the name only selects the cell.
    QRect cell;
    ASSERT_EQ(f.grid.GetCellRect(0, 1, &cell), 0);
    f.notices.clear();
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(box.right() + 12, box.center().y()));
    EXPECT_TRUE(f.notices.empty());
    EXPECT_EQ(f.grid.GetCellState(0, 1), 1);
    // The heading's box toggles its column; a disabled cell's box stays.
    const QRect heading = PaintedBox(f.grid, 0, -1);
    ASSERT_FALSE(heading.isEmpty());
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::NoModifier, heading.center());
    EXPECT_EQ(f.Column0(), (std::vector<int>{2, 2, 2, 7}));
    const QRect disabled = PaintedBox(f.grid, 0, 2);
    ASSERT_FALSE(disabled.isEmpty());
    f.notices.clear();
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::NoModifier, disabled.center());
    EXPECT_TRUE(f.notices.empty());
}
