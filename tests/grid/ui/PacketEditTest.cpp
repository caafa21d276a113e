// Packet grid moves, selection and in-cell editing through the widgets on
// the offscreen platform, over the built-in memory source.
#include "grid/CNumberLocale.h"
#include "grid/CPCCell.h"
#include "grid/CPCMultiSelect.h"
#include "grid/ui/CPCDropListType.h"
#include "grid/ui/CPCEdit.h"
#include "grid/ui/CPCLstBox.h"
#include "grid/ui/CPCGrid.h"
#include "grid/ui/CPCMaskedEdit.h"
#include "grid/ui/CPacketCtrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using grid::CPacketCtrl;
using grid::CPCCell;

class EditCtrl : public CPacketCtrl {
public:
    int CanMoveTo(int oc, std::int32_t orow, int nc, std::int32_t nrow) override { return allowMove ? 1 : 0; }
    int CanScrollTo(int oc, std::int32_t orow, int nc, std::int32_t nrow) override { return allowScroll ? 1 : 0; }
    int OnEndEdit(int col, std::int32_t row, grid::CPCEditBase* edit, const std::string& text, int* cancel) override
    {
        ++endEdits;
        return allowFinish ? 1 : 0;
    }
    int OnCellTypeEvent(int type, int col, std::int32_t row, int code, const uikit::CellTypeParam& parameter) override
    {
        codes.push_back(code);
        heard.push_back({code, parameter.Number(), parameter.Text() ? *parameter.Text() : QStringLiteral("(none)"),
                         parameter.Choices() ? parameter.Choices()->join(QLatin1Char('|')) : QStringLiteral("(none)")});
        if (parameter.Choices() && changeChoices)
            changeChoices(*parameter.Choices());
        if (code == grid::CPCLstBox::kNotifyChoiceText && onChoiceText)
            return onChoiceText(col, row);
        return 1;
    }
    // What each notification carried: its number, its text and its choices.
    struct Heard {
        int code;
        long long number;
        QString text;
        QString choices;
        bool operator==(const Heard&) const = default;
    };
    std::vector<int> codes;
    std::vector<Heard> heard;
    std::function<void(QStringList&)> changeChoices;
    std::function<int(int, std::int32_t)> onChoiceText;
    bool allowMove = true, allowScroll = true, allowFinish = true;
    int endEdits = 0;
};

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
}

void Type(QWidget* w, const std::string& text)
{
    for (char c : text)
        Key(w, 0, Qt::NoModifier, QString(QChar(c)));
}

void Click(QWidget* w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, mods);
        QApplication::sendEvent(w, &event);
    }
}

// rows × columns cells of the memory source, labels "Lc" and texts "c.r".
struct Fixture {
    Fixture(std::int32_t rows, int columns, QSize size = QSize(900, 500))
    {
        grid::CNumberLocale::SetCurrent(grid::CNumberLocale::EnglishUS());
        ctrl.CreateControl(QRect(QPoint(0, 0), size));
        ctrl.SetRowCount(rows);
        for (std::int32_t r = 0; r < rows; ++r) {
            ctrl.SetRowColumnCount(columns, r);
            for (int c = 0; c < columns; ++c) {
                ctrl.SetCellLabelText(c, r, "L" + std::to_string(c));
                ctrl.SetCellText(c, r, std::to_string(c) + "." + std::to_string(r));
            }
        }
        ctrl.show();
        ctrl.activateWindow();
        Settle();
        ctrl.MoveToCell(0, 0);
    }
    QPoint CellCentre(int col, std::int32_t row)
    {
        QRect rect;
        ctrl.GetCellRect(col, row, &rect);
        return rect.center();
    }
    grid::CPCGridInfo& In() { return *ctrl.Info(); }
    EditCtrl ctrl;
};

