// A further window on a serial trace (Window > New Window), wired: it
// shows the packet display at the first window's X, Y and Z markers,
// current row and top row, taken over as packets from whichever display
// the first window shows; activating a window makes it the search target
// and puts the saving note back on its title; the first showing loads the
// bookmarks of the display's set and leaves a default template alone for a
// trace from a file; an upload from scripted replies takes the default
// template at its first showing.

#include "app/ui/AppFixture.h"
#include "../../trace/serial/SerialUploadSupport.h"

#include "appbase/FrameServices.h"
#include "grid/CPCGridInfo.h"
#include "model/CModelDefinition.h"
#include "platform/Files.h"
#include "setup/analyzer/CSetup.h"
#include "trace/TraceTemplateFile.h"
#include "trace/serial/SerialGridRules.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/serial/CSerialTraceCloseRules.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "uikit/GridCell.h"
#include "uikit/MdiChildFrame.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>

#include <array>
#include <map>
#include <set>

namespace {

class SerialFurtherView : public qbtest::AppFixture {
protected:
    void TearDown() override
    {
        if (app)
            for (CSerialTraceDoc* doc : SerialDocs())
                doc->OnCloseDocument();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        AppFixture::TearDown();
    }
    tracetest::RecordingSender sender;   // outlives the documents (closed in TearDown)
    std::vector<CSerialTraceDoc*> SerialDocs() const { return DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE); }
    // The golden trace, or a trace of MWr TLPs of that many packets.
    CSerialTraceView* OpenGolden(const std::string& name, std::uint32_t bigPackets = 0)
    {
        qbtest::RegisterBusModels();
        const std::string path = env.Path(name);
        if (bigPackets)
            EXPECT_TRUE(qbtest::WriteBigSerialTraceFile(path, bigPackets, 1024, true));
        else
            EXPECT_TRUE(
                qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(qbtest::MakeGoldenSerialTrace(30))));
        if (!Start({}) || !OpenByFileMenu(path) || SerialDocs().size() != 1)
            return nullptr;
        CSerialTraceView* view = SerialDocs()[0]->GetSerialTraceView();
        return view && WaitFor([&] { return view->AreDisplaysReady(); }) ? view : nullptr;
    }
    static bool Built(CSerialTraceView* v)
    {
        return WaitFor([v] { return !v->GetPacketCtrl()->IsBuilding() && v->GetPacketCtrl()->GetRowCount() > 0; });
    }
    // Window > New Window on the active window's document.
    CSerialTraceView* NewWindow(CSerialTraceView* of)
    {
        Frame()->MdiArea()->setActiveSubWindow(uikit::MdiChildFrame::FrameOf(of));
        const std::size_t before = of->GetDocument()->Views().size();
        if (!Frame()->ExecuteCommand(res::ID_WINDOW_NEW) || of->GetDocument()->Views().size() != before + 1)
            return nullptr;
        auto* view = dynamic_cast<CSerialTraceView*>(of->GetDocument()->Views().back());
        return view && WaitFor([&] { return view->AreDisplaysReady(); }) && Built(view) ? view : nullptr;
    }
};

