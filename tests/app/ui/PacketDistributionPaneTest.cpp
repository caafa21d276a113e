// The "Packet Distribution" pane wired through the program's frame, on a
// fixture trace opened by File > Open: the pane shows the view's trace and
// its markers, a click on a packet box moves the view to that packet, the
// pane's context menu (resource 398) acts through the frame, and closing
// the view empties the pane.

#include "app/ui/SerialTraceWindowFixture.h"

#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "tests/trace/serial/SerialTraceTestSource.h"
#include "trace/serial/ui/CLineHistoryCtrl.h"
#include "trace/serial/ui/CSerialPacketTimeCtrl.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "trace/serial/ui/CTracePacketDataSource.h"
#include "uikit/DockPane.h"
#include "support/WidgetImage.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <optional>
#include <set>

namespace {

struct BoxHit {
    QPoint point;
    int number = 0;   // the packet's number from the trigger
};

class PacketDistributionPane : public qbtest::SerialTraceWindowFixture {
protected:
    CSerialTraceView* Open(const std::string& name) { return OpenPacketTrace(name); }
    CSerialPacketTimeCtrl* ShownPane()
    {
        uikit::DockPane* dock = Frame()->FindDockPane(res::IDC_PACKET_DISTRIBUTION_PANE);
        if (!dock)
            return nullptr;
        dock->show();
        dock->raise();
        auto* bar = dynamic_cast<CSerialPacketTimeCtrl*>(dock->Content());
        if (bar)
            bar->resize(std::max(bar->width(), 900), std::max(bar->height(), 260));
        return bar;
    }
    // Waits for a finished picture of the whole trace.
    // The finished picture, painted: with a bar, once the paint that copied
    // it has given the bar its texts.
    static bool WaitForPicture(CLineHistoryCtrl* line, int packets, CSerialPacketTimeCtrl* bar = nullptr)
    {
        return WaitFor([&] {
            line->update();
            return line->GetPacketsInView() == packets && !line->IsAnimating() &&
                   (!bar || bar->GetPacketValue()->text() == QString::number(packets));
        });
    }
    // The first packet box of the picture ("Packet Info" under the point).
    static std::optional<BoxHit> FindBox(CLineHistoryCtrl* line)
    {
        static const QRegularExpression number(QStringLiteral("<td>Number</td><td>(-?\\d+)</td>"));
        for (int x = 6; x < line->width() - 6; x += 1)
            for (int y = 17; y < line->height(); y += 3) {
                std::string html;
                if (!line->BuildPacketInfo(x, y, html))
                    continue;
                const QRegularExpressionMatch m = number.match(QString::fromStdString(html));
                if (m.hasMatch())
                    return BoxHit{QPoint(x, y), m.captured(1).toInt()};
            }
        return std::nullopt;
    }
    // Pixel columns of the picture holding a colour somewhere below the marker bitmaps.
    static int ColumnsWithColour(CLineHistoryCtrl* line, QColor colour)
    {
        const QImage image = qbtest::WidgetImage(*line);
        int columns = 0;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 20; y < image.height(); ++y)
                if (QColor(image.pixel(x, y)) == colour) {
                    ++columns;
                    break;
                }
        return columns;
    }
    QAction* MenuAction(QMenu* menu, const QString& text)
    {
        for (QAction* top : menu->actions())
            if (QMenu* sub = top->menu())
                for (QAction* a : sub->actions())
                    if (a->text() == text)
                        return a;
        return nullptr;
    }
};

