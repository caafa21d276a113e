// The PCI Express trace window's commands, each reached as a user reaches
// it: the context menus of the data and lane displays (a right click on a
// cell) with Best Fit, Decoding & Formatting, the AbsTime zero choices and
// Synchronize Views; View > View Type; Tools > Trace Verification and
// Tools > Trace Counting, whose figures for a capture of the 27x
// simulator's traffic are checked against a count of the trace's packets
// made here.

#include "app/ui/SerialTraceWindowFixture.h"

#include "resources/ResourceIds.h"
#include "tools/simdata/BigTraceFiles.h"
#include "trace/parallel/ui/CTraceCountDlg.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/SerialTraceFormat.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTraceCheckDlg.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "trace/ui/CLaneViewDecodingAndFormatting.h"
#include "uikit/MdiChildFrame.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <map>

namespace {

class SerialTraceMenus : public qbtest::SerialTraceWindowFixture {
protected:
    CSerialTraceDoc* Doc() const
    {
        const auto docs = Docs();
        return docs.empty() ? nullptr : docs[0];
    }
    // A right click on a cell of the grid: the menu it opened.
    static QMenu* RightClick(CSerialTraceGrid* grid, int col, std::int32_t row)
    {
        QRect rect;
        if (grid->GetCellRect(col, row, &rect) != 0)
            return nullptr;
        QContextMenuEvent e(QContextMenuEvent::Mouse, rect.center(), grid->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(grid->viewport(), &e);
        return grid->GetContextMenu();
    }
    static QMenu* Submenu(QMenu* menu, const std::string& caption)
    {
        for (QAction* a : menu ? menu->actions() : QList<QAction*>())
            if (a->menu() && Caption(a) == QString::fromStdString(caption))
                return a->menu();
        return nullptr;
    }
    static bool IsChecked(QMenu* menu, const std::string& caption)
    {
        emit menu->aboutToShow();
        for (QAction* a : menu->actions())
            if (Caption(a) == QString::fromStdString(caption))
                return a->isChecked();
        return false;
    }
};

TEST_F(SerialTraceMenus, ContextMenusOfTheDataAndLaneDisplays)
{
    CSerialTraceView* view = OpenCapture(3000);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ChooseMenu({"View", "View Type", "Data"}));
    ASSERT_EQ(view->GetViewType(), 3);
    CSerialTraceGrid* grid = view->GetGrid();
    // Best Fit from the data display's menu gives a narrowed column its width back.
    const int fitted = grid->GetColWidth(3);
    grid->SetColWidth(3, 10);
    QMenu* menu = RightClick(grid, 3, grid->GetTopRow() + 1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "SerialTraceData");
    EXPECT_EQ(grid->GetMenuOrigin(), 0);
    ASSERT_TRUE(ChooseFromMenu(menu, "Best Fit"));
    EXPECT_EQ(grid->GetColWidth(3), fitted);

    // AbsTime zero here, at the first packet and as recorded.
    grid->GotoRow(grid->GetTopRow() + 2);
    const std::int64_t packet = view->GetGridSource()->RowToPacketIndex(grid->GetCurrentRow());
    QMenu* absTime = Submenu(RightClick(grid, 3, grid->GetCurrentRow()), "AbsTime");
    ASSERT_NE(absTime, nullptr);
    ASSERT_TRUE(ChooseFromMenu(absTime, "Zero AbsTime Here"));
    EXPECT_EQ(view->GetAbsTimeZero(), packet);
    absTime = Submenu(RightClick(grid, 3, grid->GetCurrentRow()), "AbsTime");
    ASSERT_TRUE(ChooseFromMenu(absTime, "Zero AbsTime at First Packet"));
    EXPECT_EQ(view->GetAbsTimeZero(), 0);
    absTime = Submenu(RightClick(grid, 3, grid->GetCurrentRow()), "AbsTime");
    EXPECT_TRUE(IsChecked(absTime, "Zero AbsTime at First Packet"));
    ASSERT_TRUE(ChooseFromMenu(absTime, "AbsTime as Recorded"));
    EXPECT_EQ(view->GetAbsTimeZero(), -2);

    // Synchronize Views toggles.
    const bool sync = view->IsSynchronising();
    ASSERT_TRUE(ChooseFromMenu(RightClick(grid, 3, grid->GetCurrentRow()), "Synchronize Views"));
    EXPECT_EQ(view->IsSynchronising(), !sync);

    // The lane display's menu: its Decoding & Formatting opens the lane dialog.
    ASSERT_TRUE(ChooseMenu({"View", "View Type", "Lane"}));
    ASSERT_EQ(view->GetViewType(), 4);
    menu = RightClick(grid, 2, grid->GetTopRow());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "SerialTraceLane");
    bool laneDialog = false;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        laneDialog = dynamic_cast<CLaneViewDecodingAndFormatting*>(&d) != nullptr;
        return QDialog::Rejected;
    };
    ASSERT_TRUE(ChooseFromMenu(menu, "Decoding & Formatting..."));
    EXPECT_TRUE(laneDialog);
    // Fit to Window spreads the lane display's columns over the window.
    ASSERT_TRUE(ChooseFromMenu(RightClick(grid, 2, grid->GetTopRow()), "Fit to Window"));
    int total = 0;
    for (int col = 0; col < grid->GetNumberCols(); ++col)
        total += grid->GetColWidth(col);
    EXPECT_EQ(total + grid->GetColWidth(-1), grid->viewport()->width());

    // View > View Type shows the display in use checked.
    std::vector<QMenu*> opened;
    MenuItem({"View", "View Type", "Lane"}, &opened);
    ASSERT_FALSE(opened.empty());
    EXPECT_TRUE(IsChecked(opened.back(), "Lane"));
    EXPECT_FALSE(IsChecked(opened.back(), "Data"));
}