TEST_F(SerialFurtherView, ANewWindowShowsThePacketDisplayAtTheFirstWindowsPackets)
{
    CSerialTraceView* a = OpenGolden("further.str", 3000);
    ASSERT_NE(a, nullptr);
    // The first window in the data display, then in the packet display: the
    // markers (X, Y, Z), the current row and the top row cross as packets.
    struct Case {
        int display;
        std::array<std::int32_t, 3> markerRows;   // X, Y, Z (-1 unset)
        std::int32_t current, top;
    };
    const Case cases[] = {
        {CSerialTraceView::kDataView, {10, 5, -1}, 400, 0},
        {CSerialTraceView::kPacketView, {50, -1, 20}, 70, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        if (a->GetViewType() != c.display) {
            ASSERT_TRUE(Frame()->ExecuteCommand(CSerialTraceView::kPacketDisplayCommand));
        }
        std::array<std::int64_t, 3> markerPackets{};
        std::int64_t currentPacket = -1, topPacket = -1;
        if (c.display == CSerialTraceView::kDataView) {
            CSerialTraceGrid* grid = a->GetGrid();
            ASSERT_GE(grid->GetNumberRows(), 1000);
            grid->GotoRow(c.current);   // (the active marker follows; then the markers are set)
            for (int k = 0; k < 3; ++k) {
                grid->SetMarker(4 - k, c.markerRows[k]);
                markerPackets[k] = c.markerRows[k] < 0 ? -1 : a->GetGridSource()->RowToPacketIndex(c.markerRows[k]);
            }
            currentPacket = a->GetGridSource()->RowToPacketIndex(c.current);
            ASSERT_GT(grid->GetTopRow(), 0);
            topPacket = a->GetGridSource()->RowToPacketIndex(grid->GetTopRow());
        } else {
            ASSERT_TRUE(Built(a));
            CTracePacketCtrl* ctrl = a->GetPacketCtrl();
            ASSERT_GT(ctrl->GetRowCount(), 1000);
            ctrl->MoveToRow(c.current);
            for (int k = 0; k < 3; ++k) {
                ctrl->SetMarker(4 - k, c.markerRows[k]);
                markerPackets[k] = c.markerRows[k] < 0 ? -1 : ctrl->RowToPacketIndex(c.markerRows[k]);
            }
            ctrl->SetFirstRow(c.top);
            ASSERT_EQ(ctrl->Info()->firstRow, c.top);
            currentPacket = ctrl->RowToPacketIndex(c.current);
            topPacket = ctrl->RowToPacketIndex(c.top);
        }
        ASSERT_GE(currentPacket, 0);
        CSerialTraceView* b = NewWindow(a);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetViewType(), CSerialTraceView::kPacketView);
        CTracePacketCtrl* got = b->GetPacketCtrl();
        for (int k = 0; k < 3; ++k) {
            const std::int32_t row = got->GetMarkerRow(4 - k);
            EXPECT_EQ(row < 0 ? -1 : got->RowToPacketIndex(row), markerPackets[k]) << "marker " << char('X' + k);
        }
        EXPECT_EQ(got->RowToPacketIndex(got->Info()->currentRow), currentPacket);
        EXPECT_EQ(got->RowToPacketIndex(got->Info()->firstRow), topPacket);
        // The first window was not moved by the second.
        if (c.display == CSerialTraceView::kDataView)
            EXPECT_EQ(a->GetGridSource()->RowToPacketIndex(a->GetGrid()->GetCurrentRow()), currentPacket);
        else
            EXPECT_EQ(a->GetPacketCtrl()->GetCurrentPacket(), currentPacket);
        uikit::MdiChildFrame::FrameOf(b)->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(WaitFor([&] { return a->GetDocument()->Views().size() == 1; }));
    }
}

TEST_F(SerialFurtherView, AnActivatedWindowIsTheSearchTargetAndKeepsTheSavingNote)
{
    CSerialTraceView* a = OpenGolden("active.str");
    ASSERT_NE(a, nullptr);
    CSerialTraceView* b = NewWindow(a);
    ASSERT_NE(b, nullptr);
    QMdiArea* area = Frame()->MdiArea();
    uikit::MdiChildFrame* frameA = uikit::MdiChildFrame::FrameOf(a);
    uikit::MdiChildFrame* frameB = uikit::MdiChildFrame::FrameOf(b);
    Frame()->activateWindow();
    area->setActiveSubWindow(frameA);
    EXPECT_TRUE(WaitFor([&] { return appbase::FrameServices().GetActivatedSearchView() == a; }));
    EXPECT_TRUE(a->IsFrameActive());
    area->setActiveSubWindow(frameB);
    EXPECT_TRUE(WaitFor([&] { return appbase::FrameServices().GetActivatedSearchView() == b; }));
    EXPECT_FALSE(a->IsFrameActive());
    EXPECT_TRUE(WaitFor([&] { return b->GetPacketCtrl()->hasFocus(); })) << "the active display takes the focus";
    // Deactivation withdraws the view.
    b->OnActivateView(false);
    EXPECT_EQ(appbase::FrameServices().GetActivatedSearchView(), nullptr);
    // While saving, activation puts the note back, once.
    a->SetSaveInProgress(true);
    const QString note = QString::fromLatin1(CSerialTraceCloseRules::kSaveWaitNote);
    ASSERT_TRUE(frameA->windowTitle().endsWith(note));
    frameA->setWindowTitle(frameA->windowTitle().left(frameA->windowTitle().indexOf(note)));
    area->setActiveSubWindow(frameA);
    ASSERT_TRUE(WaitFor([&] { return appbase::FrameServices().GetActivatedSearchView() == a; }));
    EXPECT_EQ(frameA->windowTitle().count(note.trimmed()), 1) << frameA->windowTitle().toStdString();
    a->OnActivateView(true);
    EXPECT_EQ(frameA->windowTitle().count(note.trimmed()), 1) << frameA->windowTitle().toStdString();
    a->SetSaveInProgress(false);
}

TEST_F(SerialFurtherView, TheFirstShowingLoadsTheBookmarksOfTheDisplaysSet)
{
    CSerialTraceView* a = OpenGolden("marks.str");
    ASSERT_NE(a, nullptr);
    auto* doc = dynamic_cast<CSerialTraceDoc*>(a->GetDocument());
    std::vector<std::uint32_t> list;
    std::map<std::uint32_t, std::string> texts;
    ASSERT_TRUE(doc->GetTrace().GetBookmarks(3, list, texts));
    ASSERT_FALSE(list.empty());
    ASSERT_EQ(a->GetViewType(), CSerialTraceView::kDataView);
    const auto& shown = a->GetGrid()->Bookmarks().All();
    ASSERT_EQ(shown.size(), list.size());
    for (std::uint32_t row : list)
        EXPECT_TRUE(a->GetGrid()->Bookmarks().Contains(std::int32_t(row))) << row;
}