TEST(PacketNavigation, MovesAtTheEdgesAndRefusals)
{
    Fixture f(6, 4);
    f.ctrl.SetRowColumnCount(2, 3);
    // One down from the last shown row: nothing to go to.
    f.ctrl.SetLineHeight(5, 0);
    ASSERT_EQ(f.ctrl.MoveToCell(1, 4), 0);
    EXPECT_EQ(f.ctrl.StepRow(1), 2);
    EXPECT_EQ(f.In().currentRow, 4);
    // Past the end, the source adds nothing and the target is already last.
    ASSERT_EQ(f.ctrl.MoveToRow(5), 0);
    EXPECT_EQ(f.ctrl.MoveToRow(9), 1);
    EXPECT_EQ(f.In().currentRow, 5);
    // A short row: the column lands on its last field.
    ASSERT_EQ(f.ctrl.MoveToCell(3, 2), 0);
    ASSERT_EQ(f.ctrl.MoveToRow(3), 0);
    EXPECT_EQ(f.ctrl.MoveToColumn(3), 0);
    EXPECT_EQ(f.In().currentCol, 1);
    // Refusals leave everything as it was.
    f.ctrl.allowMove = false;
    EXPECT_EQ(f.ctrl.MoveToCell(0, 1), 2);
    EXPECT_EQ(f.ctrl.MoveToRow(1), 2);
    EXPECT_EQ(f.In().currentCol, 1);
    EXPECT_EQ(f.In().currentRow, 3);
    f.ctrl.allowMove = true;
    f.ctrl.allowScroll = false;
    EXPECT_EQ(f.ctrl.SetFirstRow(2), 2);
    EXPECT_EQ(f.In().firstRow, 0);
}

TEST(PacketNavigation, RefusedScrollKeepsTheCellOutsideTheView)
{
    Fixture f(200, 2, QSize(400, 300));
    f.ctrl.allowScroll = false;
    EXPECT_EQ(f.ctrl.MoveToCell(0, 150), 2);
    EXPECT_EQ(f.In().currentRow, 0);
    EXPECT_EQ(f.In().firstRow, 0);
    f.ctrl.allowScroll = true;
    EXPECT_EQ(f.ctrl.MoveToCell(0, 150), 0);
    EXPECT_GT(f.In().firstRow, 0);
}

TEST(PacketEdit, CheckBoxAndReadOnlyCellsOpenNoEditor)
{
    Fixture f(3, 3);
    CPCCell cell;
    f.ctrl.FetchSourceCell(1, 1, &cell);
    cell.SetCellType(2);
    f.ctrl.StoreCell(1, 1, &cell);
    EXPECT_EQ(f.ctrl.StartEdit(1, 1), 1);
    EXPECT_FALSE(f.ctrl.IsEditing());
    EXPECT_TRUE(f.ctrl.OrdinaryEdit()->isHidden());
    f.ctrl.FetchSourceCell(2, 1, &cell);
    cell.SetReadOnlyRaw(1);
    f.ctrl.StoreCell(2, 1, &cell);
    EXPECT_EQ(f.ctrl.StartEdit(2, 1), 1);
    EXPECT_FALSE(f.ctrl.IsEditing());
    EXPECT_EQ(f.ctrl.StartEdit(-1, 1), 1);
    EXPECT_FALSE(f.ctrl.IsEditing());
}

TEST(PacketEdit, EditorSitsOverTheLowerHalfAndWritesTheText)
{
    Fixture f(3, 3);
    ASSERT_EQ(f.ctrl.StartEdit(1, 2, 'z'), 0);
    EXPECT_EQ(f.ctrl.StartEdit(1, 2), 1); // already open
    grid::CPCEditBase* edit = f.ctrl.EditWindow();
    ASSERT_EQ(edit, f.ctrl.OrdinaryEdit());
    EXPECT_TRUE(edit->isVisible());
    QRect rect;
    f.ctrl.GetCellRect(1, 2, &rect);
    EXPECT_GT(edit->geometry().top(), rect.top() + rect.height() / 2);
    EXPECT_LE(edit->geometry().bottom(), rect.bottom());
    // The key replaced the selected text.
    EXPECT_EQ(edit->text().toStdString(), "z");
    Type(edit, "ap");
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(f.ctrl.GetCellText(1, 2), "zap");
    // Enter continues in the next row (wrapping to row 0 from the last).
    ASSERT_TRUE(f.ctrl.IsEditing());
    EXPECT_EQ(f.In().editRow, 0);
    EXPECT_EQ(f.In().editCol, 1);
    EXPECT_EQ(edit->text().toStdString(), "1.0");
    Key(edit, Qt::Key_Escape);
    EXPECT_FALSE(f.ctrl.IsEditing());
    EXPECT_TRUE(edit->isHidden());
    EXPECT_EQ(edit->geometry(), QRect(-1, -1, 0, 0));
}

