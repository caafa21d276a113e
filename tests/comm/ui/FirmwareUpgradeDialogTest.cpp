// The firmware upgrade's plan and dialogs, and the emergency upload
// dialogs, offscreen: the list of each board, the checks of the image
// files, the device messages of each image, the results from the
// instrument, the bootloader prompt, a lost connection and an abort.
#include "DialogTestSupport.h"

#include "comm/CommDispatcher.h"
#include "comm/DeviceCommands.h"
#include "comm/FirmwareImageReaders.h"
#include "comm/FirmwareUpgradePlan.h"
#include "comm/Message.h"
#include "comm/ui/TftpDownloadProgress.h"
#include "comm/ui/TftpDownloadReqDialog.h"
#include "comm/ui/TransparentBitmap.h"
#include "comm/ui/UploadFirmwareDialog.h"
#include "comm/ui/UploadFirmwareProgressDialog.h"
#include "support/ClippedTexts.h"
#include "comm/BootRequest.h"
#include "comm/TftpDownload.h"
#include "comm/peer/TftpTestPeer.h"
#include "comm/FirmwareFolderWriter.h"
#include "comm/FirmwareImageWriter.h"

#include "platform/Clock.h"
#include "support/BoardRecord.h"
#include "uikit/ModalDialog.h"
#include "support/EventWait.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Sets just the three fields the tests vary; BoardRecord supplies the rest of the record.
HwInfo_T Board(std::int32_t productType, std::uint32_t caps = 0, std::int32_t busType = 0)
{
    return qbtest::BoardRecord({.product = productType, .bus = busType, .capabilities = caps});
}

// A copy of one message handed to the send hook. The bytes are copied because the hook deletes the
// message.
struct Sent {
    std::uint16_t command;
    std::vector<std::uint8_t> payload;
};

// Adds a private firmware folder, a dispatcher and a recording send hook to the dialog fixture. A
// test makes a dialog from Context, waits with Until, then compares what the dialog sent (sent)
// with what it announced on the bus (posted). Instrument answers are faked by passing a Reply
// straight to the dialog.
class FirmwareUpgradeTest : public qbtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Process id and test name keep test processes running side by side out of each other's
        // folder; leftovers of an earlier run are removed next.
        folder = fs::temp_directory_path() / ("qb_fwup_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        // Fills the folder with images that pass the plan's checks, so a case only has to replace
        // or remove the file it is about. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(qbfw::WriteFirmwareFolder(folder.string(), {}));
        CommConfig comm;
        comm.bus = &bus;
        comm.discoveryScope = 0;
        // This dispatcher has no watchdog, which the request dialog's failure test depends on. The
        // emergency upload test builds its own dispatchers instead.
        comm.firmwareWatchdog = false;
        CommDispatcherConfig config;
        config.deviceListPath = (folder / "quorbitcomm.ini").string();
        dispatcher = std::make_unique<CCommDispatcher>(comm, config);
    }
    void TearDown() override
    {
        // The modal responders capture locals of the test body, so they are dropped first. The
        // dispatcher goes next, while its folder and the bus still exist.
        uikit::SetModalResponder({});
        dispatcher.reset();
        std::error_code ec;
        // With an error code a failed removal does not throw out of TearDown.
        fs::remove_all(folder, ec);
        DialogTest::TearDown();
    }
    // Both hooks capture the fixture, so a dialog made from this context must not outlive the
    // test.
    FirmwareUpgradeContext Context(const HwInfo_T& record)
    {
        FirmwareUpgradeContext c;
        c.dispatcher = dispatcher.get();
        c.record = record;
        c.firmwareFolder = folder.string();
        // Read afresh at each call, so a test fakes a lost link just by storing 0 in connection.
        c.connectionState = [this] { return connection.load(); };
        // The hook owns the message it is given: it copies command and payload, deletes the
        // message, clears the caller's pointer and reports success. The lock lets the dialog send
        // from another thread while the test reads the list.
        c.send = [this](CMessage** m) {
            std::lock_guard lock(sentLock);
            sent.push_back({(*m)->GetCommand(), std::vector<std::uint8_t>((*m)->GetPayload(),
                                                                           (*m)->GetPayload() + (*m)->GetPayloadLength())});
            delete *m;
            *m = nullptr;
            return true;
        };
        c.bus = &bus;
        // A short period keeps the tests quick; the lost connection check with its 300 ms limit
        // counts on it.
        c.blinkMs = 30;
        return c;
    }
    std::string Path(const std::string& relative) const { return (folder / relative).string(); }
    void WriteFile(const std::string& relative, const std::vector<std::uint8_t>& bytes)
    {
        // A fatal assertion in a helper leaves only the helper, so the calling test runs on after
        // a failure here.
        ASSERT_TRUE(qbfw::WriteImage(Path(relative), bytes));
    }
    // Returns a copy made under the lock, so a caller can walk through it while an upload keeps
    // adding messages.
    std::vector<Sent> Sends()
    {
        std::lock_guard lock(sentLock);
        return sent;
    }
    std::size_t Count(std::uint16_t command)
    {
        std::size_t n = 0;
        for (const Sent& s : Sends())
            n += s.command == command;
        return n;
    }
    // Waits for a condition while keeping Qt events and the bus moving, without which neither the
    // dialog nor the recorded posts would advance. The condition is tested first, so one that
    // already holds returns at once; a timeout returns false. With a condition that is never true
    // it serves as a plain wait, as in the abort test.
    template <class Pred>
    bool Until(Pred pred, int timeoutMs = 10000)
    {
        const std::uint64_t end = plat::GetTickCount64() + static_cast<std::uint64_t>(timeoutMs);
        while (!pred()) {
            if (plat::GetTickCount64() > end)
                return false;
            qbtest::PumpEvents(5);
            bus.DispatchPending();
        }
        return true;
    }
    // Builds an instrument answer with two little-endian 32-bit values. It is allocated for the
    // receiver: a dialog that accepts it takes it over, while a declined one stays with the caller
    // to delete.
    static CMessage* Reply(std::uint16_t command, std::uint32_t a, std::uint32_t b)
    {
        std::uint8_t p[8];
        qb::comm::WriteLe32(p, a);
        qb::comm::WriteLe32(p + 4, b);
        return new CMessage(command, 0, 8, p);
    }
    std::size_t Posted(std::uint32_t id)
    {
        std::size_t n = 0;
        for (const auto& m : posted)
            n += m.first == id;
        return n;
    }
    // Each call adds another handler and overwrites the stored id, so it must be paired with
    // RemoveHandler before the next call; otherwise each post would be recorded twice.
    void RecordPosts()
    {
        handler = bus.AddHandler(0, [this](plat::BusMessage& m) {
            posted.emplace_back(m.id, std::make_pair(m.wParam, m.lParam));
            return true;
        });
    }

    fs::path folder;
    std::unique_ptr<CCommDispatcher> dispatcher;
    // Starts as connected. Atomic, so it can be changed while another thread reads it.
    std::atomic<int> connection{1};
    std::mutex sentLock;
    std::vector<Sent> sent;
    std::vector<std::pair<std::uint32_t, std::pair<std::uintptr_t, std::intptr_t>>> posted;
    plat::MessageBus::HandlerId handler = 0;
};