// The grid's column headings after the row heading column.
std::vector<std::string> Headings(CSerialTraceGrid* grid)
{
    std::vector<std::string> h;
    for (int c = 1; c < grid->GetNumberCols(); ++c) {
        uikit::GridCell cell;
        grid->GetCell(c, -1, &cell);
        h.push_back(cell.GetText().toStdString());
    }
    return h;
}

// An upload with scripted replies (the header 301, the blocks 305 in the
// order asked, a progress 105) into a document made for it: the view waits
// with the progress, and at its first showing the trace from the instrument
// takes the default template's columns in the data display.
TEST_F(SerialFurtherView, AnUploadWithScriptedRepliesShowsWithTheDefaultTemplate)
{
    // The default template: a file trace's data columns less the last one.
    CSerialTraceView* file = OpenGolden("template.str");
    ASSERT_NE(file, nullptr);
    auto* fileDoc = dynamic_cast<CSerialTraceDoc*>(file->GetDocument());
    ASSERT_EQ(file->GetViewType(), CSerialTraceView::kDataView);
    CSerialTraceGrid* g = file->GetGrid();
    ASSERT_TRUE(ChooseMenu({"File", "Load Default Template"}));   // the model's columns
    const int columns = g->GetNumberCols();
    ASSERT_GT(columns, 3);
    ASSERT_TRUE(g->RemoveFieldColumn(columns - 2, serialgrid::kDataDisplay));
    g->SetMode(CSerialTraceView::kDataView, file->GetGridSource());
    const std::vector<std::string> templateHeadings = Headings(g);
    ASSERT_EQ(templateHeadings.size(), std::size_t(columns - 2));
    const CModelDefinition* model = fileDoc->GetTrace().GetModelDefinition();
    ASSERT_NE(model, nullptr);
    const std::string folder = appbase::FrameServices().GetTemplatesFolder(true);
    const std::string path = TraceDefaultTemplatePath(folder, model->GetBusName(), model->GetSamplingModeName(0));
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    ASSERT_TRUE(file->SaveTemplateFile(path)) << path;
    fileDoc->OnCloseDocument();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(WaitFor([&] { return SerialDocs().empty(); }));

    // The upload.
    CSerialTraceDoc* doc = CSerialTraceDoc::OpenForDownload(*app->GetDocTemplate(res::IDR_SERIAL_TRACE));
    ASSERT_NE(doc, nullptr);
    CSerialTraceView* view = doc->GetSerialTraceView();
    ASSERT_NE(view, nullptr);
    CSetup setup;
    setup.InitForBus(100, 0);
    doc->AttachSetup(&setup, 0, 0, 1);
    ASSERT_TRUE(doc->GetTrace().OpenCacheFile(&sender));
    EXPECT_TRUE(doc->IsCurrentTrace());
    EXPECT_TRUE(doc->IsDownloadWaiting());
    ASSERT_EQ(sender.Count(), 1u);
    EXPECT_EQ(sender.Requests()[0].command, HOST_CMD_TRACE_301);
    const std::uint32_t progress[4] = {4, 50, 200, 0};
    EXPECT_TRUE(doc->OnDeviceMessage(new CMessage(105, 4, 12, progress)));
    EXPECT_EQ(doc->GetTitle(), "Processing Trace: 25%");
    EXPECT_TRUE(view->IsWaiting());
    serialtest::ScriptedSerialTrace script;
    EXPECT_TRUE(doc->OnDeviceMessage(serialtest::MakeReply(HOST_CMD_TRACE_301, script.HeaderReply())));
    EXPECT_FALSE(doc->IsDownloadWaiting());
    std::set<std::uint32_t> answered;
    std::size_t next = 0;
    while (answered.size() < script.BlockCount()) {
        ASSERT_TRUE(WaitFor([&] { return serialtest::RequestedBlocks(sender).size() > next; }))
            << "no request after " << next;
        const std::uint32_t block = serialtest::RequestedBlocks(sender)[next++];
        ASSERT_TRUE(answered.insert(block).second) << "block " << block << " asked for twice";
        EXPECT_TRUE(doc->OnDeviceMessage(serialtest::MakeReply(HOST_CMD_TRACE_305, script.BlockReply(block))));
    }
    ASSERT_TRUE(WaitFor([&] { return view->AreDisplaysReady(); }));
    EXPECT_FALSE(view->IsWaiting());
    EXPECT_EQ(view->GetReadyCount(), 1);
    ASSERT_EQ(view->GetViewType(), CSerialTraceView::kDataView);
    EXPECT_EQ(Headings(view->GetGrid()), templateHeadings) << "the default template's columns";
    EXPECT_EQ(doc->GetTrace().GetTraceInfo().packetCount, script.packets);
}

} // namespace
