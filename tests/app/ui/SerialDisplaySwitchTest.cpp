// Switching the serial trace view's displays, wired: from the packet
// display (packet or link layer) to the data display and back, the current
// packet and the X, Y and Z markers stay on the same packets (an unset
// marker stays unset); the layer commands show the packet display in their
// layer with the class filter reset.

#include "app/ui/SerialTraceWindowFixture.h"

#include "grid/CPCGridInfo.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTracePacketCtrl.h"

#include <QApplication>

#include "trace/serial/SerialClassFilter.h"
#include "uikit/CmdUI.h"

#include <array>

namespace {

// Drives the serial trace view through the frame's own commands and compares what it shows before
// and after a change of display or layer. The packet and the data display number their rows
// differently, so positions are reduced to packet indexes, read from whichever display is in use,
// and only those are compared. Packet rows are built in the background: after a command that leads
// to the packet display, the rows must be waited for before a row is read or set. Each test writes
// its own trace file, registers the bus models and starts the program before it opens the file.
class SerialDisplaySwitch : public qbtest::SerialTraceWindowFixture {
protected:
    // Both conditions count: before a first build the control is idle as well, but it has no rows
    // yet, so being idle alone would let the wait end too early.
    static bool PacketRowsBuilt(CSerialTraceView* v)
    {
        return WaitFor([v] { return !v->GetPacketCtrl()->IsBuilding() && v->GetPacketCtrl()->GetRowCount() > 0; });
    }
    // The packets at the X, Y, Z markers and the current row of the display in use.
    static std::array<std::int64_t, 4> Packets(CSerialTraceView* v)
    {
        // Slots 0 to 2 hold X, Y and Z, slot 3 the current row. The markers are numbered
        // downwards, so slot k reads marker 4 - k: X is 4, Y is 3 and Z is 2.
        std::array<std::int64_t, 4> p{};
        if (v->GetViewType() == CSerialTraceView::kPacketView) {
            CTracePacketCtrl* ctrl = v->GetPacketCtrl();
            for (int k = 0; k < 3; ++k) {
                const std::int64_t row = ctrl->GetMarkerRow(4 - k);
                // An unset marker has a negative row; it is kept as -1 and not passed to the row
                // lookup, so that unset compares equal in both displays.
                p[k] = row < 0 ? -1 : ctrl->RowToPacketIndex(row);
            }
            p[3] = ctrl->RowToPacketIndex(ctrl->Info()->currentRow);
        } else {
            for (int k = 0; k < 3; ++k) {
                const std::int32_t row = v->GetGrid()->Markers().Get(4 - k).line;
                p[k] = row < 0 ? -1 : v->GetGridSource()->RowToPacketIndex(row);
            }
            p[3] = v->GetGridSource()->RowToPacketIndex(v->GetGrid()->GetCurrentRow());
        }
        return p;
    }
};

// Takes the packets once in the packet display, then expects the same four values after the switch
// to the data display and again after the way back. The second case runs on the view the first one
// left behind, so it replaces all three markers.
TEST_F(SerialDisplaySwitch, PacketToDataAndBackKeepsTheCurrentPacketAndTheMarkers)
{
    qbtest::RegisterBusModels();
    const std::string path = env.Path("switch.str");
    ASSERT_TRUE(qbtest::WriteBigSerialTraceFile(path, 3000, 1024, true));
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(OpenByFileMenu(path));
    const auto docs = DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE);
    ASSERT_EQ(docs.size(), 1u);
    CSerialTraceView* view = docs[0]->GetSerialTraceView();
    ASSERT_TRUE(WaitFor([&] { return view->AreDisplaysReady(); }));
    ASSERT_TRUE(Frame()->ExecuteCommand(CSerialTraceView::kPacketDisplayCommand));