TEST_F(SerialTraceMenus, TraceVerificationFromTheToolsMenu)
{
    CSerialTraceView* view = OpenCapture(3000);
    ASSERT_NE(view, nullptr);
    // The dialog runs its own loop: it is looked at and closed from there.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (CTraceCheckDlg* dlg = view->GetCheckDialog()) {
            shown = dlg->isVisible();
            dlg->reject();
        }
    });
    ASSERT_TRUE(ChooseMenu({"Tools", "Trace Verification..."}));
    EXPECT_TRUE(shown);
    EXPECT_EQ(view->GetCheckDialog(), nullptr);
}

// The PCI Express figures of a count over the whole trace, per direction
// choice, against the packets counted here from the trace's packet kinds
// (class in bits 8 to 11: 2 TLP, 3 DLLP; the type in bits 0 to 7;
// direction bit 0x1000 set for upstream).
TEST_F(SerialTraceMenus, TraceCountingOnPciExpressCountsThePackets)
{
    CSerialTraceView* view = OpenCapture(3000);
    ASSERT_NE(view, nullptr);
    CSerialTrace& trace = Doc()->GetTrace();
    const SerialTraceInfo_T info = trace.GetTraceInfo();
    struct Count {
        std::uint64_t tlps = 0, dllps = 0;
        std::map<int, std::uint64_t> tlpTypes, dllpTypes;
    };
    Count counts[3];   // 0 downstream, 1 upstream, 2 both
    std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
    for (std::uint32_t i = 0; i < info.packetCount; ++i) {
        CSerialTraceCache::PacketData data;
        ASSERT_TRUE(trace.GetPacketData(i, 0, buffer.data(), data)) << i;
        const int cls = (data.kind >> 8) & 0xF, type = data.kind & 0xFF;
        for (int d : {(data.kind & 0x1000) ? 1 : 0, 2}) {
            if (cls == 2) {
                ++counts[d].tlps;
                ++counts[d].tlpTypes[type];
            } else if (cls == 3) {
                ++counts[d].dllps;
                ++counts[d].dllpTypes[type];
            }
        }
    }
    ASSERT_GT(counts[2].tlps, 0u);
    ASSERT_GT(counts[0].tlps, 0u);
    ASSERT_GT(counts[1].tlps, 0u);
    // The TLP kinds of the type distribution chart, by their type number.
    const char* const tlpNames[] = {"TlpReserved", "TlpMRd", "TlpMRd64", "TlpMRdlk", "TlpMRdlk64", "TlpMWr",
                                    "TlpMWr64", "TlpIORd", "TlpIOWr", "TlpCfgRd0", "TlpCfgWr0", "TlpCfgRd1",
                                    "TlpCfgWr1", "TlpMsg", "TlpMsgD", "TlpCpl", "TlpCplD", "TlpCplLk", "TlpCplDLk"};
    for (int direction : {2, 0, 1}) {
        SCOPED_TRACE(direction);
        std::vector<TraceCountLine> lines;
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            auto* dlg = dynamic_cast<CTraceCountDlg*>(&d);
            if (!dlg)
                return QDialog::Rejected;
            EXPECT_EQ(view->GetCountDialog(), dlg);
            dlg->DirectionButton(direction)->click();
            dlg->CountButton()->click();
            EXPECT_TRUE(WaitFor([&] { return dlg->CountsDone() == 1; }));
            lines = dlg->Lines();
            return 2;
        };
        ASSERT_TRUE(ChooseMenu({"Tools", "Trace Counting..."}));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(view->GetCountDialog(), nullptr);
        // The chart's lines: its name on the first, then each kind's share.
        const Count& c = counts[direction];
        std::map<std::string, std::string> shares;
        std::string chart;
        for (const TraceCountLine& l : lines) {
            if (!l.type.empty())
                chart = l.type;
            if (chart == "TLP Type Distribution")
                shares[l.item] = l.value;
        }
        ASSERT_FALSE(shares.empty());
        for (int type = 1; type < int(std::size(tlpNames)); ++type) {
            const auto found = c.tlpTypes.find(type);
            const double share = found == c.tlpTypes.end() ? 0.0 : 100.0 * double(found->second) / double(c.tlps);
            ASSERT_TRUE(shares.count(tlpNames[type])) << tlpNames[type];
            EXPECT_NEAR(std::stod(shares[tlpNames[type]]), share, 0.01) << tlpNames[type];
        }
    }
}

} // namespace
