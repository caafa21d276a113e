// The sequencer text editor driven by keys and clicks offscreen.

#include "appbase/FrameServices.h"
#include "grid/ErrorBeep.h"
#include "setup/analyzer/CSequencerTextEditInterface.h"
#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/CSubSetup.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/sequencer/CSequencer.h"
#include "setup/ui/CSequecerEditView.h"
#include "setup/ui/CSequencerTextEditComboBox.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "setup/ui/CEventView.h"
#include "setup/sequencer/CSeqStatement.h"
#include "setup/ui/ISequencerEditHost.h"
#include "support/BusModels.h"
#include "uikit/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A global because the beep hook is a plain function that can't carry a test's state. Each new
// Editor sets it to 0, and tests reset it again right before the key they are checking.
int g_beeps = 0;
void CountBeep(int) { ++g_beeps; }

// Takes the place of the sequencer view and records what the editor reports, so tests can check
// the change codes, the diagram selections and the zoom steps.
struct Host : ISequencerEditHost {
    // Rebuilds the diagram as the sequencer view does.
    void OnTextChanged(int change, int line) override
    {
        changes.push_back({change, line});
        // The rebuild is fixed to sub-setup 0, sequencer 1, the one Program fills. It runs inside
        // the notification, so a test sees the diagram already updated when its key returns.
        if (diagram)
            rebuilt.push_back(diagram->TextToDiagram(0, 1, change, line));
    }
    // What TextToDiagram returned, one entry for each change sent while a diagram is set.
    // DiagramFollowsEverySessionStep expects 1 each time.
    std::vector<int> rebuilt;
    // Not owned. While it is null, changes are recorded without a rebuild.
    CSequencerDiagramInterface* diagram = nullptr;
    void SelectDiagramObject(int state, int transition) override { selected.push_back({state, transition}); }
    void ZoomDiagram(int delta) override { zooms.push_back(delta); }
    // The pairs hold change code and line in changes, state and transition in selected.
    std::vector<std::pair<int, int>> changes, selected;
    std::vector<int> zooms;
};

// A shown and focused editor view on a document of its own, with message boxes and beeps caught.
// The hooks it installs are global: when a test has two of these alive, the later one receives the
// boxes, and destroying either clears the hooks for both.
struct Editor {
    explicit Editor(unsigned seq = 1)
    {
        qbtest::RegisterBusModels();
        doc.GetSetup().InitForBus(0, 0);
        doc.SetTitle("Setup3");
        grid::SetErrorBeepHook(&CountBeep);
        g_beeps = 0;
        // The responder holds this, so an Editor has to stay where it was built; its destructor
        // and its unique_ptr member rule out copies and moves. The answer is read when a box comes
        // up, so a test can change it between two boxes.
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return answer;
        });
        // Set before the view is attached, so that no change can reach the host without a diagram
        // to rebuild.
        host.diagram = doc.GetSequencerDiagramInterface();
        view = std::make_unique<CSequecerEditView>(&doc);
        view->Attach(&host, 0, seq);
        // The text is loaded after Attach, which tells the view the sub-setup and the sequencer.
        view->LoadText();
        view->resize(600, 400);
        view->show();
        view->activateWindow();
        // Focus, and with it the list and status bar checks, needs an active window. This is an
        // EXPECT because the fatal ASSERT forms can't be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->setFocus();
    }
    ~Editor()
    {
        // The responder points to this object, so it is removed before the members go away.
        uikit::SetMessageBoxResponder({});
        grid::SetErrorBeepHook(nullptr);
    }
    // The event is addressed to the view whatever has the focus. To try the keys of the choice
    // list itself, send them to GetChoiceList() as UnitAndTriggerLists does.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(view.get(), static_cast<Qt::Key>(key), mods); }
    void Keys(const char* text) { QTest::keyClicks(view.get(), text); }
    // Includes the marker columns, so moving the marker alone changes the result. Compare two
    // texts taken with the marker on the same line, or leave the columns out.
    std::string Text() const
    {
        std::string t;
        for (int i = 0; i < view->LineCount(); ++i)
            t += view->LineText(i) + "\n";
        return t;
    }
    CSetupDoc doc;
    Host host;
    // Declared after doc and host and so destroyed before them; it was given pointers to both.
    std::unique_ptr<CSequecerEditView> view;
    std::vector<std::string> boxes;
    // No is the default, so a test that wants an edit to continue after a box has to set IDYES
    // first.
    int answer = uikit::IDNO;
};

// Lines of the test program (14 widget lines with the trailing empty one):
//  0 Sampling, 1 Store (ALL), 2 Delay 100 ns (A*B), 3 Count 5 (A), 4 Trigger,
//  5 Goto 1, 6 Endif, 7 Elsif (B), 8 Store (A), 9 If (B), 10 Halt, 11 Endif, 12 Endif
const std::vector<std::string> kProgram = {
    "Sampling in TRANSFER mode", "Store (ALL)", "Delay 100 ns then if (A*B) then", "Count 5 occurrences of (A) then",
    "Trigger at 50% of trace", "Goto 1", "Endif", "Elsif (B) then", "Store (A)", "If (B) then", "Halt", "Endif", "Endif"};

