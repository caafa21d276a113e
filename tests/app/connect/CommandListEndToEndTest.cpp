// The command list executer and the target dialog with the 25x PCI
// simulator, as a user reaches them from Control > Exerciser: three rows
// run as one command 551 until the exerciser is ready again, a list that
// repeats for ever stops on Quit, Save and Load give the same rows back,
// and Target OK sets the memory window that the status bar then shows.

#include "SimulatorSessionFixture.h"

#include "comm/DeviceCommands.h"
#include "exerciser/ExerciserDoc.h"
#include "exerciser/commandlist/ui/CCommandExecuterDlg.h"
#include "exerciser/commandlist/ui/CCommandExecuterGrid.h"
#include "exerciser/commandlist/ui/CTargetDlg.h"
#include "exerciser/frame/ExerciserCommandIds.h"
#include "exerciser/frame/ui/CExerciserFrame.h"
#include "exerciser/frame/ui/CExerciserOutputWnd.h"
#include "platform/Files.h"
#include "uikit/FileDialog.h"
#include "uikit/StatusBar.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <unistd.h>

namespace qbtest {
namespace {

// Drives the exerciser window through its menus and judges the outcome by two records: the lines
// of the output window and the exerciser messages the frame sent. Each test calls OpenWindow
// first, since it connects, installs the recording observer and waits for the window.
class CommandListEndToEnd : public SimulatorSessionFixture {
protected:
    void TearDown() override {
        // Drops the responder a test may have installed; it captures this fixture and must not
        // outlive it.
        uikit::SetFileDialogResponder({});
        if (!file.empty()) std::remove(file.c_str());
        SimulatorSessionFixture::TearDown();
    }
    CExerciserFrame* Window() const { return Frame() ? Frame()->GetExerciserFrame() : nullptr; }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        // Without a window the log is simply empty, so waiting conditions can call this before the
        // window exists.
        if (CExerciserFrame* w = Window())
            for (int i = 0; i < w->Output()->GetCount(); ++i) lines.push_back(w->Output()->Lines().LineText(i));
        return lines;
    }
    std::string LogText() const {
        std::string s;
        for (const std::string& l : LogLines()) s += l + "\n";
        return s;
    }
    // Counts whole lines equal to the text, not lines that contain it.
    int Count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : LogLines()) n += l == line;
        return n;
    }
    bool Ready() const { return Frame()->GetExerciserDoc() && Frame()->GetExerciserDoc()->IsReady(); }
    bool OpenWindow() {
        if (!StartConnected()) return false;
        // Every exerciser message from here on.
        Frame()->SetSendObserver([this](const CMessage& m) {
            // Both ends of the range are included. The payload is copied so that a test can
            // examine it after the send.
            if (m.GetCommand() >= 501 && m.GetCommand() <= 600)
                exerciser.push_back({m.GetCommand(), std::vector<std::uint8_t>(m.GetPayload(), m.GetPayload() + m.GetPayloadLength())});
        });
        // The observer is set before this choice, so the messages that opening the window sends
        // are recorded too.
        if (!ChooseMenu({"Control", "Exerciser", "Activate"})) return false;
        // The ready line alone is not enough: the document must also report ready before a test
        // goes on to use the window.
        return WaitFor([this] { return Window() && Count("Exerciser Ready") >= 1 && Ready(); });
    }
    CCommandExecuterDlg* OpenExecuter() {
        if (!ChooseMenu({"Control", "Exerciser", "Command Executer..."})) return nullptr;
        return Window()->CommandExecuter();
    }
    // The recorded messages with command 551, in sending order, one for each list that was run.
    std::vector<SentMessage> Lists() const {
        std::vector<SentMessage> out;
        for (const SentMessage& m : exerciser)
            if (m.command == 551) out.push_back(m);
        return out;
    }
    static void Shot(QWidget* w, const char* name) {
        // Pictures are written only when QB_SCREENSHOT_DIR is set; ordinary runs leave no files.
        if (const char* dir = std::getenv("QB_SCREENSHOT_DIR"))
            w->grab().save(QString::fromLatin1(dir) + "/" + QString::fromLatin1(name) + ".png");
    }
    std::vector<SentMessage> exerciser;
    std::string file;
};