TEST_F(PacketDistributionPane, DrawsTheViewsTraceAndMarkersAndABoxClickMovesTheView)
{
    CSerialTraceView* view = Open("distribution.str");
    ASSERT_NE(view, nullptr);
    CSerialPacketTimeCtrl* bar = ShownPane();
    ASSERT_NE(bar, nullptr) << "pane 411 holds the bar";
    EXPECT_EQ(Frame()->GetPacketTimeCtrl(), bar);
    ASSERT_TRUE(WaitFor([&] { return bar->GetSpan() != 0; })) << "the view bound the bar";
    ASSERT_NE(bar->GetView(), nullptr) << "the time line took the trace";
    const CMainFrame::SerialPaneInput& input = Frame()->GetSerialPaneInput();
    EXPECT_EQ(bar->GetSpan(), input.timeSpanEnd - input.timeSpanStart);
    CLineHistoryCtrl* line = bar->GetTimeLine();
    EXPECT_EQ(line->GetSpan(), bar->GetSpan());

    // X follows the current row to packet 7 (times 1000 + 10 p, from packet 0).
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    ctrl->MoveToRow(7);
    EXPECT_EQ(line->GetMarker(4), 70);
    EXPECT_EQ(line->GetMarker(1), 40) << "the trigger packet";
    ASSERT_TRUE(WaitForPicture(line, 9, bar)) << "packets in view: " << line->GetPacketsInView();
    EXPECT_EQ(bar->GetPacketValue()->text(), "9");
    EXPECT_FALSE(bar->GetTimeValue(0)->text().isEmpty());
    EXPECT_FALSE(bar->GetTimeValue(1)->text().isEmpty());
    EXPECT_GT(ColumnsWithColour(line, QColor(0, 168, 0)), 0) << "the X marker's line";
    EXPECT_GT(ColumnsWithColour(line, QColor(168, 0, 0)), 0) << "the trigger marker's line";

    // A click on a packet box: the view's current row is that packet's.
    const std::optional<BoxHit> box = FindBox(line);
    ASSERT_TRUE(box.has_value()) << "no packet box drawn";
    const std::int64_t trigger = ctrl->GetSource()->Line().GetInfo().triggerIndex;
    const std::int64_t packet = box->number + trigger;
    ctrl->MoveToRow(packet == 8 ? 0 : 8);
    ASSERT_NE(view->ActivePackets().current, packet);
    QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, box->point);
    EXPECT_EQ(view->ActivePackets().current, packet) << "box at " << box->point.x() << "," << box->point.y();
}

// The fixture trace's packets by direction and class (MakeGoldenSerialTrace):
// downstream TS1, MRd32, Ack, MWr32, SKP; upstream TS1, Ack, CplD, InitFC1-P.
// Each drawn in its lane's class row, in the class's default background
// colour of the customize Packet page: TLP 0xFF6400, DLLP 0x00FF00, PLP
// 0x0064FF (0x00BBGGRR).
TEST_F(PacketDistributionPane, EachLaneDrawsItsPacketsInTheirClassColours)
{
    CSerialTraceView* view = Open("lanes.str");
    ASSERT_NE(view, nullptr);
    CSerialPacketTimeCtrl* bar = ShownPane();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(WaitFor([&] { return bar->GetView() != nullptr; }));
    CLineHistoryCtrl* line = bar->GetTimeLine();
    ASSERT_TRUE(WaitForPicture(line, 9, bar)) << "packets in view: " << line->GetPacketsInView();
    QApplication::processEvents();
    const QImage image = qbtest::WidgetImage(*line);
    const QScrollBar* scroll = line->findChild<QScrollBar*>();
    ASSERT_NE(scroll, nullptr);
    const int client = line->height() - scroll->sizeHint().height();
    const int top = 16, c = (client - top) / 8;
    ASSERT_GT(c, 4);
    const QColor classColours[4] = {QColor(0x00, 0x64, 0xFF), QColor(0x00, 0xFF, 0x00), QColor(0xFF, 0x64, 0x00),
                                    QColor(0x00, 0xC8, 0x00)};
    // Rows 0-3 upstream TLP, DLLP, PLP, other; rows 4-7 downstream.
    const int packetsInRow[8] = {1, 2, 1, 0, 2, 1, 2, 0};
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const QColor colour = classColours[row % 4];
        int pixels = 0, columns = 0;
        for (int x = 0; x < image.width(); ++x) {
            bool inColumn = false;
            for (int y = row * c + top; y < (row + 1) * c + top && y < image.height(); ++y)
                if (QColor(image.pixel(x, y)) == colour) {
                    ++pixels;
                    inColumn = true;
                }
            columns += inColumn;
        }
        if (packetsInRow[row] == 0)
            EXPECT_EQ(pixels, 0);
        else
            EXPECT_GT(columns, 2 * packetsInRow[row]) << pixels << " pixels in the class colour";
    }
    // The drawn boxes (what a click or the tooltip finds) per lane.
    static const QRegularExpression number(QStringLiteral("<td>Number</td><td>(-?\\d+)</td>"));
    std::set<int> lanes[2];
    for (int row = 0; row < 8; ++row)
        for (int x = 0; x < line->width(); ++x) {
            std::string html;
            if (!line->BuildPacketInfo(x, row * c + top + c / 2, html))
                continue;
            const QRegularExpressionMatch m = number.match(QString::fromStdString(html));
            if (m.hasMatch())
                lanes[row < 4 ? 0 : 1].insert(m.captured(1).toInt());
        }
    EXPECT_EQ(lanes[0].size(), 4u) << "upstream";
    EXPECT_EQ(lanes[1].size(), 5u) << "downstream";
}

