// The sequencer pane of a new PCI setup: the state diagram editor (zoom,
// drag, tooltips, double clicks, the extent moved into view, printing),
// the sequencer commands with their dialogs and messages, and the two
// expression dialogs with their checks and the event limit.

#include "setup/CEventPattern.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/analyzer/CSequencerDiagramInterface.h"
#include "setup/analyzer/CSequencerTextEditInterface.h"
#include "setup/sequencer/CSeqStateDiagramModel.h"
#include "setup/sequencer/CSeqStatement.h"
#include "setup/sequencer/CSequencer.h"
#include "setup/sequencer/ISequencerPrompt.h"
#include "setup/sequencer/SeqDiagramEditRules.h"
#include "setup/ui/CEventView.h"
#include "setup/ui/CInsertSequencerDlg.h"
#include "setup/ui/CSeqDiagramStateSettingsDlg.h"
#include "setup/ui/CSeqDiagramTransitionSettingsDlg.h"
#include "setup/ui/CSequecerEditView.h"
#include "setup/ui/CSequencerDiagramView.h"
#include "setup/ui/CSequencerView.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "setup/ui/SetupPopupMenus.h"
#include "resources/ResourceIds.h"
#include "support/BusModels.h"
#include "uikit/CmdUI.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"
#include "grid/ui/CLexEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QFile>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>

namespace {

using Action = std::function<std::optional<int>(QDialog&)>;

// Stands in for the warning display: each warning is kept as "title|text" and shows no window, so
// a test can ask whether a conversion complained. SetUp installs the fixture's instance, and
// TearDown takes it out again.
class Prompts : public ISequencerPrompt {
public:
    void Warning(const std::string& title, const std::string& text) override { shown.push_back(title + "|" + text); }
    std::vector<std::string> shown;
};

// Drives a real setup window over one document without a user. Message boxes take their reply from
// answers and modal dialogs run the next entry of actions, so a test queues its script first and
// then calls the command. The helpers address bus 0, and a page number is also the sequencer's
// number.
class SequencerViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qbtest::RegisterBusModels();
        ISequencerPrompt::Install(&prompts);
        // The setup is filled before the view is created, because the pages are built from the
        // sequencers it holds at that moment.
        doc.GetSetup().InitForBus(0, 0);
        doc.SetTitle("PciSetup");
        view = std::make_unique<CSetupView>(&doc);
        view->OnInitialUpdate();
        view->resize(1200, 900);
        view->show();
        // Cleared after the window is built, so that a later IsModified() reports what the test
        // did and not what the start-up did.
        doc.SetModifiedFlag(false);
        // The text is recorded before the reply is chosen. With no reply queued the box gets OK,
        // so a test that needs No or Yes must put it in answers.
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) -> int {
            messages.push_back(r.text);
            if (answers.empty())
                return uikit::IDOK;
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
        // A dialog with no queued action is cancelled at once but still counted and titled, so a
        // test can check that one opened without scripting it. An action returning nullopt leaves
        // the result to the dialog, which has then closed itself through OK.
        uikit::SetModalResponder([this](QDialog& d) -> std::optional<int> {
            ++shown;
            titles.push_back(d.windowTitle().toStdString());
            if (actions.empty())
                return uikit::IDCANCEL;
            // The action is copied and popped before it runs, so a dialog opened from inside it
            // takes the next entry and not the same one again.
            Action a = actions.front();
            actions.pop_front();
            return a(d);
        });
    }
    void TearDown() override
    {
        // The responders capture this fixture and the prompt object is its member. Left installed,
        // they would point at a destroyed object when the next test opens a box.
        uikit::SetMessageBoxResponder({});
        uikit::SetModalResponder({});
        ISequencerPrompt::Install(nullptr);
    }

    CSequencerView* Pane() const { return view->GetSequencerView(0); }
    CSequencerDiagramView* Diagram(int page) const { return Pane()->GetDiagramView(page); }
    CSequencerDiagramInterface* DiagramIf() { return doc.GetSequencerDiagramInterface(); }
    CSequencer* Seq(int n) { return doc.GetSetup().GetSequencer(0, n); }

    // Types the name, picks the mode and type when given, presses OK; the
    // result is Cancel when the dialog stayed open.
    static Action Insert(const char* name, int mode = -1, int type = -1, QStringList* seen = nullptr)
    {
        // The lambda runs later, when the dialog opens. It copies just the pointers, so the name
        // must outlive that moment (literals do), and so must the list behind seen.
        return [=](QDialog& d) -> std::optional<int> {
            // Null for a dialog of another class, in which case the name is still typed and
            // confirmed but the mode and type are passed over.
            auto* dlg = dynamic_cast<CInsertSequencerDlg*>(&d);
            // Read before anything is typed, so the four strings show how the dialog came up:
            // name, mode, type, and whether the mode can be changed. A list shared by two dialogs
            // grows by four each time; the second dialog's name is then at index 4.
            if (seen && dlg)
                *seen << dlg->NameEdit()->text() << (dlg->ModeButton(1)->isChecked() ? "After" : "Before")
                      << (dlg->TypeButton(0)->isChecked() ? "Default" : "Copy")
                      << (dlg->ModeButton(0)->isEnabled() ? "free" : "fixed");
            d.findChild<QLineEdit*>(QStringLiteral("Name"))->setText(QString::fromLatin1(name));
            // Mode 0 is Before and 1 is After; type 0 is Default and 1 is Copy. A negative value
            // leaves the button the dialog itself preselected.
            if (dlg && mode >= 0)
                dlg->ModeButton(mode)->setChecked(true);
            if (dlg && type >= 0)
                dlg->TypeButton(type)->setChecked(true);
            d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
            // A refused OK leaves the dialog visible; ending it with Cancel here keeps the test
            // from depending on a user to close it.
            return d.isVisible() ? std::optional<int>(uikit::IDCANCEL) : std::nullopt;
        };
    }
    // Sets the expression text in an expression dialog and presses OK.
    static Action Expression(const char* text, QStringList* listed = nullptr)
    {
        return [=](QDialog& d) -> std::optional<int> {
            auto* edit = d.findChild<grid::CLexEdit*>(QStringLiteral("Expression"));
            // The list is read before the text is set, so it holds what the dialog offers on
            // opening.
            if (listed) {
                auto* list = d.findChild<QListWidget*>(QStringLiteral("Events"));
                for (int i = 0; i < list->count(); ++i)
                    *listed << list->item(i)->text();
            }
            edit->SetLexText(QString::fromLatin1(text));
            d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
            return d.isVisible() ? std::optional<int>(uikit::IDCANCEL) : std::nullopt;
        };
    }
    // Sends the event straight to the widget, in its own coordinates. The buttons argument is the
    // state after the event: left held for a press or a drag, none for a release. Tests pass
    // diagram positions unchanged, which fits while the zoom is 100 and nothing is scrolled.
    void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Loads a program in the order the data flows: text first, then the diagram made from it, then
    // the views. A failing ASSERT here leaves only this helper, not the calling test.
    void SetProgram(int seq, const std::vector<std::string>& lines)
    {
        ASSERT_TRUE(Seq(seq)->SetProgramText(lines));
        ASSERT_TRUE(Seq(seq)->TextToDiagram(0, -1));
        Pane()->RefreshAll();
    }
    // Renders into an image, with no window repaint needed. Rendering can also shift a diagram
    // that reaches left of zero, so tests call this before they read positions they want to click
    // on.
    void Paint(CSequencerDiagramView* v)
    {
        QImage image(v->viewport()->size(), QImage::Format_RGB32);
        QPainter p(&image);
        v->Render(p, image.size(), {0, 0});
    }

    Prompts prompts;
    CSetupDoc doc;
    // Declared after doc, so it is destroyed first; the window keeps a pointer to the document.
    std::unique_ptr<CSetupView> view;
    std::vector<std::string> messages;
    std::deque<int> answers;
    std::deque<Action> actions;
    std::vector<std::string> titles;
    // Counts modal dialogs, including those cancelled for want of an action. Message boxes are
    // counted by the size of messages instead.
    int shown = 0;
};

