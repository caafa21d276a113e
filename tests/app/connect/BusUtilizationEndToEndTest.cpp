// The bus utilization pane with the 25x simulator library of the program
// folder: a statistics setup of one sample per report and a statistics run
// make the board send a utilization reply (107) each tick; each moves the
// Utilization needle to its share of the interval; a halt stops them and a
// disconnection shows "Not Connected".
#include "SimulatorSessionFixture.h"

#include "panes/busutil/ui/CBusUtilMeter.h"
#include "panes/meters/ui/C3DMeterCtrl.h"
#include "uikit/DockPane.h"

#include <QTest>

#include <chrono>
#include <cstring>

namespace {

class BusUtilizationEndToEnd : public qbtest::SimulatorSessionFixture {};

std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> bytes(4 * words.size());
    std::size_t i = 0;
    for (std::uint32_t w : words) std::memcpy(&bytes[4 * i++], &w, 4);
    return bytes;
}

TEST_F(BusUtilizationEndToEnd, RepliesMoveTheNeedleUntilTheHalt)
{
    ASSERT_TRUE(StartConnected());
    CBusUtilMeter* pane = Frame()->GetBusUtilMeter();
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(Frame()->FindDockPane(res::ID_VIEW_BUS_UTILIZATION)->Content(), pane);
    EXPECT_EQ(pane->Title(), "Bus Utilization");
    C3DMeterCtrl* utilization = pane->Meter(0, 0);
    EXPECT_FALSE(utilization->IsInactive());
    EXPECT_NE(utilization->ValueText(), "Not Connected");

    // The statistics setup: a period of one second of the board's 66.7 MHz
    // bus clock (its sample period word counts clocks), one sample per report.
    constexpr std::uint32_t kSecond = 66666666;
    const auto setup = Words({kSecond, 1, 0, 0});
    ASSERT_TRUE(Frame()->SendDeviceCommand(HOST_CMD_STATISTICS_SETUP, setup.data(), 16));
    const auto run = Mask(0x10);
    ASSERT_TRUE(Frame()->SendDeviceCommand(HOST_CMD_RUN, run.data(), 8));

    bool busySeen = false;
    for (int k = 1; k <= 3; ++k) {
        ASSERT_TRUE(WaitFor([&] { return pane->ReplyCount() >= k; })) << "reply " << k;
        ASSERT_TRUE(pane->LastReply());
        const busutil::DirectionCounts c = pane->LastReply()->counts[0];
        ASSERT_EQ(c.total, kSecond) << "the interval is the sample period";
        busySeen = busySeen || c.busy != 0;
        // The board's counts are consistent: data clocks are busy clocks,
        // burst data clocks are data clocks, retries are busy clocks without
        // data, and no count exceeds the interval; so no share passes 100 %.
        EXPECT_LE(c.busy, c.total) << "reply " << k;
        EXPECT_LE(c.data, c.busy) << "reply " << k;
        EXPECT_LE(c.burst, c.data) << "reply " << k;
        EXPECT_LE(std::uint64_t(c.retry) + c.data, c.busy) << "reply " << k;
        EXPECT_LE(utilization->GetValue(), 100.0) << "reply " << k;
        EXPECT_LE(pane->Meter(0, 1)->GetValue(), 100.0) << "reply " << k;
        EXPECT_DOUBLE_EQ(utilization->GetValue(), c.busy * 100.0 / 1 / c.total) << "reply " << k;
        EXPECT_DOUBLE_EQ(pane->Meter(0, 1)->GetValue(), c.busy ? c.data * 100.0 / c.busy : 0.0);
        EXPECT_EQ(utilization->GetNeedleColor(), busutil::kNeedleDarkBlue);
        EXPECT_FALSE(utilization->IsInactive());
    }
    EXPECT_TRUE(busySeen) << "the replayed samples keep the bus busy";

    const auto halt = Mask(0x10);
    ASSERT_TRUE(Frame()->SendDeviceCommand(HOST_CMD_HALT, halt.data(), 8));
    // Replies already on their way may still come; then none for two ticks.
    QTest::qWait(1500);
    const int count = pane->ReplyCount();
    QTest::qWait(2500);
    EXPECT_EQ(pane->ReplyCount(), count) << "the halt stops the replies";

    Frame()->DisconnectDevice();
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetConnectionState() == 0; }));
    EXPECT_EQ(utilization->ValueText(), "Not Connected");
    EXPECT_TRUE(utilization->IsInactive());
    EXPECT_DOUBLE_EQ(utilization->GetValue(), 0.0);
    utilization->grab();
}

} // namespace
