// The workspace with the 25x simulator library of the program folder: two
// analyzer setups and a statistics setup, the second setup marked from the
// bar's menu and the trace run type set on its Run/Show page, saved as a
// workspace; after a restart the start-up load brings the three windows back
// at their places with the mark, and Run Analyzer downloads the marked
// setup; with run type 1 the selection dialog asks first.

#include "SimulatorSessionFixture.h"

#include "panes/workspace/ui/CFileTree.h"
#include "panes/workspace/ui/CPredefinedSetupDlg.h"
#include "panes/workspace/ui/CSelectTraceRunDlg.h"
#include "panes/workspace/ui/CWorkSpace.h"
#include "setup/ui/CSetupOptionPropSheet.h"
#include "setup/ui/CSetupOptionRunShowPropPg.h"
#include "setup/ui/CSetupView.h"
#include "uikit/DockPane.h"
#include "uikit/MdiChildFrame.h"

#include <QApplication>
#include <QButtonGroup>
#include <QScreen>
#include <QMdiArea>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <filesystem>

namespace {

using workspace::CFileTree;

// Saves a workspace or opens a predefined one, then checks the windows, the run mark and, after a
// restart, the layout. The fixture answers the dialogs from modalAnswer and the file dialogs from
// workspacePath, so a test sets that path before it chooses Save Workspace As. A restart destroys
// the program object and starts a new one within the same test; document pointers from before it
// are dead, and documents are found again by path. What the dialogs showed and what was sent to
// the board is kept in members for later checks.
class WorkspaceEndToEndTest : public qbtest::SimulatorSessionFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first; the answers below are then put in place for the dialogs that
        // follow.
        SimulatorSessionFixture::SetUp();
        modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
            if (auto* sheet = qobject_cast<CSetupOptionPropSheet*>(&dialog)) {
                // The list is copied while the sheet is open, because the test looks at it after
                // the sheet has closed.
                runShowSetups = sheet->RunShowPage()->setups;   // the bar's analyzer setups
                // The button with id 2 is the choice the test later reads back as trace run type
                // 2.
                sheet->RunShowPage()->RunButtons()->button(2)->click();
                sheet->OkButton()->click();
                return dialog.result();
            }
            if (qobject_cast<workspace::CSelectTraceRunDlg*>(&dialog)) {
                ++selectionDialogs;
                // Cancelling the selection lets the test check that no setup or run command goes
                // out.
                return QDialog::Rejected;
            }
            // Other dialogs, such as those met while connecting, keep the fixture's usual answers.
            return AnswerConnectDialogs(dialog);
        };
        // The path is read when a file dialog is asked for, not now, so a test can fill it in
        // after set-up.
        uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest&) {
            return uikit::FileDialogResult{true, workspacePath, 1};
        });
    }
    void TearDown() override
    {
        // Set before the base tear-down, so that a question asked while the program closes is
        // answered with No.
        answer = uikit::IDNO;
        SimulatorSessionFixture::TearDown();
    }
    workspace::CWorkSpace* Bar() const { return Frame()->GetWorkSpaceBar(); }
    // Takes the frame of the document's first view, so the document must have at least one view.
    static uikit::MdiChildFrame* FrameOf(uikit::Document* doc)
    {
        return uikit::MdiChildFrame::FrameOf(doc->Views().front());
    }
    std::vector<CSetupDoc*> SetupDocs() const { return DocumentsOf<CSetupDoc>(res::IDR_SETUP); }
    // Compares the whole path as text and gives null when no open setup has it. After a restart
    // this is how a test gets the new document for a saved file.
    CSetupDoc* SetupAt(const std::string& path) const
    {
        for (CSetupDoc* d : SetupDocs())
            if (d->GetPathName() == path)
                return d;
        return nullptr;
    }
    // Builds the bytes the setup would download, for comparison with what was really sent. A
    // failed build marks the test as failed but does not stop it, so the image is still returned.
    std::vector<std::uint8_t> ImageOf(CSetupDoc* doc) const
    {
        std::vector<std::uint8_t> image;
        std::string error;
        EXPECT_TRUE(doc->GetSetupView()->BuildDownloadImage(image, error)) << error;
        return image;
    }
    std::string workspacePath;
    int selectionDialogs = 0;
    std::vector<SetupRunEntry> runShowSetups;
};

