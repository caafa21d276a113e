// The dock panes as their View menu items bring them up: each part of a
// pane opens wide enough for what it shows, measured in its own font (the
// bus devices tree for its items, the packet details payload list for its
// lines), not at the few pixels a first layout in a hidden pane left.

#include "app/ui/SerialTraceWindowFixture.h"

#include "grid/ui/CPacketDetailsHistoryCtrl.h"
#include "panes/busdevices/ui/CBusDevices.h"
#include "trace/serial/ui/CSerialDetails.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "uikit/DockPane.h"

#include <QAbstractItemView>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>

namespace {

class DockPaneWidth : public qbtest::SerialTraceWindowFixture {
protected:
    // The pane by its View menu item, in front of the panes it shares its place with.
    uikit::DockPane* ShowByMenu(const char* item, res::Id id)
    {
        uikit::DockPane* pane = Frame()->FindDockPane(id);
        if (!pane)
            return nullptr;
        if (pane->isHidden()) {
            EXPECT_TRUE(ChooseMenu({"View", item})) << item;
        }
        pane->raise();   // its tab clicked
        EXPECT_TRUE(WaitFor([&] { return pane->isVisible() && pane->Content()->isVisible(); })) << item;
        QApplication::processEvents();
        return pane;
    }
};

TEST_F(DockPaneWidth, TheBusDevicesTreeShowsItsItemsAndThePagesTheirTabs)
{
    ASSERT_TRUE(Start({}));
    Frame()->resize(1280, 900);
    Frame()->show();
    uikit::DockPane* pane = ShowByMenu("Bus Devices", res::ID_VIEW_BUS_DEVICES);
    ASSERT_NE(pane, nullptr);
    auto* devices = qobject_cast<busdev::CBusDevices*>(pane->Content());
    ASSERT_NE(devices, nullptr);
    QTreeWidget* tree = devices->findChild<QTreeWidget*>(QStringLiteral("2106"));
    ASSERT_NE(tree, nullptr);
    ASSERT_GT(tree->topLevelItemCount(), 0);
    // The widest item: its text in the tree's font, its icon and the indent.
    int items = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        QFont font = item->font(0);
        font.setBold(true);   // the root is drawn bold
        items = std::max(items, QFontMetrics(font).horizontalAdvance(item->text(0)) + tree->iconSize().width() +
                                    tree->indentation());
    }
    EXPECT_GE(tree->viewport()->width(), items) << "the device tree is " << tree->viewport()->width() << " px wide";
    // The pages beside it show every tab title.
    QTabBar* tabs = devices->Pages()->tabBar();
    int titles = 0;
    for (int t = 0; t < tabs->count(); ++t)
        titles += tabs->fontMetrics().horizontalAdvance(tabs->tabText(t));
    EXPECT_GE(devices->Pages()->width(), titles);
    EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), tabs->width());
    EXPECT_LE(tree->width() + devices->Pages()->width(), devices->width());
}

TEST_F(DockPaneWidth, ThePacketDetailsPayloadListShowsItsWholeLines)
{
    CSerialTraceView* view = OpenPacketTrace("widths.str");
    ASSERT_NE(view, nullptr);
    Frame()->resize(1280, 900);
    Frame()->show();
    QApplication::processEvents();
    uikit::DockPane* pane = ShowByMenu("Packet Details", res::ID_VIEW_PACKET_DETAILS);
    ASSERT_NE(pane, nullptr);
    CSerialDetails* details = Frame()->GetPacketDetails();
    ASSERT_EQ(pane->Content(), details);
    // A packet with a payload of a few DWs in the pane.
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    const int builds = details->GetBuildCount();
    ctrl->MoveToRow(6);
    ASSERT_TRUE(WaitFor([&] { return details->GetBuildCount() > builds; }));
    QApplication::processEvents();
    const std::vector<std::string> lines = details->PayloadLines();
    ASSERT_GE(lines.size(), 2u);
    const QFontMetrics metrics(details->PayloadList()->font());
    const int room = details->PayloadList()->viewport()->width();
    for (const std::string& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(line)), room)
            << "\"" << line << "\" in a payload list of " << room << " px";
    // The header page keeps the greater part.
    EXPECT_GT(details->HeaderPage()->width(), details->width() / 2);
}

} // namespace
