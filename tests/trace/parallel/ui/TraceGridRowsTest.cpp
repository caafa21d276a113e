// The list view's rows in the real trace view: the rows the grid shows for
// collapsed groups, opened groups and the idle and wait filters are the
// visibility rules' rows for the trace's own tables, and the grid's row sums
// agree; the data source's group look-ups read the trace's group table.

#include "platform/MessageBus.h"
#include "platform/SettingsStore.h"
#include "resources/ResourceIds.h"
#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "trace/TraceCacheFiles.h"
#include "trace/parallel/TraceRowVisibility.h"
#include "trace/parallel/ui/CTraceDataSource.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "trace/parallel/ui/CTraceView.h"
#include "uikit/DocTemplate.h"
#include "uikit/MessageBox.h"
#include "uikit/MessagePump.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Table entries (first sample, count, ...) as runs.
template <std::size_t N>
std::vector<CTraceRun> RunsOf(const std::vector<std::array<std::uint32_t, N>>& entries)
{
    std::vector<CTraceRun> out;
    // A table entry may carry more words than a run holds: a group entry has three (first line,
    // count, size), and the third is dropped here because the visibility rules need just the
    // range.
    for (const auto& e : entries)
        out.push_back({e[0], e[1]});
    return out;
}

// Opens one golden trace per test in a real view. The view is a plain pointer that TearDown
// deletes, so a test may call Open once; a second call would overwrite the pointer and lose the
// first view. The golden trace is kept as the reference both tests compare the grid and the data
// source with.
struct TraceGridRows : ::testing::Test {
    std::string folder;
    std::unique_ptr<uikit::MessagePump> pump;
    std::unique_ptr<uikit::DocTemplate> tmpl;
    CTraceView* view = nullptr;
    qbtest::GoldenTrace trace;

    void SetUp() override
    {
        qbtest::RegisterBusModels();
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
        // string literal. On failure it returns null, the folder stays empty and the assert ends
        // the set-up before files are written.
        char pattern[] = "/tmp/qb-tracerows-XXXXXX";
        folder = ::mkdtemp(pattern) ? std::string(pattern) + "/" : std::string();
        ASSERT_FALSE(folder.empty());
        tracefiles::SetTempFolder(folder);
        plat::SettingsStore::SetUserPathForTesting(folder + "settings.reg");
        pump = std::make_unique<uikit::MessagePump>(plat::MessageBus::Main());
        // No message box is expected in these tests, so one counts as a failure. Answering it with
        // IDOK lets the test run on instead of waiting for a user.
        uikit::SetMessageBoxResponder([](const uikit::MessageBoxRequest& r) {
            ADD_FAILURE() << "message box: " << r.text;
            return uikit::IDOK;
        });
        tmpl = std::make_unique<uikit::DocTemplate>(
            res::IDR_TRACE, [] { return std::make_unique<CTraceDoc>(); },
            [](uikit::Document* d) -> uikit::View* { return new CTraceView(d); });
    }
    void TearDown() override
    {
        // The view goes before the template through which its document was opened. If Open gave up
        // early the pointer is still null, and deleting null does nothing.
        delete view;
        tmpl.reset();
        // Qt does not deliver deferred deletions from a plain processEvents call outside an event
        // loop, so they are sent explicitly, while the message pump still exists.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        pump.reset();
        uikit::SetMessageBoxResponder({});
        tracefiles::SetTempFolder({});
        // With an error code remove_all reports a failure without throwing, so a leftover file
        // cannot end the test run from TearDown.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    static bool WaitFor(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The condition is looked at before the deadline, so one that already holds returns true
        // at once. Between looks the events are pumped, because the view finishes its work through
        // them and a plain sleep would never see it done.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            qbtest::PumpEvents(20);
        }
        return true;
    }
    // Opens a PCI trace into a document and a shown view; its grid once initialised.
    CTraceGrid* Open(std::uint32_t samples)
    {
        trace = qbtest::MakeGoldenTrace(0, samples);
        const std::string path = folder + "rows.trc";
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenFileBytes(trace)));
        auto* doc = dynamic_cast<CTraceDoc*>(tmpl->OpenDocumentFile(path, false));
        if (!doc)
            return nullptr;
        // Stored in the fixture before the wait below, so that TearDown deletes the view even when
        // it never becomes initialised and Open returns null.
        view = new CTraceView(doc);
        view->resize(900, 600);
        view->OnInitialUpdate();
        view->show();
        if (!WaitFor([this] { return view->IsInitialised(); }))
            return nullptr;
        return view->GetGrid();
    }
    // The rows the rules give for the golden trace's own tables.
    std::vector<bool> Expected(CTraceGrid* grid) const
    {
        // These run lists are passed on by address and must live until the rules have been
        // applied. The tables come from the golden trace, while filters, exceptions and search
        // state are read from the grid at the moment of the call; call this after the last change
        // to the grid, or the two sides describe different states.
        const std::vector<CTraceRun> groups = RunsOf(trace.headerData);
        const std::vector<CTraceRun> idle = RunsOf(trace.idle);
        const std::vector<CTraceRun> wait = RunsOf(trace.wait);
        CTraceVisibilityInput in;
        in.firstSample = trace.firstSaved;
        in.lineCount = grid->GetNumberRows();
        in.filters = grid->Filters();
        in.groups = &groups;
        in.idle = &idle;
        in.wait = &wait;
        in.exceptions = &grid->Exceptions();
        in.search = &grid->Search();
        CTraceRowFlags flags(in.lineCount);
        ApplyTraceRowVisibility(in, flags);
        return flags.Shown();
    }
};

