// The frame's search sheet over a parallel-bus trace opened by File > Open:
// Ctrl+F opens one sheet for the trace view, Find with a pattern typed into
// the grid goes to the first matching line after marker X, F3 searches
// through the open sheet, and closing the trace window leaves the sheet
// disabled. Patterns saved to a .spf file come back in a second program
// start by Load.

#include "app/ui/TraceWindowFixture.h"

#include "app/ui/MainFrame.h"
#include "search/CSearchEventPattern.h"
#include "model/CSearchField.h"
#include "search/CSearchSetup.h"
#include "search/ui/CSearchGrid.h"
#include "search/ui/CSearchPropSheet.h"

#include <QPointer>

#include <algorithm>
#include <QPushButton>
#include <QShortcut>

namespace {

// Works the search sheet as a user would, through shortcuts and buttons, and compares the view's
// search results with lines read from the trace grid. The tests open a trace, press Ctrl+F, take
// the setup behind the sheet's grid and type a pattern into its Command column. Searches finish
// later than the click that starts them, so results are waited for, while kind, start and
// direction are checked at once. The restart test goes further and tears the whole program down,
// so that the pattern file alone can carry the patterns across.
class TraceSearchSheet : public qbtest::TraceWindowFixture {
protected:
    static bool Press(CTraceView* view, QKeySequence key)
    {
        // Activates the view's own shortcut object instead of sending a key event, so focus plays
        // no part. The result is false when no enabled shortcut has this key.
        for (QShortcut* s : view->findChildren<QShortcut*>())
            if (s->key() == key && s->isEnabled())
                return QMetaObject::invokeMethod(s, "activated");
        return false;
    }
    static int ColumnNamed(CTraceGrid* grid, const std::string& name)
    {
        const CTraceFieldSet& set = grid->FieldSet(0);
        for (std::size_t i = 0; i < set.GetCount(); ++i)
            if (set.GetAt(i)->GetName() == name)
                return static_cast<int>(i) + 1;
        return -1;
    }
};

TEST_F(TraceSearchSheet, FindFromTheSheetThenF3ThroughItThenTheViewCloses)
{
    CTraceView* view = OpenTrace(Trace(0, 300, 0, 0), "sheet.trc");
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(Frame());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetSearchSheet(), nullptr);
    ASSERT_TRUE(Press(view, QKeySequence(Qt::CTRL | Qt::Key_F)));
    QPointer<CSearchPropSheet> sheet = frame->GetSearchSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(Press(view, QKeySequence(Qt::CTRL | Qt::Key_F)));
    EXPECT_EQ(frame->GetSearchSheet(), sheet.data()) << "one sheet";
    EXPECT_EQ(frame->findChildren<CSearchPropSheet*>().size(), 1u);
    EXPECT_NE(sheet->windowTitle().toStdString().find("Search and Filter Patterns for "), std::string::npos)
        << sheet->windowTitle().toStdString();

    // "MemRd" in Command of SearchPCI0, the only checked pattern.
    CSearchGrid* grid = sheet->FieldPage()->Grid();
    CSearchSetup* setup = grid->GetSetup();
    ASSERT_NE(setup, nullptr);
    ASSERT_EQ(setup->GetPatternName(0), "SearchPCI0");
    // The field is looked up by name because its position in the pattern is not fixed here; -1
    // remains if there is none, and the assertion below stops the test.
    int command = -1;
    for (int c = 0; c < setup->GetPattern(0)->GetFieldCount(); ++c)
        if (setup->GetField(0, c)->GetName() == "Command")
            command = c;
    ASSERT_GE(command, 0);
    ASSERT_EQ(grid->ParseIntoCell(command, 0, "MemRd"), 0);
    for (std::int32_t row = 0; row < grid->GetNumberRows(); ++row)
        grid->SetRowChecked(row, row == 0);