TEST_F(SequencerViewTest, PagesSplitAndBound)
{
    CSequencerView* pane = Pane();
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->GetPageCount(), 2);
    EXPECT_EQ(pane->GetTabs()->tabPosition(), QTabWidget::South);
    EXPECT_EQ(pane->GetTabs()->tabText(0), "Single Event");
    // Both editors of a page must carry that page's number, since it is the sequencer their edits
    // are applied to.
    for (int page = 0; page < 2; ++page) {
        ASSERT_NE(pane->GetTextEditView(page), nullptr);
        ASSERT_NE(pane->GetDiagramView(page), nullptr);
        EXPECT_EQ(pane->GetTextEditView(page)->GetSequencerIndex(), static_cast<unsigned>(page));
        EXPECT_EQ(pane->GetDiagramView(page)->GetSequencerIndex(), page);
        EXPECT_EQ(pane->GetDiagramView(page)->GetSequencerView(), pane);
    }
    // Each page is activated and its events processed before measuring, because a splitter on a
    // page not yet shown has no real sizes.
    for (int page = 0; page < 2; ++page) {
        pane->SetActiveIndex(page);
        QApplication::processEvents();   // the layouts take their sizes
        const QList<int> sizes = pane->GetPage(page)->sizes();
        ASSERT_EQ(sizes.size(), 2);
        // The diagram gets twice the height or width of the text. The margin of 6 absorbs rounding
        // and the splitter handle: 200 and 400 fit exactly, 200 and 406 still pass, 200 and 407 do
        // not.
        EXPECT_NEAR(sizes[1], 2 * sizes[0], 6) << sizes[0] << " " << sizes[1];
    }
    // One past the last page gives null instead of a view.
    EXPECT_EQ(pane->GetTextEditView(2), nullptr);
}

TEST_F(SequencerViewTest, ZoomCommandsAndTheirEnabling)
{
    CSequencerDiagramView* d = Diagram(1);
    // In steps of 10 from 100, thirty commands reach 400; the five further ones show that the zoom
    // stops there. On the way down 39 steps lead from 400 to 10, and 45 are sent.
    for (int i = 0; i < 35; ++i)
        d->OnCommand(CSequencerDiagramView::kCmdZoomIn);
    EXPECT_EQ(d->GetZoom(), 400);
    for (int i = 0; i < 45; ++i)
        d->OnCommand(CSequencerDiagramView::kCmdZoomOut);
    EXPECT_EQ(d->GetZoom(), 10);
    d->OnCommand(CSequencerDiagramView::kCmdFitToView);
    EXPECT_TRUE(d->IsFitToView());
    EXPECT_TRUE(d->IsCommandChecked(CSequencerDiagramView::kCmdFitToView));
    // The fitted zoom depends on the size of the view, so just the lower bound is checked.
    EXPECT_GE(d->GetZoom(), 10);
    // Default does two things: it ends the fit mode and sets the zoom back to 100. The following
    // steps count from that value.
    d->OnCommand(CSequencerDiagramView::kCmdSetDefault);
    EXPECT_FALSE(d->IsFitToView());
    EXPECT_EQ(d->GetZoom(), 100);
    // The text editor's zoom reaches the diagram of its page.
    Pane()->SetActiveIndex(1);
    // The argument is a change in percentage points, applied to the diagram of the active page;
    // hence the page switch before it.
    Pane()->ZoomDiagram(+10);
    EXPECT_EQ(d->GetZoom(), 110);
    Pane()->ZoomDiagram(-10);
    EXPECT_EQ(d->GetZoom(), 100);

    // Delete and Rename Sequencer are off on sequencer 0 and then not carried out.
    Pane()->SetActiveIndex(0);
    CSequencerDiagramView* single = Diagram(0);
    EXPECT_FALSE(single->IsCommandEnabled(CSequencerDiagramView::kCmdDeleteSequencer));
    EXPECT_FALSE(single->IsCommandEnabled(CSequencerDiagramView::kCmdRenameSequencer));
    EXPECT_TRUE(single->IsCommandEnabled(CSequencerDiagramView::kCmdInsertSequencer));
    // OnCommand asks the enabling rule itself and returns false, so no message appears. Calling
    // DeleteSequencer on the pane directly does give a message, as NameMessagesAndTheDialogAgain
    // checks.
    EXPECT_FALSE(single->OnCommand(CSequencerDiagramView::kCmdDeleteSequencer));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Pane()->GetPageCount(), 2);
    EXPECT_TRUE(Diagram(1)->IsCommandEnabled(CSequencerDiagramView::kCmdDeleteSequencer));
}

TEST_F(SequencerViewTest, DragMovesPastTheThresholdOnly)
{
    Pane()->SetActiveIndex(1);
    CSequencerDiagramView* d = Diagram(1);
    Paint(d);
    QWidget* vp = d->viewport();
    // Read after painting, so the stored position is also where the state is drawn and can be hit.
    const SeqPoint start = DiagramIf()->GetState(0, 1, 1)->GetPosition();
    const QPoint at(start.x, start.y);
    Mouse(vp, QEvent::MouseButtonPress, at, Qt::LeftButton);
    EXPECT_EQ(d->GetSelectedState(), 1);
    EXPECT_EQ(d->GetSelectedTransition(), -1);
    // An offset of 6 and 9 from the press is still within the threshold: the state stays and the
    // document is not marked as modified.
    Mouse(vp, QEvent::MouseMove, at + QPoint(6, 9), Qt::LeftButton);
    EXPECT_EQ(DiagramIf()->GetState(0, 1, 1)->GetPosition(), start);
    EXPECT_FALSE(doc.IsModified());
    // The state moves by the step since the previous mouse position, not since the press: from (6,
    // 9) to (16, 4) is +10 and -5. The part travelled below the threshold is therefore not made up
    // for.
    Mouse(vp, QEvent::MouseMove, at + QPoint(16, 4), Qt::LeftButton);
    EXPECT_EQ(DiagramIf()->GetState(0, 1, 1)->GetPosition(), (SeqPoint{start.x + 10, start.y - 5}));
    EXPECT_TRUE(doc.IsModified());   // the layout is saved with the setup
    Mouse(vp, QEvent::MouseButtonRelease, at + QPoint(16, 4), Qt::NoButton);

    // On sequencer 0 a click selects nothing and a drag moves nothing.
    Pane()->SetActiveIndex(0);
    CSequencerDiagramView* single = Diagram(0);
    Paint(single);
    const SeqPoint s0 = DiagramIf()->GetState(0, 0, 1)->GetPosition();
    Mouse(single->viewport(), QEvent::MouseButtonPress, QPoint(s0.x, s0.y), Qt::LeftButton);
    EXPECT_EQ(single->GetSelectedState(), -1);
    // 40 in both directions is far beyond the threshold, so it is the sequencer and not the
    // distance that keeps the state in place.
    Mouse(single->viewport(), QEvent::MouseMove, QPoint(s0.x + 40, s0.y + 40), Qt::LeftButton);
    EXPECT_EQ(DiagramIf()->GetState(0, 0, 1)->GetPosition(), s0);
    Mouse(single->viewport(), QEvent::MouseButtonDblClick, QPoint(s0.x, s0.y), Qt::LeftButton);
    // The double click on sequencer 0 opened no settings dialog either.
    EXPECT_EQ(shown, 0);
}

