// The program's edge search: the search model builds the patterns of a
// trace view's Next Edge, and the trace finds the next line whose selected
// field differs from the start line's.

#include "app/ui/TraceWindowFixture.h"

#include "app/ui/FrameServices.h"
#include "app/ui/MainFrame.h"
#include "appbase/FrameServices.h"
#include "comm/Message.h"
#include "resources/ResourceIds.h"
#include "support/BoardRecord.h"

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

// The edge search asks the program for the board's search values: the
// instrument may search unless the board is the firmware simulator.
TEST_F(TraceEdgeSearchProgram, SearchValuesComeFromTheBoardRecord)
{
    struct Case {
        std::uint32_t capabilities;
        std::uint32_t clockPs;
        std::int32_t searchValue;
    };
    const Case cases[] = {
        {0, 30000, 0},
        {kHwCapBus64, 7500, 0},
        {kHwCapSimulator, 30000, -1},
        {kHwCapSimulator | kHwCapBus64, 2000000, -1},
    };
    for (const Case& c : cases) {
        HwInfo_T record = MakeInitialHwInfo();
        record.capabilityFlags = c.capabilities;
        record.clockPeriodPs = c.clockPs;
        const appbase::IFrameServices::TraceSearchHardware h = CFrameServices::TraceSearchHardwareOf(record);
        EXPECT_EQ(h.searchValue, c.searchValue) << c.capabilities;
        EXPECT_EQ(h.searchLimit, c.clockPs);
        EXPECT_EQ(h.setupValue, static_cast<std::int32_t>(c.capabilities));
    }
    // The program's services answer from the frame's board record.
    ASSERT_TRUE(Start({}));
    auto* frame = dynamic_cast<CMainFrame*>(Frame());
    ASSERT_NE(frame, nullptr);
    HwInfo_T board = qbtest::SimulatorBoardRecord(4);
    board.clockPeriodPs = 4000;
    SendBoardRecord(board);
    HwInfo_T held{};
    frame->GetHwInfo(held);
    ASSERT_EQ(held.clockPeriodPs, 4000u);
    const appbase::IFrameServices::TraceSearchHardware h = appbase::FrameServices().GetTraceSearchHardware();
    EXPECT_EQ(h.searchValue, -1);
    EXPECT_EQ(h.searchLimit, 4000u);
    EXPECT_EQ(h.setupValue, static_cast<std::int32_t>(kHwCapSimulator));
}

} // namespace
