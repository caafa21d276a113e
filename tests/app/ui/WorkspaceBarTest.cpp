// The workspace bar as a user meets it: open windows listed by type, the
// first setup of a type marked for runs, double click, the context menu's
// commands and their enable states, the Exerciser folder, Save Workspace As
// and Open Workspace, the File New sheet's Workspaces page, the run
// selection dialog and Load Predefined Setup.

#include "app/ui/AppFixture.h"
#include "app/ui/FileNewPropSheet.h"
#include "app/ui/MainFrameTestPeer.h"
#include "checker/protocol/ui/CBatDocument.h"
#include "statistics/ui/CStatisticsSetupOptionRunPropPg.h"
#include "statistics/ui/CStatisticsSetupOptionSheet.h"
#include "statistics/ui/StatisticsOptionControls.h"

#include "panes/workspace/ui/CFileNewWorkspacesPropPg.h"
#include "panes/workspace/ui/CFileTree.h"
#include "panes/workspace/ui/CPredefinedSetupDlg.h"
#include "panes/workspace/ui/CSelectBatRunDlg.h"
#include "panes/workspace/ui/CSelectTraceRunDlg.h"
#include "panes/workspace/ui/CWorkSpace.h"
#include "platform/Files.h"
#include "support/BoardRecord.h"
#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "uikit/DocTemplate.h"
#include "uikit/DockPane.h"
#include "uikit/Document.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/View.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using workspace::CFileTree;
using workspace::CWorkSpace;

class WorkspaceBarTest : public qbtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest& r) {
            requests.push_back(r);
            return uikit::FileDialogResult{!chosen.empty(), chosen, 1};
        });
    }
    void TearDown() override
    {
        answer = uikit::IDNO;   // no save questions keep the windows
        if (Frame())
            for (const auto& t : app->DocTemplates())
                t->CloseAllDocuments();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppFixture::TearDown();
        plat::SetProgramFolderForTesting({});
    }
    CWorkSpace* Bar() const { return Frame()->GetWorkSpaceBar(); }
    CFileTree* Tree() const { return Bar()->GetFileTree(); }
    QTreeWidgetItem* Folder(int n) const { return Bar()->FolderItem(n); }
    static int Image(QTreeWidgetItem* item) { return CFileTree::ItemImage(item); }
    void Board(std::uint32_t capabilities = kHwCapSimulator)
    {
        HwInfo_T r = qbtest::SimulatorBoardRecord(0, kProductPci);
        r.capabilityFlags = capabilities;
        SendBoardRecord(r);
        // The board's own start setup is not part of these tests.
        for (const auto& t : app->DocTemplates())
            t->CloseAllDocuments();
        Bar()->SetModified(false);
    }
    uikit::Document* New(res::Id id) { return app->GetDocTemplate(id)->OpenDocumentFile({}); }
    static uikit::MdiChildFrame* FrameOf(uikit::Document* doc)
    {
        return doc && !doc->Views().empty() ? uikit::MdiChildFrame::FrameOf(doc->Views().front()) : nullptr;
    }
    QRect RectOf(QTreeWidgetItem* item) const
    {
        Tree()->scrollToItem(item);
        return Tree()->visualItemRect(item);
    }
    // A right click on the item, as the user opens the bar's menu: the
    // menu, or null when none opened.
    QMenu* RightClick(QTreeWidgetItem* item)
    {
        QPointer<QMenu> old = Bar()->findChild<QMenu*>(QStringLiteral("PopupWorkSpace"));
        if (old)
            delete old;
        const QPoint at = RectOf(item).center();
        QTest::mouseClick(Tree()->viewport(), Qt::RightButton, {}, at);
        emit Tree()->customContextMenuRequested(at);
        QMenu* menu = Bar()->findChild<QMenu*>(QStringLiteral("PopupWorkSpace"));
        if (menu)
            menu->hide();
        return menu;
    }
    static bool Enabled(QMenu* menu, const char* caption)
    {
        emit menu->aboutToShow();
        for (QAction* a : menu->actions())
            if (Caption(a) == QString::fromLatin1(caption))
                return a->isEnabled();
        ADD_FAILURE() << "no menu item " << caption;
        return false;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::vector<uikit::FileDialogRequest> requests;
    std::string chosen;
};

TEST_F(WorkspaceBarTest, ListsWindowsByTypeAndMarksTheFirstSetup)
{
    Board();
    EXPECT_EQ(Bar()->RootItem()->text(0).toStdString(), "<Workspace>");
    ASSERT_EQ(Bar()->RootItem()->childCount(), 7);
    EXPECT_EQ(Folder(4)->text(0).toStdString(), "Protocol Checker");
    uikit::Document* first = New(res::IDR_SETUP);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(Folder(0)->childCount(), 1);
    EXPECT_EQ(Image(Folder(0)->child(0)), 9);
    EXPECT_EQ(Tree()->currentItem(), Folder(0)->child(0));
    EXPECT_EQ(Image(Folder(0)), 3);
    uikit::Document* second = New(res::IDR_SETUP);
    ASSERT_EQ(Folder(0)->childCount(), 2);
    EXPECT_EQ(Tree()->currentItem(), Bar()->WindowItem(FrameOf(second)));
    EXPECT_EQ(Image(Bar()->WindowItem(FrameOf(second))), 4);
    EXPECT_EQ(Image(Bar()->WindowItem(FrameOf(first))), 9);
    EXPECT_EQ(Bar()->GetRunEnabledSetupDoc(), first->Views().front());
    New(res::IDR_NOTEPAD);
    ASSERT_EQ(Folder(6)->childCount(), 1);
    EXPECT_EQ(Image(Folder(6)->child(0)), 10);
    EXPECT_EQ(Folder(6)->child(0)->text(0), FrameOf(app->GetDocTemplate(res::IDR_NOTEPAD)->Documents()[0].get())->windowTitle());
    EXPECT_TRUE(Bar()->IsModified());
    // A closed window leaves the bar; its emptied folder closes.
    first->OnCloseDocument();
    EXPECT_EQ(Folder(0)->childCount(), 1);
    second->OnCloseDocument();
    EXPECT_EQ(Folder(0)->childCount(), 0);
    EXPECT_EQ(Image(Folder(0)), 1);
}