    struct Case {
        const char* name;
        int layer;
        std::array<std::int32_t, 3> markerRows;   // X, Y, Z (-1 unset)
        std::int32_t current;
    };
    // Each case leaves another marker unset (Z, then X) and keeps the set markers and the current
    // row on different rows, so a mix-up of two of them shows as a difference.
    const Case cases[] = {
        {"packet layer", 0, {10, 2500, -1}, 1700},
        {"link layer", 2, {-1, 40, 900}, 2222},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->SetViewLayer(c.layer);
        ASSERT_TRUE(PacketRowsBuilt(view));
        ASSERT_EQ(view->GetViewOption(), c.layer);
        CTracePacketCtrl* ctrl = view->GetPacketCtrl();
        // Row 2500 carries a marker in the first case, so at least 2501 rows are needed.
        ASSERT_GT(ctrl->GetRowCount(), 2500);
        ctrl->SetMarkerMoveFlags(0);
        ctrl->MoveToRow(c.current);
        // Set after the move, so a marker that the move might have taken along is put on its row
        // of the table here.
        for (int k = 0; k < 3; ++k)
            ctrl->SetMarker(4 - k, c.markerRows[k]);
        const std::array<std::int64_t, 4> packets = Packets(view);
        // Guards the comparison below: a set marker whose row belonged to no packet would read as
        // -1, and the test would then compare nothing useful.
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(packets[k] < 0, c.markerRows[k] < 0) << k;
        // Neither -1 nor the first packet, so a display that falls back to its start cannot pass
        // for one that kept its place.
        ASSERT_GT(packets[3], 0);

        ASSERT_TRUE(Frame()->ExecuteCommand(CSerialTraceView::kDataDisplayCommand));
        ASSERT_EQ(view->GetViewType(), CSerialTraceView::kDataView);
        EXPECT_EQ(Packets(view), packets) << "X, Y, Z and the current packet in the data display";

        ASSERT_TRUE(Frame()->ExecuteCommand(CSerialTraceView::kPacketDisplayCommand));
        ASSERT_EQ(view->GetViewType(), CSerialTraceView::kPacketView);
        ASSERT_TRUE(PacketRowsBuilt(view));
        // Lets what the switch has posted run before the positions are read, so that a late move
        // of the current row would be seen.
        QApplication::processEvents();
        EXPECT_EQ(view->GetViewOption(), c.layer);
        EXPECT_EQ(Packets(view), packets) << "back in the packet display";
    }
}

// Packet, Link and Split Transactions from the data display and in turn:
// the packet display in that layer, checked alone; a change of layer shows
// every packet class again.
TEST_F(SerialDisplaySwitch, TheLayerCommandsShowThePacketDisplayInTheirLayer)
{
    qbtest::RegisterBusModels();
    const std::string path = env.Path("layers.str");
    ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(qbtest::MakeGoldenSerialTrace(30))));
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(OpenByFileMenu(path));
    const auto docs = DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE);
    ASSERT_EQ(docs.size(), 1u);
    CSerialTraceView* view = docs[0]->GetSerialTraceView();
    ASSERT_TRUE(WaitFor([&] { return view->AreDisplaysReady(); }));
    ASSERT_EQ(view->GetViewType(), CSerialTraceView::kDataView);
    const unsigned commands[] = {CSerialTraceView::kPacketLayerCommand, CSerialTraceView::kSplitLayerCommand,
                                 CSerialTraceView::kLinkLayerCommand};
    // Asks the view for a command's state as a menu would. The command must be handled and enabled
    // in any display; just its check mark is left to the caller.
    const auto checked = [&](unsigned id) {
        uikit::CmdUI ui{res::Id(id)};
        EXPECT_TRUE(view->OnUpdateCmdUI(ui));
        EXPECT_TRUE(ui.enabled) << id;
        return ui.checked;
    };
    for (unsigned id : commands)
        EXPECT_FALSE(checked(id)) << id << " unchecked outside the packet display";
    // The first case starts from the data display, the later ones from the packet display in
    // another layer. Link comes twice, so it is reached from the data display and from the packet
    // layer.
    const struct {
        unsigned command;
        int layer;
    } cases[] = {{CSerialTraceView::kLinkLayerCommand, 2},
                 {CSerialTraceView::kSplitLayerCommand, 1},
                 {CSerialTraceView::kPacketLayerCommand, 0},
                 {CSerialTraceView::kLinkLayerCommand, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        if (view->GetViewType() == CSerialTraceView::kPacketView) {
            // Hides a packet class first; otherwise the filter would already show all classes and
            // its reset by the layer command could not be seen.
            ASSERT_TRUE(view->OnCmdMsg(CSerialTraceView::kHideTlpCommand));
            ASSERT_FALSE(view->IsClassShown(serialfilter::kTlp));
        }
        ASSERT_TRUE(Frame()->ExecuteCommand(c.command));
        EXPECT_EQ(view->GetViewType(), CSerialTraceView::kPacketView);
        EXPECT_EQ(view->GetViewOption(), c.layer);
        ASSERT_TRUE(PacketRowsBuilt(view));
        EXPECT_TRUE(view->IsClassShown(serialfilter::kTlp)) << "the filter reset with the layer";
        for (unsigned id : commands)
            EXPECT_EQ(checked(id), id == c.command) << id;
    }
}

} // namespace
