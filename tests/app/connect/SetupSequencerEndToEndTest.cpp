// The sequencer pane of the analyzer setup in the program, connected to the
// 25x simulator library: in the new PCI setup's "Sequencer" tab a Count
// statement goes in through Ins and the statement list and gets its count
// typed, a sequencer is inserted and a guard changed in the transition
// dialog; a page prints to PDF under its heading; saved and opened again,
// the programs, the names and the diagram layout are back.
#include "SimulatorSessionFixture.h"

#include "grid/ui/CLexEdit.h"
#include "resources/ResourceIds.h"
#include "setup/analyzer/CSequencerDiagramInterface.h"
#include "setup/analyzer/CSequencerTextEditInterface.h"
#include "setup/sequencer/CSeqStatement.h"
#include "setup/ui/CInsertSequencerDlg.h"
#include "setup/ui/CSeqDiagramTransitionSettingsDlg.h"
#include "setup/ui/CSequecerEditView.h"
#include "setup/ui/CSequencerDiagramView.h"
#include "setup/ui/CSequencerTextEditComboBox.h"
#include "setup/ui/CSequencerView.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "uikit/DocTemplate.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfWriter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

class SetupSequencerEndToEndTest : public qbtest::SimulatorSessionFixture {
protected:
    void Choose(const std::string& path, int filter)
    {
        uikit::SetFileDialogResponder([path, filter](const uikit::FileDialogRequest&) {
            return uikit::FileDialogResult{true, path, filter};
        });
    }
    static std::vector<SeqPoint> Layout(CSetupDoc* doc, int seq)
    {
        std::vector<SeqPoint> points;
        CSequencerDiagramInterface* d = doc->GetSequencerDiagramInterface();
        for (int s = 0; s < d->GetStateCount(0, seq); ++s) {
            points.push_back(d->GetState(0, seq, s)->GetPosition());
            // Automatic routes are made again when drawn; manual ones are kept.
            for (int t = 0; t < d->GetTransitionCount(0, seq, s); ++t)
                if (d->GetTransition(0, seq, s, t)->GetManualRoute())
                    points.push_back(d->GetTransition(0, seq, s, t)->GetControlPoint());
        }
        return points;
    }
};