// ---- The plan ---------------------------------------------------------------

TEST_F(FirmwareUpgradeTest, ListOfEveryBoardAndTheSimpleSelection)
{
    struct Case {
        const char* name;
        HwInfo_T record;
        std::vector<int> expected;
    };
    // The expected lists are in upload order, not in numeric order: for PCI 8 and 9 come before 2
    // to 5. The two VME rows differ only in the capability bit, which takes out destination 2.
    const std::vector<Case> cases = {
        {"PCI", Board(kProductPci), {0, 8, 9, 2, 3, 4, 5}},
        {"PMC", Board(kProductPmc), {0, 8, 2, 3, 4, 5}},
        {"VME", Board(kProductVme, 0, 2), {0, 8, 9, 2, 12, 13, 14, 15}},
        {"VME without exerciser", Board(kProductVme, kHwCapNoExerciser, 2), {0, 8, 9, 12, 13, 14, 15}},
        {"XMC", Board(kProductXmc, 0, 4), {0, 8, 12}},
        {"SAE", Board(kProductSae, 0, 4), {0, 8, 12}},
    };
    // The same selection goes to every board, so the differences between the lists come from the
    // plan dropping what a board does not have.
    const std::set<int> simple = CUploadFirmwareDialog::Selection();
    EXPECT_EQ(simple.count(FIRMWARE_DEST_BOOTLOADER), 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FirmwareUpgradePlan plan = PlanFirmwareUpgrade(simple, c.record, 0, folder.string());
        EXPECT_TRUE(plan.ok) << plan.error;
        EXPECT_EQ(plan.destinations, c.expected);
    }
    std::set<int> all = simple;
    all.insert(FIRMWARE_DEST_BOOTLOADER);
    // The bootloader goes to the front when it is selected, ahead of the main image 0.
    EXPECT_EQ(PlanFirmwareUpgrade(all, Board(kProductXmc), 0, folder.string()).destinations,
              (std::vector<int>{1, 0, 8, 12}));
    // An empty selection is an error of its own, not an empty plan that succeeds.
    const FirmwareUpgradePlan none = PlanFirmwareUpgrade({}, Board(kProductPci), 0, folder.string());
    EXPECT_EQ(none.error, "No image selected, has to be at least one!");
    // Here the selection is full, but product 9 is not one the plan knows.
    EXPECT_EQ(PlanFirmwareUpgrade(all, Board(9), 0, folder.string()).error,
              "Undefined bus type.\nCheck your connection and analyzer board");
}

