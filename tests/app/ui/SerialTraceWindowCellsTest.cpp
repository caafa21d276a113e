// The cells of the serial trace window's data and lane displays, wired:
// File > Open of a test-writer .str (x4, triggered, a completion
// with data acknowledged, an implicitly acknowledged write; or the trace with
// Naks) shows row heading 0 on the trigger row, "TRIG" on the trigger
// packet, an arrow in Dir, the Handshake "ACK", "NACK" or "."; the lane
// display joins "Downstream" and "Upstream" over the four lanes.

#include "app/ui/SerialTraceWindowFixture.h"
#include "../../trace/serial/SerialTraceTestSource.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "uikit/GridCell.h"

#include <QApplication>

namespace {

class SerialWindowCells : public qbtest::SerialTraceWindowFixture {
protected:
    static std::string CellText(CSerialTraceGrid* grid, int col, std::int32_t row)
    {
        uikit::GridCell cell;
        grid->GetCell(col, row, &cell);
        return cell.GetText().toStdString();
    }
    static int ColumnHeaded(CSerialTraceGrid* grid, const std::string& heading)
    {
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            if (CellText(grid, c, -1) == heading)
                return c;
        return -1;
    }
};

TEST_F(SerialWindowCells, TheDataDisplayShowsTriggerDirectionAndHandshakeAndTheLaneDisplayJoinsTheDirections)
{
    qbtest::RegisterBusModels();
    ASSERT_TRUE(Start({}));
    struct Case {
        const char* name;
        qbtest::GoldenSerialTrace trace;
        std::vector<std::string> headings, packets, handshakes;   // per data row
    };
    const Case cases[] = {
        // (data rows: the packets with payload, the completion with data and the write)
        {"completion, write", qbtest::MakeGoldenSerialTrace(30), {"0", "1"}, {"TRIG", "2"}, {"ACK", "."}},
        {"Naks", qbtest::MakeGoldenSerialNakTrace(4, 30), {"-1", "0", "1", "2"}, {"-1", "1", "4", "6"},
         {"NACK", "ACK", "NACK", "ACK"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The data display's columns (packet type 0 of display 3), decoded.
        qbtest::GoldenSerialTrace trace = c.trace;
        qbtest::GiveBlockLineCounts(trace);   // (the block table's line counts, as a capture has them)
        trace.columns[3 * 41] = {{"Packet"}, {"  Dir  "}, {"Handshake"}};
        // and the lane display's of a x4 link (template 2), the model's defaults.
        const CModelDefinition* model = model::GetModelDefinition(CModelDefinition::kBusPcie);
        ASSERT_NE(model, nullptr);
        const CFieldDefinitionArray* lane = model->GetDefaultTraceFields(4, 0, 2);
        ASSERT_NE(lane, nullptr);
        trace.columns[4 * 41 + 2].clear();
        for (const CFieldDefinition* d : *lane)
            trace.columns[4 * 41 + 2].push_back({d->GetName()});
        const std::string path = env.Path("cells" + std::to_string(n++) + ".str");
        ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(trace)));
        ASSERT_TRUE(OpenByFileMenu(path));
        const auto docs = DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE);
        ASSERT_EQ(docs.size(), 1u);
        CSerialTraceView* view = docs[0]->GetSerialTraceView();
        // (the handshakes come from the link layer, built after the first screen)
        ASSERT_TRUE(WaitFor([&] {
            return view->GetReadyCount() == 1 && view->AreDisplaysReady() && docs[0]->GetTrace().IsComplete();
        }));
        ASSERT_EQ(view->GetViewType(), CSerialTraceView::kDataView);
        CSerialTraceGrid* grid = view->GetGrid();
        const int packetCol = ColumnHeaded(grid, "Packet"), dirCol = ColumnHeaded(grid, "  Dir  "),
                  handCol = ColumnHeaded(grid, "Handshake");
        ASSERT_GT(packetCol, 0);
        ASSERT_GT(dirCol, 0);
        ASSERT_GT(handCol, 0);
        ASSERT_EQ(grid->GetNumberRows(), static_cast<std::int32_t>(c.packets.size()));
        for (std::int32_t r = 0; r < grid->GetNumberRows(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(CellText(grid, -1, r), c.headings[static_cast<std::size_t>(r)]);
            EXPECT_EQ(CellText(grid, packetCol, r), c.packets[static_cast<std::size_t>(r)]);
            EXPECT_EQ(CellText(grid, handCol, r), c.handshakes[static_cast<std::size_t>(r)]);
            uikit::GridCell dir;
            ASSERT_EQ(view->GetGridSource()->GetCell(dirCol, r, &dir), 0);
            EXPECT_TRUE(dir.IsPropertySet(uikit::GridCell::kCellType)) << "the Dir arrow";
        }
        ASSERT_TRUE(view->OnCmdMsg(CSerialTraceView::kLaneDisplayCommand));
        ASSERT_EQ(grid->GetNumberCols(), 2 * 4 + 3);
        EXPECT_EQ(CellText(grid, 1, -2), "Downstream");
        EXPECT_EQ(CellText(grid, 4 + 2, -2), "Upstream");
        int c1 = 0, c2 = 0;
        std::int32_t r1 = 0, r2 = 0;
        ASSERT_TRUE(grid->GetJoinRange(2, -2, &c1, &r1, &c2, &r2));
        EXPECT_EQ(c1, 1);
        EXPECT_EQ(c2, 4 + 1) << "the downstream heading joins the four lanes and the column after them";
        docs[0]->OnCloseDocument();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(WaitFor([&] { return DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE).empty(); }));
    }
}

} // namespace