TEST_F(SequencerViewTest, ExtentLeftOfZeroIsMovedIntoView)
{
    Pane()->SetActiveIndex(1);
    CSequencerDiagramView* d = Diagram(1);
    Paint(d);
    const SeqPoint state = DiagramIf()->GetState(0, 1, 1)->GetPosition();
    // Kept for its y value; the test changes x alone, so any vertical shift would come from the
    // code under test.
    const SeqPoint handle = DiagramIf()->GetTransition(0, 1, 1, 0)->GetControlPoint();
    // The label box starts 5 left of its handle: a handle placed by hand
    // (as a stored diagram may hold it) at -15 puts it at -20.
    CSeqDiagramTransition* t = DiagramIf()->GetTransition(0, 1, 1, 0);
    t->SetManualRoute(1);
    t->SetControlPoint({-15, handle.y});
    // The extent follows the label at once: -15 less 5 is -20. Nothing has been corrected yet,
    // because the handle was set in the model without passing through the view.
    EXPECT_EQ(DiagramIf()->GetExtent(0, 1).left, -20);
    // Painting moves the whole diagram right by the missing 20, not just the part that stuck out.
    // The state goes from x to x + 20 and the handle from -15 to 5, so their relative layout is
    // kept.
    Paint(d);
    EXPECT_EQ(DiagramIf()->GetExtent(0, 1).left, 0);
    EXPECT_EQ(DiagramIf()->GetState(0, 1, 1)->GetPosition(), (SeqPoint{state.x + 20, state.y}));
    EXPECT_EQ(DiagramIf()->GetTransition(0, 1, 1, 0)->GetControlPoint().x, 5);
}

TEST_F(SequencerViewTest, TooltipsAndDoubleClicks)
{
    Pane()->SetActiveIndex(1);
    CSequencerDiagramView* d = Diagram(1);
    Paint(d);
    const SeqPoint start = DiagramIf()->GetState(0, 1, 0)->GetPosition();
    const SeqPoint one = DiagramIf()->GetState(0, 1, 1)->GetPosition();
    // The tooltip is the state's statement followed by two CR LF pairs, so a comparison must
    // include the line ends.
    EXPECT_EQ(d->ToolTipTextAt(QPoint(one.x, one.y)), "Store (ALL)\r\n\r\n");
    EXPECT_EQ(d->ToolTipTextAt(QPoint(start.x, start.y)), "Start Sampling in TRANSFER mode\r\n\r\n");
    // A point near the far corner, clear of states and labels, gives an empty text.
    EXPECT_EQ(d->ToolTipTextAt(QPoint(1100, 880)), "");

    // START opens nothing; state 1 opens the store dialog.
    Mouse(d->viewport(), QEvent::MouseButtonDblClick, QPoint(start.x, start.y), Qt::LeftButton);
    EXPECT_EQ(shown, 0);
    Mouse(d->viewport(), QEvent::MouseButtonDblClick, QPoint(one.x, one.y), Qt::LeftButton);
    // No action is queued, so the dialog is cancelled as soon as it opens; the count and the title
    // are enough to tell which one it was.
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "Store Event Expression");
}

TEST_F(SequencerViewTest, InsertFromPageZeroAndBefore)
{
    QStringList seen;
    actions = {Insert("  New  ", -1, -1, &seen)};
    Pane()->SetActiveIndex(0);
    Pane()->InsertSequencer();
    // From page 0 the mode is fixed to After, so nothing can be put in front of the single event
    // sequencer, which stays at index 0.
    EXPECT_EQ(seen, (QStringList{"", "After", "Default", "fixed"}));
    ASSERT_EQ(Pane()->GetPageCount(), 3);
    // After page 0 means index 1, and the new page becomes the active one. The spaces typed around
    // the name are gone from the tab.
    EXPECT_EQ(Pane()->GetActiveIndex(), 1);
    EXPECT_EQ(Pane()->GetTabs()->tabText(1), "New");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(titles.back(), "Insert Sequencer");

    // Insert Before on page 2 with a copy: the former page 2 moves to 3.
    Pane()->SetActiveIndex(2);
    seen.clear();
    // Mode 0 is Before and type 1 is Copy. The list in seen is filled before these are set, so it
    // still shows After and Default.
    actions = {Insert("Early", 0, 1, &seen)};
    Pane()->InsertSequencer();
    EXPECT_EQ(seen, (QStringList{"", "After", "Default", "free"}));
    ASSERT_EQ(Pane()->GetPageCount(), 4);
    EXPECT_EQ(Pane()->GetActiveIndex(), 2);
    const QStringList names{"Single Event", "New", "Early", "Sequencer"};
    // Tabs, document and both editors are compared for each page, because an insertion in the
    // middle shifts the later numbers. An editor left with its old number would change the wrong
    // sequencer.
    for (int page = 0; page < 4; ++page) {
        EXPECT_EQ(Pane()->GetTabs()->tabText(page), names[page]);
        EXPECT_EQ(doc.GetSequencerTextEditInterface()->GetSequencerName(0, page), names[page].toStdString());
        EXPECT_EQ(Pane()->GetTextEditView(page)->GetSequencerIndex(), static_cast<unsigned>(page));
        EXPECT_EQ(Pane()->GetDiagramView(page)->GetSequencerIndex(), page);
    }
    // The last choices come back.
    seen.clear();
    actions = {Insert("Third", -1, -1, &seen)};
    Pane()->InsertSequencer();
    EXPECT_EQ(seen, (QStringList{"", "Before", "Copy", "free"}));
    // The active page is 2 and the remembered mode is Before, so Third takes index 2 and pushes
    // Early to 3.
    EXPECT_EQ(Pane()->GetTabs()->tabText(2), "Third");
    EXPECT_TRUE(messages.empty());
}

