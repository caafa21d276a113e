// Control > Run > Statistics and Run > Protocol Checker with no setup of
// the kind open: instead of a selection dialog with nothing to choose, a
// question says what the run needs and offers a new setup; Yes opens one
// (the run waits for the user), No leaves everything as it was. With a
// setup open the run goes as before. A board record arriving while the
// question is up changes nothing of this.
#include "app/ui/AppFixture.h"
#include "app/ui/MainFrameTestPeer.h"
#include "app/ui/QuestionAnswerer.h"

#include "checker/protocol/ui/CBatDocument.h"
#include "panes/workspace/WorkspaceFolders.h"
#include "panes/workspace/ui/CSelectTraceRunDlg.h"
#include "panes/workspace/ui/CWorkSpace.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "support/BoardRecord.h"
#include "uikit/Document.h"

#include <QPushButton>
#include "panes/workspace/ui/CFileTree.h"
#include <QTreeWidget>

#include <algorithm>

namespace {

using workspace::CWorkSpace;

// What the user meets, written out from the texts the program is to show.
struct Kind {
    const char* menu;          // the item of Control > Run
    res::Id templateId;        // the setups the run takes
    int folder;                // their workspace folder
    const char* caption;       // the question's title
    const char* text;          // the question
    std::uint16_t download;    // the device message that carries the setup
};
const Kind kKinds[] = {
    {"Statistics", res::IDR_STATISTICS_SETUP, workspace::kFolderStatisticsSetup, "Run Statistics",
     "No statistics setup is open. Running the statistics needs a statistics setup (File > New, Statistics "
     "Setup).\nDo you want to create a new statistics setup now?",
     HOST_CMD_STATISTICS_SETUP},
    {"Protocol Checker", res::IDR_PROTOCOL_CHECKER, workspace::kFolderProtocolChecker, "Run Protocol Checker",
     "No protocol checker setup is open. Running the protocol checker needs a protocol checker setup (File > "
     "New, Protocol Checker).\nDo you want to create a new protocol checker setup now?",
     HOST_CMD_PCHK_SELECT},
};

class RunSetupOfferTest : public qbtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        Board(qbtest::SimulatorBoardRecord(0, kProductPci));
        Frame()->SetSendObserver([this](const CMessage& m) { sent.push_back(m.GetCommand()); });
    }
    void Board(const HwInfo_T& record)
    {
        ASSERT_TRUE(SendBoardRecord(record));
        CMainFrameTestPeer(*Frame()).SetConnectionState(1);
        // The board's own start setup is not part of these tests.
        for (const auto& t : app->DocTemplates())
            t->CloseAllDocuments();
        ASSERT_EQ(Bar()->FolderItem(workspace::kFolderStatisticsSetup)->childCount(), 0);
        ASSERT_EQ(Bar()->FolderItem(workspace::kFolderProtocolChecker)->childCount(), 0);
    }
    CWorkSpace* Bar() const { return Frame()->GetWorkSpaceBar(); }
    void SetRunType(const Kind& k, int type)
    {
        if (k.folder == workspace::kFolderStatisticsSetup)
            Bar()->SetStatisticsRunType(type);
        else
            Bar()->SetBatRunType(type);
    }
    // Chooses the menu item with the module halted, as the user does.
    bool Run(const Kind& k)
    {
        sent.clear();
        Frame()->SetStatisticsState(2);
        Frame()->SetProtocolCheckerState(2);
        return ChooseMenu({"Control", "Run", k.menu});
    }
    bool Downloaded(const Kind& k) const { return std::count(sent.begin(), sent.end(), k.download) == 1; }
    std::size_t Setups(const Kind& k) const { return DocumentsOf<uikit::Document>(k.templateId).size(); }
    std::vector<std::uint16_t> sent;
};

