// The exerciser's command windows with the 25x simulator, as a user drives
// them: F8 (Master) opens the master sheet, Display from 1000 dumps memory,
// Next pages on and Quit ends the dump; a DMA pane's double click shows the
// DMA page with its channel, whose Execute starts the channel and whose
// Quit aborts it; Interrupt(s) raises INTA#; the local sheet fills local
// memory and displays it; on VME the master sheet has the VME pages.

#include "SimulatorSessionFixture.h"

#include "exerciser/ExerciserDoc.h"
#include "exerciser/frame/ExerciserCommandIds.h"
#include "exerciser/frame/ui/CExerciserFrame.h"
#include "exerciser/frame/ui/CExerciserFramePages.h"
#include "exerciser/frame/ui/CExerciserOutputWnd.h"
#include "exerciser/pages/ui/CInterruptDlg.h"
#include "exerciser/pages/ui/CPushPinFrame.h"
#include "exerciser/ui/CExerciserCommandInputFormView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace qbtest {
namespace {

using exer::pages::CPushPinFrame;

// Drives the exerciser's command windows through menus, clicks and keystrokes, and judges the
// outcome by the output log, the buttons' enabled state and the status bar panes. Each test begins
// with OpenWindow, which connects and activates the exerciser; the other helpers rely on the frame
// it leaves behind. Replies arrive while events are served, so a step polls with WaitFor until its
// log line or button state shows before the next click. M() and L() ask the frame again at each
// call, so a polling lambda follows a window that is replaced meanwhile.
class ExerciserPagesEndToEnd : public SimulatorSessionFixture {
protected:
    CExerciserFrame* Window() const { return Frame() ? Frame()->GetExerciserFrame() : nullptr; }
    // Reads the whole log again at each call, so a polling predicate sees lines added since its
    // last try. Without a window the result is empty, and the counts below are 0.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        if (CExerciserFrame* w = Window())
            for (int i = 0; i < w->Output()->GetCount(); ++i) lines.push_back(w->Output()->Lines().LineText(i));
        return lines;
    }
    std::string LogText() const {
        std::string s;
        for (const std::string& l : LogLines()) s += l + "\n";
        return s;
    }
    // Matches whole lines, case included: "->d 1000" does not count "->d 10000".
    int Count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : LogLines()) n += l == line;
        return n;
    }
    // rfind with position 0 can match only at the start of the line, so an address that turns up
    // later in a dump line is not counted.
    int CountPrefix(const std::string& prefix) const {
        int n = 0;
        for (const std::string& l : LogLines()) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    bool Ready() const { return Frame()->GetExerciserDoc() && Frame()->GetExerciserDoc()->IsReady(); }
    // Stops at the first step that fails. The wait needs both the "Exerciser Ready" line and the
    // document's ready state, as a command is accepted only from there.
    bool OpenWindow() {
        if (!StartConnected()) return false;
        if (!ChooseMenu({"Control", "Exerciser", "Activate"})) return false;
        return WaitFor([this] { return Window() && Count("Exerciser Ready") >= 1 && Ready(); });
    }
    // Types into a page's edit and leaves it, as a user does.
    static void TypeInto(QWidget* page, int id, const QString& text) {
        auto* edit = page->findChild<QLineEdit*>(QStringLiteral("c%1").arg(id));
        // The named control may be a container, such as an editable combo box, whose line edit is
        // a child; id 1604 gives the name "c1604" either way.
        if (!edit) edit = page->findChild<QWidget*>(QStringLiteral("c%1").arg(id))->findChild<QLineEdit*>();
        // A failed assertion returns from this helper only; the calling test goes on with its next
        // line.
        ASSERT_TRUE(edit) << id;
        edit->setFocus();
        // Selects the old value so that the typed text replaces it instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    // The windows as the frame holds them now (a configuration change
    // recreates the master window).
    CPushPinFrame* M() const { return Window()->Pages()->Master(); }
    CPushPinFrame* L() const { return Window()->Pages()->Local(); }
    static QPushButton* ButtonOf(CPushPinFrame* f, const char* name) {
        return f->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Finds the pane's label by its current text, so the first label with that text decides the
    // colour. If none matches, the result is an invalid QColor.
    QColor PaneColour(unsigned id) const {
        uikit::StatusBar* bar = Window()->GetStatusBar();
        const QString text = bar->PaneText(bar->CommandToIndex(id));
        for (QLabel* l : bar->findChildren<QLabel*>())
            if (l->text() == text) return l->palette().color(QPalette::WindowText);
        return {};
    }
    // Saves a picture only when QB_SCREENSHOT_DIR is set; otherwise it does nothing, and no check
    // depends on it.
    void Shot(QWidget* w, const char* name) {
        if (const char* dir = std::getenv("QB_SCREENSHOT_DIR"))
            w->grab().save(QString::fromLatin1(dir) + "/" + QString::fromLatin1(name) + ".png");
    }
};

TEST_F(ExerciserPagesEndToEnd, MasterDisplayPagesOnAndQuits) {
    ASSERT_TRUE(OpenWindow()) << LogText() << Log();
    QAction* master = MenuItem({"Control", "Exerciser", "Master..."});
    ASSERT_TRUE(master);
    EXPECT_EQ(master->shortcut(), QKeySequence(Qt::Key_F8));
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Master..."}));
    ASSERT_TRUE(M());
    ASSERT_TRUE(M()->isVisible());
    EXPECT_EQ(M()->windowTitle(), QStringLiteral("Exerciser Master Commands"));
    EXPECT_EQ(M()->Sheet()->PageCount(), 13);
    ASSERT_TRUE(WaitFor([&] { return ButtonOf(M(), "Execute")->isEnabled(); }));
    // Serves events for a moment, so that a pending recreation of the master window happens before
    // its pointer is kept below; Execute is then checked again on the window that remains.
    QTest::qWait(100);
    ASSERT_TRUE(WaitFor([&] { return ButtonOf(M(), "Execute")->isEnabled(); }));
    CPushPinFrame* const f = M();
    QWidget* display = f->Sheet()->CommandPage(0);
    TypeInto(display, 1604, QStringLiteral("1000"));
    QTest::mouseClick(ButtonOf(M(), "Execute"), Qt::LeftButton);
    // A page is sixteen lines of 16 bytes: from 1000 the last one starts at 1000 + F0 = 10F0. Next
    // is enabled at the prompt after it.
    ASSERT_TRUE(WaitFor([&] { return CountPrefix("000010F0: ") == 1 && ButtonOf(M(), "Next")->isEnabled(); }))
        << LogText();
    EXPECT_EQ(Count("->d 1000"), 1) << LogText();
    EXPECT_FALSE(ButtonOf(M(), "Execute")->isEnabled());
    EXPECT_TRUE(M()->isVisible());   // pinned: the window stays
    Shot(M(), "pages-master-display");
    QTest::mouseClick(ButtonOf(M(), "Next"), Qt::LeftButton);
    // The page's last line, then its prompt: Quit is enabled again only then.
    ASSERT_TRUE(WaitFor([&] { return CountPrefix("000011F0: ") == 1 && ButtonOf(M(), "Quit")->isEnabled(); }))
        << LogText();
    EXPECT_EQ(CountPrefix("00001100: "), 1) << LogText();
    QTest::mouseClick(ButtonOf(M(), "Quit"), Qt::LeftButton);
    // The dump ends where it stood and the exerciser is ready again.
    ASSERT_TRUE(WaitFor([&] { return Ready(); })) << LogText();
    // The second page covers 1100 to 11F0, so a line at 1200 would mean that Quit had paged on.
    EXPECT_EQ(CountPrefix("00001200: "), 0) << LogText();
    ASSERT_TRUE(WaitFor([&] { return ButtonOf(M(), "Execute")->isEnabled(); }));
    EXPECT_FALSE(ButtonOf(M(), "Next")->isEnabled());
    // Close hides; the page keeps its start address.
    QTest::mouseClick(ButtonOf(M(), "Close"), Qt::LeftButton);
    EXPECT_FALSE(M()->isVisible());
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Master..."}));
    // The same pointer shows that Close kept the window, which also keeps the page pointer
    // `display` valid for the check below.
    EXPECT_EQ(M(), f);
    // The page keeps the address the dump last prompted with.
    EXPECT_EQ(display->findChild<QLineEdit*>(QStringLiteral("c1604"))->text(), QStringLiteral("1200"));
}

TEST_F(ExerciserPagesEndToEnd, DmaPaneOpensTheDmaPageAndQuitAborts) {
    ASSERT_TRUE(OpenWindow()) << LogText();
    // Emits the status bar's signal directly in place of a real double click on the pane.
    emit Window()->GetStatusBar()->paneDoubleClicked(exer::cmd::kPaneDma1);
    ASSERT_TRUE(M() && M()->isVisible());
    ASSERT_TRUE(WaitFor([&] { return ButtonOf(M(), "Execute")->isEnabled(); }));
    QTest::qWait(100);
    ASSERT_EQ(M()->GetActiveIndex(), 4);
    QWidget* dma = M()->Sheet()->CommandPage(4);
    EXPECT_EQ(dma->findChild<QComboBox*>(QStringLiteral("c1614"))->currentIndex(), 0);
    TypeInto(dma, 1631, QStringLiteral("0"));   // forever
    TypeInto(dma, 1612, QStringLiteral("100"));
    QTest::mouseClick(ButtonOf(M(), "Execute"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Window()->PaneBitmap(exer::cmd::kPaneDma1) == 226u; })) << LogText();
    // The 1 goes with the channel combo's index 0, and 100 is the text typed into c1612; 4 and pp
    // come from controls the test leaves alone.
    EXPECT_EQ(Count("->dma 1 0 0 100 4 pp 0"), 1) << LogText();
    ASSERT_TRUE(WaitFor([&] { return ButtonOf(M(), "Quit")->isEnabled(); })) << LogText();
    QTest::mouseClick(ButtonOf(M(), "Quit"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Window()->PaneBitmap(exer::cmd::kPaneDma1) == 225u; })) << LogText();
    EXPECT_EQ(Count("->dma_abort"), 1) << LogText();
}