TEST_F(SequencerViewTest, NameMessagesAndTheDialogAgain)
{
    Pane()->SetActiveIndex(1);
    QStringList seen;
    // Each refused name brings the dialog up again, so one call of InsertSequencer uses all three
    // actions. The first is blank after trimming, the second is taken, the third is accepted.
    actions = {Insert("   "), Insert("Sequencer", -1, -1, &seen), Insert(" Other ", -1, -1, &seen)};
    Pane()->InsertSequencer();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "A sequencer name must at least contain one character");
    EXPECT_EQ(messages[1],
              "Cannot insert a new sequencer named\n\nSequencer,\n\nbecause a sequencer with the same name exists");
    // The first action records nothing; the other two add four strings each. Index 0 is therefore
    // the name found in the second dialog and index 4 the one in the third.
    ASSERT_EQ(seen.size(), 8);
    EXPECT_EQ(seen[0], "   ");        // reopened with the name as typed
    EXPECT_EQ(seen[4], "Sequencer");
    EXPECT_EQ(Pane()->GetTabs()->tabText(2), "Other");

    messages.clear();
    Pane()->SetActiveIndex(0);
    // Called on the pane and not through a command, so the enabling rule does not step in first
    // and the pane's own refusal is seen. No rename dialog is scripted, since none should get that
    // far.
    Pane()->RenameSequencer();
    Pane()->DeleteSequencer();
    EXPECT_EQ(messages, (std::vector<std::string>{"Not allowed to rename the single event mode sequencer",
                                                  "Not allowed to delete the single event mode sequencer"}));
    EXPECT_EQ(Pane()->GetPageCount(), 3);

    messages.clear();
    Pane()->SetActiveIndex(2);
    QStringList typed;
    // Records what the name field holds before typing. The list is captured by reference and the
    // name by value, because the name pointer is a parameter that is gone once the lambda has been
    // built.
    const auto rename = [&typed](const char* name) -> Action {
        return [&typed, name](QDialog& d) -> std::optional<int> {
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("Name"));
            typed << edit->text();
            edit->setText(QString::fromLatin1(name));
            d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
            return d.isVisible() ? std::optional<int>(uikit::IDCANCEL) : std::nullopt;
        };
    };
    actions = {rename("Sequencer"), rename("Renamed ")};
    Pane()->RenameSequencer();
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Cannot rename sequencer to\n\nSequencer,\n\nsince a sequencer with the same name exists"}));
    // The first dialog offers the present name, the second the refused one, so the user can
    // correct it.
    EXPECT_EQ(typed, (QStringList{"Other", "Sequencer"}));
    // The trailing space of "Renamed " is cut off, as it is on insertion.
    EXPECT_EQ(Pane()->GetTabs()->tabText(2), "Renamed");
    EXPECT_EQ(titles.back(), "Rename Sequencer");

    // The active page is still 2, so this removes the renamed sequencer and leaves the two from
    // the start.
    Pane()->DeleteSequencer();
    EXPECT_EQ(Pane()->GetPageCount(), 2);
    EXPECT_EQ(doc.GetSequencerTextEditInterface()->GetSequencerCount(0), 2);
    EXPECT_EQ(Pane()->GetDiagramView(1)->GetSequencerIndex(), 1);
}

TEST_F(SequencerViewTest, StateDialogListsAndCancel)
{
    const std::vector<CEventPattern*>* events = doc.GetEventPatternInterface()->GetEventPatterns(0);
    // More than two patterns are required so that, with the first one left out, there is still
    // more than one entry to list.
    ASSERT_GT(events->size(), 2u);
    for (const bool store : {true, false}) {
        CSeqDiagramStateSettingsDlg dlg;
        dlg.Setup(store, "ALL", doc.GetSetup().GetModelDefinition(), doc.GetEventPatternInterface(), 0);
        QStringList listed;
        actions = {[&listed](QDialog& d) -> std::optional<int> {
            auto* list = d.findChild<QListWidget*>(QStringLiteral("Events"));
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            // Changes the text before cancelling, to show that the edit does not leak into the
            // result.
            d.findChild<grid::CLexEdit*>(QStringLiteral("Expression"))->SetLexText(QStringLiteral("PCI0"));
            return uikit::IDCANCEL;
        }};
        dlg.DoModal();
        // The keywords come before the patterns: NOTHING and ALL for a store expression, ANYTHING
        // for a guard.
        const QStringList first = store ? QStringList{"NOTHING", "ALL"} : QStringList{"ANYTHING"};
        // The pattern at index 0 is not offered, hence the minus one. With 10 patterns a store
        // list has 2 + 9 = 11 entries and a guard list 1 + 9 = 10.
        ASSERT_EQ(listed.size(), first.size() + static_cast<int>(events->size()) - 1);
        EXPECT_EQ(listed.mid(0, first.size()), first);
        EXPECT_EQ(listed[first.size()], QString::fromStdString((*events)[1]->GetName()));
        EXPECT_FALSE(listed.contains(QString::fromStdString((*events)[0]->GetName())));
        EXPECT_EQ(titles.back(), store ? "Store Event Expression" : "Event Expression");
        dlg.reject();
        // After a cancel the dialog still returns the text given to Setup, not the PCI0 typed in
        // between.
        EXPECT_EQ(dlg.GetExpression(), "ALL");
    }
}

TEST_F(SequencerViewTest, ExpressionDialogButtonsAndListInsertTokens)
{
    CSeqDiagramStateSettingsDlg dlg;
    dlg.Setup(false, "", doc.GetSetup().GetModelDefinition(), doc.GetEventPatternInterface(), 0);
    std::vector<std::string> seen;
    actions = {[&seen](QDialog& d) -> std::optional<int> {
        auto* self = static_cast<CSeqDiagramStateSettingsDlg*>(&d);
        auto text = [self] { return self->ExpressionEdit()->text().toStdString(); };
        // With A and B for the first two events listed, the text runs: "!", "!A", "!A*" with a
        // note, "!A*B" with the note gone, and after Back "!A*" again. Back takes away the whole
        // last token, not one character.
        self->GetButton(CSeqExpressionDlg::kNot)->click();
        // In guard mode ANYTHING is entry 0 and pattern 0 is not listed, so a list index equals
        // the pattern index.
        self->InsertEvent(1);   // the first event after ANYTHING
        seen.push_back(text());
        self->GetButton(CSeqExpressionDlg::kAnd)->click();
        seen.push_back(self->GetNote());
        // Emits the list's signal directly, which runs the same handler as a double click without
        // needing the item's place on screen.
        emit self->EventList()->itemDoubleClicked(self->EventList()->item(2));
        seen.push_back(text());
        seen.push_back(self->GetNote());
        self->GetButton(CSeqExpressionDlg::kBack)->click();
        seen.push_back(text());
        d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
        return d.isVisible() ? std::optional<int>(uikit::IDCANCEL) : std::nullopt;
    }};
    answers = {uikit::IDNO};   // OK on "!A*" asks; No cancels
    // The trailing '*' is merely noted while typing but stops OK with a question. After No the
    // dialog ends without a result, so GetExpression stays empty.
    EXPECT_NE(dlg.DoModal(), uikit::IDOK);
    EXPECT_EQ(dlg.GetExpression(), "");
    const std::string first = (*doc.GetEventPatternInterface()->GetEventPatterns(0))[1]->GetName();
    const std::string second = (*doc.GetEventPatternInterface()->GetEventPatterns(0))[2]->GetName();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], "!" + first);
    EXPECT_EQ(seen[1], "Note: '*' not allowed at end of event expression.");
    EXPECT_EQ(seen[2], "!" + first + "*" + second);
    EXPECT_EQ(seen[3], "");
    EXPECT_EQ(seen[4], "!" + first + "*");
    EXPECT_TRUE(messages.size() == 1 && messages[0].find("not allowed at end") != std::string::npos)
        << (messages.empty() ? "" : messages[0]);
}

