// Tools > Upload Firmware... and the firmware watchdog's menu rows with the
// 25x simulator of the program folder: the simple dialog's upgrade of a PCI
// board image by image, its progress, the reboot after it, and an abort in
// a large image after which nothing more is sent.
#include "SimulatorSessionFixture.h"

#include "comm/CommDispatcher.h"
#include "platform/Text.h"
#include "comm/FirmwareImageReaders.h"
#include "comm/ui/CreateChecksumDialog.h"
#include "comm/ui/UploadFirmwareDialog.h"
#include "comm/ui/UploadFirmwareProgressDialog.h"
#include "comm/ui/TransparentBitmap.h"
#include "plugins/simulator/Simulator.h"
#include "tools/firmwaregen/FirmwareFolderWriter.h"
#include "tools/firmwaregen/FirmwareImageWriter.h"
#include "uikit/CmdUI.h"

#include "comm/DeviceMessageConsumer.h"

#include <QAction>
#include <zlib.h>
#include <QLabel>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <array>
#include <fstream>
#include <mutex>

namespace {

namespace fs = std::filesystem;

class FirmwareUpgradeEndToEndTest : public qbtest::SimulatorSessionFixture {
protected:
    void SetUp() override {
        SimulatorSessionFixture::SetUp();
        ::setenv("QB_SIM_WAIT_PERCENT", "2", 1);
        // A program folder of its own: the shipped folders, a full firmware folder.
        program = fs::temp_directory_path() / ("qb_fw_e2e_" + std::to_string(::getpid()));
        fs::remove_all(program);
        fs::create_directories(program);
        for (const auto& entry : fs::directory_iterator(QB_TEST_PROGRAM_DIR))
            if (entry.path().filename() != "Firmware") fs::create_directory_symlink(entry.path(), program / entry.path().filename());
        qbfw::FirmwareFolderVersions versions;
        versions.main25x[0] = sim::CSimulator::kVersionMajor;
        versions.main25x[1] = sim::CSimulator::kVersionMinor;
        ASSERT_TRUE(qbfw::WriteFirmwareFolder((program / "Firmware").string(), versions));
        plat::SetProgramFolderForTesting(program.string() + "/");
        modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
            if (auto* simple = qobject_cast<CUploadFirmwareDialog*>(&dialog)) {
                simple->accept();
                return simple->result();
            }
            if (auto* progress = qobject_cast<CUploadFirmwareProgressDialog*>(&dialog)) return RunProgress(*progress);
            if (auto* checksums = qobject_cast<CCreateChecksumDialog*>(&dialog)) {
                checksums->accept();
                return checksums->result();
            }
            return AnswerConnectDialogs(dialog);
        };
    }
    void TearDown() override {
        SimulatorSessionFixture::TearDown();
        ::unsetenv("QB_SIM_WAIT_PERCENT");
        std::error_code ec;
        fs::remove_all(program, ec);
    }
    std::optional<int> RunProgress(CUploadFirmwareProgressDialog& progress) {
        destinations = progress.Plan().destinations;
        if (abortAfterBlocks > 0) {
            WaitFor([&] { return Count(HOST_CMD_FIRMWARE_UPLOAD_BLOCK) >= abortAfterBlocks; });
            progress.Button()->click();
            {
                std::lock_guard lock(sendLock);
                sentAtAbort = all.size();
            }
        }
        WaitFor([&] {
            // The instrument's flash progress shows in the status bar meanwhile.
            uikit::StatusBar* bar = Frame()->GetStatusBar();
            for (int i = 0; bar && i < bar->PaneCount(); ++i)
                if (bar->PaneText(i).startsWith(QStringLiteral("Programming Flash: "))) flashProgressSeen = true;
            return !progress.IsBusy();
        });
        finalText = progress.LineText(progress.FinalLine())->text().toStdString();
        for (int i = 0; i < progress.FinalLine(); ++i) marks.push_back(progress.LineMark(i)->BitmapId());
        progress.Button()->click();   // Close
        return progress.result();
    }
    void Observe() {
        Frame()->SetSendObserver([this](const CMessage& m) {
            std::lock_guard lock(sendLock);
            all.push_back(m.GetCommand());
        });
    }
    std::size_t Count(std::uint16_t command) {
        std::lock_guard lock(sendLock);
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), command));
    }
    bool Enabled(res::Id id) {
        return Frame()->QueryCommand(id).enabled;
    }

    // The simulated flash's checksums (38, answered by 39), through the modal-dialog slot.
    std::optional<std::array<std::uint32_t, 3>> FlashChecksums() {
        struct Catcher : IDeviceMessageConsumer {
            std::optional<std::array<std::uint32_t, 3>> sums;
            bool OnDeviceMessage(CMessage* m) override {
                if (m->GetCommand() != HOST_CMD_CHECKSUMS || m->GetPayloadLength() < 12) return false;
                std::array<std::uint32_t, 3> s{};
                std::memcpy(s.data(), m->GetPayload(), 12);
                sums = s;
                delete m;
                return true;
            }
        } catcher;
        Frame()->SetDataConsumer(6, &catcher);
        const std::uint32_t keep = 0;
        Frame()->SendDeviceCommand(HOST_CMD_CREATE_CHECKSUMS, &keep, 4);
        WaitFor([&] { return catcher.sums.has_value(); });
        Frame()->SetDataConsumer(6, nullptr);
        return catcher.sums;
    }
    std::uint32_t FileCrc(std::initializer_list<const char*> files) {
        uLong crc = crc32(0L, Z_NULL, 0);
        for (const char* f : files) {
            std::ifstream in(program / "Firmware" / f, std::ios::binary);
            const std::vector<std::uint8_t> b(std::istreambuf_iterator<char>(in), {});
            crc = crc32_z(crc, b.data(), b.size());
        }
        return static_cast<std::uint32_t>(crc);
    }

    fs::path program;
    std::mutex sendLock;
    std::vector<std::uint16_t> all;
    std::vector<int> destinations;
    std::vector<int> marks;
    std::string finalText;
    std::size_t abortAfterBlocks = 0;
    bool flashProgressSeen = false;
    std::size_t sentAtAbort = 0;
};

