// The help key in every kind of window: each help context of the program
// leads to a page of the manual about that window, the exerciser window
// and the windows it opens show their own pages, and each protocol check
// has its page.
#include "app/ui/AppFixture.h"

#include "app/HelpManual.h"
#include "app/ui/HelpWindow.h"
#include "app/ui/MainFrameTestPeer.h"
#include "exerciser/commandlist/ui/CCommandExecuterDlg.h"
#include "exerciser/frame/ui/CExerciserFrame.h"
#include "model/pcie/PcieProtocolRules.h"
#include "model/services/ProtocolRuleTree.h"
#include "platform/Files.h"
#include "support/BoardRecord.h"

#include <QLineEdit>
#include <QTest>

#include <map>

namespace {

using qbtest::AppFixture;

const std::string kContextsProgramFolder = std::string(QB_TEST_PROGRAM_DIR) + "/";
const std::string kContextsHelpFolder = kContextsProgramFolder + "Help/";

// The page each kind of window must open, by the title the page has.
const std::map<int, std::string> kContextDocumentTypeTitles = {
    {129, "Notepad"},         {130, "A capture"},  {131, "Exerciser window"}, {132, "Protocol checker"},
    {133, "Reading a trace"}, {134, "PCI Express traces"}, {135, "Statistics"}, {136, "Statistics"},
    {137, "Debug monitor"},
};
const std::map<std::string, std::string> kContextWindowTitles = {
    {"CExerciserCommandInputFormView", "Exerciser window"},
    {"CExerciserOutputWnd", "Exerciser window"},
    {"CPushPinFrame", "Exerciser window"},
    {"CInterruptDlg", "Exerciser window"},
    {"CTargetDlg", "Exerciser window"},
    {"CTargetE2Dlg", "Exerciser window"},
    {"CTargetHostExerDlg", "Exerciser window"},
    {"CRetrainDlg", "Exerciser window"},
    {"CExerciserOptionsPropSheet", "Exerciser window"},
    {"CCommandExecuterDlg", "Command List Executer"},
    {"CExerciserDebugView", "Debug monitor"},
    {"pchk::CBatView", "Protocol checker"},
    {"pchk::CBATOptionsPropSheet", "Protocol checker"},
    {"compliance::CComplianceTestPropSheet", "Compliance testing"},
    {"CCustomizeManager", "Customize"},
};

class HelpContextsTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        plat::SetProgramFolderForTesting(kContextsProgramFolder);
        ASSERT_TRUE(Start({}));
        ASSERT_TRUE(manual.Load(kContextsHelpFolder));
    }
    void TearDown() override {
        AppFixture::TearDown();
        plat::SetProgramFolderForTesting({});
    }
    CHelpWindow* Help() const { return Frame() ? Frame()->findChild<CHelpWindow*>() : nullptr; }
    std::string ShownFile() const { return Help() ? Help()->CurrentFile() : std::string(); }
    // Presses the help key where the user works, in the widget's window.
    void PressHelpKey(QWidget* widget) {
        widget->window()->activateWindow();
        widget->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget->window()));
        QTest::keyClick(widget, Qt::Key_F1);
    }
    app::CHelpManual manual;
};

TEST_F(HelpContextsTest, EveryContextLeadsToAPageAboutItsWindow) {
    for (const app::HelpWindowContext& c : app::CHelpManual::WindowContexts()) {
        const std::string page = c.page;
        const std::string file = page.substr(0, page.find('#'));
        std::string expected;
        if (c.documentType != 0) {
            ASSERT_TRUE(kContextDocumentTypeTitles.count(c.documentType)) << "document type " << c.documentType;
            expected = kContextDocumentTypeTitles.at(c.documentType);
        } else {
            ASSERT_TRUE(kContextWindowTitles.count(c.className)) << c.className;
            expected = kContextWindowTitles.at(c.className);
        }
        SCOPED_TRACE(page);
        ASSERT_TRUE(plat::FileExists(kContextsHelpFolder + file));
        EXPECT_EQ(manual.TitleOf(file), expected);
        // The section the context names is on the page.
        if (const std::size_t hash = page.find('#'); hash != std::string::npos) {
            const std::optional<std::string> html = plat::ReadFileText(kContextsHelpFolder + file, 1u << 20);
            ASSERT_TRUE(html.has_value());
            EXPECT_NE(html->find("name=\"" + page.substr(hash + 1) + "\""), std::string::npos);
        }
    }
    // Every kind of document window the program opens has its page.
    for (res::Id id = res::kFirstDocType; id <= res::kLastDocType; ++id) {
        if (!app->GetDocTemplate(id) || app->IsPlaceholderType(id)) continue;
        EXPECT_TRUE(kContextDocumentTypeTitles.count(static_cast<int>(id))) << id;
        EXPECT_FALSE(app::CHelpManual::PageForDocumentType(static_cast<int>(id)).empty()) << id;
    }
}