TEST_F(WorkspaceEndToEndTest, SavedWorkspaceComesBackAtStartUpAndRunsTheMarkedSetup)
{
    ASSERT_TRUE(StartConnected()) << Log();
    // The setups are saved into this subfolder, so it is made before the first DoSave.
    std::filesystem::create_directories(env.Path("setups"));
    workspacePath = env.Path("work.wsp");
    const std::string first = env.Path("setups/first.stp"), second = env.Path("setups/second.stp");
    CSetupDoc* a = OnlySetup();
    ASSERT_TRUE(a->DoSave(first));
    // The empty path opens a new, unnamed setup beside the one that was already there.
    auto* b = dynamic_cast<CSetupDoc*>(Setups()->OpenDocumentFile({}));
    ASSERT_NE(b, nullptr);
    // Half the trace size is enough to tell from a sent payload which of the two setups was
    // downloaded.
    b->GetSetup().SetTraceSize(a->GetSetup().GetTraceSize() / 2);   // its image differs from the first's
    ASSERT_TRUE(b->DoSave(second));
    auto* stats = app->GetDocTemplate(res::IDR_STATISTICS_SETUP)->OpenDocumentFile({});
    ASSERT_NE(stats, nullptr);
    ASSERT_TRUE(stats->DoSave(env.Path("setups/counts.ssp")));
    // Each window gets its own place and size, so windows swapped or left at a default after the
    // restart would be noticed.
    FrameOf(a)->setGeometry(0, 0, 300, 200);
    FrameOf(b)->setGeometry(40, 30, 350, 220);
    FrameOf(stats)->setGeometry(80, 60, 330, 210);

    // Enable Run on the second setup from the bar's menu.
    QTreeWidgetItem* item = Bar()->WindowItem(FrameOf(b));
    ASSERT_NE(item, nullptr);
    const QPoint at = Bar()->GetFileTree()->visualItemRect(item).center();
    // A simulated right click sends only press and release, so the context menu signal is emitted
    // separately at the same point.
    QTest::mouseClick(Bar()->GetFileTree()->viewport(), Qt::RightButton, {}, at);
    emit Bar()->GetFileTree()->customContextMenuRequested(at);
    QMenu* menu = Bar()->findChild<QMenu*>(QStringLiteral("PopupWorkSpace"));
    ASSERT_NE(menu, nullptr);
    // The popup is closed and its entry is then chosen directly from the menu object.
    menu->hide();
    ASSERT_TRUE(ChooseFromMenu(menu, "Enable Run"));
    // The item is looked up again instead of reusing the pointer from before the command, in case
    // the tree was rebuilt.
    EXPECT_EQ(CFileTree::ItemImage(Bar()->WindowItem(FrameOf(b))), 9);
    // Run type 2 on its Run/Show page.
    b->GetSetupView()->OnOptions();
    EXPECT_EQ(Bar()->GetTraceRunType(), 2);
    // Three windows are open but the page lists two, since the statistics setup is not an analyzer
    // setup.
    ASSERT_EQ(runShowSetups.size(), 2u);
    EXPECT_EQ(runShowSetups[0].title, "first.stp");
    EXPECT_FALSE(runShowSetups[0].selected);
    EXPECT_EQ(runShowSetups[1].title, "second.stp");
    EXPECT_TRUE(runShowSetups[1].selected);
    ASSERT_TRUE(ChooseMenu({"File", "Save Workspace As..."}));
    ASSERT_TRUE(plat::FileExists(workspacePath));
    const std::vector<std::uint8_t> secondImage = ImageOf(b);
    // If the images were equal, the payload checks at the end would pass for either setup.
    ASSERT_NE(secondImage, ImageOf(a));

    // Restart: the start-up load reopens the three windows.
    answer = uikit::IDNO;
    // Finish comes before the program object is released. From here on a, b and stats must not be
    // used.
    app->Finish();
    app.reset();
    sent.clear();
    ASSERT_TRUE(Start({}));
    // Waits for the connection, the three documents and the empty-trace log line together, so the
    // checks do not run on a half-loaded workspace.
    ASSERT_TRUE(WaitFor([this] {
        return Frame()->GetConnectionState() == 1 && SetupDocs().size() == 2 &&
               DocumentsOf<uikit::Document>(res::IDR_STATISTICS_SETUP).size() == 1 &&
               Log().find("Analyzer trace empty") != std::string::npos;
    })) << Log();
    CSetupDoc* ra = SetupAt(first);
    CSetupDoc* rb = SetupAt(second);
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(FrameOf(ra)->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(FrameOf(rb)->geometry(), QRect(40, 30, 350, 220));
    EXPECT_EQ(FrameOf(DocumentsOf<uikit::Document>(res::IDR_STATISTICS_SETUP)[0])->geometry(), QRect(80, 60, 330, 210));
    // The bar names the marked setup by its view, so it is compared with the document's first
    // view.
    EXPECT_EQ(Bar()->GetRunEnabledSetupDoc(), rb->Views().front());
    EXPECT_EQ(Bar()->GetTraceRunType(), 2);
    // The root shows the file name without its folder and extension: work.wsp gives "work".
    EXPECT_EQ(Bar()->RootItem()->text(0).toStdString(), "work");

    // Set on the new main window after the start-up load, so only later commands are recorded. The
    // payload is copied into a vector of its own, to be compared after the send.
    Frame()->SetSendObserver([this](const CMessage& m) {
        if (m.GetCommand() == HOST_CMD_ANALYZER_SETUP || m.GetCommand() == HOST_CMD_RUN)
            sent.push_back({m.GetCommand(), std::vector<std::uint8_t>(m.GetPayload(), m.GetPayload() + m.GetPayloadLength())});
    });
    // Run type 1: the selection dialog asks first; cancelled, nothing is sent.
    Bar()->SetTraceRunType(1);
    // The command states are refreshed after the run type is changed, before the menu entry is
    // chosen.
    Frame()->UpdateCommandUI();
    ASSERT_TRUE(ChooseMenu({"Control", "Run", "Analyzer"})) << Frame()->DisabledReason(res::ID_RUN_ANALYZER);
    EXPECT_EQ(selectionDialogs, 1);
    EXPECT_TRUE(sent.empty());

    // Run type 2: Run Analyzer downloads the marked setup, whatever window is active.
    Bar()->SetTraceRunType(2);
    // The unmarked setup is made active on purpose: a download that followed the active window
    // would send the wrong image.
    Frame()->MdiArea()->setActiveSubWindow(FrameOf(ra));
    Frame()->UpdateCommandUI();
    ASSERT_TRUE(ChooseMenu({"Control", "Run", "Analyzer"})) << Frame()->DisabledReason(res::ID_RUN_ANALYZER);
    // At least one, because a run command may follow the setup; only the first message is
    // examined.
    ASSERT_GE(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, HOST_CMD_ANALYZER_SETUP);
    EXPECT_EQ(sent[0].payload, ImageOf(rb));
    EXPECT_NE(sent[0].payload, ImageOf(ra));
    // Still the one dialog from run type 1, so run type 2 did not ask.
    EXPECT_EQ(selectionDialogs, 1);
    // The run is halted before the program is closed in tear-down.
    Frame()->ExecuteCommand(res::ID_HALT_ANALYZER);
}

// A PCI Express board's windows and panes as the user left them: the main
// window and a setup window maximized, the packet panes and the IPMI log shown. After Save
// Workspace As, File > Exit and a new start they come back so, inside the
// screen and the window area.
class WorkspaceRestartTest : public WorkspaceEndToEndTest {
protected:
    void SetUp() override
    {
        WorkspaceEndToEndTest::SetUp();
        // The bus is chosen before StartConnected is called in the test, so the connection is made
        // with it.
        busChoice = CSimulatorSettingsDialog::kPcie;
    }
    // Pairs each id with its visibility in a fixed order, so two calls can be compared directly
    // and a mismatch shows which pane differs.
    std::vector<std::pair<res::Id, bool>> Panes() const
    {
        std::vector<std::pair<res::Id, bool>> shown;
        for (res::Id id : {res::ID_VIEW_STATUS_LOG, res::ID_VIEW_PACKET_DETAILS, res::IDC_PACKET_DISTRIBUTION_PANE, res::ID_VIEW_IPMI_LOG,
                           res::ID_VIEW_BUS_UTILIZATION, res::ID_VIEW_TEMP_VOLT})
            shown.emplace_back(id, Frame()->FindDockPane(id)->isVisible());
        return shown;
    }
};

TEST_F(WorkspaceRestartTest, WindowsAndPanesComeBackAsLeft)
{
    ASSERT_TRUE(StartConnected()) << Log();
    std::filesystem::create_directories(env.Path("setups"));
    workspacePath = env.Path("left.wsp");
    CSetupDoc* setup = OnlySetup();
    ASSERT_TRUE(setup->DoSave(env.Path("setups/left.stp")));
    auto* stats = app->GetDocTemplate(res::IDR_STATISTICS_SETUP)->OpenDocumentFile({});
    ASSERT_NE(stats, nullptr);
    ASSERT_TRUE(stats->DoSave(env.Path("setups/left.ssp")));
    Frame()->showMaximized();
    // The menu entry is a toggle, so choosing it while the log is shown would hide it.
    if (!Frame()->FindDockPane(res::ID_VIEW_IPMI_LOG)->isVisible())
        ASSERT_TRUE(ChooseMenu({"View", "IPMI Log"}));
    ASSERT_TRUE(Frame()->FindDockPane(res::ID_VIEW_IPMI_LOG)->isVisible());
    for (res::Id id : {res::ID_VIEW_PACKET_DETAILS, res::ID_VIEW_BUS_UTILIZATION})
        if (!Frame()->FindDockPane(id)->isVisible())
            Frame()->FindDockPane(id)->show();
    // Maximizing may take effect only after events have been handled, so the state is waited for.
    ASSERT_TRUE(WaitFor([this] { return Frame()->isMaximized(); }));
    Frame()->MdiArea()->setActiveSubWindow(FrameOf(setup));
    FrameOf(setup)->showMaximized();
    QApplication::processEvents();
    // Taken after the last layout change and before the save; this is the state the restart must
    // bring back.
    const std::vector<std::pair<res::Id, bool>> panes = Panes();
    ASSERT_TRUE(ChooseMenu({"File", "Save Workspace As..."}));
    ASSERT_TRUE(plat::FileExists(workspacePath));
    answer = uikit::IDNO;
    ASSERT_TRUE(ChooseMenu({"File", "Exit"}));
    // Exit has to have closed the main window before the program object is finished and released.
    ASSERT_TRUE(WaitFor([this] { return !Frame()->isVisible(); }));
    app->Finish();
    app.reset();

    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(WaitFor([this] {
        return Frame()->GetConnectionState() == 1 && SetupAt(env.Path("setups/left.stp")) &&
               DocumentsOf<uikit::Document>(res::IDR_STATISTICS_SETUP).size() == 1 &&
               Log().find("Analyzer trace empty") != std::string::npos;
    })) << Log();
    // Lets pending show and resize events take effect before the window states are read.
    QApplication::processEvents();
    EXPECT_TRUE(Frame()->isMaximized());
    EXPECT_TRUE(FrameOf(SetupAt(env.Path("setups/left.stp")))->isMaximized());
    EXPECT_EQ(Panes(), panes);
    const QRect screen = Frame()->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(Frame()->frameGeometry()) || Frame()->isMaximized());
}