TEST_F(FirmwareUpgradeEndToEndTest, SimpleDialogUpgradesEveryImageThenReboots) {
    ASSERT_TRUE(StartConnected()) << Log();
    Observe();
    ASSERT_TRUE(Enabled(res::ID_TOOLS_UPLOAD_FIRMWARE));
    Frame()->ExecuteCommand(res::ID_TOOLS_UPLOAD_FIRMWARE);
    EXPECT_EQ(destinations, (std::vector<int>{0, 8, 9, 2, 3, 4, 5}));
    EXPECT_EQ(finalText, "Firmware Upgrade Done") << Log();
    EXPECT_EQ(marks, (std::vector<int>{CTransparentBitmap::kSuccessMark, CTransparentBitmap::kSuccessMark,
                                       CTransparentBitmap::kSuccessMark}));
    EXPECT_TRUE(flashProgressSeen);
    EXPECT_EQ(Count(HOST_CMD_FIRMWARE_UPLOAD_START), 7u);
    EXPECT_EQ(Count(HOST_CMD_FIRMWARE_UPLOAD_END), 7u);
    EXPECT_EQ(Count(HOST_CMD_REBOOT), 1u);
    const std::string log = Log();
    EXPECT_NE(log.find("Firmware Upgrade Done"), std::string::npos) << log;
    EXPECT_NE(log.find("Please wait while Halvarex is rebooted"), std::string::npos) << log;
    // The reboot ends in a reconnection.
    EXPECT_TRUE(WaitFor([this] { return Frame()->GetConnectionState() == 1 && Count(HOST_CMD_GET_BOARD_INFO) > 0; })) << Log();
    // The flash holds the new images: the CRC of each chip's images in destination order.
    const auto sums = FlashChecksums();
    ASSERT_TRUE(sums.has_value());
    const std::string e = "PXA25X/XC2V1500/Standard/";
    EXPECT_EQ((*sums)[0], FileCrc({"PXA25X/Halvarex25x.nb0"}));
    EXPECT_EQ((*sums)[1], FileCrc({"PXA25X/XC2V3000/HalvarexPCI_s_a.bin", "PXA25X/XC2V3000/HalvarexVME_s_a.bin"}));
    EXPECT_EQ((*sums)[2], FileCrc({"PXA25X/XC2V1500/Standard/HalvarexPCI_c_pci.bin", "PXA25X/XC2V1500/Standard/HalvarexPCI_c_pcix.bin",
                                   "PXA25X/XC2V1500/Standard/HalvarexPCI_c_ft.bin", "PXA25X/XC2V1500/Standard/HalvarexPCI_c_E2.bin"}));
    // Hardware > Checksums... shows the same CRCs in its box.
    boxes.clear();
    Frame()->ExecuteCommand(res::ID_HARDWARE_CHECKSUMS);
    ASSERT_TRUE(WaitFor([this] { return !boxes.empty(); })) << Log();
    EXPECT_EQ(boxes[0].caption, "Checksums");
    EXPECT_EQ(boxes[0].text, plat::Format("Halvarex Flash checksums:\n\n Flash 1: 0x%08X\n Flash 2: 0x%08X\n Flash 3: 0x%08X",
                                          (*sums)[0], (*sums)[1], (*sums)[2]));
}

