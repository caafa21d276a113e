#include "grid/ErrorBeep.h"
#include "grid/ui/CGridHexEdit.h"
#include "grid/ui/CHexEdit.h"
#include "grid/ui/CHexEditWithReturn.h"
#include "grid/ui/CLexEdit.h"
#include "grid/ui/CLinkSlider.h"
#include "grid/ui/CMaskedEdit.h"
#include "grid/ui/CSmartEdit.h"
#include "uikit/ClipboardFormats.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QMimeData>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

int gBeeps = 0;
std::vector<int> gBeepKinds;
void CountBeep(int kind)
{
    ++gBeeps;
    gBeepKinds.push_back(kind);
}

class SharedEdits : public ::testing::Test {
protected:
    void SetUp() override
    {
        gBeeps = 0;
        gBeepKinds.clear();
        grid::SetErrorBeepHook(&CountBeep);
        uikit::ClearClipboard();
    }
    void TearDown() override { grid::SetErrorBeepHook(nullptr); }
    QWidget window;
};

TEST_F(SharedEdits, HexEditTypedKeepsHexDigitsAndBeepsOnce)
{
    grid::CHexEdit edit(&window);
    window.show();
    edit.setFocus();
    QTest::keyClicks(&edit, "1g2a");
    EXPECT_EQ(edit.text(), "12A");
    EXPECT_EQ(gBeeps, 1);
    ASSERT_EQ(gBeepKinds.size(), 1u);
    EXPECT_EQ(gBeepKinds[0], 0);
    EXPECT_EQ(edit.cursorPosition(), 3);
}

TEST_F(SharedEdits, HexEditPastedLowerCaseIsUpperCasedWithoutBeep)
{
    grid::CHexEdit edit(&window);
    QGuiApplication::clipboard()->setText("abc");
    edit.paste();
    EXPECT_EQ(edit.text(), "ABC");
    EXPECT_EQ(gBeeps, 0);
    // A paste with refused characters in the middle keeps the caret after
    // what was kept.
    edit.setText("12");
    edit.setCursorPosition(1);
    QGuiApplication::clipboard()->setText("x-f");
    edit.paste();
    EXPECT_EQ(edit.text(), "1F2");
    EXPECT_EQ(edit.cursorPosition(), 2);
    EXPECT_EQ(gBeeps, 1);
    grid::CGridHexEdit gridEdit(&window);
    gridEdit.setText("0xbeef");
    EXPECT_EQ(gridEdit.text(), "0BEEF");
}

TEST_F(SharedEdits, HexEditWithReturnPostsItsCommand)
{
    grid::CHexEditWithReturn edit(&window);
    std::vector<int> commands;
    QObject::connect(&edit, &grid::CHexEditWithReturn::command, &window, [&](int id) { commands.push_back(id); });
    QTest::keyClick(&edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(commands.empty());   // no notify window yet
    edit.SetNotifyWnd(&window);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_TRUE(commands.empty());   // posted, not sent
    QApplication::processEvents();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], 33291);
}

TEST_F(SharedEdits, MaskedEditInsertAndOverwrite)
{
    grid::CMaskedEdit edit(&window);
    edit.SetMask("000-0000");
    QTest::keyClicks(&edit, "12a34567");
    EXPECT_EQ(edit.text(), "123-4567");
    EXPECT_EQ(gBeeps, 1);   // the refused letter
    // Overwrite by command 34010: typing over the first digits.
    edit.OnCommand(grid::CMaskedEdit::kInsertCommand);
    EXPECT_TRUE(edit.IsOverwrite());
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, "98");
    EXPECT_EQ(edit.text(), "983-4567");
    // The Insert key switches back to inserting.
    QTest::keyClick(&edit, Qt::Key_Insert);
    EXPECT_FALSE(edit.IsOverwrite());
    edit.setText("");
    QTest::keyClicks(&edit, "555");
    EXPECT_EQ(edit.text(), "555");
    QTest::keyClick(&edit, Qt::Key_5);
    EXPECT_EQ(edit.text(), "555-5");
}

// Three one-character tokens copied give the 82-byte block and plain text;
// pasted into another edit they come back equal.
TEST_F(SharedEdits, LexCopyGivesEightyTwoBytesAndPastesBackEqual)
{
    grid::CLexEdit edit(&window);
    edit.InsertLex(CLex::kName, "A", 11);
    QTest::keyClick(&edit, Qt::Key_Plus);
    edit.InsertLex(CLex::kNumber, "7", 12);
    EXPECT_EQ(edit.text(), "A+7");
    ASSERT_EQ(edit.GetLexArray().size(), 3u);
    edit.selectAll();
    ASSERT_TRUE(edit.CopyLex(false));
    const std::optional<QByteArray> block = uikit::PrivateBlock(uikit::ClipboardData(), uikit::ClipFormat::Lex);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->size(), 82);
    EXPECT_EQ(uikit::PlainText(uikit::ClipboardData()).value_or(""), "A+7");

    grid::CLexEdit other(&window);
    other.InsertLex(CLex::kOpen, "(", 0);
    ASSERT_TRUE(other.PasteLex());
    EXPECT_EQ(other.text(), "(A+7");
    EXPECT_EQ(other.cursorPosition(), 4);
    ASSERT_EQ(other.GetLexArray().size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        const CLex& a = edit.GetLexArray()[i];
        const CLex& b = other.GetLexArray()[i + 1];
        EXPECT_EQ(a.GetText(), b.GetText());
        EXPECT_EQ(a.GetType(), b.GetType());
        EXPECT_EQ(a.GetPosition(), b.GetPosition());
        EXPECT_EQ(a.GetValue(), b.GetValue());
        EXPECT_EQ(a.GetValueClass(), b.GetValueClass());
    }
    // Cut removes the tokens.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "");
    EXPECT_TRUE(edit.GetLexArray().empty());
}