TEST_F(SequencerViewTest, StateDialogNotesWholeKeywords)
{
    // The name contains ALL, so a search for the bare letters would wrongly find the keyword
    // inside it.
    ASSERT_TRUE(doc.GetEventPatternInterface()->InsertEventPattern(0, 1, "BALL", 0));
    struct Case {
        const char* text;
        // True if a note must appear on opening. NOTHING alone is allowed; inverted or joined with
        // an event it is not.
        bool note;
    } cases[] = {{"BALL", false}, {"!NOTHING", true}, {"NOTHING+BALL", true}, {"NOTHING", false}};
    for (const Case& c : cases) {
        CSeqDiagramStateSettingsDlg dlg;
        dlg.Setup(true, c.text, doc.GetSetup().GetModelDefinition(), doc.GetEventPatternInterface(), 0);
        std::string note;
        actions = {[&note](QDialog& d) -> std::optional<int> {
            // Read before any edit, so the note must come from the expression passed to Setup.
            note = d.findChild<QLabel*>(QStringLiteral("Note"))->text().toStdString();
            return uikit::IDCANCEL;
        }};
        dlg.DoModal();
        EXPECT_EQ(!note.empty(), c.note) << c.text << ": " << note;
        if (c.note) {
            EXPECT_EQ(note, "Note: NOTHING cannot be inverted or combined with events") << c.text;
        }
    }
}

// A state with an If, an Elsif and an Else branch.
const std::vector<std::string> kBranches = {
    "Sampling in TRANSFER mode", "Store (ALL)", "If (PCI0) then", "   Trigger at 50% of trace", "Elsif (PCI1) then",
    "   Halt", "Else", "Endif",
};

TEST_F(SequencerViewTest, EmptyGuardOnlyOnTheLastOfSeveral)
{
    SetProgram(1, kBranches);
    // Transitions are numbered in the order of the branches: 0 for If, 1 for Elsif, 2 for Else.
    ASSERT_EQ(DiagramIf()->GetTransitionCount(0, 1, 1), 3);
    struct Case {
        int transition;
        // Only the Else branch may go without a condition: an empty guard on 0 or 1 would leave
        // the branches after it without effect.
        bool accepted;
    } cases[] = {{0, false}, {1, false}, {2, true}};
    for (const Case& c : cases) {
        messages.clear();
        // Answers the question of the refused cases with No. The accepted case asks nothing, and
        // its unused answer is gone at the next assignment or the next test.
        answers = {uikit::IDNO};
        const std::string before = DiagramIf()->GetGuard(0, 1, 1, c.transition);
        CSeqDiagramTransitionSettingsDlg dlg;
        dlg.Setup(doc.GetSetup().GetModelDefinition(), DiagramIf(), doc.GetEventPatternInterface(), 0, 1, 1,
                  c.transition);
        actions = {Expression("")};
        const int result = dlg.DoModal();
        EXPECT_EQ(result == uikit::IDOK, c.accepted) << c.transition;
        EXPECT_EQ(messages.empty(), c.accepted) << c.transition;
        if (!c.accepted) {
            EXPECT_EQ(DiagramIf()->GetGuard(0, 1, 1, c.transition), before);
            ASSERT_EQ(messages.size(), 1u);
            // rfind with position 0 tests for a prefix, so the rest of the message may vary.
            EXPECT_EQ(messages[0].rfind("You are only allowed to define an empty event expression in the last", 0), 0u);
        }
    }
    // The only transition of a state.
    SetProgram(1, {"Sampling in TRANSFER mode", "Store (ALL)", "If (PCI0) then", "   Trigger at 50% of trace", "Endif"});
    // Here transition 0 is both first and last, yet an empty guard is refused: being the last one
    // counts only when there are several. The message differs accordingly.
    messages.clear();
    answers = {uikit::IDNO};
    CSeqDiagramTransitionSettingsDlg dlg;
    dlg.Setup(doc.GetSetup().GetModelDefinition(), DiagramIf(), doc.GetEventPatternInterface(), 0, 1, 1, 0);
    actions = {Expression("")};
    EXPECT_NE(dlg.DoModal(), uikit::IDOK);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "You are not allowed to define an empty event expression if only one transition from a "
                           "state!\nDo you want to continue to edit?");
    EXPECT_EQ(DiagramIf()->GetGuard(0, 1, 1, 0), "PCI0");
}

// Eight events in use; a ninth in a guard or a store expression is refused
// and nothing is kept, whether the user goes on editing or not.
TEST_F(SequencerViewTest, EventLimitCountsTheEditedDiagram)
{
    // The pattern must exist first; an unknown name could be refused for another reason than the
    // limit.
    ASSERT_TRUE(doc.GetEventPatternInterface()->InsertEventPattern(0, 8, "NINTH", 0));
    // Four events in the Store line and four in the condition make exactly eight, the most
    // allowed, so any new one is too many.
    SetProgram(1, {"Sampling in TRANSFER mode", "Store (PCI0*PCI1*PCI2*PCI3)", "If (PCI4*PCI5*PCI6*PCI7) then",
                   "   Trigger at 50% of trace", "Endif"});
    const std::string text = Seq(1)->GetText();
    // The expected wording is taken from the rule's own function, so the test checks the count and
    // not a copy of the sentence.
    const std::string limit = seqrules::EventLimitQuestion(8);
    for (const int answer : {uikit::IDYES, uikit::IDNO}) {
        messages.clear();
        answers = {answer};
        CSeqDiagramTransitionSettingsDlg dlg;
        dlg.Setup(doc.GetSetup().GetModelDefinition(), DiagramIf(), doc.GetEventPatternInterface(), 0, 1, 1, 0);
        // The guard alone names five events, which is within the limit. Together with the four of
        // the store expression it makes nine, so the check must count the whole diagram with the
        // edited guard in place of the old one.
        actions = {Expression("PCI4*PCI5*PCI6*NINTH+PCI7")};
        EXPECT_NE(dlg.DoModal(), uikit::IDOK);
        EXPECT_EQ(messages, std::vector<std::string>{limit});
        EXPECT_EQ(DiagramIf()->GetGuard(0, 1, 1, 0), "PCI4*PCI5*PCI6*PCI7");
        EXPECT_EQ(Seq(1)->GetText(), text);
    }
    // Within the limit the guard is written.
    {
        messages.clear();
        CSeqDiagramTransitionSettingsDlg dlg;
        dlg.Setup(doc.GetSetup().GetModelDefinition(), DiagramIf(), doc.GetEventPatternInterface(), 0, 1, 1, 0);
        // Two events here and four in the store expression make six.
        actions = {Expression("PCI4*PCI5")};
        EXPECT_EQ(dlg.DoModal(), uikit::IDOK);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(DiagramIf()->GetGuard(0, 1, 1, 0), "PCI4*PCI5");
        // Puts the four-event guard back, so the diagram agrees with the unchanged text and eight
        // events are in use again for the next part.
        DiagramIf()->SetGuard(0, 1, 1, 0, "PCI4*PCI5*PCI6*PCI7");
    }
    // The state editor: No ends, the store and the text stay.
    Pane()->SetActiveIndex(1);
    CSequencerDiagramView* d = Diagram(1);
    Paint(d);
    const SeqPoint one = DiagramIf()->GetState(0, 1, 1)->GetPosition();
    messages.clear();
    // The transition dialogs above were counted too; from here just the state editor's are wanted.
    shown = 0;
    answers = {uikit::IDYES, uikit::IDNO};
    // Both try the same five events in a different order, and with the guard's four both come to
    // nine. Yes brings the dialog back for the second attempt, No then ends it.
    actions = {Expression("PCI0*PCI1*PCI2*PCI3*NINTH"), Expression("PCI3*NINTH+PCI0*PCI1*PCI2")};
    Mouse(d->viewport(), QEvent::MouseButtonDblClick, QPoint(one.x, one.y), Qt::LeftButton);
    EXPECT_EQ(shown, 2);   // the dialog again after Yes
    EXPECT_EQ(messages, (std::vector<std::string>{limit, limit}));
    EXPECT_EQ(DiagramIf()->GetStoreExpression(0, 1, 1), "PCI0*PCI1*PCI2*PCI3");
    EXPECT_EQ(Seq(1)->GetText(), text);
}