TEST_F(CommandListEndToEnd, ThreeRowsRunAsOneListUntilReady) {
    ASSERT_TRUE(OpenWindow()) << LogText() << Log();
    CCommandExecuterDlg* dlg = OpenExecuter();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->isVisible());
    CCommandExecuterGrid* grid = dlg->Grid();
    dlg->Button(CCommandExecuterDlg::kAdd)->click();
    dlg->Button(CCommandExecuterDlg::kAdd)->click();
    // Two clicks on Add make three rows, because the grid starts with one.
    ASSERT_EQ(grid->GetNumberRows(), 3);
    // A write of a value to 0x1000..0x10FF and two reads behind it.
    grid->QuickSetText(0, 0, "1000");
    grid->QuickSetText(1, 0, "10FF");
    grid->QuickSetText(2, 0, "MemWr");
    // QuickSetText only puts the text in the cell, so the test itself sends the notification for
    // the command cell at column 2, row 0.
    grid->OnCellTypeNotify(0, 2, 0, 101, 0);
    grid->QuickSetText(6, 0, "A5A5A5A5");
    grid->QuickSetText(0, 1, "1000");
    grid->QuickSetText(1, 1, "10FF");
    grid->QuickSetText(0, 2, "2000");
    grid->QuickSetText(1, 2, "20FF");
    Shot(dlg, "command-executer");
    // click() does nothing on a disabled button, so the test waits until Execute is enabled.
    ASSERT_TRUE(WaitFor([&] { return dlg->ExecuteButton()->isEnabled(); }));
    dlg->ExecuteButton()->click();
    // The list runs and ends with its last answer: ready again.
    ASSERT_TRUE(WaitFor([&] { return !Lists().empty() && Ready() && dlg->ExecuteButton()->isEnabled(); }))
        << LogText() << " lists " << Lists().size() << " current " << Frame()->GetExerciserDoc()->GetCurrentCommand();
    // Without its first letter the text matches both "Error" and "error".
    EXPECT_EQ(LogText().find("rror"), std::string::npos) << LogText();
    const auto lists = Lists();
    ASSERT_EQ(lists.size(), 1u);
    // A 12-byte header is followed by 48 bytes for each row: 12 + 3 * 48 = 156 bytes for three
    // rows.
    ASSERT_EQ(lists[0].payload.size(), 12u + 3 * 48);
    EXPECT_EQ(lists[0].payload[0], 3);
    // Byte 24 of the first row's record, which is byte 36 of the payload.
    EXPECT_EQ(lists[0].payload[12 + 24], 7);   // MemWr
    EXPECT_TRUE(dlg->isVisible());   // pinned

    // Save, empty the grid, Load: the same rows.
    file = plat::TempFolder() + "qb-cmdlist-e2e-" + std::to_string(::getpid()) + ".rcl";
    // The same responder answers both Save and Load, so both use this one path. As the path is
    // kept in the fixture, TearDown removes the file even when an assertion ends the test early.
    uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest&) {
        uikit::FileDialogResult r;
        r.accepted = true;
        r.path = file;
        return r;
    });
    // The records are brought up to date with the grid's texts before they are taken for
    // comparison; the same is done after Load.
    dlg->UpdateRowsFromGrid();
    const auto before = dlg->Records();
    dlg->Button(CCommandExecuterDlg::kSave)->click();
    ASSERT_TRUE(plat::FileExists(file));
    grid->SetMultiSelectMode(true);
    // Columns come first in the arguments: this selects every column of rows 0 to 2, so that one
    // Delete empties the grid.
    grid->SelectRange(0, 0, grid->Columns() - 1, 2);
    dlg->Button(CCommandExecuterDlg::kDelete)->click();
    ASSERT_EQ(grid->GetNumberRows(), 0);
    dlg->Button(CCommandExecuterDlg::kLoad)->click();
    ASSERT_EQ(grid->GetNumberRows(), 3);
    dlg->UpdateRowsFromGrid();
    EXPECT_EQ(dlg->Records(), before);
    EXPECT_EQ(grid->CellText(6, 0), "A5A5A5A5");
}