// Each run type (0 the active or marked, 1 always ask, 2 the marked) with
// the folder empty: the question, not the dialog; Yes opens one new setup of
// the kind, No none, and neither runs anything.
TEST_F(RunSetupOfferTest, NoSetupOpenAsksAndYesOpensOne)
{
    for (const Kind& k : kKinds)
        for (const int runType : {0, 1, 2})
            for (const int reply : {uikit::IDNO, uikit::IDYES}) {
                SCOPED_TRACE(std::string(k.menu) + " run type " + std::to_string(runType) +
                             (reply == uikit::IDYES ? " Yes" : " No"));
                for (const auto& t : app->DocTemplates())
                    t->CloseAllDocuments();
                SetRunType(k, runType);
                boxes.clear();
                dialogs.clear();
                answer = reply;
                ASSERT_TRUE(Run(k));
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, k.text);
                EXPECT_EQ(boxes[0].caption, k.caption);
                EXPECT_EQ(boxes[0].type, uikit::MB_YESNO | uikit::MB_ICONQUESTION);
                EXPECT_TRUE(dialogs.empty()) << dialogs.front();
                EXPECT_EQ(Setups(k), reply == uikit::IDYES ? 1u : 0u);
                EXPECT_EQ(Bar()->FolderItem(k.folder)->childCount(), reply == uikit::IDYES ? 1 : 0);
                EXPECT_TRUE(sent.empty()) << sent.front();
                EXPECT_EQ(Frame()->GetStatisticsState(), 2);
                EXPECT_EQ(Frame()->GetProtocolCheckerState(), 2);
            }
}

// The setup the question opened is the one the next run takes; with run
// type 1 the selection dialog offers it, as before.
TEST_F(RunSetupOfferTest, WithASetupOpenTheRunGoesAsBefore)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.menu);
        SetRunType(k, 0);
        answer = uikit::IDYES;
        ASSERT_TRUE(Run(k));
        ASSERT_EQ(Setups(k), 1u);
        boxes.clear();
        ASSERT_TRUE(Run(k));
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        EXPECT_TRUE(Downloaded(k));
        EXPECT_EQ(Setups(k), 1u);

        SetRunType(k, 1);
        int rootChildren = -1;
        modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
            // The protocol checker's dialog is the same dialog on its own folder.
            auto* select = qobject_cast<workspace::CSelectTraceRunDlg*>(&dialog);
            if (!select)
                return QDialog::Rejected;
            QTreeWidget* tree = select->Tree();
            QTreeWidgetItem* root = tree->topLevelItem(0);
            rootChildren = root->childCount();
            if (rootChildren < 1)
                return QDialog::Rejected;
            tree->setCurrentItem(root->child(0));
            select->OkButton()->click();
            return dialog.result();
        };
        boxes.clear();
        ASSERT_TRUE(Run(k));
        modalAnswer = {};
        EXPECT_EQ(rootChildren, 1);
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        EXPECT_TRUE(Downloaded(k));
        for (const auto& t : app->DocTemplates())
            t->CloseAllDocuments();
    }
}

// The real question box, answered Yes while a VME board's record arrives
// inside its loop: one question (besides the new board's own boxes), one
// new setup for the board now connected, nothing downloaded, the run
// states untouched.
TEST_F(RunSetupOfferTest, BoardRecordWhileAskedChangesNothingHarmful)
{
    const qbtest::BoardRecordReplies replies([this](const HwInfo_T& r) { EXPECT_TRUE(SendBoardRecord(r)); });
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.menu);
        for (const auto& t : app->DocTemplates())
            t->CloseAllDocuments();
        uikit::SetMessageBoxResponder({});   // the real boxes from here
        std::vector<plat::BusMessage> inside;
        inside.push_back(qbtest::BoardRecordMessage(qbtest::SimulatorBoardRecord(2, kProductPci)));
        qbtest::QuestionAnswerer answerer("No ", std::move(inside), QMessageBox::Yes);
        ASSERT_TRUE(Run(k));
        ASSERT_TRUE(WaitFor([&] { return answerer.answered() && plat::MessageBus::Main().QueuedCount() == 0; }));
        AnswerMessageBoxes();
        EXPECT_TRUE(answerer.insideHandled());
        EXPECT_EQ(answerer.Questions(), std::vector<std::string>{k.text});
        EXPECT_EQ(answerer.mostAtOnce, 1u);
        EXPECT_EQ(Setups(k), 1u);
        if (k.folder == workspace::kFolderStatisticsSetup) {
            const auto docs = DocumentsOf<CStatisticsSetupDoc>(k.templateId);
            ASSERT_EQ(docs.size(), 1u);
            EXPECT_EQ(docs[0]->GetSetup().GetBusType(), 3);   // VME
        }
        EXPECT_EQ(std::count(sent.begin(), sent.end(), k.download), 0);
        EXPECT_EQ(Frame()->GetStatisticsState(), 2);
        EXPECT_EQ(Frame()->GetProtocolCheckerState(), 2);
        Board(qbtest::SimulatorBoardRecord(0, kProductPci));
    }
}

} // namespace
