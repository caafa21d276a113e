// The packet details pane in the program's frame, on a fixture trace opened
// by File > Open: it is the content of pane 34018; a few quick moves of the
// packet display's current row fill it once, after the moves stop (the
// details timer), with the view's header page and the "TLP Payload" dump of
// the packet's payload; its context menu's commands go through the frame
// ("Type &Format", "&Big Endian" enabling); "&Header Data Decoded" makes
// the view hand a new header; "&Move Window to Top When Updated" brings the
// hidden pane up with new details (not when they are cleared); closing the
// view empties it; a right click in either half opens the pane's menu.

#include "app/ui/SerialTraceWindowFixture.h"

#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "tests/trace/serial/SerialTraceTestSource.h"
#include "grid/ui/CPacketDetailsHistoryCtrl.h"
#include "trace/serial/SerialPayloadText.h"
#include "trace/serial/ui/CSerialDetails.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "uikit/DockPane.h"
#include "support/EventWait.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTextBrowser>

#include <chrono>

namespace {

class SerialPacketDetailsPane : public qbtest::SerialTraceWindowFixture {
protected:
    CSerialTraceView* Open(const std::string& name) { return OpenPacketTrace(name); }
    // Pumps events for a while (by the clock).
    static void PumpFor(std::chrono::milliseconds span)
    {
        const auto until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until)
            qbtest::PumpEvents(20);
    }
    static QAction* ActionOf(QMenu* menu, res::Id id)
    {
        for (QAction* a : menu->actions()) {
            if (a->menu())
                if (QAction* inner = ActionOf(a->menu(), id))
                    return inner;
            if (!a->isSeparator() && !a->menu() && a->data().toUInt() == id)
                return a;
        }
        return nullptr;
    }
    std::vector<std::string> ExpectedLines(CSerialDetails& details) const
    {
        const CMainFrame::SerialPaneInput& in = Frame()->GetSerialPaneInput();
        const serialpayload::Dump dump =
            serialpayload::BuildDump(in.payloadAddress, in.payload, in.payloadDwords, in.firstByteEnables,
                                     in.lastByteEnables, details.GetOptions(), details.GetElementsPerRow());
        std::vector<std::string> lines;
        if (dump.heading)
            lines.push_back(serialpayload::kHeading);
        lines.insert(lines.end(), dump.rows.begin(), dump.rows.end());
        return lines;
    }
};

