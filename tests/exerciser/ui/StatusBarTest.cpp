// The exerciser window's status bar: its panes per mode, the execute LED
// and its blink timer, the DMA and interrupt panes with their mirrors, the
// target texts and the double clicks.
#include "ExerciserWindowTestSupport.h"

#include "exerciser/frame/ExerciserCommandIds.h"
#include "uikit/StatusBar.h"

#include <QLabel>

#include <cstdlib>

namespace exerui {
namespace {

class StatusBarPanes : public ExerciserWindowFixture {
protected:
    std::vector<unsigned> PaneIds() const {
        std::vector<unsigned> ids;
        uikit::StatusBar* bar = frame->GetStatusBar();
        for (int i = 1; i < bar->PaneCount(); ++i) ids.push_back(bar->PaneId(i));   // after the message pane
        return ids;
    }
    QString Text(unsigned id) const {
        uikit::StatusBar* bar = frame->GetStatusBar();
        return bar->PaneText(bar->CommandToIndex(id));
    }
    QString Tip(unsigned id) const {
        uikit::StatusBar* bar = frame->GetStatusBar();
        return bar->PaneTooltip(bar->CommandToIndex(id));
    }
};

TEST_F(StatusBarPanes, PanesPerMode) {
    Open(0);
    EXPECT_EQ(PaneIds(), (std::vector<unsigned>{34264, 34265, 34270, 34271, 34272, 34273, 34267, 34269, 34276}));
    EXPECT_EQ(Text(34270), QStringLiteral("A"));
    EXPECT_EQ(Tip(34270), QStringLiteral("Interrupt A status"));
    EXPECT_GT(frame->GetStatusBar()->PaneWidth(frame->GetStatusBar()->CommandToIndex(34270)), 8);
    delete frame;
    frame = nullptr;
    doc.reset();
    Open(2);
    EXPECT_EQ(PaneIds(), (std::vector<unsigned>{34264, 34277, 34278, 34279, 34280, 34281, 34282, 34283, 34267, 34276}));
    delete frame;
    frame = nullptr;
    doc.reset();
    Open(0, 0, true);
    EXPECT_EQ(PaneIds(), (std::vector<unsigned>{34264, 34276}));
}

TEST_F(StatusBarPanes, ExecuteLedBlinksWithOneTimer) {
    Open(0, 0, false, false);
    EXPECT_EQ(frame->ExecuteBitmap(), 227u);
    frame->SetActivityIndicator(0);
    frame->SetActivityIndicator(0);
    EXPECT_EQ(frame->BlinkTimerStarts(), 1);
    EXPECT_TRUE(frame->IsBlinking());
    EXPECT_EQ(frame->PaneBitmap(34276), 226u);
    EXPECT_EQ(mirror.bitmapId, 226u);
    EXPECT_EQ(mirror.lastLine, 3);
    frame->OnBlinkTimer();
    EXPECT_EQ(frame->PaneBitmap(34276), 225u);
    frame->OnBlinkTimer();
    EXPECT_EQ(frame->PaneBitmap(34276), 226u);
    frame->SetActivityIndicator(1);
    EXPECT_FALSE(frame->IsBlinking());
    EXPECT_EQ(frame->PaneBitmap(34276), 225u);
    EXPECT_EQ(mirror.bitmapId, 225u);
    frame->SetActivityIndicator(1);
    EXPECT_EQ(frame->BlinkTimerStarts(), 1);
}

// Green means running: the Executing lamp of an idle exerciser shows no
// green, a running command's lamp does (read from the drawn bar).
TEST_F(StatusBarPanes, ExecutingLampIsGreenOnlyWhileACommandRuns) {
    Open(0);
    frame->resize(900, 500);
    frame->show();
    uikit::StatusBar* bar = frame->GetStatusBar();
    const int pane = bar->CommandToIndex(34276);
    ASSERT_GE(pane, 0);
    const auto greenPixels = [&] {
        QApplication::processEvents();
        const QImage image = bar->grab().toImage();
        const qreal scale = image.devicePixelRatio();
        int green = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (bar->PaneAt(QPoint(static_cast<int>(x / scale), static_cast<int>(y / scale))) != pane) continue;
                const QColor c = image.pixelColor(x, y);
                if (c.green() > c.red() + 40 && c.green() > c.blue() + 40) ++green;
            }
        return green;
    };
    ASSERT_TRUE(doc->Core().IsReady());
    EXPECT_EQ(greenPixels(), 0);   // ready, nothing runs
    services.device = {};          // the dump stays open
    Type("d 1000");
    Enter(Edit());
    Pump();
    ASSERT_FALSE(doc->Core().IsReady());
    EXPECT_TRUE(frame->IsBlinking());   // a command runs: bright green first
    EXPECT_GT(greenPixels(), 0);
    QTest::keyClick(frame->Output(), Qt::Key_Escape);   // quit
    Deliver(503, exertest::Le::Status(11).b);
    Pump();
    Deliver(523, exertest::Le::Status(0).b);
    Pump();
    ASSERT_TRUE(doc->Core().IsReady());
    EXPECT_FALSE(frame->IsBlinking());
    EXPECT_EQ(greenPixels(), 0);
}

// A simulator's PCI and PCI-X bus reads back what was written from any
// address: the window says so while it is connected to one.
TEST_F(StatusBarPanes, SimulatedBusIsNamedInTheWindow) {
    struct Case {
        int bus;
        bool host;
        std::uint32_t flags;
        bool shown;
    } cases[] = {
        {0, false, kHwCapSimulator, true},  {1, false, kHwCapSimulator, true}, {0, false, 0, false},
        {1, false, 0, false},               {0, true, kHwCapSimulator, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bus << " " << c.host << " " << c.flags);
        Open(c.bus, 0, c.host, true, c.flags);
        frame->show();
        QApplication::processEvents();
        QLabel* banner = frame->findChild<QLabel*>(QStringLiteral("SimulatedBusBanner"));
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->isVisible(), c.shown);
        if (c.shown) {
            EXPECT_TRUE(banner->text().contains(QStringLiteral("Simulated bus")));
            EXPECT_GE(banner->height(), banner->heightForWidth(banner->width()));   // nothing clipped
            if (const char* dir = std::getenv("QB_SCREENSHOT_DIR"))
                frame->grab().save(QString::fromLatin1(dir) + "/exerciser-simulated-bus.png");
        }
        delete frame;
        frame = nullptr;
        doc.reset();
    }
    // The board changes under the open window: the next status follows it.
    Open(0);
    frame->show();
    QLabel* banner = frame->findChild<QLabel*>(QStringLiteral("SimulatedBusBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isVisible());
    services.record.capabilityFlags |= kHwCapSimulator;
    Type("scan");
    Enter(Edit());
    Pump();
    EXPECT_TRUE(banner->isVisible());
}

TEST_F(StatusBarPanes, DmaLedsAndMirrors) {
    Open(0);
    const struct {
        std::uint32_t state;
        unsigned led;
    } rows[] = {{0, 226}, {1, 230}, {4, 228}, {2, 225}, {3, 225}, {7, 225}};
    for (const auto& r : rows) {
        frame->SetDmaIndicator(1, r.state);
        EXPECT_EQ(frame->PaneBitmap(34267), r.led) << r.state;
        frame->SetDmaIndicator(2, r.state);
        EXPECT_EQ(frame->PaneBitmap(34269), r.led) << r.state;
        EXPECT_EQ(mirror.dma2, r.state);
    }
}

TEST_F(StatusBarPanes, VmeChannelTwoIsOnlyMirrored) {
    Open(2);
    const int calls = mirror.dmaCalls;
    frame->SetDmaIndicator(2, 1);
    EXPECT_EQ(mirror.dmaCalls, calls + 1);
    EXPECT_EQ(mirror.dma2, 1u);
    EXPECT_EQ(frame->PaneBitmap(34269), 0u);
    EXPECT_EQ(frame->PaneBitmap(34267), 225u);
}

TEST_F(StatusBarPanes, TargetTexts) {
    Open(0);
    frame->SetMemoryTarget({true, 0x1000, 0x1000}, {false, 0, 0}, 0, 0);
    EXPECT_EQ(Text(34264), QStringLiteral("Memory Target: 00001000-00001FFF"));
    EXPECT_EQ(Text(34265), QStringLiteral("I/O Target (None)"));
    EXPECT_EQ(mirror.memory.base, 0x1000u);
    std::array<exer::BarRecord, 6> bars{};
    bars[0] = {1, 0x1000, 0x1000};
    frame->UpdateTargetPanes(bars, true, true);
    EXPECT_EQ(Text(34264), QStringLiteral("Memory Target: 00001000-00002000"));
    std::array<exer::BarRecord, 6> io{};
    io[0] = {5, 0x100, 0x10};
    frame->UpdateTargetPanes(io, true, true);
    EXPECT_EQ(Text(34264), QStringLiteral("Memory Target (None)"));
    EXPECT_EQ(Tip(34264), QString());
    EXPECT_EQ(Text(34265), QStringLiteral("I/O Target: 00000100-00000110"));
}

TEST_F(StatusBarPanes, HostMemoryGoesToTheStatusLogWhenItChanges) {
    Open(0, 0, true);
    services.statusLog.clear();
    frame->SetMemoryTarget({true, 0x10000000, 0x10000}, {}, 0, 0);
    frame->SetMemoryTarget({true, 0x10000000, 0x10000}, {}, 0, 0);
    EXPECT_EQ(services.statusLog, (std::vector<std::pair<int, std::string>>{
                                      {0, "Host Memory Allocation (PCI address range): 0x10000000 - 0x1000FFFF"}}));
}

TEST_F(StatusBarPanes, DoubleClicks) {
    Open(0);
    // DMA 1 active, line A asserted, the exerciser ready.
    std::vector<std::uint8_t> b = exertest::InitBlock(0, 1);
    b[8] = 1;
    b[370] = 1;
    Deliver(511, b);
    Pump();
    ASSERT_TRUE(doc->Core().IsReady());
    const auto click = [this](unsigned id) {
        lines.clear();
        frame->OnStatusPaneDoubleClick(id);
        const std::vector<std::string> got = lines;
        Deliver(523, exertest::Le::Status(0).b);   // whatever it started ends
        Pump();
        return got;
    };
    EXPECT_EQ(click(34267), std::vector<std::string>{"dma_abort 1"});
    EXPECT_EQ(click(34270), std::vector<std::string>{"int 0 a"});
    EXPECT_EQ(click(34271), std::vector<std::string>{"int 1 b"});
    EXPECT_EQ(click(34269), std::vector<std::string>{});   // DMA 2 idle: the master window's page
    // On the bar itself.
    lines.clear();
    emit frame->GetStatusBar()->paneDoubleClicked(34272);
    EXPECT_EQ(lines, (std::vector<std::string>{"int 1 c"}));
}

TEST_F(StatusBarPanes, ExecutePaneQuitsAndHostIgnoresDmaAndInterrupts) {
    Open(0, 0, true);
    services.device = {};
    Type("d 1000");
    Enter(Edit());
    Pump();
    services.device = [this](const Sent& s) { return fake(s); };
    Deliver(503, exertest::Le::Status(0).zeros(4).b);
    Pump();
    lines.clear();
    services.sent.clear();
    frame->OnStatusPaneDoubleClick(34267);
    frame->OnStatusPaneDoubleClick(34270);
    EXPECT_TRUE(lines.empty());
    frame->OnStatusPaneDoubleClick(34276);
    Pump();
    ASSERT_FALSE(services.sent.empty());
    EXPECT_EQ(services.sent.front().code, 527);
}

TEST_F(StatusBarPanes, VmeLevelDoubleClick) {
    Open(2);
    lines.clear();
    frame->OnStatusPaneDoubleClick(34277);
    EXPECT_EQ(lines, std::vector<std::string>{"int 1 1 00"});
}

} // namespace
} // namespace exerui