TEST_F(SetupSequencerEndToEndTest, SequencerEditsSurviveSaveAndReopen)
{
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetConnectionState() == 1 && OnlySetup(); }));
    CSetupDoc* doc = OnlySetup();
    CSetupView* view = doc->GetSetupView();
    ASSERT_NE(view, nullptr);
    CSequencerView* pane = view->GetSequencerView(0);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->GetTabs()->tabText(1), "Sequencer");
    pane->SetActiveIndex(1);
    CSequecerEditView* text = pane->GetTextEditView(1);
    ASSERT_NE(text, nullptr);
    text->setFocus();

    // A Count statement from the list of Ins, after line 2 (the If).
    ASSERT_EQ(text->SelectLine(2), 1);
    QTest::keyClick(text, Qt::Key_Insert);
    ASSERT_TRUE(text->IsStatementListOpen());
    CSequencerTextEditComboBox* list = text->GetChoiceList();
    int row = -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(QStringLiteral("Count")))
            row = i;
    ASSERT_GE(row, 0);
    list->setCurrentRow(row);
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_FALSE(text->IsListShown());
    CSequencerTextEditInterface* texts = doc->GetSequencerTextEditInterface();
    ASSERT_EQ(texts->GetLineType(0, 1, 3), kSeqCount) << texts->GetText(0, 1);
    // Its count typed.
    ASSERT_EQ(text->SelectLine(3), 1);
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_TRUE(text->IsNumberEntry());
    QTest::keyClick(text, Qt::Key_End);
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClicks(text, "12");
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_NE(texts->GetText(0, 1).find("Count 12 occurrences of (ANYTHING) then"), std::string::npos)
        << texts->GetText(0, 1);

    // A sequencer inserted after the current one.
    const uikit::ModalResponder base = modalAnswer;
    modalAnswer = [base](QDialog& d) -> std::optional<int> {
        if (auto* insert = dynamic_cast<CInsertSequencerDlg*>(&d)) {
            insert->NameEdit()->setText(QStringLiteral("Second"));
            insert->findChild<QPushButton*>(QStringLiteral("OK"))->click();
            return d.result();
        }
        if (dynamic_cast<CSeqDiagramTransitionSettingsDlg*>(&d)) {
            d.findChild<grid::CLexEdit*>(QStringLiteral("Expression"))->SetLexText(QStringLiteral("PCI0*PCI1"));
            d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
            return d.result();
        }
        return base(d);
    };
    CSequencerDiagramView* diagram = pane->GetDiagramView(1);
    ASSERT_TRUE(diagram->OnCommand(CSequencerDiagramView::kCmdInsertSequencer));
    ASSERT_EQ(pane->GetPageCount(), 3);
    EXPECT_EQ(pane->GetTabs()->tabText(2), "Second");

    // The guard of state 1's If changed in the transition dialog, a state moved.
    pane->SetActiveIndex(1);
    diagram->SelectObject(1, 0);
    diagram->EditTransition();
    ASSERT_NE(texts->GetText(0, 1).find("If (PCI0*PCI1) then"), std::string::npos) << texts->GetText(0, 1);
    {
        QImage image(400, 400, QImage::Format_RGB32);
        QPainter painter(&image);
        diagram->Render(painter, image.size(), {0, 0});
    }
    // A diagram that does not convert: the program's warning, and the
    // diagram made from the unchanged text again.
    boxes.clear();
    doc->GetSequencerDiagramInterface()->SetGuard(0, 1, 1, 0, "PCI0*");
    EXPECT_FALSE(pane->OnDiagramChanged());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].caption, "Sequencer Diagram Error");
    EXPECT_EQ(boxes[0].text, "Unable to convert diagram to text.\nDiagram contains syntax error!\n");
    EXPECT_EQ(doc->GetSequencerDiagramInterface()->GetGuard(0, 1, 1, 0), "PCI0*PCI1");
    doc->GetSequencerDiagramInterface()->MoveState(0, 1, 2, 80, 40);
    doc->GetSequencerDiagramInterface()->MoveHandle(0, 1, 1, 0, 30, 10);
    const std::string program1 = texts->GetText(0, 1);
    const std::string program2 = texts->GetText(0, 2);
    const std::vector<SeqPoint> layout = Layout(doc, 1);
    ASSERT_EQ(layout.size(), static_cast<std::size_t>(doc->GetSequencerDiagramInterface()->GetStateCount(0, 1) + 1));

    // A page printed to PDF, headed with the title.
    EXPECT_EQ(diagram->PrintHeading(), doc->GetTitle() + " : Sequencer");
    const std::string pdf = env.Path("sequencer.pdf");
    {
        QPdfWriter writer(QString::fromStdString(pdf));
        EXPECT_EQ(diagram->Print(writer), 1);
    }
    QFile file(QString::fromStdString(pdf));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));

    // Saved, closed and opened again.
    const std::string path = env.Path("sequencers.stp");
    Choose(path, CSetupDoc::kSetupFilter);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_SAVE_AS));
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_CLOSE));
    ASSERT_EQ(Setups()->Documents().size(), 0u);
    Choose(path, 1);
    ASSERT_TRUE(app->OnCmdMsg(res::ID_FILE_OPEN));
    doc = OnlySetup();
    ASSERT_NE(doc, nullptr) << (boxes.empty() ? std::string() : boxes.back().text);
    pane = doc->GetSetupView()->GetSequencerView(0);
    ASSERT_EQ(pane->GetPageCount(), 3);
    EXPECT_EQ(pane->GetTabs()->tabText(1), "Sequencer");
    EXPECT_EQ(pane->GetTabs()->tabText(2), "Second");
    texts = doc->GetSequencerTextEditInterface();
    EXPECT_EQ(texts->GetText(0, 1), program1);
    EXPECT_EQ(texts->GetText(0, 2), program2);
    EXPECT_EQ(Layout(doc, 1), layout);
    EXPECT_EQ(pane->GetDiagramView(1)->PrintHeading(), path + " : Sequencer");
}

} // namespace