TEST_F(FirmwareUpgradeTest, MissingAndCorruptImagesAreRefused)
{
    // The files behind destinations 0, 8 and 12, relative to the firmware folder.
    const std::string main = "PXA25X/Halvarex25x.nb0";
    const std::string analyzer = "PXA25X/XC2V3000/HalvarexPCI_s_a.bin";
    const std::string pld = "PXA25X/PLD/HalvarexVME_pc_vme64_rules.vvf";
    // A valid image that the broken variants start from. Flipping a single bit at offset 64 is
    // enough for a refusal.
    const auto ce = qbfw::BuildCeImage(CeImageLoadAddress(kCeImageMain, true), 1, 0);
    auto badSignature = ce;
    badSignature[64] ^= 1;
    // Well formed in itself but built for the other load address, so only the position of its
    // header is wrong.
    const auto otherLoad = qbfw::BuildCeImage(CeImageLoadAddress(kCeImageMain, false), 1, 0);
    const auto bit = qbfw::BuildBitstream("design", "2v3000", "2026/01/15", "12:00:00", 0);
    // 30 bytes end in the middle of a header field, so the reader must check lengths before it
    // reads on.
    const std::vector<std::uint8_t> cutBit(bit.begin(), bit.begin() + 30);
    const std::vector<std::uint8_t> truncatedCe(ce.begin(), ce.begin() + 70);
    auto pldOff = qbfw::BuildPldImage(1);
    pldOff[3] = 'X';
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::uint8_t> bytes;   // empty with remove: the file is gone
        bool remove;
        std::set<int> selection;
        HwInfo_T record;
    };
    const std::vector<Case> cases = {
        {"signature byte", main, badSignature, false, {0}, Board(kProductPci)},
        {"ROM header outside the file", main, otherLoad, false, {0}, Board(kProductPci)},
        {"truncated main image", main, truncatedCe, false, {0}, Board(kProductPci)},
        {"bitstream cut in a field", analyzer, cutBit, false, {8}, Board(kProductPci)},
        {"PLD text one character off", pld, pldOff, false, {12}, Board(kProductVme, 0, 2)},
        {"truncated PLD image", pld, std::vector<std::uint8_t>(10, 'H'), false, {12}, Board(kProductVme, 0, 2)},
        {"missing exerciser image", "PXA25X/XC2V1500/Standard/HalvarexPCI_c_pcix.bin", {}, true, {3}, Board(kProductPci)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so the damage of the case before does not carry over.
        ASSERT_TRUE(qbfw::WriteFirmwareFolder(folder.string(), {}));
        if (c.remove)
            fs::remove(Path(c.file));
        else
            WriteFile(c.file, c.bytes);
        const FirmwareUpgradePlan plan = PlanFirmwareUpgrade(c.selection, c.record, 1, folder.string());
        EXPECT_FALSE(plan.ok);
        // The text names the full path and tells a missing file from an invalid one by its ending.
        EXPECT_EQ(plan.error, "Firmware image: " + Path(c.file) + (c.remove ? "\ndoes not exist\n" : "\nis not a valid image\n"));
        // The dialog shows it and opens failed; nothing is sent.
        boxes.clear();
        posted.clear();
        RecordPosts();
        {
            // In a block of its own, so the dialog is gone before the handler is removed and the
            // sends are checked.
            CUploadFirmwareProgressDialog dialog(Context(c.record));
            // A refused setup reports the plan's error in one box, yet the dialog can still be
            // shown and then announces the failure on the bus.
            EXPECT_FALSE(dialog.Setup(c.selection, 1));
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, plan.error);
            EXPECT_EQ(boxes[0].caption, "Firmware Upgrade Error");
            dialog.show();
            EXPECT_TRUE(Until([&] { return Posted(kMsgFirmwareFailed) == 1; }));
            EXPECT_EQ(dialog.LineText(dialog.FinalLine())->text(), "Firmware Upgrade Failed");
            EXPECT_EQ(dialog.Button()->text(), "Close");
        }
        bus.RemoveHandler(handler);
        EXPECT_TRUE(Sends().empty());
    }
}

// ---- The upload -------------------------------------------------------------