    CTraceGrid* traceGrid = view->GetGrid();
    const int col = ColumnNamed(traceGrid, "Command");
    ASSERT_GT(col, 0);
    // Read before the search, because a find moves this marker to its hit.
    const std::int64_t marker = traceGrid->Markers().Get(4).line;   // X
    std::vector<std::int64_t> memRd;
    for (std::int64_t line = marker + 1; line < 300; ++line)
        if (Text(traceGrid, col, static_cast<std::int32_t>(line)).startsWith(QStringLiteral("MemRd")))
            memRd.push_back(line);
    ASSERT_GE(memRd.size(), 2u) << "the fixture holds memory reads after the marker";

    sheet->FieldPage()->FindButton()->click();
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
    EXPECT_EQ(view->GetSearchKind(), 1);
    EXPECT_EQ(view->GetSearchStart(), marker + 1);
    // The click only starts the search; the results arrive while the event loop runs.
    ASSERT_TRUE(WaitFor([&] { return !view->GetSearchResults().empty(); }));
    EXPECT_EQ(std::int64_t(view->GetSearchResults().front()), memRd[0]);
    EXPECT_TRUE(sheet) << "pinned: the sheet stays open";

    // F3 while the sheet is open searches through its page: from its
    // "B&eginning of Trace" (unstepped), not from the marker.
    sheet->FieldPage()->SetStartFrom(3);
    ASSERT_TRUE(Press(view, QKeySequence(Qt::Key_F3)));
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
    EXPECT_EQ(view->GetSearchKind(), 1);
    EXPECT_EQ(view->GetSearchDirection(), 0);
    EXPECT_EQ(view->GetSearchStart(), 0);
    // After the find the start follows marker X; Shift+F3 then searches up
    // from the line above it.
    EXPECT_EQ(sheet->FieldPage()->GetStartFrom(), 0);
    ASSERT_TRUE(WaitFor([&] { return traceGrid->Markers().Get(4).line != marker; }));
    const std::int64_t moved = traceGrid->Markers().Get(4).line;
    ASSERT_TRUE(Press(view, QKeySequence(Qt::SHIFT | Qt::Key_F3)));
    EXPECT_EQ(view->GetSearchDirection(), 1);
    EXPECT_EQ(view->GetSearchStart(), moved - 1);