TEST_F(WorkspaceBarTest, DoubleClickActivatesTheWindow)
{
    uikit::Document* a = New(res::IDR_NOTEPAD);
    uikit::Document* b = New(res::IDR_NOTEPAD);
    ASSERT_EQ(Frame()->MdiArea()->activeSubWindow(), FrameOf(b));
    QTreeWidgetItem* item = Bar()->WindowItem(FrameOf(a));
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, RectOf(item).center());
    QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, {}, RectOf(item).center());
    EXPECT_EQ(Frame()->MdiArea()->activeSubWindow(), FrameOf(a));
}

// Right click selects before the menu opens; Enable Run moves the mark.
TEST_F(WorkspaceBarTest, EnableRunFromTheContextMenu)
{
    Board();
    uikit::Document* first = New(res::IDR_SETUP);
    uikit::Document* second = New(res::IDR_SETUP);
    Bar()->SetModified(false);
    QTreeWidgetItem* firstItem = Bar()->WindowItem(FrameOf(first));
    QMenu* menu = RightClick(firstItem);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Tree()->currentItem(), firstItem);
    EXPECT_FALSE(Enabled(menu, "Enable Run"));   // it bears the mark
    menu = RightClick(Bar()->WindowItem(FrameOf(second)));
    EXPECT_TRUE(ChooseFromMenu(menu, "Enable Run"));
    EXPECT_EQ(Image(Bar()->WindowItem(FrameOf(second))), 9);
    EXPECT_EQ(Image(Bar()->WindowItem(FrameOf(first))), 4);
    EXPECT_TRUE(Bar()->IsModified());
}

// The enable states of the menu per item kind (rows: folders, setup,
// notepad, marked setup).
TEST_F(WorkspaceBarTest, MenuEnableStates)
{
    Board();
    uikit::Document* setup = New(res::IDR_SETUP);
    uikit::Document* notepad = New(res::IDR_NOTEPAD);
    struct Row {
        const char* name;
        QTreeWidgetItem* item;
        bool activate, newDoc, open, closeWindow, closeAll, run;
    };
    const Row rows[] = {
        {"root", Bar()->RootItem(), false, true, true, false, true, false},
        {"setup folder", Folder(0), false, true, true, false, true, false},
        {"trace folder", Folder(1), false, false, true, false, true, false},
        {"chart folder", Folder(3), false, false, true, false, true, false},
        {"marked setup", Bar()->WindowItem(FrameOf(setup)), true, true, true, true, false, false},
        {"notepad", Bar()->WindowItem(FrameOf(notepad)), true, true, true, true, false, false},
    };
    for (const Row& r : rows) {
        QMenu* menu = RightClick(r.item);
        ASSERT_NE(menu, nullptr) << r.name;
        EXPECT_EQ(Enabled(menu, "Activate"), r.activate) << r.name;
        EXPECT_EQ(Enabled(menu, "New"), r.newDoc) << r.name;
        EXPECT_EQ(Enabled(menu, "Open..."), r.open) << r.name;
        EXPECT_EQ(Enabled(menu, "Close Window"), r.closeWindow) << r.name;
        EXPECT_EQ(Enabled(menu, "Close All Windows in Folder"), r.closeAll) << r.name;
        EXPECT_EQ(Enabled(menu, "Enable Run"), r.run) << r.name;
    }
}

// New on the Protocol Checker folder opens a protocol checker setup, which
// the folder then lists.
TEST_F(WorkspaceBarTest, NewOnTheProtocolCheckerFolderOpensOne)
{
    Board();
    QMenu* menu = RightClick(Folder(workspace::kFolderProtocolChecker));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(ChooseFromMenu(menu, "New"));
    EXPECT_EQ(Folder(workspace::kFolderProtocolChecker)->childCount(), 1);
    EXPECT_EQ(DocumentsOf<uikit::Document>(res::IDR_PROTOCOL_CHECKER).size(), 1u);
}