TEST_F(SequencerViewTest, DiagramEditsRegenerateTheText)
{
    SetProgram(1, kBranches);
    Pane()->SetActiveIndex(1);
    CSequencerDiagramView* d = Diagram(1);
    Paint(d);
    // A guard changed in the transition dialog reaches the text.
    CSeqDiagramTransitionSettingsDlg dlg;
    // State 1, transition 1: the Elsif branch. EditTransition works on this selection, so it must
    // be made first.
    d->SelectObject(1, 1);
    actions = {Expression("PCI2+PCI3")};
    d->EditTransition();
    // The text is searched with its CR LF, which shows that the regenerated line ends right after
    // "then".
    EXPECT_NE(Seq(1)->GetText().find("Elsif (PCI2+PCI3) then\r\n"), std::string::npos) << Seq(1)->GetText();
    EXPECT_EQ(DiagramIf()->GetGuard(0, 1, 1, 1), "PCI2+PCI3");
    EXPECT_TRUE(doc.IsModified());

    // A diagram that does not convert is made from the unchanged text again.
    const std::string text = Seq(1)->GetText();
    // Written straight into the model, past the dialog that would have questioned a trailing '+'.
    DiagramIf()->SetGuard(0, 1, 1, 0, "PCI0+");
    // The conversion fails, so false is returned and the text stays the reference: the guard reads
    // PCI0 again because the diagram was rebuilt from it.
    EXPECT_FALSE(Pane()->OnDiagramChanged());
    EXPECT_EQ(Seq(1)->GetText(), text);
    EXPECT_EQ(DiagramIf()->GetGuard(0, 1, 1, 0), "PCI0");
    // The failure is reported through the installed ISequencerPrompt and not through a message
    // box.
    EXPECT_FALSE(prompts.shown.empty());
}

TEST_F(SequencerViewTest, SelectionFollowsBetweenDiagramAndText)
{
    SetProgram(1, kBranches);
    Pane()->SetActiveIndex(1);
    CSequencerDiagramView* d = Diagram(1);
    CSequecerEditView* text = Pane()->GetTextEditView(1);
    Paint(d);
    // Looked up by type, so the test does not depend on the numbers the conversion gives to the
    // states.
    int halt = -1;
    for (int i = 0; i < DiagramIf()->GetStateCount(0, 1); ++i)
        if (DiagramIf()->GetStateType(0, 1, i) == CSeqDiagramState::kHalt)
            halt = i;
    // State 0 is the start state, so a valid match is above 0; -1 would mean that no Halt was
    // found.
    ASSERT_GT(halt, 0);
    const SeqPoint at = DiagramIf()->GetState(0, 1, halt)->GetPosition();
    Mouse(d->viewport(), QEvent::MouseButtonPress, QPoint(at.x, at.y), Qt::LeftButton);
    Mouse(d->viewport(), QEvent::MouseButtonRelease, QPoint(at.x, at.y), Qt::NoButton);
    EXPECT_EQ(d->GetSelectedState(), halt);
    EXPECT_EQ(d->GetSelectedTransition(), -1);
    // Lines count from 0: Sampling 0, Store 1, If 2, Trigger 3, Elsif 4, Halt 5. Clicking the Halt
    // state goes to the condition that leads there, not to the Halt line.
    EXPECT_EQ(text->GetCurrentLine(), 4);   // Elsif (PCI1) then, whose branch halts

    // A line picked in the text selects its object in the diagram.
    ASSERT_EQ(text->SelectLine(2), 1);
    Pane()->SelectDiagramObject(1, 0);
    EXPECT_EQ(d->GetSelectedState(), 1);
    EXPECT_EQ(d->GetSelectedTransition(), 0);
    EXPECT_EQ(text->GetCurrentLine(), 2);
}

// Every Store line holds its state's store expression and every condition
// line the guard of its transition.
::testing::AssertionResult Agree(CSetupDoc& doc, int seq)
{
    CSequencerTextEditInterface* text = doc.GetSequencerTextEditInterface();
    CSequencerDiagramInterface* diagram = doc.GetSequencerDiagramInterface();
    // One entry per program line, naming the state and transition the line belongs to. This table
    // is the link between the two sides, so a stale one shows up here as a mismatch.
    const std::vector<SeqDiagramObjectIndex>& objects = doc.GetSetup().GetSequencer(0, seq)->GetLineObjects();
    int checked = 0;
    for (int line = 0; line < static_cast<int>(objects.size()); ++line) {
        // Null for lines without an event expression, such as Halt, Else or Endif; these have
        // nothing to compare.
        const auto* e = dynamic_cast<const CSeqEventExpressionStatement*>(text->GetLineStatement(0, seq, line));
        if (!e)
            continue;
        const SeqDiagramObjectIndex o = objects[static_cast<std::size_t>(line)];
        // A store expression belongs to a state, so the transition number is used just for
        // conditions.
        const std::string inDiagram = e->GetType() == kSeqStore ? diagram->GetStoreExpression(0, seq, o.state)
                                                               : diagram->GetGuard(0, seq, o.state, o.transition);
        if (inDiagram != e->GetExpression())
            return ::testing::AssertionFailure() << "line " << line << ": " << e->GetExpression() << " vs " << inDiagram;
        ++checked;
    }
    // Without this an empty table, or one without expressions, would pass with nothing compared.
    if (checked == 0)
        return ::testing::AssertionFailure() << "no expression lines";
    return ::testing::AssertionSuccess();
}

TEST_F(SequencerViewTest, TextAndDiagramAgreeThroughASession)
{
    SetProgram(1, kBranches);
    Pane()->SetActiveIndex(1);
    CSequencerDiagramView* d = Diagram(1);
    CSequencerTextEditInterface* text = doc.GetSequencerTextEditInterface();
    Paint(d);
    ASSERT_TRUE(Agree(doc, 1));
    // Text: a Count statement into the first branch.
    ASSERT_NE(text->InsertStatement(0, 1, kSeqCount, 3), 0);
    // The insertion went into the document directly, so the pane must be told what kind of change
    // it was and where; this brings the diagram up to date.
    Pane()->OnTextChanged(CSequencer::kInsertedStatesGrew, 3);
    EXPECT_TRUE(Agree(doc, 1));
    // Diagram: the store expression of state 1 and the guard of its Elsif.
    const SeqPoint one = DiagramIf()->GetState(0, 1, 1)->GetPosition();
    actions = {Expression("PCI3")};
    Mouse(d->viewport(), QEvent::MouseButtonDblClick, QPoint(one.x, one.y), Qt::LeftButton);
    EXPECT_EQ(DiagramIf()->GetStoreExpression(0, 1, 1), "PCI3");
    EXPECT_NE(Seq(1)->GetText().find("Store (PCI3)"), std::string::npos);
    EXPECT_TRUE(Agree(doc, 1));
    d->SelectObject(1, 1);
    actions = {Expression("!PCI2")};
    // Edits the transition selected just before. The Count added above lies in another branch, so
    // the Elsif is still transition 1.
    d->EditTransition();
    EXPECT_TRUE(Agree(doc, 1));
    EXPECT_NE(Seq(1)->GetText().find("Elsif (!PCI2) then"), std::string::npos);
    // Diagram: a state dragged; text: a line deleted.
    Paint(d);
    Mouse(d->viewport(), QEvent::MouseButtonPress, QPoint(one.x, one.y), Qt::LeftButton);
    Mouse(d->viewport(), QEvent::MouseMove, QPoint(one.x + 40, one.y + 20), Qt::LeftButton);
    Mouse(d->viewport(), QEvent::MouseButtonRelease, QPoint(one.x + 40, one.y + 20), Qt::NoButton);
    // A drag changes the layout alone; the expressions on both sides must be untouched by it.
    EXPECT_TRUE(Agree(doc, 1));
    const int lines = static_cast<int>(Seq(1)->GetLineObjects().size());
    ASSERT_NE(text->DeleteLine(0, 1, 3), 0);
    Pane()->OnTextChanged(CSequencer::kDeletedStatesFell, 3);
    // Requires merely that the program got shorter, not by how many lines.
    EXPECT_LT(static_cast<int>(Seq(1)->GetLineObjects().size()), lines);
    EXPECT_TRUE(Agree(doc, 1));
}

