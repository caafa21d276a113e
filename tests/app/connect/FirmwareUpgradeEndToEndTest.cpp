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
#include "comm/FirmwareFolderWriter.h"
#include "comm/FirmwareImageWriter.h"
#include "uikit/CmdUI.h"

#include "comm/DeviceMessageConsumer.h"

#include <QAction>
#include <zlib.h>
#include <QLabel>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <fstream>
#include <mutex>
#include <thread>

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
        for (int d : destinations) paths[d] = progress.Plan().PathOf(d);
        if (abortInLargeImageAtBlock > 0) {
            // From that block of the large image on, the sender slows down
            // (1 ms a block) until this thread, no longer serving events,
            // waits for it; then it waits in the send observer, inside the
            // large image, and goes on only just before the click.
            WaitFor([&] {
                std::lock_guard lock(sendLock);
                return largeBlocks >= abortInLargeImageAtBlock;
            });
            {
                std::unique_lock lock(holdLock);
                guiWaiting = true;
                holdWake.wait_for(lock, std::chrono::seconds(30), [this] { return held; });
                released = true;
            }
            holdWake.notify_all();
            progress.Button()->click();
            {
                std::lock_guard lock(sendLock);
                sentAtAbort = all.size();
                endedAtAbort = ended;
                largeStartedAtAbort = largeDestination >= 0;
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
    // Records every message sent and the destination of each image ended
    // (the end follows its image's start and blocks). With
    // abortInLargeImageAtBlock set, the sender is held from that block of
    // the image announced with largeImageSize on (see RunProgress).
    void Observe() {
        Frame()->SetSendObserver([this](const CMessage& m) {
            bool hold = false;
            {
                std::lock_guard lock(sendLock);
                const std::uint16_t c = m.GetCommand();
                all.push_back(c);
                if (c == HOST_CMD_FIRMWARE_UPLOAD_START && m.GetPayloadLength() >= 8) {
                    std::uint32_t words[2];
                    std::memcpy(words, m.GetPayload(), sizeof words);
                    current = static_cast<int>(words[0]);
                    if (largeImageSize != 0 && words[1] == largeImageSize) largeDestination = current;
                    largeBlocks = 0;
                } else if (c == HOST_CMD_FIRMWARE_UPLOAD_BLOCK && current == largeDestination && current >= 0) {
                    hold = abortInLargeImageAtBlock > 0 && ++largeBlocks >= abortInLargeImageAtBlock;
                } else if (c == HOST_CMD_FIRMWARE_UPLOAD_END) {
                    ended.push_back(current);
                }
            }
            if (!hold) return;
            // Called under the dialog's lock: the GUI thread may wait for
            // it in its event handlers, so the sender waits here only while
            // the GUI thread waits for it, and slows down otherwise.
            std::unique_lock lock(holdLock);
            if (released) return;
            if (!guiWaiting) {
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return;
            }
            held = true;
            holdWake.notify_all();
            holdWake.wait_for(lock, std::chrono::seconds(30), [this] { return released; });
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
    bool flashProgressSeen = false;
    std::size_t sentAtAbort = 0;
    std::map<int, std::string> paths;          // destination -> image file
    // Filled by the send observer (under sendLock).
    int current = -1;                          // destination of the image being sent
    std::vector<int> ended;                    // destinations whose end was sent
    std::uint32_t largeImageSize = 0;
    int largeDestination = -1;
    std::size_t largeBlocks = 0;
    std::size_t abortInLargeImageAtBlock = 0;
    std::vector<int> endedAtAbort;
    bool largeStartedAtAbort = false;
    // The sender's wait inside the large image.
    std::mutex holdLock;
    std::condition_variable holdWake;
    bool guiWaiting = false;
    bool held = false;
    bool released = false;
};

// Hardware > Checksums...: the box's three CRCs.
std::optional<std::array<std::uint32_t, 3>> ChecksumsOfBox(const std::string& text) {
    std::array<std::uint32_t, 3> sums{};
    if (std::sscanf(text.c_str(), "Halvarex Flash checksums:\n\n Flash 1: 0x%8X\n Flash 2: 0x%8X\n Flash 3: 0x%8X", &sums[0],
                    &sums[1], &sums[2]) != 3)
        return std::nullopt;
    return sums;
}

TEST_F(FirmwareUpgradeEndToEndTest, SimpleDialogUpgradesEveryImageThenReboots) {
    ASSERT_TRUE(StartConnected()) << Log();
    // What each chip holds, the CRC of its images in destination order,
    // from the firmware folder's files: main image and bootloader; the PCI
    // and VME analyzers; the four standard-frequency exercisers.
    const std::array<std::uint32_t, 3> folder = {
        FileCrc({"PXA25X/Halvarex25x.nb0", "PXA25X/eboot25x.nb0"}),
        FileCrc({"PXA25X/XC2V3000/HalvarexPCI_s_a.bin", "PXA25X/XC2V3000/HalvarexVME_s_a.bin"}),
        FileCrc({"PXA25X/XC2V1500/Standard/HalvarexPCI_c_pci.bin", "PXA25X/XC2V1500/Standard/HalvarexPCI_c_pcix.bin",
                 "PXA25X/XC2V1500/Standard/HalvarexPCI_c_ft.bin", "PXA25X/XC2V1500/Standard/HalvarexPCI_c_E2.bin"})};
    // A board out of the factory holds those images before any upload.
    boxes.clear();
    Frame()->ExecuteCommand(res::ID_HARDWARE_CHECKSUMS);
    ASSERT_TRUE(WaitFor([this] { return !boxes.empty(); })) << Log();
    EXPECT_EQ(boxes[0].caption, "Checksums");
    EXPECT_EQ(ChecksumsOfBox(boxes[0].text), folder) << boxes[0].text;
    boxes.clear();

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
    // The status log takes its lines through the message queue: wait for them.
    EXPECT_TRUE(WaitFor([this] { return Log().find("Firmware Upgrade Done") != std::string::npos; })) << Log();
    EXPECT_TRUE(WaitFor([this] { return Log().find("Please wait while Halvarex is rebooted") != std::string::npos; }))
        << Log();
    // The reboot ends in a reconnection.
    EXPECT_TRUE(WaitFor([this] { return Frame()->GetConnectionState() == 1 && Count(HOST_CMD_GET_BOARD_INFO) > 0; })) << Log();
    // The flash holds the uploaded images (the bootloader, not uploaded,
    // stays): the same checksums.
    const auto sums = FlashChecksums();
    ASSERT_TRUE(sums.has_value());
    EXPECT_EQ(*sums, folder);
    // Hardware > Checksums... shows the same CRCs in its box.
    boxes.clear();
    Frame()->ExecuteCommand(res::ID_HARDWARE_CHECKSUMS);
    ASSERT_TRUE(WaitFor([this] { return !boxes.empty(); })) << Log();
    EXPECT_EQ(boxes[0].caption, "Checksums");
    EXPECT_EQ(ChecksumsOfBox(boxes[0].text), folder) << boxes[0].text;
}

// A VME board that restarts after its upgrade while a whole capture is
// open: the board comes back while the question whether to save the
// capture is up; the question shows once, and its answer holds.
TEST_F(FirmwareUpgradeEndToEndTest, TheRestartAfterAnUpgradeAsksOnceAboutTheCapture) {
    busChoice = CSimulatorSettingsDialog::kVme;
    ASSERT_TRUE(StartConnected()) << Log();
    for (const QMessageBox::StandardButton button : {QMessageBox::No, QMessageBox::Cancel}) {
        SCOPED_TRACE(button);
        RestartWithAWholeCapture(button, {"Tools", "Upload Firmware..."});
    }
}

// The flash chip of a destination: 0-1 on the first, 8-11 on the second,
// 2-7 on the third.
int ChipOf(int destination) {
    return destination <= 1 ? 0 : destination >= 8 ? 1 : 2;
}

TEST_F(FirmwareUpgradeEndToEndTest, AbortInALargeImageSendsNothingMore) {
    auto big = qbfw::BuildBitstream("HalvarexPCI_s_a.bin", "2v3000", "2026/01/15", "12:00:00", 8u << 20);
    ASSERT_TRUE(qbfw::WriteImage((program / "Firmware/PXA25X/XC2V3000/HalvarexPCI_s_a.bin").string(), big));
    largeImageSize = static_cast<std::uint32_t>(fs::file_size(program / "Firmware/PXA25X/XC2V3000/HalvarexPCI_s_a.bin"));
    ASSERT_TRUE(StartConnected()) << Log();
    const auto before = FlashChecksums();
    ASSERT_TRUE(before.has_value());
    Observe();
    abortInLargeImageAtBlock = 20;   // of its 800 and more
    Frame()->ExecuteCommand(res::ID_TOOLS_UPLOAD_FIRMWARE);
    EXPECT_EQ(finalText, "Firmware Upgrade Aborted");
    EXPECT_TRUE(WaitFor([this] { return Log().find("Firmware Upgrade Aborted") != std::string::npos; })) << Log();
    // The abort fell inside the large image: started, not ended.
    ASSERT_TRUE(largeStartedAtAbort);
    EXPECT_EQ(std::count(endedAtAbort.begin(), endedAtAbort.end(), largeDestination), 0);
    // After the abort only the reboot request leaves.
    std::vector<std::uint16_t> after;
    {
        std::lock_guard lock(sendLock);
        after.assign(all.begin() + static_cast<std::ptrdiff_t>(sentAtAbort), all.end());
    }
    EXPECT_EQ(std::count(after.begin(), after.end(), HOST_CMD_FIRMWARE_UPLOAD_START), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), HOST_CMD_FIRMWARE_UPLOAD_BLOCK), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), HOST_CMD_FIRMWARE_UPLOAD_END), 0);
    EXPECT_EQ(Count(HOST_CMD_REBOOT), 1u);
    // After the reconnection each image ended before the abort stays
    // committed and the aborted one leaves its flash as it was: a chip's
    // checksum is the CRC of its images in destination order, the uploaded
    // file of each image ended, the factory image (the shipped folder's
    // file) of every other one.
    EXPECT_TRUE(WaitFor([this] { return Frame()->GetConnectionState() == 1 && Count(HOST_CMD_GET_BOARD_INFO) > 0; })) << Log();
    const auto sums = FlashChecksums();
    ASSERT_TRUE(sums.has_value());
    const fs::path shipped = fs::path(QB_TEST_PROGRAM_DIR) / "Firmware";
    const std::map<int, std::string> factory = {
        {0, "PXA25X/Halvarex25x.nb0"}, {1, "PXA25X/eboot25x.nb0"},
        {2, "PXA25X/XC2V1500/Standard/HalvarexPCI_c_pci.bin"}, {3, "PXA25X/XC2V1500/Standard/HalvarexPCI_c_pcix.bin"},
        {4, "PXA25X/XC2V1500/Standard/HalvarexPCI_c_ft.bin"}, {5, "PXA25X/XC2V1500/Standard/HalvarexPCI_c_E2.bin"},
        {8, "PXA25X/XC2V3000/HalvarexPCI_s_a.bin"}, {9, "PXA25X/XC2V3000/HalvarexVME_s_a.bin"}};
    bool largeReplaced = false;
    for (int chip = 0; chip < 3; ++chip) {
        SCOPED_TRACE("flash " + std::to_string(chip + 1));
        uLong crc = crc32(0L, Z_NULL, 0);
        for (const auto& [d, name] : factory) {
            if (ChipOf(d) != chip) continue;
            const bool uploaded = std::count(endedAtAbort.begin(), endedAtAbort.end(), d) != 0;
            largeReplaced = largeReplaced || (uploaded && d == largeDestination);
            std::ifstream in(uploaded ? fs::path(paths[d]) : shipped / name, std::ios::binary);
            const std::vector<std::uint8_t> b(std::istreambuf_iterator<char>(in), {});
            ASSERT_FALSE(b.empty()) << d;
            crc = crc32_z(crc, b.data(), b.size());
        }
        EXPECT_EQ((*sums)[chip], static_cast<std::uint32_t>(crc));
    }
    EXPECT_FALSE(largeReplaced);
    // The large analyzer image differs from the factory's: its chip kept the factory image.
    EXPECT_EQ((*sums)[1], (*before)[1]);
}