// Without an exerciser the folder is grey with image 2 and has no menu.
// Not connected the exerciser can be used (its scripts are written
// offline); a connected VME board without one takes it away.
TEST_F(WorkspaceBarTest, ExerciserFolderFollowsTheBoard)
{
    QTreeWidgetItem* exerciser = Folder(workspace::kFolderExerciser);
    EXPECT_EQ(Image(exerciser), 1);   // the start: no board
    EXPECT_FALSE(Tree()->ItemColor(exerciser).isValid());
    CMainFrameTestPeer(*Frame()).SetConnectionState(1);
    HwInfo_T vme = qbtest::SimulatorBoardRecord(2, kProductVme);
    vme.capabilityFlags = kHwCapSimulator | kHwCapNoExerciser;
    SendBoardRecord(vme);
    EXPECT_EQ(Image(exerciser), 2);
    EXPECT_TRUE(Tree()->ItemColor(exerciser).isValid());
    EXPECT_EQ(RightClick(exerciser), nullptr);
    vme.capabilityFlags = kHwCapSimulator;
    vme.carrierImageIdentity = 6;   // the VME exerciser
    SendBoardRecord(vme);
    EXPECT_EQ(Image(exerciser), 1);
    EXPECT_FALSE(Tree()->ItemColor(exerciser).isValid());
    EXPECT_NE(RightClick(exerciser), nullptr);
}

// Open on the trace folder offers both trace file types.
TEST_F(WorkspaceBarTest, OpenOnTheTraceFolderOffersBothTraceTypes)
{
    QMenu* menu = RightClick(Folder(1));
    chosen.clear();
    ASSERT_TRUE(ChooseFromMenu(menu, "Open..."));
    ASSERT_EQ(requests.size(), 1u);
    std::string patterns;
    for (const auto& f : requests[0].filters)
        patterns += f.pattern + ";";
    EXPECT_NE(patterns.find("*.trc"), std::string::npos) << patterns;
    EXPECT_NE(patterns.find("*.str"), std::string::npos) << patterns;
}