TEST_F(SequencerViewTest, EditMenuReachesTheFocusedSequencerEditor)
{
    Pane()->SetActiveIndex(1);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));   // waits by the clock
    // Both editors must give the program text, also when the diagram has the focus.
    for (QWidget* target : {static_cast<QWidget*>(Pane()->GetTextEditView(1)), static_cast<QWidget*>(Diagram(1))}) {
        // Reset in each round, so the text copied by the first editor cannot make the second one
        // pass.
        QApplication::clipboard()->setText(QStringLiteral("none"));
        target->setFocus();
        ASSERT_TRUE(target->hasFocus());
        uikit::CmdUI ui(res::ID_EDIT_COPY);
        // Starts as disabled, so a true value afterwards must have been set by the handler.
        ui.enabled = false;
        ASSERT_TRUE(view->OnUpdateCmdUI(ui));
        EXPECT_TRUE(ui.enabled);
        ASSERT_TRUE(view->OnCmdMsg(res::ID_EDIT_COPY));
        EXPECT_NE(QApplication::clipboard()->text().toStdString().find("Store (ALL)"), std::string::npos);
    }
    // Focus elsewhere: the events pane has the command.
    QApplication::clipboard()->setText(QStringLiteral("none"));
    view->GetEventView(0)->setFocus();
    // The result is not checked, because the events pane may have nothing to copy. What matters is
    // that the sequencer's text does not reach the clipboard.
    view->OnCmdMsg(res::ID_EDIT_COPY);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString().find("Store (ALL)"), std::string::npos);
}

