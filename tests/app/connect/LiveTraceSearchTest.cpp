// F3 on a live trace: after a capture on the 25x simulator (Run, Halt and
// Show) the frame's Next Match searches the downloaded trace on the host,
// since the simulator's board record sets capability bit 31; no search
// command goes to the instrument.
#include "SimulatorSessionFixture.h"

#include "comm/HwInfo.h"
#include "comm/Message.h"
#include "resources/ResourceIds.h"
#include "search/CSearchEventPattern.h"
#include "model/CSearchField.h"
#include "search/CSearchSetup.h"
#include "trace/parallel/TraceFieldSet.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "trace/parallel/ui/CTraceView.h"
#include "uikit/DocTemplate.h"
#include "uikit/GridCell.h"

#include <QShortcut>

namespace {

class LiveTraceSearch : public qbtest::SimulatorSessionFixture {
protected:
    static QString Text(CTraceGrid* g, int col, std::int32_t row)
    {
        uikit::GridCell cell;
        g->GetCell(col, row, &cell);
        return cell.GetText();
    }
    static bool Press(CTraceView* view, QKeySequence key)
    {
        for (QShortcut* s : view->findChildren<QShortcut*>())
            if (s->key() == key && s->isEnabled())
                return QMetaObject::invokeMethod(s, "activated");
        return false;
    }
};

TEST_F(LiveTraceSearch, F3AfterACaptureSearchesTheDownloadedTraceOnTheHost)
{
    ASSERT_TRUE(StartConnected()) << Log();
    HwInfo_T board{};
    Frame()->GetHwInfo(board);
    ASSERT_NE(board.capabilityFlags & kHwCapSimulator, 0u) << "the simulator's board record sets bit 31";
    Frame()->UpdateCommandUI();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_RUN_ANALYZER)) << Frame()->DisabledReason(res::ID_RUN_ANALYZER);
    ASSERT_TRUE(WaitFor([this] { return Log().find("Trace loaded") != std::string::npos; })) << Log();
    const auto& docs = app->GetDocTemplate(res::IDR_TRACE)->Documents();
    ASSERT_EQ(docs.size(), 1u);
    auto* doc = dynamic_cast<CTraceDoc*>(docs[0].get());
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->Views().empty());
    auto* view = dynamic_cast<CTraceView*>(doc->Views()[0]);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([view] { return view->IsInitialised(); }));
    ASSERT_TRUE(doc->GetTrace().IsComplete());

    // Command of the search setup = the command shown some lines past marker X.
    CSearchSetup* setup = Frame()->GetSearchSetup(view, true);
    ASSERT_NE(setup, nullptr);
    CTraceGrid* grid = view->GetGrid();
    const CTraceFieldSet& set = grid->FieldSet(0);
    int col = -1;
    for (std::size_t i = 0; i < set.GetCount(); ++i)
        if (set.GetAt(i)->GetName() == "Command")
            col = static_cast<int>(i) + 1;
    ASSERT_GT(col, 0);
    CSearchField* command = nullptr;
    CSearchEventPattern* pattern = setup->GetPattern(0);
    ASSERT_NE(pattern, nullptr);
    for (int i = 0; i < pattern->GetFieldCount(); ++i)
        if (pattern->GetField(i)->GetName() == "Command")
            command = pattern->GetField(i);
    ASSERT_NE(command, nullptr);
    const std::int32_t rows = grid->GetNumberRows();
    const std::int64_t marker = grid->Markers().Get(4).line;
    ASSERT_LT(marker + 1, rows);
    // The first line past the marker whose command parses; its first
    // occurrence after the marker by brute force over the cell texts.
    QString wanted;
    for (std::int32_t line = std::int32_t(marker) + 1; line < rows && wanted.isEmpty(); ++line) {
        const QString text = Text(grid, col, line);
        if (!text.isEmpty() && !text.contains('.') && command->ParseText(text.toStdString()) == 0)
            wanted = text;
    }
    ASSERT_FALSE(wanted.isEmpty()) << "a command after marker X";
    std::int64_t expected = -1;
    for (std::int64_t line = marker + 1; line < rows && expected < 0; ++line)
        if (Text(grid, col, std::int32_t(line)) == wanted)
            expected = line;
    ASSERT_GE(expected, 0);

    // Every command sent from here on.
    std::vector<std::uint16_t> commands;
    Frame()->SetSendObserver([&commands](const CMessage& m) { commands.push_back(m.GetCommand()); });
    ASSERT_TRUE(Press(view, QKeySequence(Qt::Key_F3)));
    EXPECT_EQ(view->GetSearchKind(), 1);
    EXPECT_EQ(view->GetSearchStart(), marker + 1);
    ASSERT_TRUE(WaitFor([view] { return !view->GetSearchResults().empty(); }));
    EXPECT_EQ(std::int64_t(view->GetSearchResults().front()), expected) << wanted.toStdString();
    for (std::uint16_t c : commands)
        EXPECT_TRUE(c != 306 && c != 307) << "search command " << c << " went to the instrument";
    Frame()->SetSendObserver({});
}

} // namespace
