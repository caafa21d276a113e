// The target dialogs and the BAR grid on the offscreen platform, and the
// lines the exerciser frame builds from them.

#include "exerciser/ui/ExerciserWindowTestSupport.h"

#include "exerciser/commandlist/ui/CBARgrid.h"
#include "exerciser/commandlist/ui/CTargetDlg.h"
#include "exerciser/commandlist/ui/CTargetE2Dlg.h"
#include "exerciser/commandlist/ui/CTargetHostExerDlg.h"
#include "exerciser/frame/ExerciserCommandIds.h"
#include "grid/ui/CGridHexEdit.h"
#include "uikit/GridCell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace exerui {
namespace {

using cmdlist::BarEntry;

std::string T(const QLineEdit* e) { return e->text().toStdString(); }

// Column -1 is the row header, so this collects the BAR numbers printed beside each row. A 64-bit
// kind takes two numbers and reads as "1-0"; a single-number row reads as "0".
std::vector<std::string> Sides(CBARgrid* g) {
    std::vector<std::string> out;
    for (std::int32_t r = 0; r < g->GetNumberRows(); ++r) {
        uikit::GridCell c;
        g->GetCell(-1, r, &c);
        out.push_back(c.GetText().toStdString());
    }
    return out;
}
std::string Text(CBARgrid* g, int col, std::int32_t row) {
    uikit::GridCell c;
    g->GetCell(col, row, &c);
    return c.GetText().toStdString();
}
// Counts line breaks in the label text of the kind cell, not list entries. The result equals the
// number of choices only while that text carries one break per choice.
int Choices(CBARgrid* g, std::int32_t row) {
    uikit::GridCell c;
    g->GetCell(0, row, &c);
    return static_cast<int>(c.GetLabelText().count(QLatin1Char('\n')));
}

// The frame tests share one order of calls: Open creates the window, dialogAnswer is set, OnCmdMsg
// runs the command, and the callback acts as the user on the dialog the command opens. What the
// command sent is then read from lines. A callback that meets a dialog of another class answers
// Rejected, so the expected lines can only come from the intended dialog.
class TargetDialogs : public ExerciserWindowFixture {};

TEST_F(TargetDialogs, PciMemoryStartRoundsToItsEightMiBWindow) {
    CTargetDlg d(0, 0);
    d.MemoryStart()->setText("12345678");
    // setText does not move the focus, so the leave handler is called by hand. It clears the low
    // 23 bits of the start, 0x12345678 to 0x12000000, and sets the end 0x7FFFFF higher.
    d.OnMemoryStartLeft();
    EXPECT_EQ(T(d.MemoryStart()), "12000000");
    EXPECT_EQ(T(d.MemoryEnd()), "127FFFFF");
    d.IoStart()->setText("1234");
    // I/O uses a 256-byte window: 0x1234 drops to 0x1200 and the end becomes 0x12FF.
    d.OnIoLeft();
    EXPECT_EQ(T(d.IoStart()), "1200");
    EXPECT_EQ(T(d.IoEnd()), "12FF");
    EXPECT_EQ(d.MemoryStart()->maxLength(), 8);
    EXPECT_TRUE(d.ShadowStart()->isHidden());
    // Not hexadecimal: read as 0 and rewritten.
    d.MemoryStart()->setText("xyz");
    d.OnMemoryStartLeft();
    EXPECT_EQ(T(d.MemoryStart()), "0");
    EXPECT_EQ(T(d.MemoryEnd()), "7FFFFF");
}

TEST_F(TargetDialogs, WindowSizeFollowsTheVariant) {
    // Variant 5 on bus 1 has an 8 KiB window, so 0x12345 rounds down to 0x12000 and ends 0x1FFF
    // later at 0x13FFF.
    CTargetDlg e2(1, 5);
    e2.MemoryStart()->setText("12345");
    e2.OnMemoryStartLeft();
    EXPECT_EQ(T(e2.MemoryStart()), "12000");
    EXPECT_EQ(T(e2.MemoryEnd()), "13FFF");
    CTargetDlg v6(2, 6);
    // The size is chosen before the start is left, because the rounding depends on it. With 2 MiB,
    // 0x345678 becomes 0x200000 and the end 0x3FFFFF.
    v6.SizeList()->setCurrentIndex(1);   // 2M
    v6.MemoryStart()->setText("345678");
    v6.OnMemoryStartLeft();
    EXPECT_EQ(T(v6.MemoryStart()), "200000");
    EXPECT_EQ(T(v6.MemoryEnd()), "3FFFFF");
}

TEST_F(TargetDialogs, PciXShadowInsideTheWindowMovesBehindIt) {
    CTargetDlg d(1, 0);
    d.MemoryStart()->setText("800000");
    d.OnMemoryStartLeft();
    // The memory window is 800000 to FFFFFF, so 900123 lies inside it. The shadow is pushed to
    // 1000000, the first address past the window, and covers 256 bytes from there.
    d.ShadowStart()->setText("900123");
    d.OnShadowLeft();
    EXPECT_EQ(T(d.ShadowStart()), "1000000");
    EXPECT_EQ(T(d.ShadowEnd()), "10000FF");
    // This address is already clear of the memory window, so it is only rounded down to its
    // 256-byte boundary.
    d.ShadowStart()->setText("2000345");
    d.OnShadowLeft();
    EXPECT_EQ(T(d.ShadowStart()), "2000300");
    // Sixteen hexadecimal digits admit a 64-bit start, where the bus 0 dialog above stops at
    // eight.
    EXPECT_EQ(d.MemoryStart()->maxLength(), 16);
    EXPECT_FALSE(d.ShadowStart()->isHidden());
}

TEST_F(TargetDialogs, VmeAddressSpacesFollowTheStart) {
    CTargetDlg d(2, 6);   // the VME exerciser with its size list (1M chosen)
    // Leaves exactly one space checked, the narrowest, so that the next start address has to move
    // the choice.
    for (int i = 0; i < 4; ++i) d.Space(i)->setChecked(i == cmdlist::kA16);
    // 0x100000 is beyond the 64 KiB that A16 can address but within the 16 MiB of A24. A16
    // therefore loses both its check and its enabled state, and the check passes to A24.
    d.MemoryStart()->setText("100000");
    d.OnMemoryStartLeft();
    EXPECT_FALSE(d.Space(cmdlist::kA16)->isChecked());
    EXPECT_FALSE(d.Space(cmdlist::kA16)->isEnabled());
    EXPECT_TRUE(d.Space(cmdlist::kA24)->isChecked());
    EXPECT_TRUE(d.Space(cmdlist::kA64)->isEnabled());
    // 0x100000000 is the first address that needs more than 32 bits, so A32 is disabled as well
    // and A64 takes the check.
    d.MemoryStart()->setText("100000000");
    d.OnMemoryStartLeft();
    EXPECT_TRUE(d.Space(cmdlist::kA64)->isChecked());
    EXPECT_FALSE(d.Space(cmdlist::kA32)->isEnabled());
    EXPECT_TRUE(d.IoStart()->isHidden());
}

TEST_F(TargetDialogs, BarSizesRoundToPowersOfTwo) {
    CTargetE2Dlg d;
    std::array<BarEntry, 6> bars{};
    // A record holds kind, address and size minus one. 0x100 stands for 0x101 bytes, which rounds
    // up to 0x200 and shows as 1FF; the address is then aligned to that size, 0x12345 to 0x12200.
    bars[0] = {1, 0x12345, 0x100};
    // A size field of 0 is raised to the 16-byte minimum, shown as F, which aligns 0x1234 to
    // 0x1230. The four records after this one keep kind 0 and get no row.
    bars[1] = {5, 0x1234, 0};
    d.SetBars(bars);
    EXPECT_EQ(Text(d.Grid(), 2, 0), "1FF");
    EXPECT_EQ(Text(d.Grid(), 1, 0), "12200");
    EXPECT_EQ(Text(d.Grid(), 2, 1), "F");
    EXPECT_EQ(Text(d.Grid(), 1, 1), "1230");
    EXPECT_EQ(Text(d.Grid(), 0, 1), "I/O");
    EXPECT_EQ(Sides(d.Grid()), (std::vector<std::string>{"0", "1"}));
}

TEST_F(TargetDialogs, TypedBarSizeIsNormalised) {
    CTargetE2Dlg d;
    std::array<BarEntry, 6> bars{};
    bars[0] = {3, 0, 0x1FFF};
    d.SetBars(bars);
    d.show();
    d.Grid()->GotoCell(2, 0);
    d.Grid()->setFocus();
    // The first digit goes to the grid and opens the cell editor; the other two must go to the
    // editor itself. Together they make 100, which is 0x101 bytes and so is normalised to 1FF.
    QTest::keyClicks(d.Grid(), "1");
    ASSERT_TRUE(d.Grid()->IsEditing());
    QTest::keyClicks(d.Grid()->HexEdit(), "00");
    EXPECT_EQ(d.Grid()->HexEdit()->maxLength(), 16);   // a 64-bit kind
    QTest::keyClick(d.Grid()->HexEdit(), Qt::Key_Return);
    // Runs any events the Return key left pending before the cell and the stored record are read.
    QApplication::processEvents();
    EXPECT_EQ(Text(d.Grid(), 2, 0), "1FF");
    EXPECT_EQ(d.Bars()[0].sizeMinus1, 0x1FFu);
    // Typing on the kind's drop list beeps.
    d.Grid()->GotoCell(0, 0);
    QTest::keyClicks(d.Grid(), "x");
    EXPECT_EQ(Beeps()[0], 1);
}

TEST_F(TargetDialogs, ThreeSixtyFourBitBarsFillTheSixNumbers) {
    CTargetE2Dlg d;
    std::array<BarEntry, 6> bars{};
    // Three 64-bit bars at two numbers each use up all six, so neither Insert nor Add has room
    // left while Delete stays available.
    for (int i = 0; i < 3; ++i) bars[static_cast<std::size_t>(i)] = {3, 0, 0xFFFF};
    d.SetBars(bars);
    EXPECT_EQ(Sides(d.Grid()), (std::vector<std::string>{"1-0", "3-2", "5-4"}));
    EXPECT_FALSE(d.InsertButton()->isEnabled());
    EXPECT_FALSE(d.AddButton()->isEnabled());
    EXPECT_TRUE(d.DeleteButton()->isEnabled());
    // The handler is called directly, past the disabled button, so it has to refuse the extra row
    // itself.
    d.OnAdd();
    EXPECT_EQ(d.Grid()->GetNumberRows(), 3);
    d.Grid()->GotoRow(0);
    // The remaining rows are renumbered from zero rather than keeping "3-2" and "5-4". Two numbers
    // become free, which enables Add again.
    d.DeleteBars();
    EXPECT_EQ(Sides(d.Grid()), (std::vector<std::string>{"1-0", "3-2"}));
    EXPECT_TRUE(d.AddButton()->isEnabled());
}

TEST_F(TargetDialogs, RowFiveOffersThreeChoices) {
    CTargetE2Dlg d;
    std::array<BarEntry, 6> bars{};
    bars[0] = {1, 0, 0x1FFF};
    d.SetBars(bars);
    // One bar plus five added ones gives six rows of one number each. The last row sits on number
    // 5, where a kind that takes two numbers cannot fit.
    for (int i = 0; i < 5; ++i) d.OnAdd();
    ASSERT_EQ(d.Grid()->GetNumberRows(), 6);
    EXPECT_EQ(Choices(d.Grid(), 5), 3);
    // all six numbers used: every 32-bit row offers the three choices
    EXPECT_EQ(Choices(d.Grid(), 0), 3);
    d.Grid()->GotoRow(5);
    // Removing the last row frees one number, so row 0 could grow to a two-number kind and its
    // list returns to five choices.
    d.DeleteBars();
    EXPECT_EQ(Choices(d.Grid(), 0), 5);
}

TEST_F(TargetDialogs, HostDialogEnablesItsSizeWithTheWindow) {
    CTargetHostExerDlg d;
    EXPECT_FALSE(d.SizeList()->isEnabled());
    // click() emits clicked() as a user's press does, whereas setChecked() emits only toggled().
    d.MemoryEnable()->click();
    EXPECT_TRUE(d.SizeList()->isEnabled());
}

// ---- the frame's lines

TEST_F(TargetDialogs, PciTargetOkBuildsTwoLines) {
    Open(0);
    dialogAnswer = [](QDialog& d) -> std::optional<int> {
        auto* t = qobject_cast<CTargetDlg*>(&d);
        if (!t) return QDialog::Rejected;
        t->MemoryEnable()->setChecked(true);
        return QDialog::Accepted;
    };
    ASSERT_TRUE(frame->OnCmdMsg(exer::cmd::kTarget));
    // Memory comes before I/O, and each line carries its own enable flag and start. The I/O line
    // is sent even though only memory was enabled.
    EXPECT_EQ(lines, (std::vector<std::string>{"target 1 0 m", "target 0 0 i"}));
}

TEST_F(TargetDialogs, PciXTargetCarriesTheShadow) {
    Open(1);
    dialogAnswer = [](QDialog& d) -> std::optional<int> {
        auto* t = qobject_cast<CTargetDlg*>(&d);
        if (!t) return QDialog::Rejected;
        t->MemoryEnable()->setChecked(true);
        t->IoEnable()->setChecked(true);
        t->IoStart()->setText("1234");
        t->OnIoLeft();
        return QDialog::Accepted;
    };
    ASSERT_TRUE(frame->OnCmdMsg(exer::cmd::kTarget));
    // The shadow start is appended to the memory line. It was never set here: 800000 is the first
    // address after the default window of 0 to 7FFFFF.
    EXPECT_EQ(lines, (std::vector<std::string>{"target 1 0 m 800000", "target 1 1200 i"}));
}

TEST_F(TargetDialogs, VmeTargetLine) {
    Open(2);
    dialogAnswer = [](QDialog& d) -> std::optional<int> {
        auto* t = qobject_cast<CTargetDlg*>(&d);
        if (!t) return QDialog::Rejected;
        t->MemoryEnable()->setChecked(true);
        t->MemoryStart()->setText("0");
        t->SizeList()->setCurrentIndex(3);
        t->Space(cmdlist::kA64)->setChecked(false);
        t->Space(cmdlist::kA32)->setChecked(true);
        t->Space(cmdlist::kA24)->setChecked(true);
        // A start of 0 fits every address space, so leaving the field keeps the A32 and A24 checks
        // made above.
        t->OnMemoryStartLeft();
        return QDialog::Accepted;
    };
    ASSERT_TRUE(frame->OnCmdMsg(exer::cmd::kTarget));
    // The fields are enable, start, size and then the checked spaces, widest first.
    EXPECT_EQ(lines, (std::vector<std::string>{"target 1 0 8 A32 A24"}));
    lines.clear();
    // The second dialog is accepted untouched and yields a bare "target 0". The settings of the
    // first are not carried over, and a disabled target sends no start, size or spaces.
    dialogAnswer = [](QDialog&) -> std::optional<int> { return QDialog::Accepted; };
    ASSERT_TRUE(frame->OnCmdMsg(exer::cmd::kTarget));
    EXPECT_EQ(lines, (std::vector<std::string>{"target 0"}));
}

TEST_F(TargetDialogs, HostTargetLines) {
    Open(0, 0, true);
    dialogAnswer = [](QDialog& d) -> std::optional<int> {
        auto* t = qobject_cast<CTargetHostExerDlg*>(&d);
        if (!t) return QDialog::Rejected;
        t->MemoryEnable()->click();
        return QDialog::Accepted;
    };
    ASSERT_TRUE(frame->OnCmdMsg(exer::cmd::kTarget));
    EXPECT_EQ(lines, (std::vector<std::string>{"target 1 64"}));
    lines.clear();
    dialogAnswer = [](QDialog& d) -> std::optional<int> {
        auto* t = qobject_cast<CTargetHostExerDlg*>(&d);
        if (!t) return QDialog::Rejected;
        // The size is changed while the window stays disabled, so the choice must not reach the
        // line.
        t->SizeList()->setCurrentIndex(5);
        return QDialog::Accepted;
    };
    ASSERT_TRUE(frame->OnCmdMsg(exer::cmd::kTarget));
    EXPECT_EQ(lines, (std::vector<std::string>{"target 0"}));
}

TEST_F(TargetDialogs, E2BarLineEndsAtTheFirstEmptyRecord) {
    Open(1, 5);
    dialogAnswer = [](QDialog& d) -> std::optional<int> {
        auto* t = qobject_cast<CTargetE2Dlg*>(&d);
        if (!t) return QDialog::Rejected;
        std::array<BarEntry, 6> bars{};
        bars[0] = {1, 0x100000, 0xFFFFF};
        bars[1] = {2, 0x200000, 0x1FFF};
        t->SetBars(bars);
        t->MemoryEnable()->setChecked(true);
        t->accept();
        return QDialog::Accepted;
    };
    ASSERT_TRUE(frame->OnCmdMsg(exer::cmd::kTarget));
    // Each record contributes kind, start and size minus one followed by a blank, hence the
    // trailing space. The list stops at the first record of kind 0, and the bar line precedes both
    // target lines.
    EXPECT_EQ(lines, (std::vector<std::string>{"bar m 100000 FFFFF mn 200000 1FFF ", "target 1 m", "target 0 i"}));
}

TEST_F(TargetDialogs, ConfigurationChangeRelaysOutAndCancels) {
    Open(2);
    int maxLength = 0, openLength = 0;
    dialogAnswer = [&](QDialog& d) -> std::optional<int> {
        auto* t = qobject_cast<CTargetDlg*>(&d);
        if (!t) return QDialog::Rejected;
        openLength = t->MemoryStart()->maxLength();
        ExerciserPaneStatus s;
        s.refresh = true;
        // The status arrives while the dialog is still open. This dialog stays open and is laid
        // out again, which shows as its start field shrinking from 16 digits to 8.
        frame->SetExerciserStatus(s);
        maxLength = t->MemoryStart()->maxLength();
        return QDialog::Rejected;
    };
    ASSERT_TRUE(frame->OnCmdMsg(exer::cmd::kTarget));
    EXPECT_EQ(openLength, 16);
    EXPECT_EQ(maxLength, 8);   // the VME start after a relayout
    // The first window is closed and deleted, and its document released, before Open builds
    // another board in the same fixture.
    frame->close();
    delete frame;
    frame = nullptr;
    doc.reset();
    Open(1, 5);
    bool cancelled = false;
    dialogAnswer = [&](QDialog& d) -> std::optional<int> {
        auto* t = qobject_cast<CTargetE2Dlg*>(&d);
        if (!t) return QDialog::Rejected;
        ExerciserPaneStatus s;
        s.refresh = true;
        frame->SetExerciserStatus(s);
        // The same status cancels the E2 dialog instead. The frame still reports it as its open
        // dialog at this point, because the command has not returned yet.
        cancelled = t->result() == QDialog::Rejected && frame->OpenTargetE2Dialog() == t;
        // Passes on the result the dialog already has, so the command acts on the cancel and sends
        // nothing.
        return t->result();
    };
    ASSERT_TRUE(frame->OnCmdMsg(exer::cmd::kTarget));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(lines.empty());
}

// The exerciser window going while a target dialog is open closes the dialog
// as its Cancel would: nothing is sent, the dialog is no longer the window's,
// and nothing is freed twice (the dialog lives in the command's scope).
TEST_F(TargetDialogs, WindowClosedUnderAnOpenTargetDialogCancelsIt) {
    struct Board { int bus, variant; bool host; const char* dialogClass; };
    const Board boards[] = {{0, 0, false, "CTargetDlg"}, {2, 0, false, "CTargetDlg"},
                            {1, 5, false, "CTargetE2Dlg"}, {0, 0, true, "CTargetHostExerDlg"}};
    for (const Board& b : boards) {
        SCOPED_TRACE(b.dialogClass);
        Open(b.bus, b.variant, b.host);
        QPointer<QDialog> seen;
        bool wasOpen = false, rejected = false, released = false;
        dialogAnswer = [&](QDialog& d) -> std::optional<int> {
            seen = &d;
            // The dialog starts as a child of the frame. Qt deletes children with their parent, so
            // the frame must release a dialog that belongs to the command's scope before it goes.
            wasOpen = d.isVisible() && d.parent() == frame && QLatin1String(d.metaObject()->className()) ==
                QLatin1String(b.dialogClass);
            CExerciserFrame* going = frame;
            // The fixture's pointer is cleared before the delete, so nothing that runs during the
            // destruction, or later in the fixture, can reach the window through it.
            frame = nullptr;
            delete going;
            rejected = d.result() == QDialog::Rejected && !d.isVisible();
            released = d.parent() == nullptr;
            return std::nullopt;   // the dialog is already closed: the command goes on
        };
        // The callback clears frame, so the call needs its own copy of the pointer. The window no
        // longer exists when OnCmdMsg returns, and window must not be used after that.
        CExerciserFrame* window = frame;
        ASSERT_TRUE(window->OnCmdMsg(exer::cmd::kTarget));
        EXPECT_TRUE(wasOpen);
        EXPECT_TRUE(rejected);
        EXPECT_TRUE(released);
        EXPECT_TRUE(seen.isNull());   // ended with the command's scope
        EXPECT_TRUE(lines.empty());
        // The callback holds references to this pass's local variables, so it is dropped before
        // they go out of scope.
        dialogAnswer = {};
        doc.reset();
        lines.clear();
    }
}

// The same for the host exerciser's retrain dialog.
TEST_F(TargetDialogs, WindowClosedUnderTheRetrainDialogCancelsIt) {
    Open(0, 0, true);
    bool rejected = false, released = false;
    dialogAnswer = [&](QDialog& d) -> std::optional<int> {
        // The dialog is recognised by its meta-object name, which needs no class declaration here.
        // className() includes the namespace, so the text must be fully qualified.
        if (QLatin1String(d.metaObject()->className()) != QLatin1String("exer::pages::CRetrainDlg"))
            return QDialog::Rejected;
        CExerciserFrame* going = frame;
        frame = nullptr;
        delete going;
        rejected = d.result() == QDialog::Rejected && !d.isVisible();
        released = d.parent() == nullptr;
        return std::nullopt;
    };
    CExerciserFrame* window = frame;
    ASSERT_TRUE(window->OnCmdMsg(exer::cmd::kRetrain));
    EXPECT_TRUE(rejected);
    EXPECT_TRUE(released);
    EXPECT_TRUE(lines.empty());
}

} // namespace
} // namespace exerui
