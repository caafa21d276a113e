// Run Analyzer with the 27x simulator on a PCI Express setup whose
// sequencer uses more than half of the model's events: the program warns
// first (the analyzer runs afterwards), a setup within the limit runs
// without it, and with "CtrlDown" 1 the warning shows only while CONTROL is
// held.
#include "SimulatorSessionFixture.h"

#include "appbase/ui/CEventUsageWarningDlg.h"
#include "comm/CommDispatcher.h"
#include "model/CModelDefinition.h"
#include "platform/SettingsStore.h"
#include "setup/CEventPattern.h"
#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/CSubSetup.h"
#include "setup/sequencer/CSequencer.h"
#include "setup/ui/CSetupDoc.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

class EventUsageWarningEndToEndTest : public qbtest::SimulatorSessionFixture {
protected:
    void SetUp() override
    {
        SimulatorSessionFixture::SetUp();
        busChoice = CSimulatorSettingsDialog::kPcie;
    }
    void TearDown() override
    {
        CEventUsageWarningDlg::SetControlKeyForTesting({});
        SimulatorSessionFixture::TearDown();
    }
    // The board's setup made a PCI Express one whose single-event sequencer
    // uses the first count events.
    bool UseEvents(int count)
    {
        CSetupDoc* doc = OnlySetup();
        if (!doc)
            return false;
        CSetup pcie;
        pcie.InitForBus(100, 0);
        pcie.SetTraceSize(64);
        doc->GetSetup() = pcie;
        CSubSetup* sub = doc->GetSetup().GetSubSetup(0);
        if (!sub)
            return false;
        while (sub->GetEventPatternCount() < count)
            if (!sub->InsertEventPattern(sub->GetEventPatternCount(), "Ev" + std::to_string(sub->GetEventPatternCount()), 0))
                return false;
        std::string expression;
        for (int i = 0; i < count; ++i)
            expression += (i ? "*" : "") + sub->GetEventPattern(i)->GetName();
        CSequencer* sequencer = doc->GetSetup().GetSequencer(0, 0);
        sequencer->SetSingleEventExpression(expression);
        return sequencer->GetUsedEventCount() == count;
    }
    // Run Analyzer from the Control menu; the warnings the program showed.
    int RunAnalyzer()
    {
        warnings = 0;
        sent.clear();
        EXPECT_TRUE(ChooseMenu({"Control", "Run", "Analyzer"}));
        return warnings;
    }
    int SetupsSent() const
    {
        int n = 0;
        for (const auto& s : sent)
            n += s.command == HOST_CMD_ANALYZER_SETUP;
        return n;
    }
    void AnswerWarnings(bool tickBox)
    {
        const uikit::ModalResponder connect = modalAnswer;
        modalAnswer = [this, connect, tickBox](QDialog& dialog) -> std::optional<int> {
            auto* warning = dynamic_cast<CEventUsageWarningDlg*>(&dialog);
            if (!warning)
                return connect(dialog);
            ++warnings;
            text = warning->TextLabel()->text().toStdString();
            warning->DontShowBox()->setChecked(tickBox);
            warning->findChild<QPushButton*>("1")->click();   // "Continue"
            return dialog.result();
        };
    }
    int warnings = 0;
    std::string text;
};

TEST_F(EventUsageWarningEndToEndTest, RunAnalyzerWarnsOfASequencerUsingMoreThanHalfTheEvents)
{
    ASSERT_TRUE(StartConnected()) << Log();
    ASSERT_TRUE(Frame()->GetDispatcher()->IsSimulatorLoaded(CCommDispatcher::kSimulator27x));
    AnswerWarnings(false);
    CSetupDoc* doc = OnlySetup();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(UseEvents(1));
    CModelDefinition* model = doc->GetSetup().GetModelDefinition();
    ASSERT_NE(model, nullptr);
    const int half = model->GetMaxEvents() / 2;
    ASSERT_EQ(model->GetMaxEvents(), 8) << "the PCI Express model's events";

    // Half the events: no warning, the setup goes to the board.
    ASSERT_TRUE(UseEvents(half));
    EXPECT_EQ(RunAnalyzer(), 0);
    EXPECT_EQ(SetupsSent(), 1);
    ASSERT_TRUE(WaitFor([this] { return Log().find("Analyzer") != std::string::npos; }));
    Frame()->ExecuteCommand(res::ID_HALT_ANALYZER);
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetAnalyzerState() != 1; })) << "the board answered the halt";

    // Five: the warning first, then the run.
    ASSERT_TRUE(UseEvents(half + 1));
    EXPECT_EQ(RunAnalyzer(), 1);
    EXPECT_EQ(text, CEventUsageWarningDlg::kDefaultText);
    EXPECT_EQ(SetupsSent(), 1) << "Continue runs the analyzer";
    Frame()->ExecuteCommand(res::ID_HALT_ANALYZER);
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetAnalyzerState() != 1; })) << "the board answered the halt";
}

TEST_F(EventUsageWarningEndToEndTest, WithTheControlKeyChoiceTheWarningNeedsControlHeld)
{
    ASSERT_TRUE(StartConnected()) << Log();
    ASSERT_TRUE(Frame()->GetDispatcher()->IsSimulatorLoaded(CCommDispatcher::kSimulator27x));
    ASSERT_TRUE(UseEvents(5));
    // The user ticks "Only show this dialog when CONTROL key is down".
    AnswerWarnings(true);
    EXPECT_EQ(RunAnalyzer(), 1);
    EXPECT_EQ(plat::SettingsStore::User().GetDword(CEventUsageWarningDlg::SectionKey("EventUsageWarningDlg"), "CtrlDown", 9),
              std::optional<std::uint32_t>(1));
    Frame()->ExecuteCommand(res::ID_HALT_ANALYZER);
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetAnalyzerState() != 1; })) << "the board answered the halt";

    CEventUsageWarningDlg::SetControlKeyForTesting(false);
    EXPECT_EQ(RunAnalyzer(), 0);
    EXPECT_EQ(SetupsSent(), 1) << "the run goes on without it";
    Frame()->ExecuteCommand(res::ID_HALT_ANALYZER);
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetAnalyzerState() != 1; })) << "the board answered the halt";

    CEventUsageWarningDlg::SetControlKeyForTesting(true);
    EXPECT_EQ(RunAnalyzer(), 1);
    EXPECT_EQ(SetupsSent(), 1);
}

} // namespace
