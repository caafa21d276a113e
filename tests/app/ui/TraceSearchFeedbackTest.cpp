// What a parallel-bus trace view tells about its searches: a find (F3,
// Shift+F3) that starts at an end of the trace says so in the status bar
// with a beep and searches nothing; one that wraps says that it went on at
// the other end; Show Matches from the search sheet leaves no line but the
// matches in the list, and the view's bar says that a filter is active
// until Reset.

#include "app/ui/TraceWindowFixture.h"

#include "app/ui/MainFrame.h"
#include "grid/ErrorBeep.h"
#include "model/CSearchField.h"
#include "search/CSearchEventPattern.h"
#include "search/CSearchSetup.h"
#include "search/ui/CSearchGrid.h"
#include "search/ui/CSearchPropSheet.h"
#include "uikit/StatusBar.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

namespace {

int g_beeps = 0;
void CountBeep(int) { ++g_beeps; }

class TraceSearchFeedback : public qbtest::TraceWindowFixture {
protected:
    static constexpr std::int32_t kLines = 300;

    void TearDown() override
    {
        if (previousHook_)
            grid::SetErrorBeepHook(previousHook_);
        qbtest::TraceWindowFixture::TearDown();
    }
    // Beeps are counted from here on (the program's own hook is put back).
    void CountBeeps()
    {
        previousHook_ = grid::GetErrorBeepHook();
        grid::SetErrorBeepHook(&CountBeep);
        g_beeps = 0;
    }
    static bool Press(CTraceView* view, QKeySequence key)
    {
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
    // The lines whose Command cell reads MemRd, read from the list's cells.
    std::vector<std::int32_t> MemoryReads(CTraceGrid* grid) const
    {
        const int col = ColumnNamed(grid, "Command");
        EXPECT_GT(col, 0);
        std::vector<std::int32_t> lines;
        for (std::int32_t line = 0; line < kLines; ++line)
            if (Text(grid, col, line).startsWith(QStringLiteral("MemRd")))
                lines.push_back(line);
        return lines;
    }
    // The frame's setup for the view, searching Command = MemRd.
    static bool SearchMemoryReads(CMainFrame* frame, CTraceView* view)
    {
        CSearchSetup* setup = frame->GetSearchSetup(view, true);
        if (!setup || !setup->GetPattern(0))
            return false;
        CSearchEventPattern* pattern = setup->GetPattern(0);
        for (int i = 0; i < pattern->GetFieldCount(); ++i)
            if (pattern->GetField(i)->GetName() == "Command")
                return pattern->GetField(i)->ParseText("MemRd") == 0;
        return false;
    }
    QString StatusMessage() const { return Frame()->GetStatusBar()->MessageText(); }

    grid::ErrorBeepHook previousHook_ = nullptr;
};

TEST_F(TraceSearchFeedback, AFindAtAnEndOfTheTraceSaysSoAndBeeps)
{
    CTraceView* view = OpenTrace(Trace(0, kLines, 0, 0), "ends.trc");
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(Frame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(SearchMemoryReads(frame, view));
    CTraceGrid* grid = view->GetGrid();
    CountBeeps();

    struct Case {
        const char* name;
        std::int32_t markerLine;
        QKeySequence key;
        const char* status;
    };
    const Case cases[] = {
        {"F3 on the last line", kLines - 1, QKeySequence(Qt::Key_F3), "Search reached the end of the trace"},
        {"Shift+F3 on the first line", 0, QKeySequence(Qt::SHIFT | Qt::Key_F3),
         "Search reached the beginning of the trace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->SetSearchParameters(0, 0, 0);
        grid->SetMarker(4, c.markerLine);   // X, the active marker
        const int beeps = g_beeps;
        ASSERT_TRUE(Press(view, c.key));
        EXPECT_EQ(StatusMessage().toStdString(), c.status);
        EXPECT_EQ(g_beeps, beeps + 1);
        EXPECT_EQ(view->GetSearchKind(), 0) << "nothing was searched";
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
    }

    // One line before the end the find still runs.
    const std::vector<std::int32_t> reads = MemoryReads(grid);
    ASSERT_GE(reads.size(), 2u);
    grid->SetMarker(4, reads.front() - 1);
    ASSERT_TRUE(Press(view, QKeySequence(Qt::Key_F3)));
    EXPECT_EQ(view->GetSearchKind(), 1);
    ASSERT_TRUE(WaitFor([&] { return !view->GetSearchResults().empty(); }));
    EXPECT_EQ(std::int32_t(view->GetSearchResults().front()), reads.front());
}

TEST_F(TraceSearchFeedback, AFindThatWrapsSaysItWentOnAtTheOtherEnd)
{
    CTraceView* view = OpenTrace(Trace(0, kLines, 0, 0), "wrap.trc");
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(Frame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(SearchMemoryReads(frame, view));
    CTraceGrid* grid = view->GetGrid();
    CountBeeps();
    Frame()->GetStatusBar()->SetMessageText(QString());
    // The last match: Shift+F3 from the last line (not itself a memory read).
    const std::vector<std::int32_t> reads = MemoryReads(grid);
    ASSERT_GE(reads.size(), 2u);
    ASSERT_NE(reads.back(), kLines - 1);
    grid->SetMarker(4, kLines - 1);
    ASSERT_TRUE(Press(view, QKeySequence(Qt::SHIFT | Qt::Key_F3)));
    ASSERT_TRUE(WaitFor([&] { return !view->GetSearchResults().empty(); }));
    const std::int32_t last = std::int32_t(view->GetSearchResults().front());
    ASSERT_GE(last, reads.back());
    EXPECT_TRUE(StatusMessage().isEmpty()) << StatusMessage().toStdString();
    EXPECT_EQ(g_beeps, 0);

    // From the last match on, with wrap-around, the find goes on at the beginning.
    frame->GetSearchSetup(view, false)->SetWrapAround(1);
    grid->SetMarker(4, last);
    view->SetSearchParameters(0, 0, 0);   // the sentinel below moves nothing
    view->ApplySearchResults({999999u}, -1);
    ASSERT_TRUE(Press(view, QKeySequence(Qt::Key_F3)));
    ASSERT_TRUE(WaitFor([&] { return view->GetSearchResults().front() != 999999u; }));
    const std::int32_t first = std::int32_t(view->GetSearchResults().front());
    EXPECT_LE(first, reads.front());
    EXPECT_EQ(StatusMessage().toStdString(), "Search passed the end of the trace and went on at its beginning");
    EXPECT_EQ(g_beeps, 1);

    // A find that does not wrap says nothing of the sort.
    Frame()->GetStatusBar()->SetMessageText(QString());
    grid->SetMarker(4, first);
    view->SetSearchParameters(0, 0, 0);
    view->ApplySearchResults({999999u}, -1);
    ASSERT_TRUE(Press(view, QKeySequence(Qt::Key_F3)));
    ASSERT_TRUE(WaitFor([&] { return view->GetSearchResults().front() != 999999u; }));
    EXPECT_GT(std::int32_t(view->GetSearchResults().front()), first);
    EXPECT_TRUE(StatusMessage().isEmpty()) << StatusMessage().toStdString();
    EXPECT_EQ(g_beeps, 1);
}

TEST_F(TraceSearchFeedback, ShowMatchesLeavesOnlyMatchesAndTheBarSaysAFilterIsActive)
{
    CTraceView* view = OpenTrace(Trace(0, kLines, 0, 0), "show.trc");
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(Frame());
    ASSERT_NE(frame, nullptr);
    CTraceGrid* grid = view->GetGrid();
    // Every group open, so that each line's own state shows.
    grid->Filters().collapse = false;
    grid->RefreshRows();
    for (std::int32_t line = 0; line < kLines; ++line)
        ASSERT_TRUE(grid->IsLineShown(line)) << line;
    const std::vector<std::int32_t> reads = MemoryReads(grid);
    ASSERT_GE(reads.size(), 2u);
    // Marker X (the sheet's default start) inside the trace, after a memory read.
    grid->SetMarker(4, reads[1]);
    EXPECT_FALSE(view->FilterIndicator()->isVisible());

    ASSERT_TRUE(Press(view, QKeySequence(Qt::CTRL | Qt::Key_F)));
    QPointer<CSearchPropSheet> sheet = frame->GetSearchSheet();
    ASSERT_TRUE(sheet);
    CSearchPropPg* page = sheet->FieldPage();
    CSearchSetup* setup = page->Grid()->GetSetup();
    ASSERT_NE(setup, nullptr);
    int command = -1;
    for (int c = 0; c < setup->GetPattern(0)->GetFieldCount(); ++c)
        if (setup->GetField(0, c)->GetName() == "Command")
            command = c;
    ASSERT_GE(command, 0);
    ASSERT_EQ(page->Grid()->ParseIntoCell(command, 0, "MemRd"), 0);
    for (std::int32_t row = 0; row < page->Grid()->GetNumberRows(); ++row)
        page->Grid()->SetRowChecked(row, row == 0);
    ASSERT_EQ(page->GetStartFrom(), 0) << "from marker X";
    ASSERT_FALSE(page->GetWrap());
    QPushButton* show = nullptr;
    QPushButton* reset = nullptr;
    for (QPushButton* b : page->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("&Show Matches"))
            show = b;
        if (b->text() == QStringLiteral("&Reset"))
            reset = b;
    }
    ASSERT_NE(show, nullptr);
    ASSERT_NE(reset, nullptr);
    view->ApplySearchResults({999999u}, -1);
    show->click();
    ASSERT_TRUE(WaitFor([&] { return view->GetSearchResults().front() != 999999u; }));
    // The matches hold every line that reads MemRd, before the marker too.
    const std::vector<std::uint32_t> found = view->GetSearchResults();
    for (std::int32_t line : reads)
        EXPECT_NE(std::find(found.begin(), found.end(), std::uint32_t(line)), found.end()) << line;
    // Before and after the marker: the matches and nothing else.
    for (std::int32_t line = 0; line < kLines; ++line) {
        const bool match = std::find(found.begin(), found.end(), std::uint32_t(line)) != found.end();
        EXPECT_EQ(grid->IsLineShown(line), match) << line;
    }
    EXPECT_TRUE(view->FilterIndicator()->isVisibleTo(view));
    EXPECT_EQ(view->FilterIndicator()->text(), QStringLiteral("Filter active: Show Matches"));
    EXPECT_GE(view->FilterIndicator()->width(),
              view->FilterIndicator()->fontMetrics().horizontalAdvance(view->FilterIndicator()->text()));

    reset->click();
    for (std::int32_t line = 0; line < kLines; ++line)
        EXPECT_TRUE(grid->IsLineShown(line)) << line;
    EXPECT_FALSE(view->FilterIndicator()->isVisibleTo(view));

    // The list's own filters show in the bar too.
    grid->ToggleFilter(TraceFilter::kIdle);
    EXPECT_EQ(view->FilterIndicator()->text(), QStringLiteral("Filter active: Filter Idle"));
    EXPECT_TRUE(view->FilterIndicator()->isVisibleTo(view));
    grid->ClearFilters();
    EXPECT_FALSE(view->FilterIndicator()->isVisibleTo(view));
    if (sheet)
        sheet->close();
}

} // namespace