TEST_F(FirmwareUpgradeEndToEndTest, AbortInALargeImageSendsNothingMore) {
    auto big = qbfw::BuildBitstream("HalvarexPCI_s_a.bin", "2v3000", "2026/01/15", "12:00:00", 8u << 20);
    ASSERT_TRUE(qbfw::WriteImage((program / "Firmware/PXA25X/XC2V3000/HalvarexPCI_s_a.bin").string(), big));
    ASSERT_TRUE(StartConnected()) << Log();
    const auto before = FlashChecksums();
    ASSERT_TRUE(before.has_value());
    Observe();
    abortAfterBlocks = 20;
    Frame()->ExecuteCommand(res::ID_TOOLS_UPLOAD_FIRMWARE);
    EXPECT_EQ(finalText, "Firmware Upgrade Aborted");
    EXPECT_TRUE(WaitFor([this] { return Log().find("Firmware Upgrade Aborted") != std::string::npos; })) << Log();
    // After the abort only the reboot request leaves.
    std::vector<std::uint16_t> after;
    {
        std::lock_guard lock(sendLock);
        after.assign(all.begin() + static_cast<std::ptrdiff_t>(sentAtAbort), all.end());
    }
    EXPECT_EQ(std::count(after.begin(), after.end(), HOST_CMD_FIRMWARE_UPLOAD_BLOCK), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), HOST_CMD_FIRMWARE_UPLOAD_END), 0);
    EXPECT_EQ(Count(HOST_CMD_REBOOT), 1u);
    // After the reconnection the flash still holds the old images.
    // An image finished before the abort (the boot image, destination 0, on
    // flash 0) stays committed; the aborted one leaves its flash as it was.
    EXPECT_TRUE(WaitFor([this] { return Frame()->GetConnectionState() == 1 && Count(HOST_CMD_GET_BOARD_INFO) > 0; })) << Log();
    std::size_t endsBeforeAbort = 0;
    {
        std::lock_guard lock(sendLock);
        endsBeforeAbort = static_cast<std::size_t>(
            std::count(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(sentAtAbort), HOST_CMD_FIRMWARE_UPLOAD_END));
    }
    ASSERT_LE(endsBeforeAbort, 1u);
    const auto sums = FlashChecksums();
    ASSERT_TRUE(sums.has_value());
    EXPECT_EQ((*sums)[0], endsBeforeAbort == 1 ? FileCrc({"PXA25X/Halvarex25x.nb0"}) : (*before)[0]);
    EXPECT_EQ((*sums)[1], (*before)[1]);
    EXPECT_EQ((*sums)[2], (*before)[2]);
}

TEST_F(FirmwareUpgradeEndToEndTest, WatchdogRowsSwitchAndMark) {
    ASSERT_TRUE(StartConnected()) << Log();
    CCommDispatcher* d = Frame()->GetDispatcher();
    EXPECT_FALSE(d->IsWatchdogEnabled());   // disabled at start-up
    EXPECT_TRUE(Enabled(res::ID_HARDWARE_WATCHDOG_ENABLE));
    EXPECT_FALSE(Enabled(res::ID_HARDWARE_WATCHDOG_DISABLE));
    Frame()->ExecuteCommand(res::ID_HARDWARE_WATCHDOG_ENABLE);
    EXPECT_TRUE(d->IsWatchdogEnabled());
    EXPECT_FALSE(Enabled(res::ID_HARDWARE_WATCHDOG_ENABLE));
    EXPECT_TRUE(Enabled(res::ID_HARDWARE_WATCHDOG_DISABLE));
    Frame()->ExecuteCommand(res::ID_HARDWARE_WATCHDOG_DISABLE);
    EXPECT_FALSE(d->IsWatchdogEnabled());
}

} // namespace
