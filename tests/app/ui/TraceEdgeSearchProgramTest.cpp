// The program's edge search: the search model builds the patterns of a
// trace view's Next Edge, and the trace finds the next line whose selected
// field differs from the start line's.

#include "app/ui/TraceWindowFixture.h"

#include "resources/ResourceIds.h"

namespace {

class TraceEdgeSearchProgram : public qbtest::TraceWindowFixture {};

TEST_F(TraceEdgeSearchProgram, NextEdgeFindsTheFirstChangeOfTheSelectedField)
{
    CTraceView* view = OpenTrace(Trace(0, 200, 0, 0), "edge.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* grid = view->GetGrid();
    const CTraceFieldSet& set = grid->FieldSet(0);
    int col = -1;
    for (std::size_t i = 0; i < set.GetCount(); ++i)
        if (set.GetAt(i)->GetName() == "Command")
            col = static_cast<int>(i) + 1;
    ASSERT_GT(col, 0);
    grid->GotoCell(col, 5);
    QApplication::processEvents();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TRACE_NEXT_EDGE));
    // Only a built pattern block reaches the view's search parameters.
    ASSERT_EQ(view->GetSearchKind(), 5);
    const std::int64_t start = view->GetSearchStart();
    ASSERT_TRUE(WaitFor([&] { return !view->GetSearchResults().empty(); }));
    const std::int64_t found = view->GetSearchResults().front();
    // Brute force over the cell texts from the start line (the marker's line).
    const QString from = Text(grid, col, static_cast<std::int32_t>(start));
    std::int64_t expected = -1;
    for (std::int64_t line = start + 1; line < 200 && expected < 0; ++line)
        if (Text(grid, col, static_cast<std::int32_t>(line)) != from)
            expected = line;
    ASSERT_GE(expected, 0) << "the golden trace's Command never changes";
    EXPECT_EQ(found, expected);
}

} // namespace