    // Closing the bound trace window leaves the sheet open and disabled.
    for (CTraceDoc* doc : TraceDocs())
        doc->OnCloseDocument();
    // Processing events alone may not carry out deleteLater requests, so the deferred deletes are
    // sent explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle().toStdString(), "Search and Filter Patterns Disabled, No Trace Window Active");
    EXPECT_FALSE(sheet->FieldPage()->FindButton()->isEnabled());
    sheet->close();
    // The frame lets go of the sheet as soon as it closes, but the object lives on until its
    // deferred delete is sent. Only then does the QPointer turn null.
    EXPECT_EQ(frame->GetSearchSheet(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
}

// Mark All, Hide, Show and Reset from the sheet run on the view; a saved
// pattern file loads back into the frame's setups.
TEST_F(TraceSearchSheet, MarkAllHideShowResetAndThePatternFile)
{
    CTraceView* view = OpenTrace(Trace(0, 300, 0, 0), "marks.trc");
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(Frame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Press(view, QKeySequence(Qt::CTRL | Qt::Key_F)));
    QPointer<CSearchPropSheet> sheet = frame->GetSearchSheet();
    ASSERT_TRUE(sheet);
    CSearchPropPg* page = sheet->FieldPage();
    CSearchGrid* grid = page->Grid();
    CSearchSetup* setup = grid->GetSetup();
    ASSERT_NE(setup, nullptr);
    int command = -1;
    for (int c = 0; c < setup->GetPattern(0)->GetFieldCount(); ++c)
        if (setup->GetField(0, c)->GetName() == "Command")
            command = c;
    ASSERT_GE(command, 0);
    ASSERT_EQ(grid->ParseIntoCell(command, 0, "MemRd"), 0);
    for (std::int32_t row = 0; row < grid->GetNumberRows(); ++row)
        grid->SetRowChecked(row, row == 0);
    CTraceGrid* traceGrid = view->GetGrid();
    const int col = ColumnNamed(traceGrid, "Command");
    ASSERT_GT(col, 0);
    std::vector<std::uint32_t> memRd;
    for (std::uint32_t line = 0; line < 300; ++line)
        if (Text(traceGrid, col, static_cast<std::int32_t>(line)).startsWith(QStringLiteral("MemRd")))
            memRd.push_back(line);
    ASSERT_GE(memRd.size(), 2u);

    struct Step {
        const char* button;
        int kind;
    };
    // Mark All has to come first: its matches are stored in marked, and the two later steps are
    // compared with them.
    const Step steps[] = {{"&Mark All", 4}, {"&Hide Matches", 2}, {"&Show Matches", 3}};
    std::vector<std::uint32_t> marked;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button);
        QPushButton* button = nullptr;
        for (QPushButton* b : page->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(step.button))
                button = b;
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        // A sentinel result the search's own results replace.
        const std::vector<std::uint32_t> sentinel{999999u};
        view->ApplySearchResults(sentinel, -1);
        page->SetStartFrom(3);   // from the beginning of the trace: every match
        button->click();
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
        EXPECT_EQ(view->GetSearchKind(), step.kind);
        EXPECT_EQ(view->GetSearchStart(), 0);
        ASSERT_TRUE(WaitFor([&] { return view->GetSearchResults() != sentinel; }));
        // More matches than memRd are accepted; what is required is that none of the lines in
        // memRd is missing.
        ASSERT_GE(view->GetSearchResults().size(), memRd.size());
        // Every line whose Command reads MemRd is among the matches.
        const std::vector<std::uint32_t>& found = view->GetSearchResults();
        for (std::uint32_t line : memRd)
            EXPECT_NE(std::find(found.begin(), found.end(), line), found.end()) << line;
        if (step.kind == 4)
            marked = found;
        else
            EXPECT_EQ(found, marked) << "the same matches";
    }
    QPushButton* reset = nullptr;
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Reset"))
            reset = b;
    ASSERT_NE(reset, nullptr);
    reset->click();
    // After Reset the view reports no search kind and a start of 0, the opposite of the state the
    // loop left behind for the kind.
    EXPECT_EQ(view->GetSearchKind(), 0);
    EXPECT_EQ(view->GetSearchStart(), 0);

    // Save the patterns, change them, load them back.
    const std::string path = env.Path("patterns.spf");
    ASSERT_TRUE(page->SavePatternFile(path));
    // The text is read back from the field rather than taken as "MemRd", since the field may show
    // a parsed value in its own form.
    const std::string text = setup->GetField(0, command)->GetText(0);
    ASSERT_EQ(grid->ParseIntoCell(command, 0, ""), 0);
    // Makes sure the pattern really changed, so that the load has something to restore.
    ASSERT_NE(setup->GetField(0, command)->GetText(0), text);
    ASSERT_TRUE(sheet->LoadPatternFile(path));
    EXPECT_EQ(setup->GetField(0, command)->GetText(0), text);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
    sheet->close();
}

// Every pattern's name, check and field texts.
std::vector<std::string> PatternsOf(const CSearchSetup& setup)
{
    std::vector<std::string> out;
    for (int i = 0; i < setup.GetPatternCount(); ++i) {
        // One string per pattern, such as "SearchPCI0 [x]|" followed by the field texts with "|"
        // between them. Two setups then compare equal only if names, checks, texts and order all
        // agree.
        std::string line = setup.GetPatternName(i) + (setup.IsPatternEnabled(i) ? " [x]" : " [ ]");
        for (int c = 0; c < setup.GetPattern(i)->GetFieldCount(); ++c)
            line += "|" + setup.GetField(i, c)->GetText(0);
        out.push_back(line);
    }
    return out;
}