// Runs the dialog's upgrade of a selection, answering each END with the
// instrument's status; returns the dialog's sends.
TEST_F(FirmwareUpgradeTest, ImagesGoAsBlocksAndEachStatusMovesOn)
{
    struct Case {
        const char* name;
        HwInfo_T record;
        std::set<int> selection;
        std::string file;
        std::size_t bytes;       // payload written to the file (PLD: after its header)
        // Payload bytes divided by 10240, rounded up: 30720 gives 3, 10241 gives 2, and an empty
        // payload gives 0.
        std::size_t blocks;
        const char* line;        // the line while it is sent
    };
    // The count in the line is the image's place in its group, not in the selection: destination 9
    // alone still reads "(2 of 2)". Spartan Flash has a single image and shows no count.
    const std::vector<Case> cases = {
        {"three blocks exactly", Board(kProductPci), {8}, "PXA25X/XC2V3000/HalvarexPCI_s_a.bin", 3 * 10240, 3,
         "Upgrading Analyzer (1 of 2)"},
        {"one byte more", Board(kProductPci), {9}, "PXA25X/XC2V3000/HalvarexVME_s_a.bin", 10241, 2,
         "Upgrading Analyzer (2 of 2)"},
        {"exerciser of four", Board(kProductPci), {3}, "PXA25X/XC2V1500/Standard/HalvarexPCI_c_pcix.bin", 100, 1,
         "Upgrading Exerciser (2 of 4)"},
        {"PLD header stripped", Board(kProductVme, 0, 2), {13}, "PXA25X/PLD/HalvarexVME_pc_cpuif_pld.vvf", 20000, 2,
         "Upgrading Protocol Checker (2 of 4)"},
        {"empty PLD image", Board(kProductVme, 0, 2), {14}, "PXA25X/PLD/HalvarexVME_pc_data_addr_stable.vvf", 0, 0,
         "Upgrading Protocol Checker (3 of 4)"},
        {"Spartan flash", Board(kProductXmc, 0, 4), {12}, "PXA27X/XC3S400/HalvarexPCIE_xmc.vvf", 500, 1,
         "Upgrading Spartan Flash ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(sentLock);
            sent.clear();
        }
        posted.clear();
        RecordPosts();
        // In these cases destinations from 12 up use the PLD format, whose header is not sent; the
        // others go out as the whole file.
        const bool pld = *c.selection.begin() >= 12;
        std::vector<std::uint8_t> file = pld ? qbfw::BuildPldImage(7, c.bytes)
                                             : qbfw::BuildBitstream("d", "2v3000", "2026/01/15", "12:00:00", 0);
        if (!pld)
            file.resize(c.bytes, 0x5A);
        // Replaces the even filling with a pattern, so lost or shifted bytes show up in the
        // comparison. It starts at 100 to leave the header at the front readable. The pattern
        // repeats every 256 bytes, so full blocks can look alike, and it is the block numbers
        // checked below that prove their order.
        for (std::size_t i = 100; i < file.size(); ++i)
            file[i] = static_cast<std::uint8_t>(i * 13);
        WriteFile(c.file, file);
        const int destination = *c.selection.begin();
        CUploadFirmwareProgressDialog dialog(Context(c.record));
        // Constructing the dialog is enough to register it for the instrument's messages; this
        // holds before Setup.
        EXPECT_EQ(dispatcher->GetConsumer(6), &dialog);
        ASSERT_TRUE(dialog.Setup(c.selection, 1)) << dialog.Plan().error;
        dialog.show();
        ASSERT_TRUE(Until([&] { return Count(HOST_CMD_FIRMWARE_UPLOAD_END) == 1; }));
        // The line may change a little after the last send, so it gets up to a second. The result
        // is ignored because the next check reports the actual text.
        Until([&] { return dialog.LineText(0)->text() == c.line; }, 1000);
        EXPECT_EQ(dialog.LineText(0)->text().toStdString(), c.line);
        EXPECT_EQ(dialog.Button()->text(), "Abort");
        const std::vector<Sent> sends = Sends();
        // The two extra messages are START and END, which are sent even for an image without
        // blocks.
        ASSERT_EQ(sends.size(), c.blocks + 2);
        EXPECT_EQ(sends.front().command, HOST_CMD_FIRMWARE_UPLOAD_START);
        // START carries destination, byte count and block count, 4 bytes each. For the 20000 byte
        // PLD image that is 13, 20000 and 2, with the stripped header left out of the count.
        EXPECT_EQ(qb::comm::ReadLe32(sends.front().payload.data()), static_cast<std::uint32_t>(destination));
        EXPECT_EQ(qb::comm::ReadLe32(sends.front().payload.data() + 4), c.bytes);
        EXPECT_EQ(qb::comm::ReadLe32(sends.front().payload.data() + 8), c.blocks);
        std::vector<std::uint8_t> joined;
        // Visits only the messages between START and END. With no blocks there are two sends, and
        // the loop does not run.
        for (std::size_t i = 1; i + 1 < sends.size(); ++i) {
            EXPECT_EQ(sends[i].command, HOST_CMD_FIRMWARE_UPLOAD_BLOCK);
            EXPECT_EQ(qb::comm::ReadLe32(sends[i].payload.data()), static_cast<std::uint32_t>(destination));
            // Blocks are numbered from 0, so the send at index 1 carries number 0.
            EXPECT_EQ(qb::comm::ReadLe32(sends[i].payload.data() + 4), i - 1);
            // 8 bytes of destination and block number precede at most 10240 bytes of image.
            EXPECT_LE(sends[i].payload.size(), 8u + 10240u);
            joined.insert(joined.end(), sends[i].payload.begin() + 8, sends[i].payload.end());
        }
        // Joined again, the blocks must equal the file, less the 24 header bytes of a PLD image.
        EXPECT_EQ(joined, std::vector<std::uint8_t>(file.begin() + (pld ? 24 : 0), file.end()));
        EXPECT_TRUE(sends.back().payload.empty());
        // The instrument's status completes it.
        EXPECT_TRUE(dialog.OnDeviceMessage(Reply(HOST_CMD_FIRMWARE_UPLOAD_STATUS, destination, 1)));
        // With a single image selected, its good status ends the whole run.
        EXPECT_TRUE(Until([&] { return Posted(kMsgFirmwareDone) == 1; }));
        EXPECT_EQ(dialog.LineMark(0)->BitmapId(), CTransparentBitmap::kSuccessMark);
        EXPECT_EQ(dialog.LineText(dialog.FinalLine())->text(), "Firmware Upgrade Done");
        EXPECT_EQ(dialog.Button()->text(), "Close");
        EXPECT_EQ(Posted(kMsgFirmwareProgress), c.blocks + 1);   // 0, then each block's percent
        CMessage* other = Reply(HOST_CMD_REBOOT, 0, 0);
        EXPECT_FALSE(dialog.OnDeviceMessage(other));   // declined, left alone
        delete other;
        bus.RemoveHandler(handler);
    }
}