// An editor on sequencer 1 with events A and B and a known program. Line numbers in the tests
// refer to kProgram unless other lines are passed in.
struct Program : Editor {
    explicit Program(const std::vector<std::string>& lines = kProgram)
    {
        auto* ev = doc.GetEventPatternInterface();
        // The program text names A and B, so both events are put in before it is set.
        ev->InsertEventPattern(0, 1, "A", 0);
        ev->InsertEventPattern(0, 2, "B", 0);
        EXPECT_TRUE(Sequencer()->SetProgramText(lines));
        // SetProgramText goes straight to the sequencer, past the view, so the view has to load
        // the text again.
        view->LoadText();
        view->SelectLine(0);
    }
    CSequencer* Sequencer() { return doc.GetSetup().GetSubSetup(0)->GetSequencer(1); }
    // Looks the statement up afresh on each call, so no pointer is held across an edit. Callers
    // cast the result to a statement class with static_cast, which checks nothing: the line has to
    // hold that kind.
    CSeqStatement* Statement(int line) { return doc.GetSequencerTextEditInterface()->GetLineStatement(0, 1, line); }
    // A failed ASSERT in here ends just this helper; the calling test carries on with the marker
    // where it was.
    void Goto(int line)
    {
        ASSERT_EQ(view->SelectLine(line), 1);
        ASSERT_EQ(view->GetCurrentLine(), line);
    }
    // A click on a column of a line.
    void Click(int line, int column, bool dbl = false)
    {
        QTextCursor c(view->document()->findBlockByNumber(line));
        // The column counts characters of the whole widget line, marker columns included, as
        // LineText(line).find() returns them.
        c.setPosition(c.block().position() + column);
        // cursorRect gives the caret position in viewport coordinates, at the left edge of the
        // character. One pixel to the right lands on the character itself, and the click goes to
        // the viewport for the same reason.
        const QPoint at = view->cursorRect(c).center() + QPoint(1, 0);
        if (dbl)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    // The entries in display order, so an index here is also a row for setCurrentRow.
    std::vector<std::string> ListItems() const
    {
        std::vector<std::string> items;
        auto* list = view->GetChoiceList();
        for (int i = 0; i < list->count(); ++i)
            items.push_back(list->item(i)->text().toStdString());
        return items;
    }
};

TEST(SequencerEditViewTest, SingleEventSequencerIsReadOnly)
{
    // Sequencer 0, where the other tests use 1.
    Editor e(0);
    // The 26 characters compared next are the 25 of the first line and its line break, so extra
    // marker columns in front would fail the check.
    const std::string before = e.Text();
    // The plain program text, whole: no marker overwrites it.
    ASSERT_EQ(before.substr(0, 26), "Sampling in TRANSFER mode\n") << before;
    e.Key(Qt::Key_Down);
    e.Key(Qt::Key_Insert);
    e.Key(Qt::Key_Return);
    QTest::mouseClick(e.view->viewport(), Qt::LeftButton, {}, QPoint(20, 30));
    // An angle delta of -120 is one wheel notch down.
    QWheelEvent wheel(QPointF(20, 20), QPointF(20, 20), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(e.view->viewport(), &wheel);
    EXPECT_EQ(e.Text(), before);
    EXPECT_EQ(g_beeps, 0);   // not even refused: nothing reaches the editor
    EXPECT_TRUE(e.host.changes.empty());
    EXPECT_TRUE(e.host.selected.empty());
    EXPECT_EQ(e.view->IsEditing(), 0);
    EXPECT_EQ(e.view->GetPrompt(), "");
    // These commands would change the program or the sequencer; Copy, which changes nothing, stays
    // enabled below.
    for (unsigned id : {CSequecerEditView::kCmdInsert, CSequecerEditView::kCmdDelete, CSequecerEditView::kCmdClear,
                        CSequecerEditView::kCmdUndo, CSequecerEditView::kCmdRedo, CSequecerEditView::kCmdRenameSequencer,
                        CSequecerEditView::kCmdDeleteSequencer})
        EXPECT_FALSE(e.view->IsCommandEnabled(id)) << id;
    EXPECT_TRUE(e.view->IsCommandEnabled(CSequecerEditView::kCmdCopy));
    // Emptied first, so that text left over from another test can't pass for this copy.
    QApplication::clipboard()->clear();
    e.Key(Qt::Key_C, Qt::ControlModifier);
    const std::string copied = QApplication::clipboard()->text().toStdString();
    // Copied lines are joined by CR LF, with none added after the last one, whatever the widget
    // uses inside.
    std::string expected;
    for (int i = 0; i < e.view->LineCount(); ++i)
        expected += e.view->LineText(i) + (i + 1 < e.view->LineCount() ? "\r\n" : "");
    EXPECT_EQ(copied, expected);
}

TEST(SequencerEditViewTest, CopyCarriesMarkerColumns)
{
    Program p;
    p.Goto(2);
    // Copy takes in more than the selected parameter, so the selection is compared afterwards to
    // show that it was not disturbed.
    const int start = p.view->SelectionStart();
    p.view->OnCommand(CSequecerEditView::kCmdCopy);
    const std::string copied = QApplication::clipboard()->text().toStdString();
    // Two blank marker columns, then the state number right-aligned in two. On the current line
    // "=>" fills the marker columns instead.
    EXPECT_EQ(copied.substr(0, 4), "   1");
    EXPECT_NE(copied.find("\r\n=> 1c: Delay 100 ns"), std::string::npos) << copied;
    EXPECT_EQ(copied.substr(copied.size() - 2), "\r\n");
    EXPECT_EQ(p.view->SelectionStart(), start);
}

TEST(SequencerEditViewTest, InsertAndDeleteEnablingByLine)
{
    const struct { int line; bool insert, remove; } cases[] = {
        {0, false, false}, {1, true, false}, {2, true, true}, {6, true, false}, {11, true, false}, {12, false, false},
    };
    Program p;
    for (const auto& c : cases) {
        p.Goto(c.line);
        EXPECT_EQ(p.view->IsCommandEnabled(CSequecerEditView::kCmdInsert), c.insert) << c.line;
        EXPECT_EQ(p.view->IsCommandEnabled(CSequecerEditView::kCmdDelete), c.remove) << c.line;
    }
    // A program whose last line is a Store line: Insert is enabled there.
    Program store({"Sampling in TRANSFER mode", "Store (ALL)"});
    store.Goto(1);
    // Two program lines and the empty line that ends the text.
    EXPECT_EQ(store.view->LineCount(), 3);
    EXPECT_TRUE(store.view->IsCommandEnabled(CSequecerEditView::kCmdInsert));
    EXPECT_FALSE(store.view->IsCommandEnabled(CSequecerEditView::kCmdDelete));
}

TEST(SequencerEditViewTest, InsertionKeepsTheMarker)
{
    Program p;
    p.Goto(5);
    // Dropped so that the count below covers this insertion alone.
    p.host.changes.clear();
    p.Key(Qt::Key_Insert);
    ASSERT_TRUE(p.view->IsListShown());
    ASSERT_TRUE(p.view->IsStatementListOpen());
    EXPECT_EQ(p.view->GetPrompt(), "Select Ret to leave with update or Esc to leave without update");
    const std::vector<std::string> items = p.ListItems();
    ASSERT_FALSE(items.empty());
    // Nothing was chosen in the list, so Return takes the entry it opened with, which has to be
    // the first.
    p.Key(Qt::Key_Return);   // to the list, which has the focus
    EXPECT_FALSE(p.view->IsListShown());
    EXPECT_EQ(p.view->GetCurrentLine(), 5);
    EXPECT_EQ(p.view->LineText(5).substr(0, 2), "=>");
    EXPECT_NE(p.view->LineText(6).find(items[0]), std::string::npos) << p.view->LineText(6);
    ASSERT_EQ(p.host.changes.size(), 1u);
    // The change names the new line, 6, although the marker is still on 5.
    EXPECT_EQ(p.host.changes[0].second, 6);
    // Two codes are accepted because the test doesn't fix which kind of statement the list offers
    // first.
    EXPECT_TRUE(p.host.changes[0].first == 2 || p.host.changes[0].first == 5);
    EXPECT_EQ(p.view->IsEditing(), 0);
}

TEST(SequencerEditViewTest, UndoWithNothingToUndoBeeps)
{
    Program p;
    p.Goto(2);
    // Loading a program must not count as an undoable step, otherwise the key below would undo it
    // instead of beeping.
    ASSERT_FALSE(p.view->IsCommandEnabled(CSequecerEditView::kCmdUndo));
    g_beeps = 0;
    p.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(g_beeps, 1);
    // After a deletion Undo restores the line and keeps the marker's line.
    p.Goto(8);
    const std::string text = p.Text();
    p.Key(Qt::Key_Delete);
    ASSERT_NE(p.Text(), text);
    p.Goto(8);
    p.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(p.view->GetCurrentLine(), 8);
    EXPECT_EQ(p.Text().substr(2), text.substr(2));
    // The parameter of before is found in the new text: Enter edits it there.
    p.Key(Qt::Key_Return);
    EXPECT_TRUE(p.view->IsExpressionEdit());
    EXPECT_EQ(p.view->SelectedText(), "A");
    EXPECT_EQ(p.view->GetExpressionModel().GetText(), "A");
    EXPECT_NE(p.Text().find("Store (A)"), std::string::npos);
}

TEST(SequencerEditViewTest, ArrowsMoveBetweenParametersAndLines)
{
    Program p;
    p.Goto(2);
    // Going to a line selects its first parameter. On the Delay line they are numbered from 1: the
    // value 100, the unit ns, the expression A*B.
    EXPECT_EQ(p.view->SelectedText(), "100");
    p.Key(Qt::Key_Right);
    EXPECT_EQ(p.view->SelectedText(), "ns");
    p.Key(Qt::Key_Right);
    EXPECT_EQ(p.view->SelectedText(), "A*B");
    p.Key(Qt::Key_Right);   // the expression of a Delay: to the next line
    EXPECT_EQ(p.view->GetCurrentLine(), 3);
    EXPECT_EQ(p.view->GetCurrentParameter(), 1);
    EXPECT_EQ(p.view->SelectedText(), "5");
    p.Key(Qt::Key_Left);    // the count of a Count: to the previous line's expression
    EXPECT_EQ(p.view->GetCurrentLine(), 2);
    EXPECT_EQ(p.view->GetCurrentParameter(), 3);
    EXPECT_EQ(p.view->SelectedText(), "A*B");
    EXPECT_EQ(p.view->LineText(2).substr(0, 2), "=>");
    EXPECT_EQ(p.view->LineText(3).substr(0, 2), "  ");
}

TEST(SequencerEditViewTest, ClickOnAnotherLinesUnitSelectsIt)
{
    Program p;
    p.Goto(7);
    p.host.selected.clear();
    // find returns the position of the blank before the unit, so one more is the n of ns.
    const int column = static_cast<int>(p.view->LineText(2).find(" ns ")) + 1;
    p.Click(2, column);
    EXPECT_EQ(p.view->GetCurrentLine(), 2);
    EXPECT_EQ(p.view->GetCurrentParameter(), 2);
    EXPECT_EQ(p.view->SelectedText(), "ns");
    // The click also has to select something in the diagram. Which state or transition is left
    // open here.
    EXPECT_FALSE(p.host.selected.empty());
    // On the current line a click changes nothing.
    p.Click(2, static_cast<int>(p.view->LineText(2).find("A*B")));
    EXPECT_EQ(p.view->GetCurrentParameter(), 2);
}

TEST(SequencerEditViewTest, DeletingAStoreBeforeAnIfSendsChangeOne)
{
    Program p;
    p.Goto(8);
    p.host.changes.clear();
    p.Key(Qt::Key_Delete);
    ASSERT_EQ(p.host.changes.size(), 1u);
    // Change code 1 carries no line of its own, so the line is -1.
    EXPECT_EQ(p.host.changes[0], std::make_pair(1, -1));
    // The marker moves to the line above the deleted one.
    EXPECT_EQ(p.view->GetCurrentLine(), 7);
    EXPECT_EQ(p.Text().find("Store (A)"), std::string::npos);
    // A refused deletion (the Endif) beeps and changes nothing.
    p.Goto(6);
    g_beeps = 0;
    const std::string text = p.Text();
    p.Key(Qt::Key_Backspace);
    EXPECT_EQ(g_beeps, 1);
    EXPECT_EQ(p.Text(), text);
}

TEST(SequencerEditViewTest, PromptsAndEventsPane)
{
    Program p;
    // A second view on the same document. The test passes nothing else between the two, so the
    // pane has to learn of an open edit without help from here.
    CSetupView setupView(&p.doc);
    setupView.OnInitialUpdate();
    CEventView* events = setupView.GetEventView(0);
    ASSERT_NE(events, nullptr);
    p.Goto(2);
    EXPECT_EQ(p.view->GetPrompt(), "Select Ins to insert new statement, Del to delete current statement, or Enter to edit parameter");
    EXPECT_TRUE(events->isEnabled());
    p.Key(Qt::Key_Return);   // the delay value's number entry
    ASSERT_TRUE(p.view->IsNumberEntry());
    EXPECT_EQ(p.view->GetPrompt(), "Select Ret to leave with update or Esc to leave without update");
    EXPECT_FALSE(events->isEnabled());
    p.Key(Qt::Key_Escape);
    EXPECT_TRUE(events->isEnabled());
    // Two steps right, from the value past the unit to the expression, whose Return opens the
    // expression edit and not a number entry.
    p.Key(Qt::Key_Right);
    p.Key(Qt::Key_Right);
    p.Key(Qt::Key_Return);   // the expression edit mode
    ASSERT_TRUE(p.view->IsExpressionEdit());
    EXPECT_EQ(p.view->GetPrompt(), "Event expression edit mode: Select Shift+End to leave with save or Esc to leave without save");
    EXPECT_FALSE(events->isEnabled());
    p.Key(Qt::Key_Insert);
    ASSERT_TRUE(p.view->IsInsertingEvent());
    EXPECT_EQ(p.view->GetPrompt(), "Event expression edit mode: Select Ret to insert new event or Esc to leave");
    // Escape closes just the insertion list; the expression edit stays open, which is why the next
    // Return opens a replace list.
    p.Key(Qt::Key_Escape);
    p.Key(Qt::Key_Return);   // the replace list of token A
    EXPECT_EQ(p.view->GetPrompt(), "Event expression edit mode: Select Ret to leave with update or Esc to leave without update");
    p.Key(Qt::Key_Escape);
    // The first Escape closed the list, and this one leaves the expression edit.
    p.Key(Qt::Key_Escape);
    EXPECT_FALSE(p.view->IsExpressionEdit());
    EXPECT_TRUE(events->isEnabled());
}

// Keeps each status text in order, so back() is the one now showing.
struct StatusFrame : appbase::IFrameServices {
    void SetStatusText(const std::string& text, bool) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

TEST(SequencerEditViewTest, StatusBarPromptAndIdleText)
{
    StatusFrame frame;
    // Registered before the view exists and removed after the inner block has destroyed it, so the
    // view never sees a frame that is gone.
    appbase::SetFrameServices(&frame);
    {
        Program p;
        // A widget with no part in the editor, there to take the focus away.
        QLineEdit other;
        other.show();
        // Showing the line edit may have activated its window, so the view is made active again
        // before its prompt is checked.
        p.view->activateWindow();
        p.view->setFocus();
        p.Goto(2);
        ASSERT_FALSE(frame.texts.empty());
        EXPECT_EQ(frame.texts.back(), p.view->GetPrompt());
        other.activateWindow();
        other.setFocus();
        QApplication::processEvents();
        // Tells a focus that did not move, which depends on the platform, from a wrong idle text.
        if (QApplication::focusWidget() == &other)
            EXPECT_EQ(frame.texts.back(), "For Help, press F1");
        else
            ADD_FAILURE() << "the focus did not move offscreen";
    }
    appbase::SetFrameServices(nullptr);
}

TEST(SequencerEditViewTest, ZoomKeysReachTheDiagram)
{
    Program p;
    p.Goto(2);
    const std::string text = p.Text();
    p.Keys("zZ");
    // z zooms in by 10 and Z out by 10. The unchanged text shows that the letters are not typed
    // into the program.
    EXPECT_EQ(p.host.zooms, (std::vector<int>{10, -10}));
    EXPECT_EQ(p.Text(), text);
}

TEST(SequencerEditViewTest, PrintsHeadedPages)
{
    Program p;
    // The heading starts with the document title set in Editor.
    EXPECT_EQ(p.view->PrintHeading(), "Setup3 : Sequencer");
    QTemporaryDir dir;
    const QString file = dir.filePath("seq.pdf");
    int pages = 0;
    {
        // The block ends the writer before the file size is read, so the file is complete by then.
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        pages = p.view->Print(writer);
    }
    EXPECT_EQ(pages, 1);
    EXPECT_GT(QFile(file).size(), 0);
}

// A session of edits by keys: after every one the diagram is rebuilt from
// the text with the change code sent, and its states follow the program's.
TEST(SequencerEditViewTest, DiagramFollowsEverySessionStep)
{
    Program p;
    // Rebuilds from the setup are dropped, so that calls can start at 0.
    p.host.rebuilt.clear();
    auto* diagram = p.doc.GetSequencerDiagramInterface();
    auto* text = p.doc.GetSequencerTextEditInterface();
    std::size_t calls = 0;
    // Run after each step. It wants exactly one more rebuild than last time, a result of 1, and
    // matching state counts. A failed ASSERT leaves just the lambda with calls not updated, so
    // later steps will then fail as well: look at the first message.
    auto agree = [&](const char* step) {
        ASSERT_EQ(p.host.rebuilt.size(), calls + 1) << step;   // one rebuild a step
        calls = p.host.rebuilt.size();
        EXPECT_EQ(p.host.rebuilt.back(), 1) << step;
        // The diagram has one numbered state more than the program, so a program of three states
        // needs four here.
        EXPECT_EQ(diagram->CountNumberedStates(0, 1), text->CountProgramStates(0, 1) + 1) << step;
        // The last widget line is the empty one after the program and has no statement text, so it
        // is left out.
        for (int line = 0; line < p.view->LineCount() - 1; ++line)
            EXPECT_EQ(text->GetLineText(0, 1, line).empty(), false) << step << " line " << line;
    };
    p.Goto(8);
    p.Key(Qt::Key_Delete);                        // a Store before an If: change 1
    agree("delete store");
    p.Goto(5);
    p.Key(Qt::Key_Insert);
    p.Key(Qt::Key_Return);                        // the first insertable kind after line 5
    agree("insert");
    p.Goto(2);
    p.Key(Qt::Key_Return);
    // Number entry opens with the caret behind the old digits, so 9 is appended to 100.
    p.Keys("9");
    p.Key(Qt::Key_Return);                        // delay 1009
    agree("delay value");
    p.Goto(9);
    p.Key(Qt::Key_Delete);                        // a condition line
    agree("delete condition");
    p.Key(Qt::Key_Z, Qt::ControlModifier);        // undo
    agree("undo");
    EXPECT_EQ(std::count(p.host.rebuilt.begin(), p.host.rebuilt.end(), 0), 0);
}

// ---- parameter editors -------------------------------------------------

TEST(SequencerEditViewTest, DelayValueEntry)
{
    // The value takes five digits and is then held to 1 to 30000: the 6 of 123456 is dropped,
    // giving 12345, while 40000 fits in five digits and is cut to 30000. An empty entry counts as
    // the minimum, and leading zeros vanish.
    const struct { const char* typed; std::uint32_t stored; } cases[] = {
        {"123456", 12345}, {"0", 1}, {"40000", 30000}, {"", 1}, {"250", 250}, {"0100", 100}};
    for (const auto& c : cases) {
        // A new program for each row, so that each one starts from the delay of 100.
        Program p;
        p.Goto(2);
        p.Key(Qt::Key_Return);
        ASSERT_TRUE(p.view->IsNumberEntry());
        for (int i = 0; i < 3; ++i)
            p.Key(Qt::Key_Backspace);   // "100" gone
        g_beeps = 0;
        p.Key(Qt::Key_Backspace);       // at the number start
        EXPECT_EQ(g_beeps, 1);
        p.Keys(c.typed);
        p.Key(Qt::Key_Return);
        EXPECT_FALSE(p.view->IsNumberEntry());
        EXPECT_EQ(static_cast<CDelayStatement*>(p.Statement(2))->GetDelay(), c.stored) << c.typed;
        // After the commit the selection is back on the whole number, in its stored form and not
        // as typed.
        EXPECT_EQ(p.view->SelectedText(), std::to_string(c.stored));
        EXPECT_NE(p.view->LineText(2).find("Delay " + std::to_string(c.stored) + " ns"), std::string::npos) << c.typed;
    }
}

TEST(SequencerEditViewTest, NumberEntryEscapeAndClickElsewhere)
{
    Program p;
    p.Goto(2);
    const std::string line = p.view->LineText(2);
    p.Key(Qt::Key_Return);
    // Shows as 10077 while the entry is open; Escape has to bring back the 100.
    p.Keys("77");
    ASSERT_NE(p.view->LineText(2), line);
    p.Key(Qt::Key_Escape);
    EXPECT_FALSE(p.view->IsNumberEntry());
    EXPECT_EQ(p.view->LineText(2), line);
    EXPECT_EQ(p.view->SelectedText(), "100");
    // A click on another line commits the number first.
    p.Key(Qt::Key_Return);
    p.Keys("5");
    p.Click(7, static_cast<int>(p.view->LineText(7).find("(B)")) + 1);
    EXPECT_FALSE(p.view->IsNumberEntry());
    EXPECT_EQ(static_cast<CDelayStatement*>(p.Statement(2))->GetDelay(), 1005u);
    EXPECT_EQ(p.view->GetCurrentLine(), 7);
}

TEST(SequencerEditViewTest, UnitAndTriggerLists)
{
    Program p;
    p.Goto(2);
    p.Key(Qt::Key_Right);
    p.Key(Qt::Key_Return);
    ASSERT_TRUE(p.view->IsListShown());
    EXPECT_EQ(p.ListItems(), (std::vector<std::string>{"ms", "us", "ns"}));
    // The list opens on the current unit, ns in row 2. One step up is row 1, us, and the unit is
    // stored as that same number.
    EXPECT_EQ(p.view->GetChoiceList()->currentRow(), 2);
    p.host.changes.clear();
    EXPECT_TRUE(p.view->GetChoiceList()->hasFocus());
    QTest::keyClick(p.view->GetChoiceList(), Qt::Key_Up);   // keys of the list itself
    QTest::keyClick(p.view->GetChoiceList(), Qt::Key_Return);
    EXPECT_EQ(static_cast<CDelayStatement*>(p.Statement(2))->GetUnit(), 1);
    EXPECT_EQ(p.view->SelectedText(), "us");
    // A changed parameter sends code 0 without a line. There is one entry, so moving through the
    // list sends nothing until Return.
    EXPECT_EQ(p.host.changes, (std::vector<std::pair<int, int>>{{0, -1}}));
    EXPECT_EQ(p.view->IsEditing(), 0);
    // The trigger position list: 0% .. 100%, the position selected; a new one shows on the line.
    p.Goto(4);
    p.Key(Qt::Key_Return);
    ASSERT_TRUE(p.view->IsListShown());
    // One entry for each percent from 0 to 100, so the row number is the percentage itself.
    EXPECT_EQ(p.view->GetChoiceList()->count(), 101);
    EXPECT_EQ(p.view->GetChoiceList()->currentRow(), 50);
    EXPECT_LE(p.view->GetVisibleListRows(), 10);
    p.view->GetChoiceList()->setCurrentRow(10);
    p.Key(Qt::Key_Return);
    EXPECT_NE(p.view->LineText(4).find("Trigger at 10% of trace"), std::string::npos);
    EXPECT_EQ(p.doc.GetSequencerDiagramInterface()->GetTriggerPosition(0, 1), 10);
}

TEST(SequencerEditViewTest, EventInsertionList)
{
    Program p;
    p.Goto(9);               // If (B)
    p.Key(Qt::Key_Return);   // expression edit, token B
    // Leaves "B*" unfinished with the operator as the current token. The inserted event goes
    // behind it, giving B*A.
    p.Keys("*");
    p.Key(Qt::Key_Insert);
    ASSERT_TRUE(p.view->IsInsertingEvent());
    const std::vector<std::string> items = p.ListItems();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0], "A");   // no keyword beside other tokens, no "Anything"
    EXPECT_EQ(std::count(items.begin(), items.end(), "ANYTHING") + std::count(items.begin(), items.end(), "Anything"), 0);
    p.view->GetChoiceList()->setCurrentRow(static_cast<int>(std::find(items.begin(), items.end(), "A") - items.begin()));
    p.Key(Qt::Key_Return);
    EXPECT_FALSE(p.view->IsInsertingEvent());
    EXPECT_EQ(p.view->GetExpressionModel().GetText(), "B*A");
    EXPECT_EQ(p.view->SelectedText(), "A");
    // Shift+End saves the expression into the statement, which is then read back from the program.
    p.Key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(static_cast<CIfStatement*>(p.Statement(9))->GetExpression(), "B*A");
    // A lone keyword takes nothing beside it: Insert beeps.
    p.Goto(1);
    p.Key(Qt::Key_Return);
    ASSERT_TRUE(p.view->IsExpressionEdit());
    g_beeps = 0;
    p.Key(Qt::Key_Insert);
    EXPECT_EQ(g_beeps, 1);
    EXPECT_FALSE(p.view->IsListShown());
}

TEST(SequencerEditViewTest, DialogEditRefusedPastTheEventLimit)
{
    Program p;
    int runs = 0;
    // Replaces the expression dialog with a function: text goes in and out, and the result is true
    // for OK and false for Cancel. The first run gets the statement's B; the next ones get the
    // refused text back, so the user would not lose the typing.
    CSequecerEditView::SetExpressionDialog([&](CSequecerEditView&, bool store, std::string& text) {
        ++runs;
        EXPECT_FALSE(store);
        EXPECT_EQ(text, runs == 1 ? "B" : "PCI0+PCI1+PCI2+PCI3+PCI4+PCI5+PCI6+PCI7");
        // Eight new events join A and B, which other lines still use. That makes ten, above the
        // limit of 8, so the entry is refused.
        text = "PCI0+PCI1+PCI2+PCI3+PCI4+PCI5+PCI6+PCI7";
        return runs < 3;
    });
    p.answer = uikit::IDYES;   // continue to edit: the dialog runs again, then Cancel
    p.host.changes.clear();
    p.Click(9, static_cast<int>(p.view->LineText(9).find("(B)")) + 1, true);
    // The hook is static and the function refers to locals of this test, so it is cleared before
    // the first ASSERT could leave the test.
    CSequecerEditView::SetExpressionDialog({});
    EXPECT_EQ(runs, 3);
    // The first two runs end in a refusal and a box each. The third is cancelled and asks nothing.
    ASSERT_EQ(p.boxes.size(), 2u);
    EXPECT_EQ(p.boxes[0], "Maximum 8 events can be used simultaneously in the sequencer program.\nDo you want to continue to edit?");
    EXPECT_EQ(static_cast<CIfStatement*>(p.Statement(9))->GetExpression(), "B");
    EXPECT_NE(p.view->LineText(9).find("If (B) then"), std::string::npos);
    EXPECT_EQ(p.view->IsEditing(), 0);
    EXPECT_EQ(p.view->SelectedText(), "B");
}

TEST(SequencerEditViewTest, CountValueEntry)
{
    // The count is held to 2 and above, so an empty entry and 1 both become 2. 9999999999 doesn't
    // fit in 32 bits and has to stop at 4294967295, the largest value, without wrapping round.
    const struct { const char* typed; std::uint32_t stored; } cases[] = {
        {"", 2}, {"1", 2}, {"9999999999", 4294967295u}, {"77", 77}};
    for (const auto& c : cases) {
        Program p;
        p.Goto(3);
        p.Key(Qt::Key_Return);
        ASSERT_TRUE(p.view->IsNumberEntry());
        // In this entry Delete removes the character before the caret, so at the start the 5
        // survives and at the end it goes.
        p.Key(Qt::Key_Home);
        p.Key(Qt::Key_Delete);          // nothing before the caret
        p.Key(Qt::Key_End);
        p.Key(Qt::Key_Delete);          // the "5"
        p.Keys(c.typed);
        p.Key(Qt::Key_Return);
        EXPECT_EQ(static_cast<CCountStatement*>(p.Statement(3))->GetCount(), c.stored) << c.typed;
        EXPECT_NE(p.view->LineText(3).find("Count " + std::to_string(c.stored) + " occurrences"), std::string::npos);
    }
}

TEST(SequencerEditViewTest, ExpressionEditTypedOperator)
{
    Program p;
    p.Goto(2);
    p.Key(Qt::Key_Right);
    p.Key(Qt::Key_Right);
    p.Key(Qt::Key_Return);
    ASSERT_TRUE(p.view->IsExpressionEdit());
    EXPECT_EQ(p.view->SelectedText(), "A");
    p.Key(Qt::Key_Home);
    // Token 0 is the place before the first token; the tokens themselves count from 1. That is why
    // a typed "!" becomes token 1 below.
    EXPECT_EQ(p.view->GetCurrentToken(), 0);
    g_beeps = 0;
    p.Key(Qt::Key_Delete);   // before the first token
    EXPECT_EQ(g_beeps, 1);
    EXPECT_EQ(p.view->GetExpressionModel().GetText(), "A*B");
    p.Keys("!");
    EXPECT_EQ(p.view->GetExpressionModel().GetText(), "!A*B");
    EXPECT_EQ(p.view->GetCurrentToken(), 1);
    EXPECT_EQ(p.view->SelectedText(), "!");
    // The line shows the edited expression at once, before it is saved into the statement.
    EXPECT_NE(p.view->LineText(2).find("(!A*B)"), std::string::npos);
    p.Key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_FALSE(p.view->IsExpressionEdit());
    EXPECT_EQ(static_cast<CDelayStatement*>(p.Statement(2))->GetExpression(), "!A*B");
}

TEST(SequencerEditViewTest, ReplaceLists)
{
    Program p;
    p.Goto(2);
    p.Key(Qt::Key_Right);
    p.Key(Qt::Key_Right);
    p.Key(Qt::Key_Return);
    p.Key(Qt::Key_Right);   // the "*"
    p.Key(Qt::Key_Return);
    ASSERT_TRUE(p.view->IsListShown());
    // On an operator the list offers operators and brackets and no events, and opens on the
    // present one: "*" is row 2.
    EXPECT_EQ(p.ListItems(), (std::vector<std::string>{"!", "+", "*", "(", ")"}));
    EXPECT_EQ(p.view->GetChoiceList()->currentRow(), 2);
    p.view->GetChoiceList()->setCurrentRow(1);
    p.Key(Qt::Key_Return);
    EXPECT_EQ(p.view->GetExpressionModel().GetText(), "A+B");
    EXPECT_NE(p.view->LineText(2).find("(A+B)"), std::string::npos);
    // The replaced operator is given up with the edit, so the program keeps A*B.
    p.Key(Qt::Key_Escape);
    // A lone event of a Store expression: NOTHING and ALL first.
    p.Goto(8);
    p.Key(Qt::Key_Return);
    // The first Return opened the expression edit with A as the current token; this one opens the
    // list for that token.
    p.Key(Qt::Key_Return);
    ASSERT_TRUE(p.view->IsListShown());
    const std::vector<std::string> items = p.ListItems();
    // At least the two keywords and the events A and B.
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items[0], "NOTHING");
    EXPECT_EQ(items[1], "ALL");
    EXPECT_EQ(std::count(items.begin(), items.end(), "Anything"), 0);
    EXPECT_EQ(p.view->GetChoiceList()->currentItem()->text().toStdString(), "A");
}