TEST(PacketEdit, EscapeKeepsTheCellTabWrapsDownWraps)
{
    Fixture f(3, 4);
    ASSERT_EQ(f.ctrl.StartEdit(2, 1), 0);
    grid::CPCEditBase* edit = f.ctrl.EditWindow();
    Type(edit, "changed");
    Key(edit, Qt::Key_Escape);
    EXPECT_EQ(f.ctrl.GetCellText(2, 1), "2.1");
    EXPECT_FALSE(f.ctrl.IsEditing());
    // Tab on the last field continues in field 0 of the same row.
    ASSERT_EQ(f.ctrl.StartEdit(3, 1), 0);
    Key(f.ctrl.EditWindow(), Qt::Key_Tab);
    ASSERT_TRUE(f.ctrl.IsEditing());
    EXPECT_EQ(f.In().editCol, 0);
    EXPECT_EQ(f.In().editRow, 1);
    // Shift+Tab on field 0 goes to the last field.
    Key(f.ctrl.EditWindow(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.In().editCol, 3);
    Key(f.ctrl.EditWindow(), Qt::Key_Escape);
    // Down on the last row continues in row 0; Up on row 0 in the last row.
    ASSERT_EQ(f.ctrl.StartEdit(1, 2), 0);
    Key(f.ctrl.EditWindow(), Qt::Key_Down);
    EXPECT_EQ(f.In().editRow, 0);
    Key(f.ctrl.EditWindow(), Qt::Key_Up);
    EXPECT_EQ(f.In().editRow, 2);
    Key(f.ctrl.EditWindow(), Qt::Key_Escape);
    EXPECT_FALSE(f.ctrl.IsEditing());
}

TEST(PacketEdit, RefusedFinishKeepsTheEditorOpenAndFocused)
{
    Fixture f(3, 3);
    ASSERT_EQ(f.ctrl.StartEdit(1, 1), 0);
    grid::CPCEditBase* edit = f.ctrl.EditWindow();
    Type(edit, "new");
    f.ctrl.allowFinish = false;
    Key(edit, Qt::Key_Return);
    EXPECT_TRUE(f.ctrl.IsEditing());
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text().toStdString(), "new");
    EXPECT_EQ(f.ctrl.GetCellText(1, 1), "1.1");
    EXPECT_EQ(f.In().currentCol, 1);
    EXPECT_EQ(f.In().currentRow, 1);
    // Losing the focus while refused: the edit takes it back.
    f.ctrl.GridWindow()->setFocus();
    Settle();
    EXPECT_TRUE(f.ctrl.IsEditing());
    EXPECT_TRUE(edit->hasFocus());
    f.ctrl.allowFinish = true;
    // Moving the focus away finishes the edit like a key.
    f.ctrl.GridWindow()->setFocus();
    Settle();
    EXPECT_FALSE(f.ctrl.IsEditing());
    EXPECT_EQ(f.ctrl.GetCellText(1, 1), "new");
}

TEST(PacketEdit, ResizeCommitsAnOpenEdit)
{
    Fixture f(3, 3);
    ASSERT_EQ(f.ctrl.StartEdit(0, 1), 0);
    Type(f.ctrl.EditWindow(), "x");
    f.ctrl.resize(700, 400);
    Settle();
    EXPECT_FALSE(f.ctrl.IsEditing());
    EXPECT_EQ(f.ctrl.GetCellText(0, 1), "x");
}

TEST(PacketEdit, MaskedCellsTypeTheirLiteralsAndRefuseLetters)
{
    Fixture f(2, 2);
    f.ctrl.SetCellMask(1, 0, "000-0000");
    f.ctrl.SetCellText(1, 0, "");
    ASSERT_EQ(f.ctrl.StartEdit(1, 0), 0);
    grid::CPCEditBase* edit = f.ctrl.EditWindow();
    ASSERT_EQ(edit, f.ctrl.MaskedEdit());
    Type(edit, "12x3456a7");
    EXPECT_EQ(edit->text().toStdString(), "123-4567");
    Type(edit, "8");
    EXPECT_EQ(edit->text().toStdString(), "123-4567");
    Key(edit, Qt::Key_Tab);
    EXPECT_EQ(f.ctrl.GetCellText(1, 0), "123-4567");
    // The next field has no mask: the ordinary edit, no length limit.
    ASSERT_TRUE(f.ctrl.IsEditing());
    EXPECT_EQ(f.ctrl.EditWindow(), f.ctrl.OrdinaryEdit());
    Type(f.ctrl.EditWindow(), "abc");
    EXPECT_EQ(f.ctrl.EditWindow()->text().toStdString(), "abc");
    Key(f.ctrl.EditWindow(), Qt::Key_Escape);
}