TEST_F(FirmwareUpgradeEndToEndTest, WatchdogRowsSwitchAndMark) {
    ASSERT_TRUE(StartConnected()) << Log();
    CCommDispatcher* d = Frame()->GetDispatcher();
    EXPECT_FALSE(d->IsWatchdogEnabled());   // disabled at start-up
    EXPECT_TRUE(Enabled(res::ID_HARDWARE_WATCHDOG_ENABLE));
    EXPECT_FALSE(Enabled(res::ID_HARDWARE_WATCHDOG_DISABLE));
    ASSERT_TRUE(ChooseMenu({"Tools", "Hardware", "Firmware Watchdog", "Enable"}));
    EXPECT_TRUE(d->IsWatchdogEnabled());
    EXPECT_FALSE(Enabled(res::ID_HARDWARE_WATCHDOG_ENABLE));
    EXPECT_TRUE(Enabled(res::ID_HARDWARE_WATCHDOG_DISABLE));
    // The switch says what it did, in the status bar and the status log.
    const std::string enabled = "Firmware watchdog enabled: boot requests of instruments are answered";
    EXPECT_EQ(Message(), enabled);
    EXPECT_EQ(LogCount(enabled), 1u) << Log();
    ASSERT_TRUE(ChooseMenu({"Tools", "Hardware", "Firmware Watchdog", "Disable"}));
    EXPECT_FALSE(d->IsWatchdogEnabled());
    EXPECT_EQ(Message(), "Firmware watchdog disabled");
    EXPECT_EQ(LogCount("Firmware watchdog disabled"), 1u) << Log();
}