// F1 in the exerciser window's command line opens the exerciser's page, not
// the page of the board's bus; in the Command List Executer its own page.
TEST_F(HelpContextsTest, HelpKeyInTheExerciserAndItsCommandExecuter) {
    CMainFrameTestPeer peer(*Frame());
    HwInfo_T r = qbtest::BoardRecord({.kind = kHwInfoKind, .product = 0, .bus = 0, .capabilities = 0, .fpgasLoaded = true});
    r.carrierImageIdentity = 3;
    peer.SetHwInfo(r);
    peer.SetConnectionState(1);
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Activate"}));
    CExerciserFrame* exerciser = Frame()->GetExerciserFrame();
    ASSERT_NE(exerciser, nullptr);
    auto* edit = exerciser->findChild<QWidget*>(QStringLiteral("CommandEdit"));
    ASSERT_NE(edit, nullptr);
    PressHelpKey(edit);
    EXPECT_EQ(ShownFile(), "exerciser.html");
    EXPECT_EQ(manual.TitleOf(ShownFile()), "Exerciser window");

    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Command Executer..."}));
    CCommandExecuterDlg* executer = exerciser->CommandExecuter();
    ASSERT_NE(executer, nullptr);
    ASSERT_TRUE(executer->isVisible());
    auto* repeat = executer->findChild<QWidget*>(QStringLiteral("c1760"));   // "Repeat Count"
    ASSERT_NE(repeat, nullptr);
    PressHelpKey(repeat);
    EXPECT_EQ(ShownFile(), "commandexecuter.html");
    EXPECT_EQ(manual.TitleOf(ShownFile()), "Command List Executer");
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

// F1 in Tools > Customize, a window of its own, opens the Customize page.
TEST_F(HelpContextsTest, HelpKeyInCustomize) {
    ASSERT_TRUE(ChooseMenu({"Tools", "Customize..."}));
    QWidget* customize = Frame()->findChild<QWidget*>(QStringLiteral("CCustomizeManager"));
    ASSERT_NE(customize, nullptr);
    ASSERT_TRUE(customize->isVisible());
    PressHelpKey(customize);
    EXPECT_EQ(ShownFile(), "customize.html");
    EXPECT_EQ(manual.TitleOf(ShownFile()), "Customize");
}

// Each check's help topic has its page, titled with the check's name.
TEST_F(HelpContextsTest, EachProtocolCheckHasItsPage) {
    // A few written out: topic, name.
    const std::pair<int, const char*> known[] = {
        {13290, "Error Signaling Msg"},      // PCI Express 0x122
        {13288, "Ignored Msg"},              // PCI Express 0x120
        {10009, "Illegal IRDY Assertion"},   // PCI check bit 9
    };
    for (const auto& [topic, name] : known) {
        const std::string file = std::to_string(topic) + ".htm";
        ASSERT_TRUE(plat::FileExists(kContextsHelpFolder + file)) << file;
        EXPECT_EQ(manual.TitleOf(file), name);
    }
    // And every check of every bus.
    int checks = 0;
    const auto walk = [&](const ProtocolRuleRecord* node, auto& self) -> void {
        for (; node; node = node->next) {
            if (node->helpTopic != 0) {
                ++checks;
                EXPECT_FALSE(manual.TitleOf(std::to_string(node->helpTopic) + ".htm").empty()) << node->name;
            }
            self(node->child, self);
        }
    };
    for (const ProtocolRuleRecord* root : {services::PciProtocolRules(), services::PcixProtocolRules(),
                                           services::VmeProtocolRules(), pcie::GetProtocolRules(0),
                                           pcie::GetProtocolRules(1)})
        walk(root, walk);
    EXPECT_GT(checks, 100);
}

} // namespace