TEST(PacketSelection, ClicksSelectRowsAndCopyGivesLabelsAndValues)
{
    Fixture f(4, 12, QSize(1400, 600));
    f.ctrl.EnableMultipleSelection(true);
    QWidget* w = f.ctrl.GridWindow();
    Click(w, f.CellCentre(0, 1));
    grid::CPCMultiSelect* sel = f.ctrl.Selection();
    int selected = 0;
    for (int c = 0; c < 12; ++c)
        selected += sel->IsSelected(c, 1);
    EXPECT_EQ(selected, 12);
    EXPECT_EQ(sel->IsSelected(0, 2), 0);
    // Shift+click on another row: up to that row's last field.
    Click(w, f.CellCentre(3, 2), Qt::ShiftModifier);
    EXPECT_EQ(sel->IsSelected(11, 2), 1);
    EXPECT_EQ(sel->IsSelected(0, 2), 1);
    EXPECT_EQ(sel->GetBlockCount(), 1);
    // Drawn highlighted.
    f.ctrl.ToggleBookmark(0, nullptr);
    sel->ToggleCell(5, 2);
    EXPECT_EQ(sel->IsSelected(5, 2), 0);
    sel->ToggleCell(5, 2);
    EXPECT_EQ(sel->IsSelected(5, 2), 1);

    // Fields 0 and 1 of rows 1 and 2.
    f.ctrl.ClearSelection();
    f.ctrl.SelectBlock(0, 1, 1, 2);
    std::string text;
    f.ctrl.CopySelectionText(&text, false);
    EXPECT_EQ(text, "L0\tL1\r\n0.1\t1.1\r\n\r\nL0\tL1\r\n0.2\t1.2");
    // No block: the current cell alone.
    f.ctrl.ClearSelection();
    f.ctrl.EnableMultipleSelection(false);
    f.ctrl.MoveToCell(3, 0);
    f.ctrl.CopySelectionText(&text, false);
    EXPECT_EQ(text, "L3\r\n3.0");
}

TEST(PacketSelection, CutEmptiesTheCopiedCellsAndSkipsHiddenRows)
{
    Fixture f(4, 3);
    f.ctrl.EnableMultipleSelection(true);
    f.ctrl.SetLineHeight(2, 0);
    f.ctrl.SelectBlock(0, 1, 1, 3);
    std::string text;
    f.ctrl.CopySelectionText(&text, true);
    EXPECT_EQ(text, "L0\tL1\r\n0.1\t1.1\r\n\r\nL0\tL1\r\n0.3\t1.3");
    EXPECT_EQ(f.ctrl.GetCellText(0, 1), "");
    EXPECT_EQ(f.ctrl.GetCellLabelText(1, 3), "");
    EXPECT_EQ(f.ctrl.GetCellText(0, 2), "0.2"); // hidden: kept
    EXPECT_EQ(f.ctrl.GetCellText(2, 1), "2.1"); // not selected
}

TEST(PacketSelection, KeysMoveTheBlockAndEditingClearsIt)
{
    Fixture f(5, 4);
    f.ctrl.EnableMultipleSelection(true);
    QWidget* w = f.ctrl.GridWindow();
    Click(w, f.CellCentre(2, 1));
    Key(w, Qt::Key_Down, Qt::ShiftModifier);
    grid::CPCMultiSelect* sel = f.ctrl.Selection();
    EXPECT_EQ(sel->IsSelected(2, 2), 1);
    EXPECT_EQ(sel->IsSelected(2, 1), 1);
    // The current cell stays at the anchor.
    EXPECT_EQ(f.In().currentRow, 1);
    ASSERT_EQ(f.ctrl.StartEdit(2, 1), 0);
    EXPECT_EQ(sel->GetBlockCount(), 0);
    Key(f.ctrl.EditWindow(), Qt::Key_Escape);
}

// A drop-list cell at (1, 1) with the given choices, made current.
grid::CPCDropListType* DropList(Fixture& f, const std::string& choices)
{
    CPCCell cell;
    f.ctrl.FetchSourceCell(1, 1, &cell);
    cell.SetCellType(1);
    cell.SetChoiceText(choices);
    f.ctrl.StoreCell(1, 1, &cell);
    f.ctrl.MoveToCell(1, 1);
    f.ctrl.GridWindow()->setFocus();
    return static_cast<grid::CPCDropListType*>(f.ctrl.GetCellTypeByIndex(1));
}

TEST(PacketChoiceList, ChoicesEndInANewline)
{
    const QStringList choices = grid::CPCDropListType::Choices("one\ntwo\nthree");
    EXPECT_EQ(choices, QStringList({"one", "two"}));
    EXPECT_TRUE(grid::CPCDropListType::Choices(nullptr).isEmpty());
    EXPECT_EQ(grid::CPCDropListType::Choices("\n").size(), 1);
}

