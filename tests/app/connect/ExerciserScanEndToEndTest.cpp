// The simulated PCI/PCI-X exerciser with the 25x simulator connected: the
// board record names the exerciser carrier, the Bus Devices pane's
// exerciser scan (34177) lists the functions of the simulator's scan file
// and fills the VPD data through 109; Hardware Options' E2 choice turns
// the PCI-X board's exerciser into the E2 model.

#include "SimulatorSessionFixture.h"

#include <QMenu>

#include <memory>

#include "comm/DeviceMessageConsumer.h"
#include "comm/CommDispatcher.h"
#include "comm/HwInfo.h"
#include "comm/ui/HWOptionCarrierCPciPropPg.h"
#include "comm/ui/HWOptionPropSheet.h"
#include "panes/busdevices/ui/CBusDevices.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <mutex>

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
    {
        std::unique_ptr<QMenu> menu(pane->MakeContextMenu());   // the pane's right-click menu
        ASSERT_TRUE(ChooseFromMenu(menu.get(), "Exerciser Configuration Scan"));
    }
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

// Takes the exerciser's replies (consumer slot 1) in place of the
// exerciser window.
class ExerciserReplies : public IDeviceMessageConsumer {
public:
    bool OnDeviceMessage(CMessage* message) override {
        std::lock_guard<std::mutex> lock(mutex_);
        got_.push_back({message->GetCommand(), std::vector<std::uint8_t>(message->GetPayload(),
                                                                          message->GetPayload() + message->GetPayloadLength())});
        delete message;
        return true;
    }
    std::optional<SentMessage> Find(std::uint16_t command) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const SentMessage& m : got_)
            if (m.command == command) return m;
        return std::nullopt;
    }
private:
    mutable std::mutex mutex_;
    std::vector<SentMessage> got_;
};

TEST_F(ExerciserScanEndToEnd, HardwareOptionsE2TurnsThePciXExerciserIntoTheE2Model) {
    busChoice = CSimulatorSettingsDialog::kPciX;
    ASSERT_TRUE(StartConnected());
    EXPECT_EQ(CarrierImage(), 4);
    bool offered = false;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        auto* sheet = dynamic_cast<CHWOptionPropSheet*>(&d);
        if (!sheet) return AnswerConnectDialogs(d);
        QAbstractButton* e2 = sheet->CPciPage().FunctionButtons()->button(2);
        offered = e2 && e2->isEnabled();
        if (!offered) return QDialog::Rejected;
        e2->click();
        return QDialog::Accepted;
    };
    ASSERT_TRUE(ChooseMenu({"Tools", "Hardware", "Options..."}));
    ASSERT_TRUE(WaitFor([&] { return offered; })) << Log();
    // The board record asked for after the options says the E2 exerciser.
    ASSERT_TRUE(WaitFor([this] { return CarrierImage() == 5; })) << Log();

    // A single read of the E2 model's memory answers 15 (the E2's own code).
    ExerciserReplies replies;
    Frame()->GetDispatcher()->SetConsumer(1, &replies);
    const std::uint32_t read[5] = {0x1000, 0, 6, 8, 4};
    ASSERT_TRUE(Frame()->SendDeviceCommand(557, read, sizeof read));
    const bool answered = WaitFor([&] { return replies.Find(557).has_value(); });
    Frame()->GetDispatcher()->SetConsumer(1, nullptr);
    ASSERT_TRUE(answered) << Log();
    const std::vector<std::uint8_t> payload = replies.Find(557)->payload;
    ASSERT_GE(payload.size(), 4u);
    std::uint32_t result = 0;
    std::memcpy(&result, payload.data(), 4);
    EXPECT_EQ(result, 15u);
}

} // namespace
} // namespace qbtest