// Closing the only window of a setup runs its save question; Cancel keeps it.
TEST_F(WorkspaceBarTest, CloseWindowAsksTheDocument)
{
    Board();
    uikit::Document* setup = New(res::IDR_SETUP);
    setup->SetModifiedFlag(true);
    QMenu* menu = RightClick(Bar()->WindowItem(FrameOf(setup)));
    answer = uikit::IDCANCEL;
    ASSERT_TRUE(ChooseFromMenu(menu, "Close Window"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find("Save changes to"), std::string::npos);
    EXPECT_EQ(Folder(0)->childCount(), 1);
    answer = uikit::IDNO;
    menu = RightClick(Bar()->WindowItem(FrameOf(setup)));
    ASSERT_TRUE(ChooseFromMenu(menu, "Close Window"));
    EXPECT_EQ(Folder(0)->childCount(), 0);
    EXPECT_TRUE(DocumentsOf<uikit::Document>(res::IDR_SETUP).empty());
}

// File > Save Workspace As writes the open documents; Close Workspace
// closes them; Open Workspace brings them back at their places with the mark.
TEST_F(WorkspaceBarTest, SaveWorkspaceAsAndOpenWorkspaceRoundTrip)
{
    Board();
    std::filesystem::create_directories(env.Path("setups"));
    std::filesystem::create_directories(env.Path("ws"));
    uikit::Document* a = New(res::IDR_SETUP);
    uikit::Document* b = New(res::IDR_SETUP);
    ASSERT_TRUE(a->DoSave(env.Path("setups/a.stp")));
    ASSERT_TRUE(b->DoSave(env.Path("setups/b.stp")));
    New(res::IDR_NOTEPAD);
    FrameOf(a)->setGeometry(10, 20, 400, 300);
    FrameOf(b)->setGeometry(50, 60, 420, 310);
    Bar()->SetRunEnabledSetupDoc(b->Views().front());
    Bar()->SetTraceRunType(2);

    chosen = env.Path("ws/mine.wsp");
    ASSERT_TRUE(ChooseMenu({"File", "Save Workspace As..."}));
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().title, "Save Workspace");
    EXPECT_FALSE(requests.back().open);
    const std::string text = Read(chosen);
    EXPECT_EQ(text.rfind("Quorbit Workspace File 4\nTraceRunType       = 2\n", 0), 0u) << text;
    EXPECT_NE(text.find("[Analyzer Setup]\n1 X 10,20,410,320,-1,-1,1,0 ../setups/a.stp\n"
                        "1 R 50,60,470,370,-1,-1,1,0 ../setups/b.stp\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("[Notepad]\nN X "), std::string::npos) << text;
    EXPECT_EQ(Bar()->RootItem()->text(0).toStdString(), "mine");
    EXPECT_FALSE(Bar()->IsModified());
    EXPECT_EQ(env.Store().GetString("Software\\TRELAX\\Quorbit5\\WorkSpace", "FileName", ""), chosen);

    answer = uikit::IDNO;
    ASSERT_TRUE(ChooseMenu({"File", "Close Workspace"}));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Frame()->MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(Bar()->RootItem()->text(0).toStdString(), "<Workspace>");
    Bar()->SetTraceRunType(0);

    ASSERT_TRUE(ChooseMenu({"File", "Open Workspace..."}));
    EXPECT_EQ(requests.back().title, "Open Workspace");
    ASSERT_EQ(Folder(0)->childCount(), 2);
    EXPECT_EQ(Folder(6)->childCount(), 0);   // not connected: the new notepad is not recreated
    auto setups = DocumentsOf<uikit::Document>(res::IDR_SETUP);
    ASSERT_EQ(setups.size(), 2u);
    uikit::Document* reB = setups[0]->GetPathName() == env.Path("setups/b.stp") ? setups[0] : setups[1];
    uikit::Document* reA = reB == setups[0] ? setups[1] : setups[0];
    EXPECT_EQ(FrameOf(reA)->geometry(), QRect(10, 20, 400, 300));
    EXPECT_EQ(FrameOf(reB)->geometry(), QRect(50, 60, 420, 310));
    EXPECT_EQ(Bar()->GetRunEnabledSetupDoc(), reB->Views().front());
    EXPECT_EQ(Bar()->GetTraceRunType(), 2);
    EXPECT_FALSE(Bar()->IsModified());
}

// A cancelled Save As keeps the old name; a file that cannot be written
// leaves the old file and the workspace modified.
TEST_F(WorkspaceBarTest, SaveAsCancelledAndFailedSave)
{
    std::filesystem::create_directories(env.Path("ws"));
    chosen = env.Path("ws/old.wsp");
    ASSERT_TRUE(ChooseMenu({"File", "Save Workspace As..."}));
    const std::string before = Read(chosen);
    chosen.clear();
    ASSERT_TRUE(ChooseMenu({"File", "Save Workspace As..."}));
    EXPECT_EQ(Bar()->GetFileName(), env.Path("ws/old.wsp"));
    // The folder becomes a file (no write can go there, also for root).
    std::filesystem::rename(env.Path("ws"), env.Path("ws-kept"));
    std::ofstream(env.Path("ws")) << "a file";
    New(res::IDR_NOTEPAD);
    ASSERT_TRUE(Bar()->IsModified());
    boxes.clear();
    ASSERT_TRUE(ChooseMenu({"File", "Save Workspace"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, "Can not open the workspace file " + env.Path("ws/old.wsp") + ":\nNot a directory.");
    EXPECT_EQ(boxes.back().caption, "Save Workspace");
    EXPECT_EQ(boxes.back().type & 0xF0, uikit::MB_ICONERROR);
    EXPECT_TRUE(Bar()->IsModified());
    std::filesystem::remove(env.Path("ws"));
    std::filesystem::rename(env.Path("ws-kept"), env.Path("ws"));
    EXPECT_EQ(Read(env.Path("ws/old.wsp")), before);
    // Saved once more, the new notepad is in the file and the flag is clear.
    ASSERT_TRUE(ChooseMenu({"File", "Save Workspace"}));
    EXPECT_FALSE(Bar()->IsModified());
    EXPECT_NE(Read(env.Path("ws/old.wsp")).find("[Notepad]\nN X "), std::string::npos);
}

// A file of another format is refused and the workspace closes.
TEST_F(WorkspaceBarTest, UnknownFormatIsRefused)
{
    std::ofstream(env.Path("five.wsp")) << "Quorbit Workspace File 5\n";
    New(res::IDR_NOTEPAD);
    Bar()->SetModified(false);
    chosen = env.Path("five.wsp");
    ASSERT_TRUE(ChooseMenu({"File", "Open Workspace..."}));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Unknown workspace file format!");
    EXPECT_EQ(boxes.back().caption, "Open Workspace");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Folder(6)->childCount(), 0);
    EXPECT_EQ(Bar()->GetFileName(), "");
}

// New on the root opens the File New sheet on its Workspaces page; a name
// makes an empty workspace file; an empty name and No closes the sheet.
TEST_F(WorkspaceBarTest, WorkspacesPageOfTheFileNewSheet)
{
    int shown = 0;
    std::string name = "fresh";
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<CFileNewPropSheet*>(&dialog);
        if (!sheet)
            return QDialog::Rejected;
        ++shown;
        EXPECT_EQ(sheet->GetActivePage(), &sheet->WorkspacesPage());
        EXPECT_EQ(sheet->WorkspacesPage().List()->currentItem()->text().toStdString(), "Blank Workspace");
        sheet->WorkspacesPage().FileNameEdit()->setText(QString::fromStdString(name));
        sheet->WorkspacesPage().LocationEdit()->setText(QString::fromStdString(env.Path("")));
        sheet->accept();
        return sheet->result();
    };
    ASSERT_TRUE(ChooseFromMenu(RightClick(Bar()->RootItem()), "New"));
    EXPECT_EQ(shown, 1);
    const std::string made = env.Path("fresh.wsp");
    EXPECT_EQ(Read(made).rfind("Quorbit Workspace File 4\n", 0), 0u);
    EXPECT_EQ(Bar()->GetFileName(), made);
    EXPECT_EQ(Bar()->RootItem()->text(0).toStdString(), "fresh");

    name.clear();
    answer = uikit::IDNO;
    shown = 0;
    ASSERT_TRUE(ChooseFromMenu(RightClick(Bar()->RootItem()), "New"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(boxes.back().text, "You must give the workspace a file name.\nDo you want to specify the file name?");
    EXPECT_EQ(Bar()->GetFileName(), made);
    // The sheet keeps its last page for the next File New: the other tests start on Files.
    env.Store().DeleteKey("Software\\TRELAX\\Quorbit5\\FileNewPropSheet");
}

// Run Statistics asking (run type 1): choosing the second setup moves the
// mark in the dialog and in the bar; Cancel keeps the marks; an empty folder
// shows the root alone.
TEST_F(WorkspaceBarTest, SelectionDialogMovesTheMark)
{
    Board();
    uikit::Document* first = New(res::IDR_STATISTICS_SETUP);
    uikit::Document* second = New(res::IDR_STATISTICS_SETUP);
    ASSERT_EQ(Image(Bar()->WindowItem(FrameOf(first))), 12);
    Bar()->SetStatisticsRunType(1);
    Bar()->SetModified(false);
    int dialogImages = -1;
    bool cancel = true;
    int rootChildren = -1;
    QString rootText;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* select = qobject_cast<workspace::CSelectTraceRunDlg*>(&dialog);
        if (!select)
            return QDialog::Rejected;
        dialog.show();
        QTreeWidgetItem* root = select->Tree()->topLevelItem(0);
        rootChildren = root->childCount();
        rootText = root->text(0);
        if (cancel)
            return QDialog::Rejected;
        QTreeWidgetItem* pick = nullptr;
        for (int n = 0; n < root->childCount(); ++n)
            if (CFileTree::ItemFrame(root->child(n)) == FrameOf(second))
                pick = root->child(n);
        select->Tree()->setCurrentItem(pick);
        select->OkButton()->click();
        dialogImages = CFileTree::ItemImage(pick);
        return dialog.result();
    };
    EXPECT_EQ(Frame()->RunStatistics(), 0);   // cancelled: nothing runs
    EXPECT_EQ(rootChildren, 2);
    EXPECT_EQ(rootText.toStdString(), "Statistics Setup");
    EXPECT_EQ(Image(Bar()->WindowItem(FrameOf(first))), 12);
    cancel = false;
    Frame()->RunStatistics();
    EXPECT_EQ(dialogImages, 12);
    EXPECT_EQ(Image(Bar()->WindowItem(FrameOf(second))), 12);
    EXPECT_EQ(Image(Bar()->WindowItem(FrameOf(first))), 11);
    EXPECT_FALSE(Bar()->IsModified());   // the dialog leaves the flag as it was

    // No analyzer setups: the dialog shows its root alone.
    Bar()->SetTraceRunType(1);
    cancel = true;
    EXPECT_EQ(Frame()->RunAnalyzer(), 0);
    EXPECT_EQ(rootChildren, 0);
    EXPECT_EQ(rootText.toStdString(), "Analyzer Setup");
}

// Load Predefined Setup: the PCI folder without a board, examples with a
// description only, a workspace example opens its documents and keeps the
// user's workspace name.
TEST_F(WorkspaceBarTest, LoadPredefinedSetup)
{
    Board();
    const std::string program = env.Path("program/");
    const std::string examples = program + "Example Data/PCI/";
    std::filesystem::create_directories(examples);
    uikit::Document* setup = New(res::IDR_SETUP);
    ASSERT_TRUE(setup->DoSave(examples + "example.stp"));
    setup->OnCloseDocument();
    std::filesystem::copy_file(examples + "example.stp", examples + "nodesc.stp");
    std::ofstream(examples + "example.pdi") << "An example PCI setup.";
    std::ofstream(examples + "demo.wsp") << "Quorbit Workspace File 4\n\n[Analyzer Setup]\n1 R example.stp\n";
    std::ofstream(examples + "demo.pdi") << "A demo workspace.";
    plat::SetProgramFolderForTesting(program);
    std::filesystem::create_directories(env.Path("ws"));
    chosen = env.Path("ws/user.wsp");
    ASSERT_TRUE(ChooseMenu({"File", "Save Workspace As..."}));

    std::vector<std::string> listed;
    std::string pick = "demo.wsp";
    std::string shownDescription;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* predefined = qobject_cast<workspace::CPredefinedSetupDlg*>(&dialog);
        if (!predefined)
            return QDialog::Rejected;
        listed.clear();
        for (int n = 0; n < predefined->List()->count(); ++n) {
            listed.push_back(predefined->List()->item(n)->text().toStdString());
            if (listed.back() == pick)
                predefined->List()->setCurrentRow(n);
        }
        shownDescription = predefined->Description()->text().toStdString();
        predefined->OkButton()->click();
        return dialog.result();
    };
    ASSERT_TRUE(ChooseMenu({"File", "Load Predefined Setup..."}));
    EXPECT_EQ(listed, (std::vector<std::string>{"demo.wsp", "example.stp"}));
    EXPECT_EQ(shownDescription, "A demo workspace.");
    auto setups = DocumentsOf<uikit::Document>(res::IDR_SETUP);
    ASSERT_EQ(setups.size(), 1u);
    EXPECT_EQ(setups[0]->GetPathName(), examples + "example.stp");
    EXPECT_EQ(Bar()->GetFileName(), chosen);
    EXPECT_EQ(Bar()->RootItem()->text(0).toStdString(), "user");
    EXPECT_EQ(env.Store().GetString("Software\\TRELAX\\Quorbit5\\WorkSpace", "FileName", ""), chosen);
    // The description opened in a text window.
    auto notes = DocumentsOf<uikit::Document>(res::IDR_NOTEPAD);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->GetPathName(), examples + "demo.pdi");
}

// An "R" line marks its own document, also one already open, not the
// item that happens to be selected.
TEST_F(WorkspaceBarTest, RunLineMarksItsOwnDocument)
{
    Board();
    const std::string program = env.Path("program/");
    const std::string examples = program + "Example Data/PCI/";
    std::filesystem::create_directories(examples);
    uikit::Document* x = New(res::IDR_SETUP);
    uikit::Document* y = New(res::IDR_SETUP);
    ASSERT_TRUE(x->DoSave(examples + "x.stp"));
    std::ofstream(examples + "mark.wsp") << "Quorbit Workspace File 4\n\n[Analyzer Setup]\n1 R x.stp\n";
    std::ofstream(examples + "mark.pdi") << "Marks x.";
    plat::SetProgramFolderForTesting(program);
    Bar()->SetRunEnabledSetupDoc(y->Views().front());
    Tree()->setCurrentItem(Bar()->WindowItem(FrameOf(y)));
    modalAnswer = [](QDialog& dialog) -> std::optional<int> {
        auto* predefined = qobject_cast<workspace::CPredefinedSetupDlg*>(&dialog);
        if (!predefined)
            return QDialog::Rejected;
        predefined->List()->setCurrentRow(0);
        predefined->OkButton()->click();
        return dialog.result();
    };
    ASSERT_TRUE(ChooseMenu({"File", "Load Predefined Setup..."}));
    EXPECT_EQ(DocumentsOf<uikit::Document>(res::IDR_SETUP).size(), 2u);   // x was open already
    EXPECT_EQ(Bar()->GetRunEnabledSetupDoc(), x->Views().front());
    EXPECT_EQ(Image(Bar()->WindowItem(FrameOf(y))), 4);
}

// The load goes line by line: a missing document gives its own message and
// the load goes on; a maximized window stops the placements of the windows
// after it; the first pass leaves the new documents, the second pass
// (openFiles false, newFiles true) makes only them.
TEST_F(WorkspaceBarTest, LoadLineByLine)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        std::ofstream(env.Path(name)) << name;
    std::ofstream(env.Path("lines.wsp")) << "Quorbit Workspace File 4\n"
                                            "TraceRunType       = 1\n"
                                            "StatisticsRunType  = 2\n"
                                            "BatRunType         = 0\n"
                                            "m_nTriggerPolarity = 1\n"
                                            "m_nTriggerSource   = 2\n"
                                            "m_nLedDisplayType  = 99\n"
                                            "\n[Notepad]\n"
                                            "1 X 30,40,330,240,-1,-1,1,0 a.txt\n"
                                            "1 X 0,0,200,100,-1,-1,1,0 missing.txt\n"
                                            "1 X 5,5,305,205,-1,-1,3,0 b.txt\n"
                                            "1 X 60,70,360,270,-1,-1,1,0 c.txt\n"
                                            "N X 10,10,110,110,-1,-1,1,0 \n";
    chosen = env.Path("lines.wsp");
    ASSERT_TRUE(ChooseMenu({"File", "Open Workspace..."}));
    auto notes = DocumentsOf<uikit::Document>(res::IDR_NOTEPAD);
    ASSERT_EQ(notes.size(), 3u);   // not connected: no new documents
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find("missing.txt"), std::string::npos) << boxes.back().text;
    auto docAt = [&](const char* name) -> uikit::Document* {
        for (uikit::Document* d : DocumentsOf<uikit::Document>(res::IDR_NOTEPAD))
            if (d->GetPathName() == env.Path(name))
                return d;
        return nullptr;
    };
    ASSERT_TRUE(docAt("a.txt") && docAt("b.txt") && docAt("c.txt"));
    EXPECT_EQ(FrameOf(docAt("a.txt"))->geometry(), QRect(30, 40, 300, 200));
    // (b came back maximized; a window opened after it in the MDI area is maximized in its turn)
    EXPECT_NE(FrameOf(docAt("c.txt"))->geometry(), QRect(60, 70, 300, 200));   // after the maximized one
    EXPECT_EQ(Bar()->GetTraceRunType(), 1);
    EXPECT_EQ(Bar()->GetStatisticsRunType(), 2);
    EXPECT_EQ(Bar()->GetTriggerSource(), 2);
    EXPECT_EQ(Bar()->GetLedDisplayType(), 99u);
    EXPECT_FALSE(Bar()->IsModified());

    // The second pass, as when the board connects: only the "N" line.
    EXPECT_EQ(Bar()->LoadWorkspace(false, true), 1);
    notes = DocumentsOf<uikit::Document>(res::IDR_NOTEPAD);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_TRUE(notes.back()->GetPathName().empty());
    EXPECT_EQ(Folder(6)->childCount(), 4);
}