// The firmware folder that the build lays out in the program folder, as it
// ships: Tools > Upload Firmware... upgrades a simulated board from it.
class ShippedFirmwareFolderTest : public FirmwareUpgradeEndToEndTest {
protected:
    void SetUp() override {
        FirmwareUpgradeEndToEndTest::SetUp();
        fs::remove_all(program / "Firmware");
        fs::create_directory_symlink(fs::path(QB_TEST_PROGRAM_DIR) / "Firmware", program / "Firmware");
    }
};

TEST_F(ShippedFirmwareFolderTest, UploadFirmwareFromTheToolsMenuFindsEveryImage) {
    // Every image of the image tables is there (the upload plan chooses among them).
    for (const std::string& file : qbfw::FirmwareFolderFiles())
        EXPECT_TRUE(fs::is_regular_file(program / "Firmware" / file)) << file;
    ASSERT_TRUE(StartConnected()) << Log();
    Observe();
    ASSERT_TRUE(ChooseMenu({"Tools", "Upload Firmware..."})) << Log();
    EXPECT_EQ(destinations, (std::vector<int>{0, 8, 9, 2, 3, 4, 5}));
    EXPECT_EQ(finalText, "Firmware Upgrade Done") << Log();
    for (const auto& [destination, path] : paths)
        EXPECT_TRUE(fs::is_regular_file(path)) << destination << " " << path;
    EXPECT_EQ(Count(HOST_CMD_FIRMWARE_UPLOAD_END), 7u);
    EXPECT_TRUE(WaitFor([this] { return Log().find("Firmware Upgrade Done") != std::string::npos; })) << Log();
}

} // namespace