// A double click on a line's expression in the text editor opens the State
// Parameters dialog (store mode for a Store statement, a guard otherwise);
// OK changes the program and its diagram, Cancel changes nothing.
TEST_F(SequencerViewTest, TextDoubleClickOnAnExpressionOpensTheStateParameters)
{
    Pane()->SetActiveIndex(1);
    CSequecerEditView* text = Pane()->GetTextEditView(1);
    Paint(Diagram(1));
    const auto doubleClick = [&](int line, const char* word) {
        // A word not found gives npos, which becomes -1 and fails the check below. That ASSERT
        // leaves the lambda only; the caller then stops at its own check that a dialog opened.
        const int column = static_cast<int>(text->LineText(line).find(word));
        ASSERT_GE(column, 0) << text->LineText(line);
        QTextCursor c(text->document()->findBlockByNumber(line));
        // One character into the word, so the click lies inside the expression and not on the
        // bracket before it.
        c.setPosition(c.block().position() + column + 1);
        const QPoint at = text->cursorRect(c).center();
        // The same sequence a real double click produces, so the editor passes through the
        // selection of the first click before the second arrives.
        Mouse(text->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
        Mouse(text->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
        Mouse(text->viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        Mouse(text->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
    };
    const struct {
        int line;
        const char* word;
        const char* typed;   // null: Cancel
        const char* title;
        const char* firstListed;
        const char* expected;
    } cases[] = {
        {1, "ALL", "NOTHING", "Store Event Expression", "NOTHING", "Store (NOTHING)"},
        {1, "NOTHING", nullptr, "Store Event Expression", "NOTHING", "Store (NOTHING)"},
        {2, "ANYTHING", "PCI2", "Event Expression", "ANYTHING", "If (PCI2) then"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const int before = shown;
        titles.clear();
        QStringList listed;
        // Without a queued action the responder cancels, which is how a null typed text becomes
        // Cancel.
        if (c.typed)
            actions = {Expression(c.typed, &listed)};
        doubleClick(c.line, c.word);
        ASSERT_EQ(shown, before + 1) << "no dialog opened";
        EXPECT_EQ(titles.back(), c.title);
        if (c.typed) {
            ASSERT_FALSE(listed.isEmpty());
            EXPECT_EQ(listed.front(), c.firstListed);
        }
        // Checked in the editor's line and in the program, as either could be updated without the
        // other.
        EXPECT_NE(text->LineText(c.line).find(c.expected), std::string::npos) << text->LineText(c.line);
        EXPECT_NE(Seq(1)->GetText().find(c.expected), std::string::npos);
        EXPECT_TRUE(Agree(doc, 1));
    }
    // The last row changed a guard; the store expression from the first row must have survived it.
    EXPECT_EQ(DiagramIf()->GetStoreExpression(0, 1, 1), "NOTHING");
}

// The editors' context menus are the pop-ups of the setup window's menu
// resource, each item enabled by its editor's rule and run through it.
TEST_F(SequencerViewTest, ContextMenusComeFromTheResourceWithTheEditorsRules)
{
    struct Item {
        std::string text;
        bool enabled;
        int checked;   // -1 not checkable
    };
    // A copy of the menu's entries, so they can be checked after the menu itself is gone.
    std::vector<Item> items;
    std::string name, submenu;
    // Runs on the open menu after the copy was taken, so the entries show the state before a
    // chosen command changes it.
    std::function<void(QMenu&)> then;
    // Receives each menu instead of letting it wait for a user. It refers to locals of this test,
    // which is why it is removed on the last line.
    setupui::SetSetupPopupHook([&](QMenu& menu) {
        items.clear();
        name = menu.objectName().toStdString();
        for (QAction* a : menu.actions()) {
            if (a->isSeparator())
                continue;
            // Entries of a submenu are added to the same list in their place, while its title goes
            // to submenu and is not counted as an entry.
            if (a->menu()) {
                submenu = a->text().toStdString();
                for (QAction* sub : a->menu()->actions())
                    if (!sub->isSeparator())
                        items.push_back({sub->text().toStdString(), sub->isEnabled(), -1});
                continue;
            }
            items.push_back({a->text().toStdString(), a->isEnabled(), a->isCheckable() ? int(a->isChecked()) : -1});
        }
        if (then)
            then(menu);
    });
    // Matches the full text including the shortcut after the tab. The pointer leads into items and
    // is valid until the next menu is opened.
    const auto state = [&](const std::string& text) -> const Item* {
        for (const Item& i : items)
            if (i.text == text)
                return &i;
        return nullptr;
    };
    const auto open = [](QWidget* w) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(20, 20), w->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(w, &e);
    };

    // Sequencer 0 and 1: the text editor's menu.
    const struct {
        // Rows are matched to a page below. On page 0 the program cannot be edited, so just
        // copying, inserting a sequencer and the options are on. On page 1 Undo is off because
        // nothing has been changed yet.
        int page;
        const char* text;
        bool enabled;
    } textCases[] = {
        {0, "&Insert\tIns", false}, {0, "&Delete\tDel", false}, {0, "&Undo\tCtrl+Z", false},
        {0, "&Copy\tCtrl+C", true}, {0, "Cu&t\tCtrl+X", false}, {0, "I&nsert Sequencer...", true},
        {0, "&Rename Sequencer...", false}, {0, "De&lete Sequencer", false}, {0, "&Options...", true},
        {1, "&Rename Sequencer...", true}, {1, "De&lete Sequencer", true}, {1, "&Undo\tCtrl+Z", false},
        {1, "C&ustomize...", true},
    };
    for (int page : {0, 1}) {
        Pane()->SetActiveIndex(page);
        if (page == 1)
            Pane()->GetTextEditView(1)->SelectLine(1);
        // Cleared so that a name left from the page before cannot hide a menu that did not open.
        name.clear();
        open(Pane()->GetTextEditView(page)->viewport());
        ASSERT_EQ(name, "PopupSequencer") << "no menu";
        EXPECT_EQ(submenu, "Statement &Edit");
        EXPECT_EQ(items.size(), 13u);
        for (const auto& c : textCases) {
            if (c.page != page)
                continue;
            const Item* i = state(c.text);
            ASSERT_NE(i, nullptr) << c.text;
            EXPECT_EQ(i->enabled, c.enabled) << page << " " << c.text;
        }
    }
    // An item chosen runs its command: Insert Sequencer opens its dialog.
    then = [](QMenu& menu) {
        for (QAction* a : menu.actions())
            if (a->text() == QStringLiteral("I&nsert Sequencer..."))
                a->trigger();
    };
    titles.clear();
    open(Pane()->GetTextEditView(1)->viewport());
    // No action is queued, so the dialog is cancelled and no sequencer is added; later steps still
    // find the diagram on page 1.
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "Insert Sequencer");

    // The diagram's menu: zoom, fit (checkable) and default; In zooms.
    then = [](QMenu& menu) {
        for (QAction* a : menu.actions())
            if (a->text() == QStringLiteral("&In\tz"))
                a->trigger();
    };
    CSequencerDiagramView* d = Diagram(1);
    Paint(d);
    open(d->viewport());
    EXPECT_EQ(name, "PopupSequencerDiagram");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "&In\tz");
    EXPECT_EQ(items[1].text, "&Out\tZ");
    // 0 means checkable but off, while -1 on the next entry means not checkable at all.
    EXPECT_EQ(items[2].checked, 0);
    EXPECT_EQ(items[3].checked, -1);
    // The hook triggered In once: 100 became 110.
    EXPECT_EQ(d->GetZoom(), 110);
    // Removed before the menu is opened again, so that this time it is just read and In does not
    // run.
    then = {};
    d->OnCommand(CSequencerDiagramView::kCmdFitToView);
    open(d->viewport());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[2].checked, 1);
    setupui::SetSetupPopupHook({});
}

// The setup window's zoom (the toolbar's 34020/34021) reaches the diagram
// of the sequencer shown; keys typed in the diagram are the window's
// accelerators; Undo and Redo go to the focused editor; Options is off
// while the text is being edited.
TEST_F(SequencerViewTest, SetupWindowCommandsReachTheSequencerPane)
{
    Pane()->SetActiveIndex(1);
    CSequencerDiagramView* d = Diagram(1);
    CSequecerEditView* text = Pane()->GetTextEditView(1);
    // Also requires that the window handles the command at all. The flag starts as false, so true
    // can come only from the handler.
    const auto enabled = [&](res::Id id) {
        uikit::CmdUI ui(id);
        ui.enabled = false;
        EXPECT_TRUE(view->OnUpdateCmdUI(ui)) << id;
        return ui.enabled;
    };
    EXPECT_TRUE(enabled(res::ID_TRACE_ZOOM_IN));
    ASSERT_TRUE(view->OnCmdMsg(res::ID_TRACE_ZOOM_IN));
    EXPECT_EQ(d->GetZoom(), 110);
    ASSERT_TRUE(view->OnCmdMsg(res::ID_TRACE_ZOOM_OUT));
    ASSERT_TRUE(view->OnCmdMsg(res::ID_TRACE_ZOOM_OUT));
    // One step in and two out from 100: 110, 100, 90.
    EXPECT_EQ(d->GetZoom(), 90);

    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));   // waits by the clock
    d->setFocus();
    ASSERT_TRUE(d->hasFocus());
    // Three steps in from 90 give 120. The small letter zooms in and the capital one out, so the
    // case of the key matters.
    QTest::keyClicks(d, "zzz");
    EXPECT_EQ(d->GetZoom(), 120);
    QTest::keyClicks(d, "Z");
    EXPECT_EQ(d->GetZoom(), 110);

    // A statement deleted in the text, undone from the diagram's keys and
    // redone through the window's command.
    text->setFocus();
    ASSERT_EQ(text->SelectLine(2), 1);
    const std::string program = Seq(1)->GetText();
    // Nothing has been edited so far, so Undo must be off; otherwise the later check that it is on
    // would prove little.
    EXPECT_FALSE(enabled(res::ID_EDIT_UNDO));
    QTest::keyClick(text, Qt::Key_Delete);
    ASSERT_NE(Seq(1)->GetText(), program);
    const std::string deleted = Seq(1)->GetText();
    d->setFocus();
    EXPECT_TRUE(enabled(res::ID_EDIT_UNDO));
    // The focus is on the diagram, yet the deletion made in the text is taken back: both editors
    // of a page undo the same program.
    QTest::keyClick(d, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Seq(1)->GetText(), program);
    EXPECT_TRUE(enabled(res::ID_EDIT_REDO));
    ASSERT_TRUE(view->OnCmdMsg(res::ID_EDIT_REDO));
    EXPECT_EQ(Seq(1)->GetText(), deleted);
    // Undo and Redo must bring the diagram along with the text.
    EXPECT_TRUE(Agree(doc, 1));

    // Options follows the text editor's editing state.
    EXPECT_TRUE(enabled(CSetupView::kCmdOptions));
    text->setFocus();
    ASSERT_EQ(text->SelectLine(1), 1);
    QTest::keyClick(text, Qt::Key_Return);   // the Store expression under edit
    // Makes sure that editing has really begun, since the next check relies on it. Escape then
    // ends it and Options comes back on.
    ASSERT_NE(text->IsEditing(), 0);
    EXPECT_FALSE(enabled(CSetupView::kCmdOptions));
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_TRUE(enabled(CSetupView::kCmdOptions));
}

TEST_F(SequencerViewTest, PrintsAPageHeadedWithTheTitle)
{
    Pane()->SetActiveIndex(1);
    CSequencerDiagramView* d = Diagram(1);
    // The document's title as set in SetUp, then the name of the sequencer shown.
    EXPECT_EQ(d->PrintHeading(), "PciSetup : Sequencer");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("diagram.pdf"));
    {
        // The inner block ends the writer before the file is read, since the PDF is completed when
        // the writer is destroyed.
        QPdfWriter pdf(path);
        EXPECT_EQ(d->Print(pdf), 1);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file begins with this signature; the content of the page is not examined.
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
}

} // namespace