// A workspace written with a larger main window (or by hand) brings its
// windows back inside the window area, none of them partly off it.
TEST_F(WorkspaceBarTest, WindowsComeBackInsideTheWindowArea)
{
    for (const char* name : {"far.txt", "huge.txt", "left.txt"})
        std::ofstream(env.Path(name)) << name;
    std::ofstream(env.Path("far.wsp")) << "Quorbit Workspace File 4\n"
                                          "\n[Notepad]\n"
                                          "1 X 9000,8000,9300,8200,-1,-1,1,0 far.txt\n"
                                          "1 X 10,10,20010,30010,-1,-1,1,0 huge.txt\n"
                                          "1 X -500,-400,-200,-200,-1,-1,1,0 left.txt\n";
    chosen = env.Path("far.wsp");
    ASSERT_TRUE(ChooseMenu({"File", "Open Workspace..."}));
    const auto notes = DocumentsOf<uikit::Document>(res::IDR_NOTEPAD);
    ASSERT_EQ(notes.size(), 3u);
    const QRect area = Frame()->MdiArea()->viewport()->rect();
    ASSERT_FALSE(area.isEmpty());
    for (uikit::Document* d : notes) {
        const QRect r = FrameOf(d)->geometry();
        EXPECT_TRUE(area.contains(r)) << d->GetPathName() << ": " << r.x() << "," << r.y() << " " << r.width() << "x"
                                      << r.height() << " in " << area.width() << "x" << area.height();
        EXPECT_FALSE(r.isEmpty());
    }
    for (uikit::Document* d : notes)
        if (d->GetPathName() == env.Path("far.txt"))
            EXPECT_EQ(FrameOf(d)->size(), QSize(300, 200).boundedTo(area.size())) << "its size stays";
}