TEST(SequencerEditViewTest, EscapeRestoresTheLine)
{
    Program p;
    p.Goto(2);
    const std::string line = p.view->LineText(2);
    p.Key(Qt::Key_Right);
    p.Key(Qt::Key_Right);
    p.Key(Qt::Key_Return);
    p.Key(Qt::Key_End);
    p.Key(Qt::Key_Delete);
    // Several edits at both ends leave an expression that is not valid. A single Escape has to
    // undo them together, without asking.
    p.Keys("+");
    p.Key(Qt::Key_Home);
    p.Keys("(");
    ASSERT_NE(p.view->LineText(2), line);
    p.Key(Qt::Key_Escape);
    EXPECT_FALSE(p.view->IsExpressionEdit());
    EXPECT_EQ(p.view->LineText(2), line);
    EXPECT_EQ(static_cast<CDelayStatement*>(p.Statement(2))->GetExpression(), "A*B");
    EXPECT_EQ(p.view->SelectedText(), "A*B");
}

TEST(SequencerEditViewTest, LeavingWithSaveChecksTheExpression)
{
    Program p;
    p.Goto(9);
    p.Key(Qt::Key_Return);
    p.Keys("*");               // "B*" does not pass the check
    // rfind with position 0 tests for the prefix. The rest has to differ from the usual hint, so
    // the prompt reports the failed check without the test fixing its words.
    EXPECT_EQ(p.view->GetPrompt().rfind("Event expression edit mode: ", 0), 0u);
    EXPECT_NE(p.view->GetPrompt(), "Event expression edit mode: Select Shift+End to leave with save or Esc to leave without save");
    p.answer = uikit::IDYES;
    p.Key(Qt::Key_End, Qt::ShiftModifier);
    ASSERT_EQ(p.boxes.size(), 1u);
    // Just the closing question is compared, since the text before it depends on what the check
    // found.
    const std::string tail = "\nDo you want to continue to edit?";
    EXPECT_EQ(p.boxes[0].substr(p.boxes[0].size() - tail.size()), tail);
    EXPECT_TRUE(p.view->IsExpressionEdit());   // Yes: the edit goes on
    p.answer = uikit::IDNO;
    p.Key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_FALSE(p.view->IsExpressionEdit());  // No: left without saving
    EXPECT_EQ(static_cast<CIfStatement*>(p.Statement(9))->GetExpression(), "B");
    EXPECT_NE(p.view->LineText(9).find("If (B) then"), std::string::npos);
}