TEST_F(TraceSearchSheet, PatternsSavedToASpfFileComeBackAfterARestart)
{
    CTraceView* view = OpenTrace(Trace(0, 300, 0, 0), "restart.trc");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Press(view, QKeySequence(Qt::CTRL | Qt::Key_F)));
    QPointer<CSearchPropSheet> sheet = Frame()->GetSearchSheet();
    ASSERT_TRUE(sheet);
    CSearchGrid* grid = sheet->FieldPage()->Grid();
    CSearchSetup* setup = grid->GetSetup();
    ASSERT_NE(setup, nullptr);
    // Taken before any edit; the setup of the restarted program is compared with it.
    const auto fresh = PatternsOf(*setup);
    int command = -1;
    for (int c = 0; c < setup->GetPattern(0)->GetFieldCount(); ++c)
        if (setup->GetField(0, c)->GetName() == "Command")
            command = c;
    ASSERT_GE(command, 0);
    ASSERT_EQ(grid->ParseIntoCell(command, 0, "MemRd"), 0);
    ASSERT_GE(grid->GetNumberRows(), 2);
    // A check mark is changed as well as a text, so the file has to bring back both kinds of
    // state.
    grid->SetRowChecked(1, true);
    const auto saved = PatternsOf(*setup);
    ASSERT_NE(saved, fresh);
    const std::string path = env.Path("restart.spf");
    // The file dialogs answer the pattern file (File > Open sets its own).
    const auto answerWithPatternFile = [path] {
        // Answers each file dialog with the same accepted path, for saving as well as loading. The
        // path is captured by value, so the responder does not depend on the outer lambda.
        uikit::SetFileDialogResponder([path](const uikit::FileDialogRequest&) {
            uikit::FileDialogResult result;
            result.accepted = true;
            result.path = path;
            return result;
        });
    };
    answerWithPatternFile();
    const auto click = [](CSearchPropPg* page, const char* text) {
        // Clicks only an enabled button and reports whether it found one, so a missing or disabled
        // button fails the assertion instead of passing unnoticed.
        for (QPushButton* b : page->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(text) && b->isEnabled()) {
                b->click();
                return true;
            }
        return false;
    };
    answer = uikit::IDNO;   // more than one setup: the current one only
    ASSERT_TRUE(click(sheet->FieldPage(), "S&ave..."));

    // The second program start.
    sheet->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (CTraceDoc* doc : TraceDocs())
        doc->OnCloseDocument();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    app->Finish();
    // Dropping the program object lets the next OpenTrace work with a new one instead of the
    // finished one.
    app.reset();
    view = OpenTrace(Trace(0, 300, 0, 0), "restart.trc");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Press(view, QKeySequence(Qt::CTRL | Qt::Key_F)));
    sheet = Frame()->GetSearchSheet();
    ASSERT_TRUE(sheet);
    ASSERT_NE(sheet->FieldPage()->Grid()->GetSetup(), nullptr);
    // Shows that nothing of the edited patterns survived the restart, so a later match with saved
    // can come only from the file.
    EXPECT_EQ(PatternsOf(*sheet->FieldPage()->Grid()->GetSetup()), fresh) << "a new program starts afresh";
    // Clears message boxes recorded earlier, such as any question asked on saving, so the check
    // after Load sees only its own.
    boxes.clear();
    // Set again because opening the trace put its own file dialog answer in place.
    answerWithPatternFile();
    ASSERT_TRUE(click(sheet->FieldPage(), "&Load..."));
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.back().text);
    // Fetched after the load, because the earlier pointer belonged to the first program.
    setup = sheet->FieldPage()->Grid()->GetSetup();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(PatternsOf(*setup), saved);
    EXPECT_EQ(Frame()->GetSearchSetup(view, false), setup) << "the view's own setup, shown by the grid";
    sheet->close();
}

} // namespace