// The program folder's examples for the PCI board: the example workspace
// opens the example setup, marked, and the user's workspace keeps its name.
TEST_F(WorkspaceEndToEndTest, PredefinedExampleWorkspaceOfThePciBoard)
{
    ASSERT_TRUE(StartConnected()) << Log();
    std::vector<std::string> listed;
    // Put in place only after connecting, because it rejects the dialogs that the fixture's own
    // answer handles during the connection.
    modalAnswer = [&listed](QDialog& dialog) -> std::optional<int> {
        auto* predefined = qobject_cast<workspace::CPredefinedSetupDlg*>(&dialog);
        if (!predefined)
            return QDialog::Rejected;
        for (int n = 0; n < predefined->List()->count(); ++n) {
            listed.push_back(predefined->List()->item(n)->text().toStdString());
            // The row is chosen by name while the loop goes on, so the whole list is still
            // collected for the check below.
            if (listed.back() == "Example Workspace.wsp")
                predefined->List()->setCurrentRow(n);
        }
        predefined->OkButton()->click();
        return dialog.result();
    };
    ASSERT_TRUE(ChooseMenu({"File", "Load Predefined Setup..."}));
    EXPECT_EQ(listed, (std::vector<std::string>{"Example Setup.stp", "Example Workspace.wsp"}));
    // Built exactly as the program is expected to report it, since SetupAt compares the text of
    // the path.
    const std::string example = std::string(QB_TEST_PROGRAM_DIR) + "/Example Data/PCI/Example Setup.stp";
    CSetupDoc* opened = SetupAt(example);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Bar()->GetRunEnabledSetupDoc(), opened->Views().front());
    // Loading the example leaves the bar without a workspace file name, and the root keeps its
    // placeholder text.
    EXPECT_EQ(Bar()->GetFileName(), "");
    EXPECT_EQ(Bar()->RootItem()->text(0).toStdString(), "<Workspace>");
}

} // namespace