// Closing one of two windows of a trace document closes that window only.
TEST_F(WorkspaceBarTest, CloseOneOfTwoTraceWindows)
{
    qbtest::RegisterBusModels();
    const std::string path = env.Path("bus.trc");
    ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenFileBytes(qbtest::MakeGoldenTrace(0, 300))));
    ASSERT_TRUE(OpenByFileMenu(path));
    auto traces = DocumentsOf<uikit::Document>(res::IDR_TRACE);
    ASSERT_EQ(traces.size(), 1u);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_WINDOW_NEW));
    ASSERT_EQ(Folder(1)->childCount(), 2);
    uikit::MdiChildFrame* second = CFileTree::ItemFrame(Folder(1)->child(1));
    QMenu* menu = RightClick(Folder(1)->child(1));
    ASSERT_TRUE(ChooseFromMenu(menu, "Close Window"));
    EXPECT_EQ(Folder(1)->childCount(), 1);
    EXPECT_NE(CFileTree::ItemFrame(Folder(1)->child(0)), second);
    EXPECT_EQ(DocumentsOf<uikit::Document>(res::IDR_TRACE).size(), 1u);
    traces[0]->OnCloseDocument();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An empty example folder shows the missing description and OK opens
// nothing; a double click on an entry is OK with that entry.
TEST_F(WorkspaceBarTest, PredefinedDialogEmptyFolderAndDoubleClick)
{
    const std::string program = env.Path("program/");
    std::filesystem::create_directories(program + "Example Data/PCI/");
    plat::SetProgramFolderForTesting(program);
    std::string description;
    bool doubleClick = false;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* predefined = qobject_cast<workspace::CPredefinedSetupDlg*>(&dialog);
        if (!predefined)
            return QDialog::Rejected;
        dialog.show();
        description = predefined->Description()->text().toStdString();
        if (doubleClick) {
            QListWidget* list = predefined->List();
            const QRect rect = list->visualItemRect(list->item(0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        } else {
            predefined->OkButton()->click();
        }
        return dialog.result();
    };
    ASSERT_TRUE(ChooseMenu({"File", "Load Predefined Setup..."}));
    EXPECT_EQ(description.rfind("<Cannot find the predefined setup information file>\n\n<", 0), 0u) << description;
    EXPECT_TRUE(Frame()->MdiArea()->subWindowList().isEmpty());

    std::ofstream(program + "Example Data/PCI/only.txt.pdi") << "x";
    std::ofstream(program + "Example Data/PCI/notes.pdi") << "Notes of the example.";
    std::ofstream(program + "Example Data/PCI/notes.stp") << "not a setup";
    doubleClick = true;
    ASSERT_TRUE(ChooseMenu({"File", "Load Predefined Setup..."}));
    EXPECT_EQ(description, "Notes of the example.");
    // The description opened as a text window, the setup through the application.
    auto notes = DocumentsOf<uikit::Document>(res::IDR_NOTEPAD);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->GetPathName(), program + "Example Data/PCI/notes.pdi");
}

