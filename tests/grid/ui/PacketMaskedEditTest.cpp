// The packet editors' masked edit (insert and overwrite typing, Enter to the
// next column) and Control+Enter in multi-line cells, through the widgets on
// the offscreen platform.
#include "grid/CNumberLocale.h"
#include "grid/CPCCell.h"
#include "grid/ui/CPCEdit.h"
#include "grid/ui/CPCGrid.h"
#include "grid/ui/CPacketDragCtrl.h"
#include "grid/ui/CQbPCMaskedEdit.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class EditorCtrl : public grid::CPacketDragCtrl {
public:
    int OnEditKey(int col, std::int32_t row, grid::CPCEditBase* edit, int* key) override
    {
        keys.push_back(*key);
        return *key == refusedKey ? 0 : 1;
    }
    std::vector<int> keys;
    int refusedKey = -1;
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
    if (mods != Qt::NoModifier) {
        // The application keeps the modifiers of the last key press: let
        // them go so that later tests do not see them held.
        QWidget idle;
        QKeyEvent plain(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
        QApplication::sendEvent(&idle, &plain);
    }
}

void Type(QWidget* w, const std::string& text)
{
    for (char c : text)
        Key(w, 0, Qt::NoModifier, QString(QChar(c)));
}

struct Fixture {
    Fixture()
    {
        grid::CNumberLocale::SetCurrent(grid::CNumberLocale::EnglishUS());
        ctrl.CreateControl(QRect(0, 0, 900, 500));
        ctrl.SetRowCount(3);
        for (std::int32_t r = 0; r < 3; ++r) {
            ctrl.SetRowColumnCount(3, r);
            for (int c = 0; c < 3; ++c) {
                ctrl.SetCellLabelText(c, r, "L" + std::to_string(c));
                ctrl.SetCellText(c, r, std::to_string(c) + "." + std::to_string(r));
            }
        }
        ctrl.show();
        ctrl.activateWindow();
        Settle();
        ctrl.MoveToCell(0, 0);
    }
    std::string EditText() const { return ctrl.EditWindow()->text().toStdString(); }
    void SetStyle(int col, std::int32_t row, std::uint32_t style)
    {
        grid::CPCCell cell;
        ctrl.FetchSourceCell(col, row, &cell);
        cell.SetCellTypeEx(style);
        ctrl.StoreCell(col, row, &cell);
    }
    EditorCtrl ctrl;
};

TEST(PacketEditorMaskedEdit, InsertAndOverwriteTypingAndEnterToTheNextColumn)
{
    Fixture f;
    f.ctrl.SetCellMask(1, 1, "000-0000");
    f.ctrl.SetCellText(1, 1, "123-4567");
    ASSERT_EQ(f.ctrl.StartEdit(1, 1), 0);
    grid::CQbPCMaskedEdit* edit = f.ctrl.PacketMaskedEdit();
    ASSERT_EQ(f.ctrl.EditWindow(), edit);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(f.EditText(), "123-4567");
    EXPECT_FALSE(edit->IsOverwrite());
    // Inserting into the full text is refused.
    edit->setCursorPosition(0);
    Type(edit, "9");
    EXPECT_EQ(f.EditText(), "123-4567");
    // The Insert key switches to overwrite: the 1 is replaced; at the
    // hyphen the edit steps over the literal and overwrites the 4.
    Key(edit, Qt::Key_Insert);
    EXPECT_TRUE(edit->IsOverwrite());
    Type(edit, "987x6");
    EXPECT_EQ(f.EditText(), "987-6567");
    // Command 34010 switches back to insert.
    edit->OnCommand(grid::CQbPCMaskedEdit::kInsertCommand);
    EXPECT_FALSE(edit->IsOverwrite());
    Type(edit, "1");
    EXPECT_EQ(f.EditText(), "987-6567");
    // Enter commits and continues in the next column of the same row, a
    // cell without a mask: the ordinary edit.
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(f.ctrl.GetCellText(1, 1), "987-6567");
    ASSERT_TRUE(f.ctrl.IsEditing());
    EXPECT_EQ(f.ctrl.Info()->editCol, 2);
    EXPECT_EQ(f.ctrl.Info()->editRow, 1);
    EXPECT_EQ(f.ctrl.EditWindow(), f.ctrl.OrdinaryEdit());
    Key(f.ctrl.EditWindow(), Qt::Key_Escape);
    EXPECT_FALSE(f.ctrl.IsEditing());
}