// At its opening size every line shows whole, and the window is wide enough
// for its title with the title bar's buttons.
TEST_F(FirmwareUpgradeTest, TheTitleAndTheLinesFitAtTheOpeningSize)
{
    // Covers a dialog with several lines, one with a single line and the bootloader on its own.
    for (const std::set<int>& selection : {std::set<int>{0, 8, 9}, std::set<int>{0}, std::set<int>{1}}) {
        CUploadFirmwareProgressDialog dialog(Context(Board(kProductPci)));
        ASSERT_TRUE(dialog.Setup(selection, 1)) << dialog.Plan().error;
        dialog.show();
        // Lets Qt finish the layout before the texts are measured.
        QApplication::processEvents();
        const std::vector<std::string> cut = qbtest::ClippedTexts(dialog);
        // cut.front() is evaluated only when the check fails, and then the list has an entry.
        EXPECT_TRUE(cut.empty()) << cut.front();
        const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
        // Six line heights are kept beside the title text as room for the buttons.
        EXPECT_GE(dialog.width(), title.horizontalAdvance(dialog.windowTitle()) + 6 * dialog.fontMetrics().height());
        // A longer text later widens the window too.
        dialog.LineText(0)->setText(dialog.LineText(0)->text() + QStringLiteral(" (1 of 2) and a good deal more"));
        QApplication::processEvents();
        const std::vector<std::string> later = qbtest::ClippedTexts(dialog);
        EXPECT_TRUE(later.empty()) << later.front();
    }
}

// The sends are not cleared between the three runs, so the count of END messages keeps rising: 1
// to 3 in the first run, 4 for the bootloader and 5 for the lost connection. A run added in
// between would shift the later numbers.
TEST_F(FirmwareUpgradeTest, TwoImagesAndTheFailuresOfARun)
{
    // Two images of one group: "(1 of 2)" then "(2 of 2)", one line completed by the last.
    RecordPosts();
    {
        CUploadFirmwareProgressDialog dialog(Context(Board(kProductPci)));
        // Three destinations make two lines: 0 has its own, while 8 and 9 share the Analyzer line.
        ASSERT_TRUE(dialog.Setup({0, 8, 9}, 1));
        dialog.show();
        EXPECT_EQ(dialog.LineText(0)->text(), "Upgrading Main Firmware ...");
        EXPECT_EQ(dialog.LineText(1)->text(), "Upgrading Analyzer ...");
        EXPECT_FALSE(dialog.LineText(2)->isVisible());
        ASSERT_TRUE(Until([&] { return Count(HOST_CMD_FIRMWARE_UPLOAD_END) == 1; }));
        dialog.OnDeviceMessage(Reply(HOST_CMD_FIRMWARE_UPLOAD_STATUS, 0, 1));
        EXPECT_EQ(dialog.LineMark(0)->BitmapId(), CTransparentBitmap::kSuccessMark);
        // The second END appears only after the first status was delivered, since each image waits
        // for the answer to the one before.
        ASSERT_TRUE(Until([&] { return Count(HOST_CMD_FIRMWARE_UPLOAD_END) == 2; }));
        EXPECT_TRUE(Until([&] { return dialog.LineText(1)->text() == "Upgrading Analyzer (1 of 2)"; }));
        dialog.OnDeviceMessage(Reply(HOST_CMD_FIRMWARE_UPLOAD_STATUS, 8, 1));
        EXPECT_TRUE(dialog.LineMark(1)->isHidden());   // the line waits for its last image
        ASSERT_TRUE(Until([&] { return Count(HOST_CMD_FIRMWARE_UPLOAD_END) == 3; }));
        EXPECT_TRUE(Until([&] { return dialog.LineText(1)->text() == "Upgrading Analyzer (2 of 2)"; }));
        // A status for another destination fails the run.
        dialog.OnDeviceMessage(Reply(HOST_CMD_FIRMWARE_UPLOAD_STATUS, 8, 1));
        // The dialog is waiting for destination 9, so a second answer for 8 counts as a failure
        // even though it reports success.
        EXPECT_TRUE(Until([&] { return Posted(kMsgFirmwareFailed) == 1; }));
        EXPECT_EQ(dialog.LineMark(1)->BitmapId(), CTransparentBitmap::kFailureMark);
        EXPECT_EQ(dialog.LineText(dialog.FinalLine())->text(), "Firmware Upgrade Failed");
        EXPECT_FALSE(dialog.IsRunning());
    }
    // The instrument could not write the bootloader: the prompt, Cancel fails with its code.
    boxes.clear();
    posted.clear();
    // Replaces the fixture's responder, which would answer OK and so restart the upgrade. It stays
    // in place for the rest of the test.
    uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
        boxes.push_back(r);
        return uikit::IDCANCEL;
    });
    {
        CUploadFirmwareProgressDialog dialog(Context(Board(kProductPci)));
        ASSERT_TRUE(dialog.Setup({1}, 1));
        dialog.show();
        ASSERT_TRUE(Until([&] { return Count(HOST_CMD_FIRMWARE_UPLOAD_END) == 4; }));
        // An error message takes the place of the upload status; its two values must come back in
        // the failure post.
        dialog.OnDeviceMessage(Reply(HOST_CMD_ANALYZER_104, 2, 0x4000));
        EXPECT_TRUE(Until([&] { return Posted(kMsgFirmwareFailed) == 1; }));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Failed to upgrade the bootloader.\nSet SW3 switch 1 on the the SAM module to ON before "
                                 "upgrading the bootloader!\nSelect OK to restart the upgrade.");
        const auto failed = std::find_if(posted.begin(), posted.end(), [](auto& p) { return p.first == kMsgFirmwareFailed; });
        // The first value arrives as wParam and the second as lParam.
        EXPECT_EQ(failed->second, std::make_pair(std::uintptr_t{2}, std::intptr_t{0x4000}));
        // Closing tells to set the switch back.
        boxes.clear();
        dialog.Button()->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Bootloader has been upgraded.\nSet SW3 switch 1 on the the SAM module to OFF (default)!");
    }
    // A lost connection while waiting fails within the blink period.
    posted.clear();
    {
        CUploadFirmwareProgressDialog dialog(Context(Board(kProductPci)));
        ASSERT_TRUE(dialog.Setup({0}, 1));
        dialog.show();
        ASSERT_TRUE(Until([&] { return Count(HOST_CMD_FIRMWARE_UPLOAD_END) == 5; }));
        ASSERT_TRUE(Until([&] { return dialog.IsRunning(); }));
        const std::uint64_t lost = plat::GetTickCount64();
        // No message tells the dialog about this; it has to notice by asking connectionState
        // again. The value can stay 0, as each test gets a new fixture.
        connection = 0;
        EXPECT_TRUE(Until([&] { return Posted(kMsgFirmwareFailed) == 1; }));
        // 300 ms is ten blink periods of 30 ms, which leaves room for a slow machine.
        EXPECT_LT(plat::GetTickCount64() - lost, 300u);
    }
    bus.RemoveHandler(handler);
}

