// The sequencer pane of a new analyzer setup in the program: the toolbar's
// zoom reaches the diagram of the sequencer shown, and OK of the customize
// dialog gives the sequencer text its font from the settings again.

#include "app/ui/AppFixture.h"

#include "app/Profile.h"
#include "comm/Message.h"
#include "panes/options/ui/CCustomizeManager.h"
#include "setup/ui/CSequecerEditView.h"
#include "setup/ui/CSequencerDiagramView.h"
#include "setup/ui/CSequencerView.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "support/BoardRecord.h"

namespace {

class SetupSequencerCommandsTest : public qbtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
    }
    // A PCI board record: the program opens a new analyzer setup for it.
    CSetupDoc* NewPciSetup()
    {
        SendBoardRecord(qbtest::SimulatorBoardRecord(0));
        const auto docs = DocumentsOf<CSetupDoc>(res::IDR_SETUP);
        return docs.empty() ? nullptr : docs[0];
    }
};

TEST_F(SetupSequencerCommandsTest, ToolbarZoomReachesTheDiagramShown)
{
    CSetupDoc* doc = NewPciSetup();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->GetSetupView(), nullptr);
    CSequencerView* pane = doc->GetSetupView()->GetSequencerView(0);
    ASSERT_NE(pane, nullptr);
    pane->SetActiveIndex(1);
    CSequencerDiagramView* diagram = pane->GetDiagramView(1);
    ASSERT_EQ(diagram->GetZoom(), 100);
    Frame()->UpdateCommandUI();
    QAction* in = Frame()->CommandAction(res::ID_TRACE_ZOOM_IN);
    QAction* out = Frame()->CommandAction(res::ID_TRACE_ZOOM_OUT);
    ASSERT_TRUE(Frame()->QueryCommand(res::ID_TRACE_ZOOM_IN).enabled);
    in->trigger();
    in->trigger();
    EXPECT_EQ(diagram->GetZoom(), 120);
    out->trigger();
    EXPECT_EQ(diagram->GetZoom(), 110);
    EXPECT_EQ(pane->GetDiagramView(0)->GetZoom(), 100) << "only the sequencer shown zooms";
}

TEST_F(SetupSequencerCommandsTest, CustomizeOkGivesTheSequencerTextItsFont)
{
    CSetupDoc* doc = NewPciSetup();
    ASSERT_NE(doc, nullptr);
    CSequencerView* pane = doc->GetSetupView()->GetSequencerView(0);
    ASSERT_NE(pane, nullptr);
    CSequecerEditView* text = pane->GetTextEditView(1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->font().family(), "Courier");   // the setting's default
    app::CProfile().WriteString("CustomizeSetupPage", "SeqTextFont", "DejaVu Sans Mono");
    EXPECT_EQ(text->font().family(), "Courier");
    CCustomizeManager* customize = Frame()->GetCustomizeManager();
    ASSERT_NE(customize, nullptr);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_CUSTOMIZE));
    customize->OkButton()->click();
    for (int page : {0, 1})
        EXPECT_EQ(pane->GetTextEditView(page)->font().family(), "DejaVu Sans Mono") << page;
}

} // namespace
