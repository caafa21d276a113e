// The frame's Next Match (F3) of a parallel-bus trace view: without a
// search setup the frame says so; with one, the trace searches from the
// active marker and the view goes to the first line that matches.

#include "app/ui/TraceWindowFixture.h"

#include "app/ui/MainFrame.h"
#include "search/CSearchEventPattern.h"
#include "model/CSearchField.h"
#include "search/CSearchSetup.h"

#include <QShortcut>

namespace {

// The single test first runs the search command with no setup, then builds a setup whose pattern
// holds one Command value, and compares what the view finds with a plain scan of the grid's text.
// The order matters: the message must be provoked before GetSearchSetup is called with true,
// because that call leaves a setup behind.
class TraceNextMatch : public qbtest::TraceWindowFixture {
protected:
    static bool Press(CTraceView* view, QKeySequence key)
    {
        // Raises the shortcut's signal directly, so the test needs no keyboard focus; a disabled
        // or absent shortcut gives false.
        for (QShortcut* s : view->findChildren<QShortcut*>())
            if (s->key() == key && s->isEnabled())
                return QMetaObject::invokeMethod(s, "activated");
        return false;
    }
};

TEST_F(TraceNextMatch, NoSetupThenTheFirstMatchAfterTheMarker)
{
    CTraceView* view = OpenTrace(Trace(0, 200, 0, 0), "next.trc");
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(Frame());
    ASSERT_NE(frame, nullptr);
    // The command counts as executed even though it only shows the message.
    ASSERT_TRUE(Frame()->ExecuteCommand(res::Id(34037)));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No Search Pattern Defined!");
    EXPECT_EQ(boxes[0].caption, "Search");
    EXPECT_EQ(boxes[0].type, unsigned(uikit::MB_OK | uikit::MB_ICONINFORMATION));
    EXPECT_EQ(frame->GetSearchSetupCount(), 0);

    CSearchSetup* setup = frame->GetSearchSetup(view, true);
    ASSERT_NE(setup, nullptr);
    // Asking again must hand back the same setup, so the count stays at 1.
    EXPECT_EQ(frame->GetSearchSetup(view, true), setup);
    EXPECT_EQ(frame->GetSearchSetupCount(), 1);
    CTraceGrid* grid = view->GetGrid();
    const CTraceFieldSet& set = grid->FieldSet(0);
    // Field i is read from grid column i + 1, so field 2 is in column 3; -1 remains if there is no
    // such field.
    int col = -1;
    for (std::size_t i = 0; i < set.GetCount(); ++i)
        if (set.GetAt(i)->GetName() == "Command")
            col = static_cast<int>(i) + 1;
    ASSERT_GT(col, 0);
    CSearchEventPattern* pattern = setup->GetPattern(0);
    ASSERT_NE(pattern, nullptr);
    CSearchField* command = nullptr;
    for (int i = 0; i < pattern->GetFieldCount(); ++i)
        if (pattern->GetField(i)->GetName() == "Command")
            command = pattern->GetField(i);
    ASSERT_NE(command, nullptr);
    // The command of a line well after the marker's line.
    const std::int64_t marker = grid->Markers().Get(4).line;
    const QString wanted = Text(grid, col, static_cast<std::int32_t>(marker + 20));
    ASSERT_EQ(command->ParseText(wanted.toStdString()), 0) << wanted.toStdString();
    std::int64_t expected = -1;
    // The wanted command may also occur sooner than 20 lines on, so the nearest line counts: with
    // the marker at 100 the scan starts at 101 and ends at 120 at the latest.
    for (std::int64_t line = marker + 1; line < 200 && expected < 0; ++line)
        if (Text(grid, col, static_cast<std::int32_t>(line)) == wanted)
            expected = line;
    ASSERT_GE(expected, 0);

    ASSERT_TRUE(Press(view, QKeySequence(Qt::Key_F3)));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(view->GetSearchKind(), 1);
    EXPECT_EQ(view->GetSearchStart(), marker + 1);
    // The results are waited for with the event loop running, while the kind and start are already
    // set when the key press returns.
    ASSERT_TRUE(WaitFor([&] { return !view->GetSearchResults().empty(); }));
    EXPECT_EQ(std::int64_t(view->GetSearchResults().front()), expected);

    // Shift+F3 searches up from the line before the (moved) marker.
    const std::int64_t now = grid->Markers().Get(4).line;
    ASSERT_TRUE(Press(view, QKeySequence(Qt::SHIFT | Qt::Key_F3)));
    EXPECT_EQ(view->GetSearchKind(), 1);
    EXPECT_EQ(view->GetSearchStart(), now - 1);
    // Still the one box from the start: neither key press reported a missing pattern.
    EXPECT_EQ(boxes.size(), 1u);
}

} // namespace