TEST_F(TraceGridRows, TheListViewShowsTheRulesRowsForGroupsAndFilters)
{
    CTraceGrid* grid = Open(300);
    ASSERT_NE(grid, nullptr);
    ASSERT_FALSE(grid->IsWaveformView());
    ASSERT_EQ(grid->GetNumberRows(), 300);
    struct Case {
        const char* name;
        bool collapse;
        bool idle, wait, idleAndWait;
        std::int32_t openGroup;   // first line of a group opened against the setting, -1 none
    };
    const Case cases[] = {
        {"collapsed", true, false, false, false, -1},
        {"collapsed, one group open, idle hidden", true, true, false, false, 8},
        {"collapsed, one group open, wait hidden", true, false, true, false, 20},
        {"expanded", false, false, false, false, -1},
        {"expanded, one group closed, wait hidden", false, false, true, false, 40},
        {"expanded, idle and wait hidden", false, false, false, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each branch calls the opposite setting first, so the second call is a real change
        // whatever the preceding case left behind.
        if (c.collapse)
            grid->ExpandAll(), grid->CollapseAll();
        else
            grid->CollapseAll(), grid->ExpandAll();
        ASSERT_EQ(grid->Filters().collapse, c.collapse);
        // ToggleFilter flips a filter, so a filter left on by the preceding case would be switched
        // off by the calls below. Clearing first makes each toggle mean "on".
        grid->ClearFilters();
        if (c.idle)
            grid->ToggleFilter(TraceFilter::kIdle);
        if (c.wait)
            grid->ToggleFilter(TraceFilter::kWait);
        if (c.idleAndWait)
            grid->ToggleFilter(TraceFilter::kIdleAndWait);
        if (c.openGroup >= 0) {
            grid->SetGroupState(c.openGroup, 4, c.collapse);
            grid->RefreshRows();
        }
        const std::vector<bool> expected = Expected(grid);
        // Counted from the expected rows and not from the grid, so the sums checked after the loop
        // are held against the rules as well.
        std::int32_t shown = 0;
        for (std::int32_t line = 0; line < 300; ++line) {
            EXPECT_EQ(grid->IsLineShown(line), expected[static_cast<std::size_t>(line)]) << "line " << line;
            shown += expected[static_cast<std::size_t>(line)] ? 1 : 0;
        }
        // The sums the scrolling reads agree with the rows.
        EXPECT_EQ(grid->RowAxis().ShownCount(), shown);
        // The product is formed in 64 bits. With a line height of 20, for example, 300 shown rows
        // must give a total of 6000.
        EXPECT_EQ(grid->RowAxis().Total(), std::int64_t(shown) * grid->LineHeight());
    }
}

TEST_F(TraceGridRows, GroupLookUpsReadTheTracesGroupTable)
{
    CTraceGrid* grid = Open(50);
    ASSERT_NE(grid, nullptr);
    CTraceDataSource& source = view->GetDataSource();
    ASSERT_EQ(source.GetGroupCount(), trace.headerData.size());
    std::vector<CTraceRun> runs;
    // The runs are collected in the order they are visited and compared by index below, so this
    // also checks that the visit follows the table's order.
    source.ForEachGroupRun([&runs](const CTraceRun& r) { runs.push_back(r); });
    ASSERT_EQ(runs.size(), trace.headerData.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].first, trace.headerData[i][0]) << i;
        EXPECT_EQ(runs[i].count, trace.headerData[i][1]) << i;
    }
    for (std::int64_t line = -1; line <= 50; ++line) {
        SCOPED_TRACE(line);
        // A plain scan of the golden table serves as the reference for the look-up. The end of a
        // group is added up in 64 bits, and line -1 compares as a negative number, so neither can
        // wrap round.
        const std::array<std::uint32_t, 3>* in = nullptr;
        for (const auto& g : trace.headerData)
            if (line >= g[0] && line < std::int64_t(g[0]) + g[1])
                in = &g;
        const CTraceGroupHit hit = source.FindGroup(line);
        ASSERT_EQ(hit.found, in != nullptr);
        if (in) {
            EXPECT_EQ(hit.firstLine, (*in)[0]);
            EXPECT_EQ(hit.count, (*in)[1]);
            EXPECT_EQ(hit.size, (*in)[2]);
            EXPECT_EQ(source.GetGroupInfo(line).found, line == (*in)[0]);
        }
    }
}

} // namespace