TEST_F(PacketDistributionPane, TheContextMenuActsThroughTheFrame)
{
    CSerialTraceView* view = Open("menu.str");
    ASSERT_NE(view, nullptr);
    CSerialPacketTimeCtrl* bar = ShownPane();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(WaitFor([&] { return bar->GetView() != nullptr; }));
    CLineHistoryCtrl* line = bar->GetTimeLine();
    view->GetPacketCtrl()->MoveToRow(8);   // X at 80, the trigger at 40, Y and Z unset
    ASSERT_EQ(line->GetMarker(4), 80);

    QMenu* menu = bar->ShowContextMenu(bar->mapToGlobal(QPoint(20, 40)));
    ASSERT_NE(menu, nullptr);
    QAction* toTrigger = MenuAction(menu, "To &Trigger/Halt");
    QAction* toX = MenuAction(menu, "To Marker-&X");
    QAction* toView = MenuAction(menu, "To &Current View");
    QAction* xToY = MenuAction(menu, "Marker-X to Marker-Y");
    ASSERT_TRUE(toTrigger && toX && toView && xToY);
    // "&Pan" and "&Zoom", then the pane's docking items.
    QStringList top;
    for (QAction* a : menu->actions())
        top << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(top, (QStringList{"&Pan", "&Zoom", "-", "Float as MDI Window", "Allow docking", "Hide"}));
    EXPECT_FALSE(toTrigger->isEnabled()) << "zoom 1";
    EXPECT_FALSE(toView->isEnabled()) << "zoom 1";
    menu->close();

    bar->OnSliderScroll(serialtimebar::kThumbTrack, bar->GetSlider().maximum);
    ASSERT_GT(line->GetZoom(), 1.0);
    const std::int64_t visible = line->GetSpan() / std::int64_t(line->GetZoom());
    menu = bar->ShowContextMenu(bar->mapToGlobal(QPoint(20, 40)));
    ASSERT_NE(menu, nullptr);
    toTrigger = MenuAction(menu, "To &Trigger/Halt");
    toX = MenuAction(menu, "To Marker-&X");
    toView = MenuAction(menu, "To &Current View");
    xToY = MenuAction(menu, "Marker-X to Marker-Y");
    EXPECT_TRUE(toTrigger->isEnabled());
    EXPECT_TRUE(toX->isEnabled());
    EXPECT_TRUE(toView->isEnabled());
    EXPECT_FALSE(xToY->isEnabled()) << "Y unset";
    QAction* toY = MenuAction(menu, "To Marker-&Y");
    ASSERT_NE(toY, nullptr);
    EXPECT_FALSE(toY->isEnabled());

    const auto shows = [&](std::int64_t time) {
        const std::int64_t start = line->GetViewStart();
        return start <= time && time <= start + visible;
    };
    toX->trigger();
    EXPECT_TRUE(shows(80)) << line->GetViewStart();
    toTrigger->trigger();
    EXPECT_TRUE(shows(40)) << line->GetViewStart();
    EXPECT_FALSE(shows(80)) << line->GetViewStart();
    // To the current view: the packet display's middle visible row.
    toX->trigger();
    std::int64_t centre = -1;
    ASSERT_TRUE(view->GetMiddleRowTime(centre));
    toView->trigger();
    EXPECT_TRUE(shows(centre)) << line->GetViewStart() << " for " << centre;
    menu->close();
}

TEST_F(PacketDistributionPane, ClosingTheViewEmptiesThePane)
{
    CSerialTraceView* view = Open("closed.str");
    ASSERT_NE(view, nullptr);
    CSerialPacketTimeCtrl* bar = ShownPane();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(WaitFor([&] { return bar->GetView() != nullptr; }));
    ASSERT_TRUE(WaitForPicture(bar->GetTimeLine(), 9, bar));
    ASSERT_FALSE(bar->GetPacketValue()->text().isEmpty());

    DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE).back()->OnCloseDocument();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(WaitFor([&] { return DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE).empty(); }));
    EXPECT_EQ(bar->GetView(), nullptr);
    EXPECT_EQ(bar->GetSpan(), 0);
    EXPECT_EQ(bar->GetTimeLine()->GetSpan(), 0);
    EXPECT_TRUE(bar->GetTimeValue(0)->text().isEmpty());
    EXPECT_TRUE(bar->GetTimeValue(1)->text().isEmpty());
    EXPECT_TRUE(bar->GetPacketValue()->text().isEmpty());
    // The slider is inert again.
    const serialtimebar::Slider slider = bar->GetSlider();
    bar->OnSliderScroll(serialtimebar::kLineRight);
    EXPECT_EQ(bar->GetSlider(), slider);
}

} // namespace
