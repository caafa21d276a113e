// The simulated PCI/PCI-X exerciser with the 25x simulator connected: the
// board record names the exerciser carrier, the Bus Devices pane's
// exerciser scan (34177) lists the functions of the simulator's scan file
// and fills the VPD data through 109.

#include "SimulatorSessionFixture.h"

#include "comm/HwInfo.h"
#include "panes/busdevices/ui/CBusDevices.h"

namespace qbtest {
namespace {

using namespace busdev;

class ExerciserScanEndToEnd : public SimulatorSessionFixture {
protected:
    std::int32_t CarrierImage() const {
        HwInfo_T board{};
        Frame()->GetHwInfo(board);
        return board.carrierImageIdentity;
    }
};

TEST_F(ExerciserScanEndToEnd, PciScanListsTheScanFileAndItsVpd) {
    ASSERT_TRUE(StartConnected());
    EXPECT_EQ(CarrierImage(), 3);
    CBusDevices* pane = Frame()->GetBusDevices();
    ASSERT_TRUE(pane);
    ASSERT_TRUE(pane->CanExerciserScan());
    ASSERT_TRUE(Frame()->ExecuteCommand(34177));
    ASSERT_TRUE(WaitFor([pane] { return pane->Session().functions.size() == 5; })) << Log();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> where;
    for (const auto& f : pane->Session().functions) where.push_back({f->Bus(), f->Device()});
    EXPECT_EQ(where, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}, {0, 1}, {1, 0}, {0, 2}, {0, 3}}));
    EXPECT_EQ(pane->Session().functions[4]->DeviceId(), 0x0715u);
    // The function with the VPD capability gets its data from the board.
    const PciDeviceRecord* storage = pane->Session().functions[3].get();
    ASSERT_TRUE(WaitFor([storage] {
        const PciCapEntry* c = storage->FirstCap(3);
        return c && c->vpd.record != nullptr;
    })) << Log();
    EXPECT_EQ(storage->FirstCap(3)->vpd.record->data.front(), 0x82u);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace qbtest