// Close Workspace: Cancel to its own question, or to a document's, keeps
// every window; No to both closes them all and names no workspace.
TEST_F(WorkspaceBarTest, CloseWorkspaceCancelKeepsTheWindows)
{
    uikit::Document* a = New(res::IDR_NOTEPAD);
    New(res::IDR_NOTEPAD);
    a->SetModifiedFlag(true);
    std::vector<int> answers;
    std::vector<std::string> asked;
    uikit::SetMessageBoxResponder([&](const uikit::MessageBoxRequest& r) {
        asked.push_back(r.text);
        const int reply = answers.empty() ? uikit::IDNO : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return reply;
    });
    answers = {uikit::IDCANCEL};
    ASSERT_TRUE(ChooseMenu({"File", "Close Workspace"}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Save changes to <Workspace>?");
    EXPECT_EQ(Folder(6)->childCount(), 2);
    asked.clear();
    answers = {uikit::IDNO, uikit::IDCANCEL};
    ASSERT_TRUE(ChooseMenu({"File", "Close Workspace"}));
    ASSERT_EQ(asked.size(), 2u);   // the workspace's, then the document's
    EXPECT_EQ(Folder(6)->childCount(), 2);
    answers = {uikit::IDNO, uikit::IDNO};
    ASSERT_TRUE(ChooseMenu({"File", "Close Workspace"}));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Folder(6)->childCount(), 0);
    EXPECT_EQ(Image(Folder(6)), 1);
    EXPECT_TRUE(DocumentsOf<uikit::Document>(res::IDR_NOTEPAD).empty());
}

// The protocol checker's selection dialog: its folder holds no documents
// yet, so the tree shows its root alone, and OK marks nothing.
TEST_F(WorkspaceBarTest, ProtocolCheckerSelectionShowsItsRootAlone)
{
    workspace::CSelectBatRunDlg dialog(*Bar());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Select Setup To Run");
    QTreeWidgetItem* root = dialog.Tree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0).toStdString(), "Protocol Checker");
    EXPECT_EQ(CFileTree::ItemImage(root), 1);
    EXPECT_EQ(root->childCount(), 0);
    dialog.Tree()->setCurrentItem(root);
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Bar()->GetRunEnabledBatDoc(), nullptr);
}

