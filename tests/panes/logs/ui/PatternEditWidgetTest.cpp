// The trigger dialog's fields typed into as a user does.
#include "grid/ErrorBeep.h"
#include "panes/logs/ui/CBinEdit.h"
#include "panes/logs/ui/CGaEdit.h"
#include "panes/logs/ui/CIpmiTriggerSettingsDlg.h"
#include "panes/logs/ui/CRwEdit.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Types into the trigger dialog's edit fields and checks the text, the selection and the number of
// error beeps after each key. The beep hook is given as a plain function, which cannot capture the
// fixture, so the count lives in this variable and starts from zero in SetUp. The fixture puts the
// previous hook back after each test. It also turns right alignment on, which the direction field
// needs to be enabled.
int gBeeps = 0;
void CountBeep(int kind)
{
    // Only beeps of kind 0 are counted, so another kind would not show in the expected numbers.
    if (kind == 0) ++gBeeps;
}

class PatternEditWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gBeeps = 0;
        // Read before the new hook is installed; in the other order TearDown would restore
        // CountBeep itself.
        previous_ = grid::GetErrorBeepHook();
        grid::SetErrorBeepHook(&CountBeep);
        dialog_.SetRightAlign(true);
        dialog_.show();
        // Qt gives keyboard focus only inside the active window, so the setFocus calls of the
        // tests depend on this.
        QApplication::setActiveWindow(&dialog_);
    }
    void TearDown() override { grid::SetErrorBeepHook(previous_); }
    grid::ErrorBeepHook previous_ = nullptr;
    CIpmiTriggerSettingsDlg dialog_;
};

TEST_F(PatternEditWidgetTest, PresentSignalFieldTakesOneBinaryDigit)
{
    CBinEdit* ps0 = dialog_.Ps0Edit();
    ps0->setFocus();
    QTest::keyClicks(ps0, "a");
    EXPECT_EQ(ps0->text(), "");
    EXPECT_EQ(gBeeps, 1);
    QTest::keyClicks(ps0, "1");
    EXPECT_EQ(ps0->text(), "1");
    // A valid digit typed into a full field is dropped silently: the count stays at the 1 left by
    // the letter above.
    QTest::keyClicks(ps0, "0");
    EXPECT_EQ(ps0->text(), "1");   // the one-character limit
    EXPECT_EQ(gBeeps, 1);
}

TEST_F(PatternEditWidgetTest, PastedTextKeepsOnlyDigitsAndBeeps)
{
    CBinEdit edit;
    edit.show();
    // Two digits remain, so the limit of one character seen in the test above is not part of
    // CBinEdit itself. The bad character is removed from the middle and costs one beep.
    edit.setText("1x0");
    EXPECT_EQ(edit.text(), "10");
    EXPECT_EQ(gBeeps, 1);
}

TEST_F(PatternEditWidgetTest, DirectionFieldUpperCasesWithoutBeep)
{
    CRwEdit* dir = dialog_.DirectionEdit();
    ASSERT_TRUE(dir->isEnabled());
    EXPECT_TRUE(dialog_.DirectionLabel()->isEnabled());
    dir->setFocus();
    QTest::keyClicks(dir, "r");
    EXPECT_EQ(dir->text(), "R");
    EXPECT_EQ(gBeeps, 0);
    // Empties the field first, so that the refusal of "x" is due to the letter and not to text
    // already there.
    dir->clear();
    QTest::keyClicks(dir, "x");
    EXPECT_EQ(dir->text(), "");
    EXPECT_EQ(gBeeps, 1);
}

TEST_F(PatternEditWidgetTest, GaFieldOverwritesTheSelectedPosition)
{
    CGaEdit* ga = dialog_.GaEdit();
    ga->setFocus();
    EXPECT_EQ(ga->text(), "XXX");
    // Home then Right: the middle position.
    QTest::keyClick(ga, Qt::Key_Home);
    // The field keeps one position selected, so the arrow key moves the selection from 0 to 1.
    QTest::keyClick(ga, Qt::Key_Right);
    EXPECT_EQ(ga->selectionStart(), 1);
    EXPECT_EQ(ga->selectedText(), "X");
    QTest::keyClicks(ga, "p");
    EXPECT_EQ(ga->text(), "XPX");
    // Typing replaces the letter and leaves the selection where it is, so a second key would
    // overwrite the same position.
    EXPECT_EQ(ga->selectionStart(), 1);
    EXPECT_EQ(ga->selectedText(), "P");
    // Delete puts the "X" back and does not shorten the text, which keeps its three positions.
    QTest::keyClick(ga, Qt::Key_Delete);
    EXPECT_EQ(ga->text(), "XXX");
    EXPECT_EQ(gBeeps, 0);
    QTest::keyClicks(ga, "q");   // not a GA letter
    EXPECT_EQ(ga->text(), "XXX");
    EXPECT_EQ(gBeeps, 1);
    QTest::keyClicks(ga, "5");   // other keys change nothing
    EXPECT_EQ(ga->text(), "XXX");
    // End, Shift+Left: the last two; "g" sets both.
    QTest::keyClick(ga, Qt::Key_End);
    // End selects position 2 and Shift+Left extends the selection to positions 1 and 2. One key
    // then fills both, turning "XXX" into "XGG".
    QTest::keyClick(ga, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClicks(ga, "g");
    EXPECT_EQ(ga->text(), "XGG");
    EXPECT_EQ(dialog_.Texts().ga, "XGG");
}

TEST_F(PatternEditWidgetTest, GaClickSelectsOnePosition)
{
    CGaEdit* ga = dialog_.GaEdit();
    ga->setFocus();
    ga->setCursorPosition(0);
    const QRect r = ga->rect();
    // A click at the left edge: the caret before the first letter selects it.
    QTest::mouseClick(ga, Qt::LeftButton, {}, QPoint(1, r.height() / 2));
    EXPECT_EQ(ga->selectionStart(), 0);
    // The selected letter is the one the next key replaces, so "u" turns "XXX" into "UXX".
    EXPECT_EQ(ga->selectedText().size(), 1);
    QTest::keyClicks(ga, "u");
    EXPECT_EQ(ga->text(), "UXX");
}

TEST_F(PatternEditWidgetTest, DirectionDisabledWithoutRightAlignment)
{
    // A separate dialog, because the fixture's own already has right alignment switched on.
    CIpmiTriggerSettingsDlg d;
    logs::IpmiTriggerTexts t;
    t.direction = "R";
    d.SetTexts(t);
    d.show();
    EXPECT_FALSE(d.DirectionEdit()->isEnabled());
    EXPECT_FALSE(d.DirectionLabel()->isEnabled());
    // The "R" given to SetTexts is not shown while the field is disabled.
    EXPECT_EQ(d.DirectionEdit()->text(), "");
    EXPECT_EQ(d.windowTitle(), "Trigger Settings");
}

} // namespace