TEST(PacketChoiceList, EscapeClosesWithoutAChoiceAndAtMost18RowsShow)
{
    Fixture f(3, 3);
    std::string many;
    for (int i = 0; i < 30; ++i)
        many += "choice " + std::to_string(i) + "\n";
    grid::CPCDropListType* type = DropList(f, many);
    Key(f.ctrl.GridWindow(), Qt::Key_Return);
    QListWidget* list = type->List();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(qobject_cast<grid::CPCLstBox*>(list), nullptr);
    EXPECT_EQ(list->count(), 30);
    const QFontMetrics metrics(list->font());
    EXPECT_EQ(list->height(), 18 * (metrics.height() + 1) + 2 * list->frameWidth());
    list->setFocus();
    list->setCurrentRow(4);
    Key(list, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(type->List(), nullptr);
    EXPECT_EQ(type->ListColumn(), -2);
    EXPECT_EQ(type->ListRow(), -2);
    EXPECT_EQ(f.ctrl.GetCellText(1, 1), "1.1");
}

TEST(PacketChoiceList, EnterChoosesTheSelectedEntry)
{
    Fixture f(3, 3);
    grid::CPCDropListType* type = DropList(f, "red\ngreen\nblue\n");
    Key(f.ctrl.GridWindow(), Qt::Key_Return);
    QListWidget* list = type->List();
    ASSERT_NE(list, nullptr);
    list->setFocus();
    list->setCurrentRow(2);
    f.ctrl.codes.clear();
    Key(list, Qt::Key_Return);
    Settle();
    EXPECT_EQ(f.ctrl.GetCellText(1, 1), "blue");
    EXPECT_EQ(f.ctrl.codes, std::vector<int>({102, 101, 103}));
    EXPECT_EQ(type->ListRow(), -1);
    EXPECT_EQ(type->List(), nullptr);
    EXPECT_TRUE(f.ctrl.GridWindow()->hasFocus());
}

// Each notification of a drop list carries its own kind of value: the
// choices before opening (which the grid may change), the index, then the
// entry's text. A value of another kind reads as nothing.
TEST(PacketChoiceList, NotificationsCarryTheirValues)
{
    Fixture f(3, 3);
    grid::CPCDropListType* type = DropList(f, "red\ngreen\nblue\n");
    f.ctrl.changeChoices = [](QStringList& choices) { choices.append(QStringLiteral("gr\u00fcn")); };
    Key(f.ctrl.GridWindow(), Qt::Key_Return);
    QListWidget* list = type->List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("gr\u00fcn"));
    list->setFocus();
    list->setCurrentRow(3);
    Key(list, Qt::Key_Return);
    Settle();
    using Heard = decltype(f.ctrl.heard)::value_type;
    const QString none = QStringLiteral("(none)");
    EXPECT_EQ(f.ctrl.heard, (std::vector<Heard>{{100, 0, none, QStringLiteral("red|green|blue")},
                                                {102, 3, none, none},
                                                {101, 0, QStringLiteral("gr\u00fcn"), none},
                                                {103, 0, QStringLiteral("gr\u00fcn"), none}}));
    EXPECT_EQ(f.ctrl.GetCellText(1, 1), "gr\xc3\xbcn");
}

// A grid whose answer to the chosen text moves the current cell (as a
// packet editor does when the choice rebuilds the row) closes the list
// while the list is still handling the click: the list goes afterwards, and
// the cell it was opened on does not take the text.
TEST(PacketChoiceList, AnAnswerThatMovesTheCurrentCellClosesTheList)
{
    Fixture f(3, 3);
    grid::CPCDropListType* type = DropList(f, "red\ngreen\nblue\n");
    f.ctrl.onChoiceText = [&f](int, std::int32_t row) {
        f.ctrl.MoveToCell(0, row + 1);
        return 1;
    };
    Key(f.ctrl.GridWindow(), Qt::Key_Return);
    QPointer<QListWidget> list = type->List();
    ASSERT_TRUE(list);
    list->setFocus();
    const QRect entry = list->visualItemRect(list->item(1));
    QMouseEvent press(QEvent::MouseButtonPress, entry.center(), list->viewport()->mapToGlobal(entry.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, entry.center(), list->viewport()->mapToGlobal(entry.center()),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
    EXPECT_EQ(type->List(), nullptr);
    Settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());
    EXPECT_EQ(f.ctrl.codes, std::vector<int>({100, 102, 101}));
    EXPECT_EQ(f.ctrl.GetCellText(1, 1), "1.1");
    EXPECT_EQ(f.In().currentRow, 2);
}

} // namespace