// The statistics setup options' Run page shows the bar's statistics setups;
// Select and OK move the bar's mark and store the run type.
TEST_F(WorkspaceBarTest, StatisticsRunPageShowsAndMarksTheBarsSetups)
{
    Board();
    uikit::Document* a = New(res::IDR_STATISTICS_SETUP);
    uikit::Document* b = New(res::IDR_STATISTICS_SETUP);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(Bar()->GetRunEnabledStatisticsSetupDoc(), FrameOf(a)->GetActiveView());
    std::vector<std::string> listed;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<CStatisticsSetupOptionSheet*>(&dialog);
        if (!sheet) return QDialog::Rejected;
        auto* run = sheet->findChild<CStatisticsSetupOptionRunPropPg*>();
        if (!run) return QDialog::Rejected;
        for (int i = 0; i < sheet->PageCount(); ++i)
            if (sheet->Page(i) == run) sheet->SetActivePage(i);
        QTreeWidgetItem* root = run->Tree()->topLevelItem(0);
        if (!root) return QDialog::Rejected;
        for (int i = 0; i < root->childCount(); ++i) listed.push_back(root->child(i)->text(0).toStdString());
        if (root->childCount() == 2) {
            run->Tree()->setCurrentItem(root->child(1));
            run->SelectButton()->click();
        }
        stats_ui::CheckRadio(run->RunChoices(), 2);
        sheet->OkButton()->click();
        return dialog.result();
    };
    ASSERT_TRUE(ChooseMenu({"Tools", "Options..."}));
    EXPECT_EQ(listed, (std::vector<std::string>{a->GetTitle(), b->GetTitle()}));
    EXPECT_EQ(Bar()->GetRunEnabledStatisticsSetupDoc(), FrameOf(b)->GetActiveView());
    EXPECT_EQ(Bar()->GetStatisticsRunType(), 2);
    EXPECT_TRUE(Bar()->IsModified());
}

// Run Protocol Checker takes its setup by the workspace's run type: the
// active one (0), the one chosen in the selection dialog (1) or the one the
// bar marks (2).
TEST_F(WorkspaceBarTest, RunProtocolCheckerFollowsTheWorkspacesRunType)
{
    Board();
    CMainFrameTestPeer(*Frame()).SetConnectionState(1);
    std::vector<std::uint16_t> sent;
    Frame()->SetSendObserver([&](const CMessage& m) { sent.push_back(m.GetCommand()); });
    auto* first = dynamic_cast<pchk::CBatDocument*>(New(res::IDR_PROTOCOL_CHECKER));
    auto* second = dynamic_cast<pchk::CBatDocument*>(New(res::IDR_PROTOCOL_CHECKER));
    ASSERT_TRUE(first && second);
    ASSERT_EQ(Folder(workspace::kFolderProtocolChecker)->childCount(), 2);
    const auto run = [&] {
        sent.clear();
        Frame()->SetProtocolCheckerState(2);
        return ChooseMenu({"Control", "Run", "Protocol Checker"}) &&
               std::count(sent.begin(), sent.end(), HOST_CMD_PCHK_SELECT) == 1;
    };
    // 2: the marked one, whichever window is active.
    QMenu* menu = RightClick(Bar()->WindowItem(FrameOf(second)));
    ASSERT_TRUE(ChooseFromMenu(menu, "Enable Run"));
    Frame()->MdiArea()->setActiveSubWindow(FrameOf(first));
    Bar()->SetBatRunType(2);
    ASSERT_TRUE(run());
    EXPECT_EQ(Frame()->GetDataConsumer(2), &second->Setup());
    // 1: the dialog asks, its choice runs and takes the mark.
    Bar()->SetBatRunType(1);
    int asked = 0;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* select = qobject_cast<workspace::CSelectBatRunDlg*>(&dialog);
        if (!select) return QDialog::Rejected;
        ++asked;
        QTreeWidgetItem* root = select->Tree()->topLevelItem(0);
        if (!root || root->childCount() != 2) return QDialog::Rejected;
        select->Tree()->setCurrentItem(root->child(0));
        select->OkButton()->click();
        return dialog.result();
    };
    ASSERT_TRUE(run());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Frame()->GetDataConsumer(2), &first->Setup());
    EXPECT_EQ(Bar()->GetRunEnabledBatDoc(), FrameOf(first)->GetActiveView());
    // 0: the active window's setup.
    modalAnswer = {};
    Bar()->SetBatRunType(0);
    Frame()->MdiArea()->setActiveSubWindow(FrameOf(second));
    ASSERT_TRUE(run());
    EXPECT_EQ(Frame()->GetDataConsumer(2), &second->Setup());
    Frame()->SetSendObserver({});
}

// The bar's menu ends with the docking bar's own items, which act on it.
TEST_F(WorkspaceBarTest, TheMenusDockingItemsActOnTheBar)
{
    uikit::DockPane* pane = Frame()->FindDockPane(res::ID_VIEW_WORKSPACE);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    QMenu* menu = RightClick(Folder(workspace::kFolderAnalyzerSetup));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(ChooseFromMenu(menu, "Float as MDI Window"));
    EXPECT_TRUE(pane->isFloating());
    EXPECT_FALSE(pane->windowIcon().isNull());
    menu = RightClick(Folder(workspace::kFolderAnalyzerSetup));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(ChooseFromMenu(menu, "Hide"));
    EXPECT_FALSE(pane->isVisible());
}

} // namespace