TEST_F(FirmwareUpgradeTest, AbortSendsNothingMore)
{
    RecordPosts();
    // 40 MiB in blocks of 10240 bytes make 4096 blocks, enough for the upload to be still going
    // when the button is pressed.
    WriteFile("PXA25X/XC2V3000/HalvarexPCI_s_a.bin",
              [] { auto b = qbfw::BuildBitstream("d", "2v3000", "2026/01/15", "12:00:00", 0); b.resize(40u << 20, 7); return b; }());
    CUploadFirmwareProgressDialog dialog(Context(Board(kProductPci)));
    ASSERT_TRUE(dialog.Setup({8}, 1));
    dialog.show();
    // Waiting for the second block makes sure the abort hits a running transfer and not its start.
    ASSERT_TRUE(Until([&] { return Count(HOST_CMD_FIRMWARE_UPLOAD_BLOCK) >= 2; }));
    dialog.Button()->click();   // Abort
    // Counted right after the click returns, so sending must have stopped by then.
    const std::size_t atAbort = Sends().size();
    EXPECT_EQ(dialog.LineText(dialog.FinalLine())->text(), "Firmware Upgrade Aborted");
    EXPECT_TRUE(Until([&] { return Posted(kMsgFirmwareAborted) == 1; }));
    EXPECT_EQ(dialog.Button()->text(), "Close");
    // Keeps events running for 200 ms to give a late block the chance to appear.
    Until([] { return false; }, 200);
    EXPECT_EQ(Sends().size(), atAbort);
    EXPECT_EQ(Count(HOST_CMD_FIRMWARE_UPLOAD_END), 0u);
    // Fewer than all 4096 blocks shows that the image was cut short, not finished.
    EXPECT_LT(Count(HOST_CMD_FIRMWARE_UPLOAD_BLOCK), 4096u);
    // An abort is announced as such and must not be reported as a failure as well.
    EXPECT_EQ(Posted(kMsgFirmwareFailed), 0u);
    bus.RemoveHandler(handler);
}

