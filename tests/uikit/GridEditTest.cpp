// The kit grid's in-cell edit: keys that end it and continue in another
// cell, and a refused finish, through the widgets on the offscreen platform.
#include "uikit/GridCell.h"
#include "uikit/GridCtrl.h"
#include "support/WidgetImage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using uikit::GridCell;
using uikit::GridCtrl;

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
    if (mods != Qt::NoModifier) {
        // The application keeps the last key press's modifiers: let go.
        QWidget idle;
        QKeyEvent plain(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
        QApplication::sendEvent(&idle, &plain);
    }
}

class EditGrid : public GridCtrl {
public:
    int OnEditFinish(int col, std::int32_t row, QLineEdit* edit, const QString& text, bool cancelled) override
    {
        ++finishes;
        return cancelled || text != QStringLiteral("refuse");
    }
    int finishes = 0;
};

struct Fixture {
    Fixture()
    {
        grid.resize(500, 300);
        grid.SetNumberCols(4);
        grid.SetNumberRows(3);
        grid.show();
        grid.activateWindow();
        Settle();
    }
    QLineEdit* Edit() { return grid.findChild<QLineEdit*>(); }
    QString Text(int col, std::int32_t row)
    {
        GridCell cell;
        grid.GetCell(col, row, &cell);
        return cell.GetText();
    }
    EditGrid grid;
};

TEST(GridEdit, KeysEndTheEditAndContinueInTheNextCell)
{
    struct Case {
        int col, row, key;
        Qt::KeyboardModifiers mods;
        bool hideColumn2;
        bool continues;
        int nextCol, nextRow;
    };
    const Case cases[] = {
        {1, 1, Qt::Key_Tab, Qt::NoModifier, false, true, 2, 1},
        {1, 1, Qt::Key_Tab, Qt::NoModifier, true, true, 3, 1},        // hidden column skipped
        {3, 1, Qt::Key_Tab, Qt::NoModifier, false, true, 0, 2},       // past the last column
        {3, 2, Qt::Key_Tab, Qt::NoModifier, false, false, 0, 0},      // past the last cell
        {2, 1, Qt::Key_Backtab, Qt::ShiftModifier, false, true, 1, 1},
        {0, 1, Qt::Key_Backtab, Qt::ShiftModifier, false, true, 3, 0},
        {1, 1, Qt::Key_Return, Qt::NoModifier, false, true, 2, 1},    // Enter: the next column
        {3, 0, Qt::Key_Enter, Qt::NoModifier, false, true, 0, 1},
        {1, 1, Qt::Key_Down, Qt::NoModifier, false, true, 1, 2},
        {1, 1, Qt::Key_Up, Qt::NoModifier, false, true, 1, 0},
        {1, 0, Qt::Key_Up, Qt::NoModifier, false, false, 0, 0},
        {1, 2, Qt::Key_Down, Qt::NoModifier, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row << " key " << c.key);
        Fixture f;
        if (c.hideColumn2)
            f.grid.SetColWidth(2, 0);
        ASSERT_EQ(f.grid.GotoCell(c.col, c.row), 0);
        ASSERT_EQ(f.grid.StartEdit(), 0);
        QLineEdit* edit = f.Edit();
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("typed"));
        Key(edit, c.key, c.mods);
        EXPECT_EQ(f.Text(c.col, c.row), QStringLiteral("typed"));
        EXPECT_EQ(f.grid.IsEditing(), c.continues);
        if (c.continues) {
            EXPECT_EQ(f.grid.GetCurrentCol(), c.nextCol);
            EXPECT_EQ(f.grid.GetCurrentRow(), c.nextRow);
            EXPECT_TRUE(edit->isVisible());
            EXPECT_TRUE(edit->hasFocus());
            Key(edit, Qt::Key_Escape);
            EXPECT_FALSE(f.grid.IsEditing());
        } else {
            EXPECT_EQ(f.grid.GetCurrentCol(), c.col);
            EXPECT_EQ(f.grid.GetCurrentRow(), c.row);
            EXPECT_TRUE(f.grid.hasFocus());
        }
    }
}