TEST_F(SerialPacketDetailsPane, FilledOnceAfterTheMovesStopRoutedCommandsAndEmptiedOnClose)
{
    CSerialTraceView* view = Open("details.str");
    ASSERT_NE(view, nullptr);
    CSerialDetails* details = Frame()->GetPacketDetails();
    ASSERT_NE(details, nullptr);
    uikit::DockPane* dock = Frame()->FindDockPane(res::ID_VIEW_PACKET_DETAILS);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->Content(), details);
    EXPECT_GT(details->GetCharWidth(), 0) << "the trace font was applied at start-up";
    EXPECT_TRUE(Frame()->IsHeaderDataDecoded()) << "the pane's default";
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    ASSERT_EQ(Frame()->ActiveView(), view);
    // Whatever the opening filled has settled.
    ASSERT_TRUE(WaitFor([&] { return !ctrl->IsDetailsTimerPending(); }));
    PumpFor(std::chrono::milliseconds(400));

    // Three quick moves to the MWr (packet 6): one fill, after the last.
    const int builds = details->GetBuildCount();
    const int shown = Frame()->GetSerialPaneInput().detailsCount;
    for (int row : {2, 4, 6})
        ctrl->MoveToRow(row);
    EXPECT_EQ(details->GetBuildCount(), builds) << "not while the row moves";
    ASSERT_TRUE(WaitFor([&] { return details->GetBuildCount() > builds; }));
    PumpFor(std::chrono::milliseconds(500));
    EXPECT_EQ(details->GetBuildCount(), builds + 1);
    EXPECT_EQ(Frame()->GetSerialPaneInput().detailsCount, shown + 1);
    EXPECT_EQ(details->GetView(), view);
    ASSERT_FALSE(details->GetHeaderHtml().empty());
    EXPECT_EQ(details->GetHeaderHtml(), Frame()->GetSerialPaneInput().detailsHtml);
    EXPECT_FALSE(details->HeaderPage()->toPlainText().isEmpty());
    ASSERT_EQ(Frame()->GetSerialPaneInput().payloadDwords, 1) << "the MWr's payload";
    const std::vector<std::string> lines = details->PayloadLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "TLP Payload");
    EXPECT_EQ(lines, ExpectedLines(*details));

    // The context menu through the frame: "&Big Endian" for 4 bytes, not for 1.
    QMenu* menu = details->CreateContextMenu();
    ASSERT_NE(menu, nullptr);
    QAction* bigEndian = ActionOf(menu, CSerialDetails::kBigEndian);
    QAction* oneByte = ActionOf(menu, CSerialDetails::kTypeNoData + 1);
    QAction* copy = ActionOf(menu, CSerialDetails::kCopy);
    ASSERT_TRUE(bigEndian && oneByte && copy);
    EXPECT_TRUE(bigEndian->isEnabled());
    EXPECT_FALSE(copy->isEnabled()) << "nothing selected";
    EXPECT_FALSE(oneByte->isChecked());
    oneByte->trigger();
    Frame()->UpdateCommandUI();
    EXPECT_EQ(details->GetOptions().dataWidth, serialpayload::kInt1);
    EXPECT_TRUE(oneByte->isChecked());
    EXPECT_FALSE(bigEndian->isEnabled());
    EXPECT_EQ(details->PayloadLines(), ExpectedLines(*details)) << "re-formatted from the stored copy";
    EXPECT_NE(details->PayloadLines(), lines);
    delete menu;

    // "&Header Data Decoded": the view hands its header again.
    const int headers = Frame()->GetSerialPaneInput().detailsCount;
    ASSERT_TRUE(Frame()->ExecuteCommand(CSerialDetails::kHeaderDataDecoded));
    EXPECT_FALSE(Frame()->IsHeaderDataDecoded());
    ASSERT_TRUE(WaitFor([&] { return Frame()->GetSerialPaneInput().detailsCount > headers; }));
    EXPECT_EQ(details->GetView(), view);
    EXPECT_FALSE(details->GetHeaderHtml().empty());

    // "&Move Window to Top When Updated": a hidden pane comes up with the next packet.
    ASSERT_TRUE(Frame()->ExecuteCommand(CSerialDetails::kMoveToTop));
    ASSERT_TRUE(details->GetMoveToTop());
    dock->hide();
    ASSERT_FALSE(dock->isVisible());
    Frame()->ShowPacketDetails(nullptr, std::string());
    EXPECT_FALSE(dock->isVisible()) << "clearing does not bring it up";
    Frame()->ShowPacketDetails(view, "<p>MWr</p>");
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(details->GetHeaderHtml(), "<p>MWr</p>");
    ASSERT_TRUE(Frame()->ExecuteCommand(CSerialDetails::kMoveToTop));
    dock->hide();
    Frame()->ShowPacketDetails(view, "<p>MRd</p>");
    EXPECT_FALSE(dock->isVisible()) << "the setting is off again";
    dock->show();

    // Closed: the pane is emptied (and not brought up).
    Docs().back()->OnCloseDocument();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(WaitFor([&] { return Docs().empty(); }));
    EXPECT_EQ(details->GetView(), nullptr);
    EXPECT_TRUE(details->PayloadLines().empty());
    EXPECT_TRUE(details->GetHeaderHtml().empty());

    // A right click in the payload list or on the header page opens the pane's menu.
    for (QWidget* target : {static_cast<QWidget*>(details->PayloadList()->viewport()),
                            static_cast<QWidget*>(details->HeaderPage()->viewport())}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), target->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(target, &event);
        QMenu* open = details->findChild<QMenu*>(QStringLiteral("PacketDetails"));
        ASSERT_NE(open, nullptr) << target->parent()->objectName().toStdString();
        EXPECT_TRUE(open->isVisible());
        EXPECT_NE(ActionOf(open, CSerialDetails::kHeaderDataDecoded), nullptr);
        delete open;
    }
}

// Another program takes the focus: the trace
// stays the frame's active view, so the pane's "&Header Data Decoded" still
// has it hand its header again.
TEST_F(SerialPacketDetailsPane, ActiveViewStaysWhileAnotherWindowHasTheFocus)
{
    CSerialTraceView* view = Open("details.str");
    ASSERT_NE(view, nullptr);
    CSerialDetails* details = Frame()->GetPacketDetails();
    ASSERT_NE(details, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    ASSERT_EQ(Frame()->ActiveView(), view);
    ASSERT_TRUE(WaitFor([&] { return !ctrl->IsDetailsTimerPending(); }));
    const int builds = details->GetBuildCount();
    ctrl->MoveToRow(6);
    ASSERT_TRUE(WaitFor([&] { return details->GetBuildCount() > builds; }));
    ASSERT_EQ(details->GetView(), view);

    // No window of the program is active any more.
    QApplication::setActiveWindow(nullptr);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == nullptr; }));
    EXPECT_EQ(Frame()->ActiveView(), view);

    const int headers = Frame()->GetSerialPaneInput().detailsCount;
    QMenu* menu = details->CreateContextMenu();
    ASSERT_NE(menu, nullptr);
    QAction* decoded = ActionOf(menu, CSerialDetails::kHeaderDataDecoded);
    ASSERT_NE(decoded, nullptr);
    decoded->trigger();
    delete menu;
    EXPECT_FALSE(Frame()->IsHeaderDataDecoded());
    EXPECT_TRUE(WaitFor([&] { return Frame()->GetSerialPaneInput().detailsCount > headers; }));
    EXPECT_EQ(details->GetView(), view);
}

} // namespace
