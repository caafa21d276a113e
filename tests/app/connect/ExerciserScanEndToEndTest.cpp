// The simulated PCI/PCI-X exerciser with the 25x simulator connected: the
// board record names the exerciser carrier, the Bus Devices pane's
// exerciser scan (34177) lists the functions of the simulator's scan file
// and fills the VPD data through 109; Hardware Options' E2 choice turns
// the PCI-X board's exerciser into the E2 model; on VME the board record
// names the VME exerciser and the scan lists the simulator's VME slots with
// their CR/CSR information pages.

#include "SimulatorSessionFixture.h"

#include <QMenu>
#include <QTreeWidgetItem>

#include <memory>

#include "comm/DeviceMessageConsumer.h"
#include "comm/CommDispatcher.h"
#include "comm/HwInfo.h"
#include "comm/ui/HWOptionCarrierCPciPropPg.h"
#include "comm/ui/HWOptionPropSheet.h"
#include "grid/ui/CHistoryCtrl.h"
#include "grid/ui/CTreeCtrlEx.h"
#include "panes/busdevices/DeviceNames.h"
#include "panes/busdevices/ReportSink.h"
#include "panes/busdevices/Reports.h"
#include "panes/busdevices/ui/CBusDevices.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QTreeWidgetItemIterator>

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
    EXPECT_EQ(pane->Session().functions[4]->DeviceId(), 0x9056u);   // the card's PCI9056 interface
    // Every function is named: the scan file's identifiers are listed ones.
    for (const auto& f : pane->Session().functions) {
        QTreeWidgetItem* item = pane->ItemOf(f.get());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(0).indexOf(QStringLiteral("Unknown")), -1) << item->text(0).toStdString();
    }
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

TEST_F(ExerciserScanEndToEnd, VmeScanListsTheSlotsWithTheirInformation) {
    busChoice = CSimulatorSettingsDialog::kVme;
    ASSERT_TRUE(StartConnected());
    EXPECT_EQ(CarrierImage(), 6);
    CBusDevices* pane = Frame()->GetBusDevices();
    ASSERT_TRUE(pane);
    ASSERT_TRUE(pane->CanExerciserScan());
    {
        std::unique_ptr<QMenu> menu(pane->MakeContextMenu());   // the pane's right-click menu
        ASSERT_TRUE(ChooseFromMenu(menu.get(), "Exerciser Configuration Scan"));
    }
    ASSERT_TRUE(WaitFor([pane] { return pane->Session().vmeSlots.size() == 3; })) << Log();
    ASSERT_TRUE(pane->Session().IsVme());
    std::vector<int> slotNumbers;
    for (const auto& s : pane->Session().vmeSlots) slotNumbers.push_back(s.Slot());
    EXPECT_EQ(slotNumbers, (std::vector<int>{1, 3, 6}));
    const VmeScanEntry& cpu = pane->Session().vmeSlots[1];
    EXPECT_TRUE(cpu.HasRom());
    EXPECT_EQ(cpu.Text(), "Halvarex VME CPU board");
    // The slot's item in the tree, then its Information page as a user selects it.
    std::string itemText;
    for (const auto& child : pane->Tree().Root().children)
        if (child->slot == &cpu) itemText = child->text;
    ASSERT_FALSE(itemText.empty());
    QTreeWidgetItem* item = nullptr;
    for (QTreeWidgetItemIterator it(pane->TreeCtrl()); *it; ++it)
        if ((*it)->text(0).toStdString() == itemText) item = *it;
    ASSERT_TRUE(item);
    pane->SelectItem(item);
    RecordingSink report;
    ShowVmeInformation(report, &cpu, ReportContext{DefaultNameFolder(), pane->Session().busKind});
    grid::CHistoryCtrl* page = pane->InformationPage();
    ASSERT_GT(report.Lines().size(), 3u);
    ASSERT_EQ(static_cast<std::size_t>(page->GetCount()), report.Lines().size());
    bool board = false;
    for (int i = 0; i < page->GetCount(); ++i) {
        EXPECT_EQ(page->Lines().LineText(i), report.Lines()[static_cast<std::size_t>(i)].text) << "line " << i;
        board = board || page->Lines().LineText(i).find("310") != std::string::npos;
    }
    EXPECT_TRUE(board) << "the board ID 0x310 is on the page";
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace qbtest
