// The kit grid's "..." cell: a press and a release on its button, or Enter,
// report 100 to the grid; a release off the button, a click on the text or
// another key report nothing; the button widens the cell's best size and
// the text beside it still edits.
#include "uikit/GridCell.h"
#include "uikit/GridCtrl.h"
#include "uikit/GridEllipsisType.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

class ButtonGrid : public uikit::GridCtrl {
public:
    ButtonGrid()
    {
        ellipsis = AddCellType(&type);
        SetNumberCols(2);
        SetNumberRows(3);
        SetColWidth(0, 160);
        SetColWidth(1, 160);
        for (std::int32_t row = 0; row < 3; ++row) {
            uikit::GridCell cell;
            cell.SetText(QStringLiteral("value %1").arg(row));
            cell.SetCellType(ellipsis);
            SetCell(1, row, cell);
            QuickSetText(0, row, QStringLiteral("plain"));
        }
        resize(400, 200);
    }
    int OnCellTypeNotify(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& param) override
    {
        notes.push_back({typeIndex, col, row, code});
        return 1;
    }
    QPoint ButtonCentre(int col, std::int32_t row) const
    {
        QRect rect;
        GetCellRect(col, row, &rect);
        return uikit::GridEllipsisType::ButtonRect(rect).center();
    }
    struct Note {
        int type, col;
        std::int32_t row;
        int code;
        bool operator==(const Note&) const = default;
    };
    uikit::GridEllipsisType type;
    int ellipsis = -1;
    std::vector<Note> notes;
};

TEST(GridEllipsis, PressAndReleaseOnTheButtonReportsIt)
{
    ButtonGrid grid;
    const QPoint button = grid.ButtonCentre(1, 1);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, button);
    EXPECT_TRUE(grid.notes.empty());   // only the release reports
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, button);
    ASSERT_EQ(grid.notes.size(), 1u);
    EXPECT_EQ(grid.notes[0], (ButtonGrid::Note{grid.ellipsis, 1, 1, uikit::GridEllipsisType::kNotifyButton}));
    EXPECT_EQ(uikit::GridEllipsisType::kNotifyButton, 100);

    // Pressed on the button, released on the text of the same cell or on
    // another cell's button: nothing.
    grid.notes.clear();
    QRect rect;
    grid.GetCellRect(1, 2, &rect);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, grid.ButtonCentre(1, 2));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, grid.ButtonCentre(1, 2));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, grid.ButtonCentre(1, 0));
    // A click on the text beside the button.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
    EXPECT_TRUE(grid.notes.empty());
}

TEST(GridEllipsis, EnterReportsOtherKeysDoNot)
{
    ButtonGrid grid;
    grid.GotoCell(1, 0);
    QTest::keyClick(&grid, Qt::Key_Space);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_TRUE(grid.notes.empty());
    EXPECT_EQ(grid.GetCurrentRow(), 1);
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_EQ(grid.notes.size(), 1u);
    EXPECT_EQ(grid.notes[0], (ButtonGrid::Note{grid.ellipsis, 1, 1, uikit::GridEllipsisType::kNotifyButton}));
    EXPECT_FALSE(grid.IsEditing());   // Enter is the button's here, not the edit's
    // A plain cell's Enter still edits.
    grid.GotoCell(0, 1);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_TRUE(grid.IsEditing());
}

TEST(GridEllipsis, ButtonWidensTheBestSizeAndIsDrawn)
{
    ButtonGrid grid;
    uikit::GridCell cell;
    cell.SetText(QStringLiteral("value 0"));
    uikit::GridCellType plain;   // measured as the grid's own types are
    plain.Bind(&grid, 0);
    const QFontMetrics metrics(grid.font());
    EXPECT_EQ(grid.type.GetBestSize(metrics, &cell).width(),
              plain.GetBestSize(metrics, &cell).width() + uikit::GridCellType::ButtonWidth());
    const QRect cellRect(0, 0, 160, 24);
    const QRect button = uikit::GridEllipsisType::ButtonRect(cellRect);
    EXPECT_EQ(button.right(), cellRect.right());
    EXPECT_EQ(button.width(), uikit::GridCellType::ButtonWidth());
    // The three dots are black on the button face.
    QImage image(160, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        grid.type.OnDraw(&painter, cellRect, 1, 0, &cell, false, false);
    }
    int black = 0;
    for (int x = button.left(); x <= button.right(); ++x)
        for (int y = 0; y < 24; ++y)
            if (image.pixel(x, y) == qRgb(0, 0, 0)) ++black;
    EXPECT_GE(black, 12);
    // A cell narrower than the button keeps a pixel of its own.
    EXPECT_LE(uikit::GridEllipsisType::ButtonRect(QRect(0, 0, 6, 20)).width(), 5);
}

} // namespace