TEST(GridEdit, ARefusedFinishKeepsTheEditOpenAndTakesTheFocusBack)
{
    Fixture f;
    f.grid.GotoCell(1, 1);
    ASSERT_EQ(f.grid.StartEdit(), 0);
    QLineEdit* edit = f.Edit();
    edit->setText(QStringLiteral("refuse"));
    Key(edit, Qt::Key_Tab);
    EXPECT_TRUE(f.grid.IsEditing());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(f.grid.GetCurrentCol(), 1);
    // The focus leaves: refused, the edit takes it back.
    f.grid.setFocus();
    Settle();
    EXPECT_TRUE(f.grid.IsEditing());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("refuse"));
    // A click on another cell is refused too: the cell stays current.
    QRect rect;
    f.grid.GetCellRect(3, 2, &rect);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(rect.center()), f.grid.viewport()->mapToGlobal(QPointF(rect.center())),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.grid.viewport(), &press);
    EXPECT_TRUE(f.grid.IsEditing());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(f.grid.GetCurrentCol(), 1);
    EXPECT_EQ(f.grid.GetCurrentRow(), 1);
    // Accepted: the focus goes to the grid, the text into the cell.
    edit->setText(QStringLiteral("fine"));
    f.grid.setFocus();
    Settle();
    EXPECT_FALSE(f.grid.IsEditing());
    EXPECT_EQ(f.Text(1, 1), QStringLiteral("fine"));
    EXPECT_TRUE(f.grid.hasFocus());
}

} // namespace

// ---- marking cell types ---------------------------------------------------------

#include "uikit/GridMarkedTypes.h"

#include <QImage>
#include <QListWidget>

namespace {

TEST(GridMarkedTypes, BehaveAsTheirBaseTypesAndAreToldApartByType)
{
    uikit::CUGBinDropListType bin;
    uikit::CUGHexDropListType hexList;
    uikit::CUGHexType hex;
    Fixture f;
    f.grid.SetNumberCols(5);
    f.grid.SetNumberRows(2);
    const int binIndex = f.grid.AddCellType(&bin);
    const int hexListIndex = f.grid.AddCellType(&hexList);
    const int hexIndex = f.grid.AddCellType(&hex);
    // Row 0: drop list, binary list, hex list, hex cell, normal cell; every
    // cell the same text and choices.
    const int types[] = {GridCtrl::kTypeDropList, binIndex, hexListIndex, hexIndex, GridCtrl::kTypeNormal};
    for (int col = 0; col < 5; ++col) {
        GridCell cell;
        f.grid.GetCell(col, 0, &cell);
        cell.SetCellType(types[col]);
        cell.SetText(QStringLiteral("1F"));
        cell.SetLabelText(QStringLiteral("0F\n1F\n"));
        f.grid.SetCell(col, 0, cell);
    }
    f.grid.GotoCell(0, 1);
    Settle();
    const QImage image = qbtest::WidgetImage(*f.grid.viewport());
    auto cellImage = [&](int col) {
        QRect rect;
        f.grid.GetCellRect(col, 0, &rect);
        return image.copy(rect);
    };
    EXPECT_EQ(cellImage(1), cellImage(0)) << "a binary list draws as a drop list";
    EXPECT_EQ(cellImage(2), cellImage(0)) << "a hex list draws as a drop list";
    EXPECT_EQ(cellImage(3), cellImage(4)) << "a hex cell draws as a normal cell";
    EXPECT_NE(cellImage(0), cellImage(4));

    // The lists open on their button like the drop list.
    for (int col : {1, 2}) {
        QRect rect;
        f.grid.GetCellRect(col, 0, &rect);
        const QPoint button(rect.right() - 3, rect.center().y());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(button), f.grid.viewport()->mapToGlobal(QPointF(button)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.grid.viewport(), &press);
        auto* type = static_cast<uikit::GridDropListType*>(f.grid.GetCellType(types[col]));
        ASSERT_NE(type->List(), nullptr) << col;
        EXPECT_EQ(type->List()->count(), 2);
    }
    // A hex cell edits like a normal one.
    f.grid.GotoCell(3, 0);
    EXPECT_EQ(f.grid.StartEdit(), 0);
    Key(f.Edit(), Qt::Key_Escape);

    struct Kind {
        int index;
        bool bin, hexList, hexCell;
    };
    for (const Kind& k : {Kind{GridCtrl::kTypeDropList, false, false, false}, Kind{binIndex, true, false, false},
                          Kind{hexListIndex, false, true, false}, Kind{hexIndex, false, false, true},
                          Kind{GridCtrl::kTypeNormal, false, false, false}}) {
        const uikit::GridCellType* type = f.grid.GetCellType(k.index);
        EXPECT_EQ(uikit::IsBinDropList(type), k.bin) << k.index;
        EXPECT_EQ(uikit::IsHexDropList(type), k.hexList) << k.index;
        EXPECT_EQ(uikit::IsHexCell(type), k.hexCell) << k.index;
    }
}

} // namespace