TEST(SequencerEditViewTest, GotoListOfOneStateBeeps)
{
    Program p({"Sampling in TRANSFER mode", "Store (ALL)", "If (A) then", "Goto 1", "Endif"});
    // With one state there is no other target to choose, which is why Return below beeps instead
    // of opening a list.
    ASSERT_EQ(p.doc.GetSequencerTextEditInterface()->CountProgramStates(0, 1), 1);
    p.Goto(3);
    g_beeps = 0;
    p.Key(Qt::Key_Return);
    EXPECT_EQ(g_beeps, 1);
    EXPECT_FALSE(p.view->IsListShown());
    EXPECT_EQ(p.view->IsEditing(), 0);
    // With three states the list offers them, the target selected; a choice is stored.
    Program three;
    three.Goto(5);
    three.Key(Qt::Key_Return);
    ASSERT_TRUE(three.view->IsListShown());
    EXPECT_EQ(three.ListItems(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(three.view->GetChoiceList()->currentRow(), 0);
    // Rows count from 0 and states from 1, so row 2 is state 3.
    three.view->GetChoiceList()->setCurrentRow(2);
    three.Key(Qt::Key_Return);
    EXPECT_EQ(static_cast<CGotoStatement*>(three.Statement(5))->GetTarget(), 3u);
    EXPECT_NE(three.view->LineText(5).find("Goto 3"), std::string::npos);
}

TEST(SequencerEditViewTest, ListShrinksInALowView)
{
    Program p;
    // Twelve more events make the list longer than the ten rows it may show, so its height is set
    // by that limit and later by the view.
    for (int i = 0; i < 12; ++i)
        p.doc.GetEventPatternInterface()->InsertEventPattern(0, 3, "E" + std::to_string(i), 0);
    p.view->LoadText();
    p.Goto(9);
    p.Key(Qt::Key_Return);
    p.Key(Qt::Key_Return);
    ASSERT_TRUE(p.view->IsListShown());
    EXPECT_EQ(p.view->GetVisibleListRows(), 10);
    const int rowHeight = p.view->GetChoiceList()->sizeHintForRow(0);
    // Lower the view step by step: the list loses a row at a time and stays
    // inside the view, then a single row stands on the line itself.
    std::vector<int> rows;
    // The bound of 40 steps ends the loop even if the list never got down to one row.
    for (int step = 0; step < 40 && p.view->GetVisibleListRows() > 1; ++step) {
        p.view->resize(p.view->width(), p.view->height() - rowHeight);
        rows.push_back(p.view->GetVisibleListRows());
        if (rows.back() > 1) {
            EXPECT_LE(p.view->GetChoiceList()->geometry().bottom(), p.view->viewport()->height());
        }
    }
    ASSERT_FALSE(rows.empty());
    // Each step takes one row height from the view, so the list may lose at most one row between
    // two steps.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(rows[i - 1] - rows[i], 1) << i;
    // Shows that the list really passed through the middle sizes and did not jump to a single row.
    EXPECT_NE(std::find(rows.begin(), rows.end(), 5), rows.end());
    p.view->resize(p.view->width(), 30);
    EXPECT_EQ(p.view->GetVisibleListRows(), 1);
    QTextCursor line(p.view->document()->findBlockByNumber(9));
    line.setPosition(p.view->SelectionStart());
    // Both positions are measured in the viewport: the single row has to start at the very top of
    // the edited line, not below it.
    EXPECT_EQ(p.view->GetChoiceList()->geometry().top(), p.view->cursorRect(line).top());
}

} // namespace
