// F1 in the compliance checker, a modal sheet over the main window: the
// manual's compliance page opens, on the 25x simulator as a user meets it.
#include "SimulatorSessionFixture.h"

#include "app/HelpManual.h"
#include "app/ui/HelpWindow.h"
#include "checker/compliance/ui/CComplianceTestPropSheet.h"

#include <QPushButton>
#include <QTest>

namespace {

class ComplianceHelpKeyTest : public qbtest::SimulatorSessionFixture {};

TEST_F(ComplianceHelpKeyTest, HelpKeyInTheSheetOpensTheCompliancePage)
{
    std::string shownInSheet;
    bool sheetSeen = false;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<compliance::CComplianceTestPropSheet*>(&dialog);
        if (!sheet) return AnswerConnectDialogs(dialog);
        sheetSeen = true;
        sheet->show();
        sheet->activateWindow();
        if (QTest::qWaitForWindowActive(sheet)) {
            QTest::keyClick(sheet, Qt::Key_F1);
            if (auto* help = Frame()->findChild<CHelpWindow*>()) shownInSheet = help->CurrentFile();
        }
        sheet->CancelButton()->click();
        return QDialog::Rejected;
    };
    ASSERT_TRUE(StartConnected());
    ASSERT_TRUE(ChooseMenu({"Tools", "Compliance Test..."}));
    ASSERT_TRUE(WaitFor([&] { return sheetSeen; }));
    EXPECT_EQ(shownInSheet, "compliance.html");
    app::CHelpManual manual;
    ASSERT_TRUE(manual.Load(std::string(QB_TEST_PROGRAM_DIR) + "/Help"));
    EXPECT_EQ(manual.TitleOf("compliance.html"), "Compliance testing");
}

} // namespace
