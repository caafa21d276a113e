// A live trace uploaded by a scripted instrument whose board record lacks
// the firmware simulator's capability bit 31: the sheet's Find goes to the
// instrument as 306 with the search block, Mark All as 307, F3 without the
// sheet as 306, and the view's Next Edge as 308.

#include "app/ui/TraceWindowFixture.h"

#include "app/ui/MainFrame.h"
#include "app/ui/MainFrameTestPeer.h"
#include "comm/Message.h"
#include "resources/ResourceIds.h"
#include "search/CSearchSetup.h"
#include "search/SearchRequest.h"
#include "search/ui/CSearchGrid.h"
#include "search/ui/CSearchPropSheet.h"
#include "support/BoardRecord.h"
#include "trace/TraceDownloadSupport.h"

#include <QPointer>
#include <QPushButton>
#include <QShortcut>

#include <set>

namespace {

using namespace tracetest;

// Uploads a scripted trace into a real trace window, then records what the frame sends and checks
// the command behind each search action. Upload plays the instrument: it feeds reply messages
// straight into the trace and answers block requests until the view is initialised. It must run
// before the send observer is set, because sent should hold only what the searches send. The board
// record is changed between steps through the test peer, so one window shows both the instrument's
// and the simulator's way of searching.
class TraceSearchInstrument : public qbtest::TraceWindowFixture {
protected:
    struct Sent {
        std::uint16_t command;
        std::vector<std::uint8_t> payload;
    };
    CTraceView* Upload(RecordingSender& sender)
    {
        ScriptedTrace script;
        script.length = 40;
        script.trigger = 20;
        script.samplingMode = 1;
        CTraceDoc* doc = CTraceDoc::OpenForDownload(*app->GetDocTemplate(res::IDR_TRACE));
        if (!doc || doc->Views().empty())
            return nullptr;
        auto* view = dynamic_cast<CTraceView*>(doc->Views()[0]);
        sender.Reset();
        if (!view || !doc->GetTrace().OpenCacheFile(&sender))
            return nullptr;
        const auto send = [&](std::uint16_t command, const std::vector<std::uint8_t>& payload) {
            doc->GetTrace().OnDeviceMessage(Reply(command, payload));
        };
        send(HOST_CMD_TRACE_301, script.Header());
        send(HOST_CMD_TRACE_302, ScriptedTrace::Table({{0, 1}, {10, 2}}));
        send(HOST_CMD_TRACE_303, ScriptedTrace::Table({{5, 2}}));
        send(HOST_CMD_TRACE_304, ScriptedTrace::Table({{20, 1}}));
        // The wait runs this check repeatedly and rescans all recorded requests, so the set of
        // start words makes sure each block is answered only once.
        std::set<std::uint32_t> answered;
        const bool done = WaitFor([&] {
            // The block's second word is clipped to the last line: with length 40, a request up to
            // 100 is answered up to 39.
            for (const Request& r : sender.Requests())
                if (r.command == HOST_CMD_TRACE_305 && answered.insert(r.Word(0)).second)
                    send(HOST_CMD_TRACE_305, script.Block(r.Word(0), std::min(r.Word(1), script.length - 1)));
            // A failed upload ends the wait too, so the caller gets a null view instead of running
            // into the timeout.
            return view->IsInitialised() || doc->GetTrace().IsFailed();
        });
        return done && view->IsInitialised() ? view : nullptr;
    }
    static bool Press(CTraceView* view, QKeySequence key)
    {
        // The shortcut's signal is raised directly, so the window needs no keyboard focus. A
        // disabled or missing shortcut gives false, which callers assert on.
        for (QShortcut* s : view->findChildren<QShortcut*>())
            if (s->key() == key && s->isEnabled())
                return QMetaObject::invokeMethod(s, "activated");
        return false;
    }
    std::vector<Sent> sent;
};

TEST_F(TraceSearchInstrument, WithoutBit31TheSearchesGoToTheInstrument)
{
    ASSERT_TRUE(Start({}));
    auto* frame = dynamic_cast<CMainFrame*>(Frame());
    ASSERT_NE(frame, nullptr);
    // A connected PCI board that is no firmware simulator.
    CMainFrameTestPeer peer(*frame);
    HwInfo_T board = qbtest::BoardRecord(
        {.kind = kHwInfoKind, .product = kProductPci, .bus = 0, .capabilities = 0, .fpgasLoaded = true});
    board.clockPeriodPs = 30000;
    peer.SetHwInfo(board);
    peer.SetConnectionState(1);
    RecordingSender sender;
    CTraceView* view = Upload(sender);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(dynamic_cast<CTraceDoc*>(view->GetDocument())->GetTrace().GetCacheState(), 0);
    frame->SetSendObserver([this](const CMessage& m) {
        const std::uint8_t* data = m.GetPayload();
        // The payload is copied because the entry is read after the observer returns. A message
        // without payload is stored as an empty vector.
        sent.push_back({m.GetCommand(), data ? std::vector<std::uint8_t>(data, data + m.GetPayloadLength()) : std::vector<std::uint8_t>()});
    });

    ASSERT_TRUE(Press(view, QKeySequence(Qt::CTRL | Qt::Key_F)));
    QPointer<CSearchPropSheet> sheet = frame->GetSearchSheet();
    ASSERT_TRUE(sheet);
    CSearchGrid* grid = sheet->FieldPage()->Grid();
    CSearchSetup* setup = grid->GetSetup();
    ASSERT_NE(setup, nullptr);
    // Only row 0 stays checked, which is why the pattern count word below must be 1.
    for (std::int32_t row = 0; row < grid->GetNumberRows(); ++row)
        grid->SetRowChecked(row, row == 0);
    struct Step {
        const char* button;
        std::uint16_t command;
    };
    for (const Step& step : {Step{"&Find", 306}, Step{"&Mark All", 307}}) {
        SCOPED_TRACE(step.button);
        sent.clear();
        for (QPushButton* b : sheet->FieldPage()->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(step.button))
                b->click();
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].command, step.command);
        // Stops at a payload that is too short, before any words are read from it.
        ASSERT_GE(sent[0].payload.size(), searchrequest::kOffHeaderWords);
        // The expected block is built again from the setup. Start, wrap, direction and pattern
        // count are copied over from the sent block, so this comparison covers the rest of the
        // bytes; the pattern count gets its own check below.
        EXPECT_EQ(sent[0].payload, [&] {
            std::vector<std::uint8_t> block = setup->BuildSearchPatterns(false);
            for (std::size_t offset : {searchrequest::kOffStart, searchrequest::kOffWrap,
                                       searchrequest::kOffDirection, searchrequest::kOffPatternCount})
                searchrequest::WriteWord(block, offset, searchrequest::ReadWord(sent[0].payload, offset));
            return block;
        }()) << "the instrument form of the setup's block";
        EXPECT_EQ(searchrequest::ReadWord(sent[0].payload, searchrequest::kOffPatternCount), 1u);
    }
    // The firmware simulator (bit 31): the trace searches itself.
    board.capabilityFlags = kHwCapSimulator;
    peer.SetHwInfo(board);
    sent.clear();
    for (QPushButton* b : sheet->FieldPage()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Find"))
            b->click();
    EXPECT_TRUE(sent.empty());
    // The simulator bit is taken off again, otherwise the searches below would send nothing.
    board.capabilityFlags = 0;
    peer.SetHwInfo(board);
    sheet->close();
    // The sheet has to be gone before the next search, which is meant to run without it.
    QApplication::processEvents();
    ASSERT_EQ(frame->GetSearchSheet(), nullptr);

    // Next Match (F3's command) without the sheet: 306 too.
    sent.clear();
    frame->SearchTrace(view, false);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
    EXPECT_EQ(frame->GetSearchSheet(), nullptr);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 306);

    // The view's Next Edge asks the program's board values: 308.
    sent.clear();
    view->GetGrid()->GotoCell(1, 5);
    QApplication::processEvents();
    view->SearchEdge(0);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 308);
    peer.SetConnectionState(0);
}

} // namespace