TEST_F(CommandListEndToEnd, ForeverListStopsOnQuit) {
    ASSERT_TRUE(OpenWindow()) << LogText() << Log();
    CCommandExecuterDlg* dlg = OpenExecuter();
    ASSERT_NE(dlg, nullptr);
    dlg->Grid()->QuickSetText(1, 0, "FFF");
    // A repeat count of 0 makes the list run until it is stopped.
    dlg->SetRepeatCount(0);
    // Taken before the run, since opening the window has already logged this line at least once.
    const int readyBefore = Count("Exerciser Ready");
    ASSERT_TRUE(WaitFor([&] { return dlg->ExecuteButton()->isEnabled(); }));
    dlg->ExecuteButton()->click();
    // The list's first answer (12) makes the quit answer available.
    QPushButton* quit = dlg->Button(CCommandExecuterDlg::kQuit);
    ASSERT_TRUE(WaitFor([&] { return quit->isEnabled(); })) << LogText();
    EXPECT_FALSE(dlg->ExecuteButton()->isEnabled());
    quit->click();
    // Ready together with current command 0 shows that the document no longer has the list in
    // progress.
    ASSERT_TRUE(WaitFor([&] { return Ready() && Frame()->GetExerciserDoc()->GetCurrentCommand() == 0; }))
        << LogText() << " current " << Frame()->GetExerciserDoc()->GetCurrentCommand();
    EXPECT_EQ(Count("Exerciser Ready"), readyBefore);   // the list's end writes no text
    ASSERT_TRUE(WaitFor([&] { return !quit->isEnabled() && dlg->ExecuteButton()->isEnabled(); }));
    // 527 went after the list.
    bool quitSent = false;
    // The observer has recorded since the window opened, so this looks through all messages for
    // the quit command.
    for (const SentMessage& m : exerciser) quitSent |= m.command == 527;
    EXPECT_TRUE(quitSent);
}

TEST_F(CommandListEndToEnd, TargetOkSetsTheMemoryWindow) {
    ASSERT_TRUE(OpenWindow()) << LogText() << Log();
    // Answers modal dialogs in place of a user: any dialog other than the target dialog is
    // rejected, and the target dialog is filled in and accepted.
    modalAnswer = [](QDialog& d) -> std::optional<int> {
        auto* t = qobject_cast<CTargetDlg*>(&d);
        if (!t) return QDialog::Rejected;
        // click() is used because setChecked() would not emit clicked().
        if (!t->MemoryEnable()->isChecked()) t->MemoryEnable()->click();
        EXPECT_TRUE(t->MemoryStart()->isEnabled());
        t->MemoryStart()->setText("0");
        // Setting the text from code moves no focus, so the handler for leaving the field is
        // called directly.
        t->OnMemoryStartLeft();
        t->show();
        Shot(t, "target-dialog");
        return QDialog::Accepted;
    };
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Target..."}));
    // Once the "i" line is logged and the exerciser is ready, the "m" line is expected to be there
    // already and is checked without waiting.
    ASSERT_TRUE(WaitFor([&] { return Count("->target 0 0 i") == 1 && Ready(); })) << LogText();
    EXPECT_EQ(Count("->target 1 0 m"), 1) << LogText();
    uikit::StatusBar* bar = Window()->GetStatusBar();
    bool shown = false;
    // The pane's position is not assumed: all panes are searched on each try. A start of 0 and an
    // end of 007FFFFF make a window of 0x800000 bytes, 8 MB.
    ASSERT_TRUE(WaitFor([&] {
        for (int i = 0; i < bar->PaneCount(); ++i)
            if (bar->PaneText(i) == QStringLiteral("Memory Target: 00000000-007FFFFF")) shown = true;
        return shown;
    })) << LogText();
}

} // namespace
} // namespace qbtest