TEST(PacketEditorMaskedEdit, ARefusedFinishKeepsTheTypedText)
{
    struct Refusing : EditorCtrl {
        int OnEndEdit(int, std::int32_t, grid::CPCEditBase*, const std::string&, int*) override { return allow ? 1 : 0; }
        bool allow = false;
    };
    grid::CNumberLocale::SetCurrent(grid::CNumberLocale::EnglishUS());
    Refusing ctrl;
    ctrl.CreateControl(QRect(0, 0, 600, 300));
    ctrl.SetRowCount(1);
    ctrl.SetRowColumnCount(2, 0);
    ctrl.SetCellMask(0, 0, "AAAA");
    ctrl.SetCellText(0, 0, "ab");
    ctrl.show();
    ctrl.activateWindow();
    Settle();
    ASSERT_EQ(ctrl.StartEdit(0, 0), 0);
    grid::CPCEditBase* edit = ctrl.EditWindow();
    Type(edit, "xy");
    Key(edit, Qt::Key_Tab);
    ASSERT_TRUE(ctrl.IsEditing());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text().toStdString(), "xy");
    ctrl.GridWindow()->setFocus();
    Settle();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text().toStdString(), "xy");
    ctrl.allow = true;
    Key(edit, Qt::Key_Escape);
    EXPECT_FALSE(ctrl.IsEditing());
}

TEST(PacketEdit, ControlEnterTypesALineFeedOnlyInMultiLineCells)
{
    struct Case {
        std::uint32_t style;
        bool refuseLineFeed;
        bool stillEditing;  // in the same cell
        std::string cellText;
    };
    const Case cases[] = {
        {0x2, false, true, "ab\nc"},      // multi-line: the line feed goes in
        {0x2 | 0x8, false, true, "ab\nc"},
        {0x2, true, true, "abc"},         // the control refuses the character
        {0x0, false, false, "ab"},        // ordinary cell: Enter ends the edit
        {0x4, false, false, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Fixture f;
        f.ctrl.refusedKey = c.refuseLineFeed ? '\n' : -1;
        f.SetStyle(1, 0, c.style);
        ASSERT_EQ(f.ctrl.StartEdit(1, 0), 0);
        grid::CPCEditBase* edit = f.ctrl.EditWindow();
        Type(edit, "ab");
        Key(edit, Qt::Key_Return, Qt::ControlModifier, "\r");
        if (c.stillEditing) {
            ASSERT_TRUE(f.ctrl.IsEditing());
            EXPECT_EQ(f.ctrl.Info()->editRow, 0);
            Type(edit, "c");
            EXPECT_EQ(f.ctrl.keys.back(), 'c');
            // The line feed was offered to the control as a character.
            ASSERT_EQ(f.ctrl.keys.size(), 4u);
            EXPECT_EQ(f.ctrl.keys[2], '\n');
            // A plain Enter ends the edit.
            Key(edit, Qt::Key_Return);
        }
        EXPECT_EQ(f.ctrl.GetCellText(1, 0), c.cellText);
        // The edit went on in the next row.
        ASSERT_TRUE(f.ctrl.IsEditing());
        EXPECT_EQ(f.ctrl.Info()->editRow, 1);
        Key(f.ctrl.EditWindow(), Qt::Key_Escape);
    }
}

} // namespace