TEST_F(ExerciserPagesEndToEnd, InterruptDialogRaisesIntA) {
    ASSERT_TRUE(OpenWindow()) << LogText();
    // Taken before the interrupt as the baseline: the test checks that the colour changes, not
    // which colour it becomes.
    const QColor grey = PaneColour(exer::cmd::kPaneIntA);
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Interrupt(s)..."}));
    exer::pages::CInterruptDlg* d = Window()->Pages()->PciInterrupts();
    ASSERT_TRUE(d && d->isVisible());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("PCI Interrupts"));
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Interrupt(s)..."}));   // a second one does nothing
    EXPECT_EQ(Window()->Pages()->PciInterrupts(), d);
    d->Line(0)->setChecked(true);
    QTest::mouseClick(d->ExecuteButton(), Qt::LeftButton);
    // The first line's check box alone is set, which gives "int 1 a".
    ASSERT_TRUE(WaitFor([&] { return Count("->int 1 a") == 1 && Ready(); })) << LogText();
    ASSERT_TRUE(WaitFor([&] { return PaneColour(exer::cmd::kPaneIntA) != grey; })) << LogText();
    EXPECT_TRUE(d->isVisible());
}

TEST_F(ExerciserPagesEndToEnd, LocalFillThenDisplay) {
    ASSERT_TRUE(OpenWindow()) << LogText();
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Local..."}));
    CPushPinFrame* f = L();
    ASSERT_TRUE(f && f->isVisible());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Exerciser Local Commands"));
    ASSERT_TRUE(WaitFor([&] { return ButtonOf(f, "Execute")->isEnabled(); }));
    // Execute acts on the active page, so the tab is switched to Fill first and back to Display
    // before the dump.
    f->Sheet()->findChild<QTabWidget*>()->setCurrentIndex(2);
    QWidget* fill = f->Sheet()->CommandPage(2);
    TypeInto(fill, 1648, QStringLiteral("FF"));
    TypeInto(fill, 1656, QStringLiteral("12"));
    QTest::mouseClick(ButtonOf(f, "Execute"), Qt::LeftButton);
    // Waits for ready as well as the echo, so the fill has ended before the dump reads the memory.
    ASSERT_TRUE(WaitFor([&] { return Count("->lf 0 FF 12") == 1 && Ready(); })) << LogText();
    ASSERT_TRUE(WaitFor([&] { return ButtonOf(f, "Execute")->isEnabled(); }));
    f->Sheet()->findChild<QTabWidget*>()->setCurrentIndex(0);
    QTest::mouseClick(ButtonOf(f, "Execute"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return CountPrefix("00000000: ") >= 1; })) << LogText();
    EXPECT_EQ(Count("->ld 0"), 1) << LogText();
    // The pattern 12 fills 32-bit words, hence 00000012 four times in a 16-byte line.
    EXPECT_EQ(CountPrefix("00000000: 00000012 00000012 00000012 00000012 "), 1) << LogText();
    Shot(f, "pages-local-display");
    // The wait above ends at the dump's first line; Quit is enabled only at the prompt, and a
    // click on a disabled button would be lost.
    ASSERT_TRUE(WaitFor([&] { return ButtonOf(f, "Quit")->isEnabled(); })) << LogText();
    QTest::mouseClick(ButtonOf(f, "Quit"), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return Ready(); })) << LogText();
}