TEST_F(SharedEdits, LexPasteRefusesABlockClaimingMoreRecordsThanItHolds)
{
    grid::CLexEdit source(&window);
    source.SetLexText("A+B");
    source.selectAll();
    source.CopyLex(false);
    QByteArray block = *uikit::PrivateBlock(uikit::ClipboardData(), uikit::ClipFormat::Lex);
    block[0] = 4;   // claims a fourth record
    auto* data = new QMimeData;
    uikit::SetPrivateBlock(*data, uikit::ClipFormat::Lex, block);
    uikit::SetPlainText(*data, "A+B");
    uikit::PutOnClipboard(data);

    grid::CLexEdit edit(&window);
    edit.SetLexText("(X)");
    edit.setCursorPosition(1);
    EXPECT_FALSE(edit.PasteLex());
    EXPECT_EQ(edit.text(), "(X)");
    EXPECT_EQ(edit.GetLexArray().size(), 3u);
    // Plain text alone is not pasted either.
    QGuiApplication::clipboard()->setText("Y");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "(X)");
}

TEST_F(SharedEdits, LexKeysMoveByTokens)
{
    grid::CLexEdit edit(&window);
    edit.SetLexText("(ABCD+E)");
    EXPECT_EQ(edit.GetLexArray().size(), 5u);
    // Backspace at the start does nothing.
    edit.setCursorPosition(0);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "(ABCD+E)");
    QTest::keyClick(&edit, Qt::Key_Right);
    EXPECT_EQ(edit.cursorPosition(), 1);
    QTest::keyClick(&edit, Qt::Key_Right);
    EXPECT_EQ(edit.cursorPosition(), 5);
    QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(edit.selectedText(), "+");
    QTest::keyClick(&edit, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(edit.selectedText(), "+E)");
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), "(ABCD");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "(");
    // Letters are not typed; operators by mode.
    QTest::keyClicks(&edit, "x-!");
    EXPECT_EQ(edit.text(), "(-");
    edit.SetMode(1);
    QTest::keyClicks(&edit, "-!");
    EXPECT_EQ(edit.text(), "(-!");
    edit.MoveCaretToEnd();
    EXPECT_EQ(edit.cursorPosition(), 3);
    EXPECT_FALSE(edit.hasSelectedText());
    edit.DeleteBeforeCaret(2);
    EXPECT_EQ(edit.text(), "(");
}

TEST_F(SharedEdits, LexClickInTheMiddleOfAFourCharacterTokenSnapsToItsNearerEnd)
{
    grid::CLexEdit edit(&window);
    edit.resize(300, 30);
    window.show();
    edit.SetLexText("(ABCD)");
    // Just right of the gap after "(AB": the click rounds to 3, nearer the end... take both sides.
    const QPoint afterB = edit.PosFromChar(3);
    const QPoint afterA = edit.PosFromChar(2);
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(afterA.x() - 1, edit.height() / 2));
    EXPECT_EQ(edit.cursorPosition(), 1);
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(afterB.x() + 1, edit.height() / 2));
    EXPECT_EQ(edit.cursorPosition(), 5);
    // A double click selects the token under the pointer.
    QTest::mouseDClick(&edit, Qt::LeftButton, {}, QPoint((afterA.x() + afterB.x()) / 2, edit.height() / 2));
    EXPECT_EQ(edit.selectedText(), "ABCD");
}

TEST_F(SharedEdits, SmartEditRangeAndSlider)
{
    grid::CSmartEdit edit(&window);
    grid::CLinkSlider slider(Qt::Horizontal, &window);
    slider.setObjectName("speed");
    ASSERT_TRUE(edit.AttachSlider(&window, "speed"));
    edit.SetRange(0, 100, 10);
    EXPECT_EQ(slider.minimum(), 0);
    EXPECT_EQ(slider.maximum(), 100);
    EXPECT_EQ(slider.tickInterval(), 10);
    EXPECT_FALSE(edit.SetValue(200));
    EXPECT_TRUE(edit.SetValue(40));
    EXPECT_EQ(edit.text(), "40");
    EXPECT_EQ(slider.value(), 40);
    // Typing 200 (letters and minus dropped) and leaving the field shows 100.
    window.show();
    QWidget other(&window);
    other.setFocusPolicy(Qt::StrongFocus);
    edit.setFocus();
    edit.clear();
    QTest::keyClicks(&edit, "2x0-0");
    EXPECT_EQ(edit.text(), "200");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(edit.text(), "100");
    EXPECT_EQ(slider.value(), 100);
    // The slider writes the edit.
    slider.triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(edit.text(), QString::number(slider.sliderPosition()));
    EXPECT_EQ(gBeeps, 0);
}

} // namespace