TEST_F(FirmwareUpgradeTest, AdvancedDialogBoxesByBus)
{
    struct Case {
        int bus;
        bool exerciser;
        std::set<int> enabled;
    };
    // The board record is the same PCI one in all rows, so the enabled boxes follow from the bus
    // and exerciser arguments. Without an exerciser, bus 0 loses 2 to 5; bus 2 keeps 2 and gains
    // 12 to 15; bus 4 has no 9 but gains 12.
    const std::vector<Case> cases = {
        {0, true, {0, 1, 8, 9, 2, 3, 4, 5}},
        {0, false, {0, 1, 8, 9}},
        {2, true, {0, 1, 8, 9, 2, 12, 13, 14, 15}},
        {4, true, {0, 1, 8, 2, 3, 4, 5, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bus);
        CUploadFirmwareAdvancedDialog dialog(1, nullptr, c.exerciser, c.bus, Context(Board(kProductPci)));
        std::set<int> enabled;
        // Runs one past the highest destination expected, 15. Box can return null for a number, so
        // that is tested before the box is used.
        for (int d = 0; d <= 16; ++d)
            if (dialog.Box(d) && dialog.Box(d)->isEnabled())
                enabled.insert(d);
        EXPECT_EQ(enabled, c.enabled);
        // This bus also renames boxes; 9 stays in the dialog as a disabled "Undefined".
        if (c.bus == 4) {
            EXPECT_EQ(dialog.Box(8)->text(), "Analyzer PCIe");
            EXPECT_EQ(dialog.Box(12)->text(), "Spartan Flash");
            EXPECT_EQ(dialog.Box(9)->text(), "Undefined");
        }
    }
    // OK runs the progress dialog with the checked boxes.
    CUploadFirmwareAdvancedDialog dialog(1, nullptr, true, 0, Context(Board(kProductPci)));
    dialog.Box(9)->setChecked(true);
    // Stands in for the modal loop: it receives the dialog that would be shown and returns its
    // result.
    uikit::SetModalResponder([&](QDialog& shown) -> std::optional<int> {
        auto* progress = dynamic_cast<CUploadFirmwareProgressDialog*>(&shown);
        EXPECT_NE(progress, nullptr);
        if (progress) {
            // Exactly {9} also shows that no other box was checked to begin with.
            EXPECT_EQ(progress->Plan().destinations, std::vector<int>{9});
        }
        return 1;
    });
    // Runs the progress dialog before it returns, so the responder must be in place by now.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// ---- The emergency upload dialogs ------------------------------------------

TEST_F(FirmwareUpgradeTest, RequestDialogWithoutAWatchdogShowsAFailedUpload)
{
    CTftpDownloadReqDialog request(nullptr, 30);
    request.SetInstrument(0x7F000001, 65659);
    request.SetWatchdogEnabled(true);
    request.SetDispatcher(dispatcher.get());
    EXPECT_EQ(request.AddressText()->text(), "127.0.0.1");
    EXPECT_EQ(request.SerialText()->text(), "65659");
    EXPECT_EQ(request.StatusText()->text(), "Upload Requested");
    request.OnUploadDone();   // nothing open: nothing changes
    // Called from inside the click on the upload button below, while that click is still being
    // handled.
    uikit::SetModalResponder([&](QDialog& shown) -> std::optional<int> {
        auto* progress = dynamic_cast<CTftpDownloadProgress*>(&shown);
        EXPECT_NE(progress, nullptr);
        if (!progress)
            return 0;
        EXPECT_EQ(progress->ResultText()->text(), "Upload Failed");   // no watchdog in this dispatcher
        EXPECT_EQ(progress->Mark(0)->BitmapId(), CTransparentBitmap::kFailureMark);
        // The upload has failed already, so the button closes the dialog and does not abort.
        progress->Button()->click();
        return progress->result();
    });
    request.UploadButton()->click();
    // The button stays disabled after the one attempt, and the request takes over the progress
    // dialog's result text.
    EXPECT_FALSE(request.UploadButton()->isEnabled());
    EXPECT_EQ(request.StatusText()->text(), "Upload Failed");
}

// The request and progress dialogs with a watchdog that uploads to a
// scripted bootloader: done, then a second request aborted twice and
// closed with the watchdog switched off.
TEST_F(FirmwareUpgradeTest, EmergencyUploadDoneAbortedAndTheWatchdogSwitchedOff)
{
    // Makes a dispatcher whose watchdog can run beside other tests: with port 0 the system picks a
    // free port, which ListeningPort then tells. The device list gets its own file because the
    // fixture's dispatcher is still alive.
    auto withWatchdog = [&](const qbtest::TftpPeer& peer) {
        CommConfig comm;
        comm.bus = &bus;
        comm.discoveryScope = 0;
        comm.firmwareFolder = folder.string();
        comm.watchdogPort = 0;
        comm.tftpInstrumentPort = peer.Port();
        comm.tftpLocalPort = 0;
        comm.tftpFirstWaitMs = 200;
        CommDispatcherConfig config;
        config.deviceListPath = (folder / "quorbitcomm2.ini").string();
        return std::make_unique<CCommDispatcher>(comm, config);
    };
    plat::Socket instrument = plat::Socket::BindUdp(plat::kLoopback, 0);
    // Plays the instrument asking for an upload, with one datagram to the port the watchdog
    // listens on.
    auto bootRequest = [&](CCommDispatcher& d) {
        CTftpDownload* w = d.Facade().Watchdog();
        const auto bytes = qb::comm::EncodeBootRequest("SAM_", "BAAA", "123");
        EXPECT_TRUE(instrument.SendTo(bytes.data(), bytes.size(), plat::kLoopback, w->ListeningPort()));
    };
    // The dispatcher's rows: the watchdog's results reach the open request dialog.
    CTftpDownloadReqDialog* open = nullptr;
    // Passes the watchdog's results to the request dialog, as the application's command rows
    // would. It returns false for other messages so that they reach their own handlers, and does
    // nothing while open is null.
    const auto rows = bus.AddHandler(10, [&](plat::BusMessage& m) {
        if (m.id != plat::WM_COMMAND || !open) return false;
        if (m.wParam == kCmdEmergencyUploadDone) open->OnUploadDone();
        if (m.wParam == kCmdEmergencyUploadFailed) open->OnUploadFailed();
        return m.wParam == kCmdEmergencyUploadDone || m.wParam == kCmdEmergencyUploadFailed;
    });
    {
        // Declared before the dispatcher, so the peer outlives the watchdog that talks to it.
        qbtest::TftpPeer peer;
        auto d = withWatchdog(peer);
        CTftpDownload* w = d->Facade().Watchdog();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(d->EnableWatchdog());
        bootRequest(*d);
        // The watchdog leaves its listening state once it has taken the request; the dialog is
        // opened only after that.
        ASSERT_TRUE(Until([&] { return !w->IsListening(); }));
        CTftpDownloadReqDialog request(nullptr, 30);
        request.SetInstrument(plat::kLoopback, 65659);
        request.SetWatchdogEnabled(true);
        request.SetDispatcher(d.get());
        open = &request;
        uikit::SetModalResponder([&](QDialog& shown) -> std::optional<int> {
            auto* progress = dynamic_cast<CTftpDownloadProgress*>(&shown);
            if (!progress) return 0;
            EXPECT_TRUE(progress->IsRunning());
            EXPECT_EQ(request.Progress(), progress);
            // Pumps the bus from within the modal responder, since the result that ends the upload
            // arrives there.
            EXPECT_TRUE(Until([&] { return !progress->IsRunning(); }));
            EXPECT_EQ(progress->ResultText()->text(), "Upload Done");
            EXPECT_EQ(progress->Mark(1)->BitmapId(), CTransparentBitmap::kSuccessMark);
            progress->Button()->click();
            return progress->result();
        });
        // Returns only after the responder has closed the progress dialog, so the checks below see
        // the final state.
        request.UploadButton()->click();
        EXPECT_FALSE(request.UploadButton()->isEnabled());   // once per request
        EXPECT_EQ(request.StatusText()->text(), "Upload Done");
        // The peer's data is shared with the code that receives it, so it is read under its mutex.
        std::lock_guard lock(peer.mutex);
        std::ifstream in(folder / "PXA25X/Halvarex25x.nb0", std::ios::binary);
        // The peer must have received the main image byte for byte.
        EXPECT_EQ(peer.data, std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
        // Cleared before the dialog goes out of scope, so the handler is not left with a dangling
        // pointer.
        open = nullptr;
    }
    {
        qbtest::TftpPeer silent(true);
        auto d = withWatchdog(silent);
        CTftpDownload* w = d->Facade().Watchdog();
        ASSERT_TRUE(d->EnableWatchdog());
        bootRequest(*d);
        ASSERT_TRUE(Until([&] { return !w->IsListening(); }));
        CTftpDownloadReqDialog request(nullptr, 30);
        request.SetWatchdogEnabled(true);
        request.SetDispatcher(d.get());
        open = &request;
        int presses = 0;
        uikit::SetModalResponder([&](QDialog& shown) -> std::optional<int> {
            auto* progress = dynamic_cast<CTftpDownloadProgress*>(&shown);
            if (!progress) return 0;
            // The same button has two roles: the first press aborts and leaves the dialog open
            // with result 0, the second closes it.
            progress->Button()->click();   // aborts
            ++presses;
            EXPECT_EQ(progress->ResultText()->text(), "Upload Aborted");
            EXPECT_FALSE(progress->IsRunning());
            EXPECT_EQ(progress->result(), 0);   // still open
            progress->Button()->click();   // closes
            ++presses;
            return progress->result();
        });
        request.UploadButton()->click();
        // Shows that the responder ran to its end and did not return early on another kind of
        // dialog.
        EXPECT_EQ(presses, 2);
        EXPECT_EQ(request.StatusText()->text(), "Upload Aborted");
        // After an abort the watchdog is back to listening, ready for another request.
        EXPECT_TRUE(w->IsListening());
        // Close with the box cleared: the watchdog is off, the next request is ignored.
        request.WatchdogBox()->setChecked(false);
        // The cleared box takes effect through Close, which switches the watchdog off in the
        // dispatcher.
        request.CloseButton()->click();
        EXPECT_FALSE(d->IsWatchdogEnabled());
        EXPECT_FALSE(w->IsEnabled());
        bootRequest(*d);
        Until([] { return false; }, 200);
        // An accepted request would have ended the listening, as it did above; still listening
        // after 200 ms means this one was ignored.
        EXPECT_TRUE(w->IsListening());
        open = nullptr;
    }
    // The handler captures a local by reference, so it must be removed before the test returns.
    bus.RemoveHandler(rows);
}

}  // namespace