TEST_F(ExerciserPagesEndToEnd, VmeMasterShowsTheVmePages) {
    // Must be set before OpenWindow, because the bus is chosen while connecting.
    busChoice = CSimulatorSettingsDialog::kVme;
    ASSERT_TRUE(OpenWindow()) << LogText() << Log();
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Master..."}));
    ASSERT_TRUE(M() && M()->isVisible());
    ASSERT_TRUE(WaitFor([&] { return ButtonOf(M(), "Execute")->isEnabled(); }));
    QTest::qWait(100);
    auto* tabs = M()->Sheet()->findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
    EXPECT_EQ(titles, (QStringList{"Display", "Modify", "Write", "Fill", "DMA", "Test", "Compare", "Cycle Sequence",
                                   "Exercise", "Load Memory", "Save Memory"}));
    QWidget* display = M()->Sheet()->CommandPage(0);
    // The VME Display page has its own address edit, 1876, where the PCI page has 1604.
    TypeInto(display, 1876, QStringLiteral("1000"));
    QTest::mouseClick(ButtonOf(M(), "Execute"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Count("->d 1000") == 1; })) << LogText();
    Shot(M(), "pages-vme-master");
    ASSERT_TRUE(WaitFor([&] { return ButtonOf(M(), "Quit")->isEnabled(); })) << LogText();
    QTest::mouseClick(ButtonOf(M(), "Quit"), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return Ready(); })) << LogText();
}

} // namespace
} // namespace qbtest
