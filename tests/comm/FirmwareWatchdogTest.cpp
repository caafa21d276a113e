// The firmware watchdog and its emergency upload: boot requests and
// release datagrams on the watchdog's UDP socket, the TFTP transfer to a
// scripted bootloader on loopback (ephemeral ports, a short first wait) and
// the watchdog's posts around it.
#include "comm/BootRequest.h"
#include "comm/DeviceCommands.h"
#include "comm/FirmwareImageReaders.h"
#include "comm/ReleaseDatagram.h"
#include "comm/TftpDownload.h"
#include "comm/TftpSender.h"

#include "comm/peer/BusRecorder.h"
#include "comm/peer/TftpTestPeer.h"
#include "comm/FirmwareImageWriter.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/MessageBus.h"
#include "platform/Socket.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

using qbtest::BusRecorder;
using qbtest::TftpPeer;
namespace qc = qb::comm;

// Upper limit in milliseconds for one wait, far above the 600 ms that a transfer to a silent peer
// needs before it gives up.
constexpr int kWait = 10000;
// Kept short because tests with a silent peer sit through the full series of doubling waits, 15
// times this value: 600 ms.
constexpr int kFirstWaitMs = 40;
// Where the peer answers: long enough that no block is sent again on a busy
// machine (a resent block is acknowledged twice, which ends a transfer).
constexpr int kAnsweredWaitMs = 2000;

// ---- Boot requests ----------------------------------------------------------

struct BootCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // The next two fields count only when the request is accepted. Refused cases hold zeros there,
    // and these are not compared.
    bool accepted;
    int generation;
    std::uint32_t serial;
};

// Cuts the packet or pads it with zeros, so that its length is the only thing wrong with it.
std::vector<std::uint8_t> Resized(std::vector<std::uint8_t> v, std::size_t size)
{
    v.resize(size, 0);
    return v;
}
// Takes the packet by value, so the valid request it starts from stays intact for the next case.
std::vector<std::uint8_t> WithByte(std::vector<std::uint8_t> v, std::size_t at, std::uint8_t value)
{
    v[at] = value;
    return v;
}

// Shared by the parser test and the watchdog test, so both are held to the same rule for what
// counts as a boot request.
std::vector<BootCase> BootCases()
{
    // The letters A to P stand for 0 to 15 and fill the upper half of the serial number, the first
    // letter lowest; the digits are a decimal number below. BAAA with 123 gives 0x10000 + 123 =
    // 65659, CAAA without digits gives 0x20000, and PPPP with 0 gives 0xFFFF0000. Nine digits fill
    // the space up to the flag byte, so a tenth would land in it and the request is refused.
    const auto sam = qc::EncodeBootRequest("SAM_", "BAAA", "123");
    return {
        {"SAM_BAAA123", sam, true, 0, 65659},
        {"XMC_PPPP0", qc::EncodeBootRequest("XMC_", "PPPP", "0"), true, 1, 0xFFFF0000u},
        {"nine digits to the flag byte", qc::EncodeBootRequest("SAM_", "AAAA", "123456789"), true, 0, 123456789u},
        {"no digits", qc::EncodeBootRequest("SAM_", "CAAA", ""), true, 0, 0x20000u},
        {"a digit in the flag byte", qc::EncodeBootRequest("SAM_", "AAAA", "1234567890"), false, 0, 0},
        {"63 bytes", Resized(sam, 63), false, 0, 0},
        {"65 bytes", Resized(sam, 65), false, 0, 0},
        {"ABC_", qc::EncodeBootRequest("ABC_", "BAAA", "123"), false, 0, 0},
        {"flag clear", qc::EncodeBootRequest("SAM_", "BAAA", "123", 0x00), false, 0, 0},
        {"not EDBG", WithByte(sam, 0, 'X'), false, 0, 0},
        {"no 0xFF", WithByte(sam, 4, 0), false, 0, 0},
        {"not a boot request", WithByte(sam, 7, 1), false, 0, 0},
    };
}

TEST(BootRequestTest, FieldsAndRefusals)
{
    for (const BootCase& c : BootCases()) {
        SCOPED_TRACE(c.name);
        const auto r = qc::ParseBootRequest(c.bytes.data(), c.bytes.size());
        // An assert, so that a wrong verdict ends the test before the fields are compared.
        ASSERT_EQ(r.has_value(), c.accepted);
        if (r) {
            EXPECT_EQ(r->generation, c.generation);
            EXPECT_EQ(r->serialNumber, c.serial);
        }
    }
    // The length is right but the pointer is null: the parser has to refuse it instead of reading
    // from it.
    EXPECT_FALSE(qc::ParseBootRequest(nullptr, 64));
}

// Checks the outgoing packets byte by byte, since the bootloader at the other end depends on these
// exact layouts.
TEST(BootRequestTest, PacketLayouts)
{
    const auto wrq = qc::TftpWriteRequest();
    ASSERT_EQ(wrq.size(), 17u);
    // The text contains zero bytes, so its length of 15 is given explicitly; without it the string
    // would end after "boot.bin". Together with the two opcode bytes in front this makes 17.
    EXPECT_EQ(std::string(wrq.begin() + 2, wrq.end()), std::string("boot.bin\0octet\0", 15));
    const auto error = qc::TftpErrorPacket();
    ASSERT_EQ(error.size(), 27u);
    // In TFTP, opcode 5 is an error packet. The second 5 is the error code, which stands for an
    // unknown transfer id.
    EXPECT_EQ(error[1], 5);
    EXPECT_EQ(error[3], 5);
    const auto start = qc::EdbgStartCommand();
    ASSERT_EQ(start.size(), 28u);
    EXPECT_EQ(std::vector<std::uint8_t>(start.begin() + 4, start.begin() + 8), (std::vector<std::uint8_t>{0xFF, 0x10, 0, 2}));
    const auto header = qc::BuildNb0Header(1000);
    // The header is 15 bytes (a 7-byte signature, the checksum and a count) followed by 268 bytes
    // of record: address, length and a name field of 260 bytes.
    ASSERT_EQ(header.size(), 283u);
    EXPECT_EQ(std::string(header.begin(), header.begin() + 7), "N000FF\n");
    // The checksum is the plain sum of the record bytes. It starts at offset 15, so the checksum
    // field is not part of its own sum.
    std::uint32_t sum = 0;
    for (std::size_t i = 15; i < 283; ++i)
        sum += header[i];
    EXPECT_EQ(qc::ReadLe32(header.data() + 7), sum);
    EXPECT_EQ(qc::ReadLe32(header.data() + 11), 1u);
    EXPECT_EQ(qc::ReadLe32(header.data() + 15), 0x80100000u);
    // The length field holds the size of the image alone, without the header.
    EXPECT_EQ(qc::ReadLe32(header.data() + 19), 1000u);
    // Built from a plain character pointer, so the comparison also needs a zero byte behind the
    // name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.data() + 23)), "TRELAX_NB0_FILE");
}

// ---- A scripted bootloader --------------------------------------------------

class StatusLog : public ITftpCallback {
public:
    // Stores every report in order and wakes a waiting test. The lock lets reports arrive on
    // another thread than the one that reads them.
    void OnTftpStatus(const TftpStatus_T& status) override
    {
        std::lock_guard lock(mutex_);
        statuses_.push_back(status);
        changed_.notify_all();
    }
    // Waits for a final report (negative, or 6).
    std::optional<TftpStatus_T> WaitFinal(int timeoutMs)
    {
        std::unique_lock lock(mutex_);
        // Looks at the newest report alone. On a timeout the function still returns that report,
        // final or not, so callers have to check its code; an empty result means that nothing was
        // reported.
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            return !statuses_.empty() && (statuses_.back().code < 0 || statuses_.back().code == kTftpDone);
        });
        if (statuses_.empty())
            return std::nullopt;
        return statuses_.back();
    }
    // Returns a copy of the codes taken under the lock, so the caller can examine them while
    // further reports may come in.
    std::vector<std::int32_t> Codes()
    {
        std::lock_guard lock(mutex_);
        std::vector<std::int32_t> out;
        for (const auto& s : statuses_)
            out.push_back(s.code);
        return out;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<TftpStatus_T> statuses_;
};

class TftpFolder : public ::testing::Test {
protected:
    TftpFolder()
    {
        // The process id and the test name keep test runs at the same time out of each other's
        // folders.
        folder = std::filesystem::temp_directory_path() /
                 ("qb_tftp_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed run with the same process id may have left files behind, and a stale image
        // would spoil the tests that need a missing one.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~TftpFolder() override
    {
        // The overload with an error code does not throw when removal fails, which matters inside
        // a destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // The name may contain a subfolder, as in the watchdog tests. The fixture creates just the top
    // folder, so WriteImage has to provide the rest.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = (folder / name).string();
        EXPECT_TRUE(qbfw::WriteImage(path, bytes));
        return path;
    }
    // Neighbouring bytes differ by 7 (3, 10, 17 and so on), so a lost or shifted byte shows up
    // when the received data is compared.
    static std::vector<std::uint8_t> Pattern(std::size_t size)
    {
        std::vector<std::uint8_t> v(size);
        for (std::size_t i = 0; i < size; ++i)
            v[i] = static_cast<std::uint8_t>(i * 7 + 3);
        return v;
    }
    // A silent peer is waited for kFirstWaitMs, doubling.
    static TftpSenderConfig SenderConfig(const TftpPeer& peer)
    {
        TftpSenderConfig c;
        c.instrumentPort = peer.Port();
        // Port 0 lets the system choose, so the tests do not need the standard TFTP port or
        // special rights.
        c.localPort = 0;
        c.bindAddress = plat::kLoopback;
        // A silent peer calls for a short first wait to keep the test quick. A peer that answers
        // gets a long one, because a needless resend would bring a second acknowledgement and end
        // the transfer.
        c.firstWaitMs = peer.Silent() ? kFirstWaitMs : kAnsweredWaitMs;
        return c;
    }
    std::filesystem::path folder;
};

struct TransferCase {
    const char* name;
    int generation;
    std::vector<std::uint8_t> file;
    // Expected size of each data block in order. An empty list means that the sizes are not
    // checked for this case.
    std::vector<std::size_t> blocks;
    // Whether the sender is expected to put the NB0 header in front of the file.
    bool header;
};

// Sends each file to a fresh peer and compares what arrived, how it was divided and what was
// reported. The cases show that the header is added just to a raw image of generation 1.
TEST_F(TftpFolder, TransfersArriveWithTheirBlocksAndHeader)
{
    auto bin = Pattern(600);
    // With this signature at its start the file counts as a BIN image, so the sender must pass it
    // on without adding a header.
    std::memcpy(bin.data(), qc::kNb0BinSignature, 7);
    // A TFTP transfer ends with a block shorter than 512 bytes. 1024 bytes therefore need an empty
    // third block, and an empty file is a single empty block. The raw 1000 bytes grow by the
    // 283-byte header to 1283, which is 512 + 512 + 259.
    const std::vector<TransferCase> cases = {
        {"generated 25x main image", 0, qbfw::BuildCeImage(CeImageLoadAddress(kCeImageMain, true), 3, 7), {}, false},
        {"raw PXA27x 1000 bytes", 1, Pattern(1000), {512, 512, 259}, true},
        {"PXA27x BIN image", 1, bin, {512, 88}, false},
        {"1024 bytes", 0, Pattern(1024), {512, 512, 0}, false},
        {"empty file", 0, {}, {0}, false},
    };
    for (const TransferCase& c : cases) {
        SCOPED_TRACE(c.name);
        TftpPeer peer;
        StatusLog log;
        CTftpSender sender(&log, SenderConfig(peer));
        const std::string path = Write("image.nb0", c.file);
        // Start checks the file and prepares the transfer; packets go out after Resume. Both calls
        // are needed, in this order.
        ASSERT_EQ(sender.Start(path, c.generation, plat::kLoopback), 1);
        ASSERT_TRUE(sender.Resume());
        const auto final = log.WaitFinal(kWait);
        ASSERT_TRUE(final);
        EXPECT_EQ(final->code, kTftpDone);
        // The peer fills these fields while it serves the transfer, so they are read under its
        // lock.
        std::lock_guard lock(peer.mutex);
        std::vector<std::uint8_t> expected = c.file;
        if (c.header) {
            const auto h = qc::BuildNb0Header(static_cast<std::uint32_t>(c.file.size()));
            expected.insert(expected.begin(), h.begin(), h.end());
        }
        EXPECT_EQ(peer.data, expected);
        if (!c.blocks.empty()) {
            EXPECT_EQ(peer.blockSizes, c.blocks);
        }
        // The division drops the remainder and the added 1 is the final short block: 1283 / 512 +
        // 1 = 3, 1024 / 512 + 1 = 3 and 0 / 512 + 1 = 1.
        EXPECT_EQ(final->totalBlocks, expected.size() / 512 + 1);
        EXPECT_EQ(final->ackedBlocks, peer.blockSizes.size());
        // The EDBG start command belongs to generation 0; a generation 1 bootloader must not
        // receive one.
        EXPECT_EQ(peer.startCommands, c.generation == 0 ? 1 : 0);
        EXPECT_EQ(peer.errorPackets, 0);
        const auto codes = log.Codes();
        EXPECT_EQ(codes.front(), kTftpStarted);
        EXPECT_EQ(codes.back(), kTftpDone);
    }
}

TEST_F(TftpFolder, NoReplySendsFourWriteRequestsWithDoublingWaits)
{
    TftpPeer peer(true);
    StatusLog log;
    CTftpSender sender(&log, SenderConfig(peer));
    ASSERT_EQ(sender.Start(Write("image.nb0", Pattern(100)), 0, plat::kLoopback), 1);
    // Taken before Resume, so the measured time cannot come out shorter than the waits themselves.
    const std::uint64_t started = plat::GetTickCount64();
    ASSERT_TRUE(sender.Resume());
    const auto final = log.WaitFinal(kWait);
    ASSERT_TRUE(final);
    // Four sends, each waited for in full, the wait doubling: 40 + 80 + 160 + 320 ms
    // at the least (a busy machine only makes it longer).
    EXPECT_GE(plat::GetTickCount64() - started, std::uint64_t{kFirstWaitMs} * (1 + 2 + 4 + 8));
    EXPECT_EQ(final->code, kTftpNoReply);
    // The first request is not a resend, so four sends count as three resends.
    EXPECT_EQ(final->resends, 3u);
    // The final report and the error packet reach the test by different ways, so the packet may
    // still be under way. The loop gives it up to two seconds.
    const std::uint64_t end = plat::GetTickCount64() + 2000;
    while (plat::GetTickCount64() < end) {
        // The lock is released at the end of every round, so the peer can get in to record the
        // packet.
        std::lock_guard lock(peer.mutex);
        if (peer.errorPackets > 0)
            break;
    }
    std::lock_guard lock(peer.mutex);
    ASSERT_EQ(peer.writeRequestTicks.size(), 4u);
    EXPECT_EQ(peer.errorPackets, 1);
}

// The peer is scripted to acknowledge the second block twice. The sender has to treat this as a
// fatal error and tell the peer so with an error packet.
TEST_F(TftpFolder, ADuplicateAcknowledgementEndsTheTransfer)
{
    TftpPeer peer(false, 2);
    StatusLog log;
    CTftpSender sender(&log, SenderConfig(peer));
    // 2000 bytes and the 283-byte header would make five blocks, so a transfer that went on after
    // the duplicate would be noticed.
    ASSERT_EQ(sender.Start(Write("image.nb0", Pattern(2000)), 1, plat::kLoopback), 1);
    ASSERT_TRUE(sender.Resume());
    const auto final = log.WaitFinal(kWait);
    ASSERT_TRUE(final);
    EXPECT_EQ(final->code, kTftpUnexpected);
    const std::uint64_t end = plat::GetTickCount64() + 2000;
    // The lock belongs to the loop body and is released by the break too; the lock taken after the
    // loop would otherwise block on the same mutex.
    for (;;) {
        std::lock_guard lock(peer.mutex);
        if (peer.errorPackets > 0 || plat::GetTickCount64() > end)
            break;
    }
    std::lock_guard lock(peer.mutex);
    EXPECT_EQ(peer.errorPackets, 1);
    EXPECT_EQ(peer.blockSizes.size(), 2u);   // nothing after the duplicate
}

// Start has to refuse a missing callback, a missing file and a file that is too long, each with
// its own kind of code and before a packet is sent.
TEST_F(TftpFolder, StartRefusals)
{
    TftpPeer peer(true);
    StatusLog log;
    EXPECT_EQ(CTftpSender(nullptr, SenderConfig(peer)).Start(Write("a.nb0", Pattern(10)), 0, plat::kLoopback),
              kTftpNoCallback);
    CTftpSender sender(&log, SenderConfig(peer));
    EXPECT_EQ(sender.Start((folder / "missing.nb0").string(), 0, plat::kLoopback), kTftpFileError);
    // More than 65535 blocks cannot be numbered: refused before any packet.
    const std::string big = Write("big.nb0", {});
    // 65535 full blocks need an empty one behind them, which makes 65536, one more than a 16-bit
    // block number can count.
    std::filesystem::resize_file(big, 65535u * 512u);
    EXPECT_EQ(sender.Start(big, 0, plat::kLoopback), kTftpFileError);
    // One byte less: 65534 full blocks and a last one of 511 bytes make 65535, the largest number
    // that still fits.
    std::filesystem::resize_file(big, 65534u * 512u + 511u);
    EXPECT_EQ(sender.Start(big, 0, plat::kLoopback), 1);
    EXPECT_FALSE(CTftpSender(&log, SenderConfig(peer)).Resume());   // nothing prepared
    std::lock_guard lock(peer.mutex);
    // Even the accepted Start has sent nothing, because Resume was not called on that sender.
    EXPECT_TRUE(peer.writeRequestTicks.empty());
}

// ---- The watchdog -----------------------------------------------------------

class WatchdogTest : public TftpFolder {
protected:
    // Builds a watchdog on loopback ports chosen by the system, with the test's folder as firmware
    // folder and its posts going to the recorder. It listens as soon as it is created, before it
    // is enabled.
    std::unique_ptr<CTftpDownload> Make(const TftpPeer& peer)
    {
        TftpDownloadConfig c;
        c.firmwareFolder = folder.string();
        c.watchdogPort = 0;
        c.bindAddress = plat::kLoopback;
        c.sender = SenderConfig(peer);
        c.bus = &recorder.Bus();
        c.showError = [this](const std::string& text) { errors.push_back(text); };
        auto w = std::make_unique<CTftpDownload>(std::move(c));
        EXPECT_TRUE(w->IsListening());
        return w;
    }
    void SendTo(const CTftpDownload& w, const std::vector<std::uint8_t>& bytes) { SendTo(w.ListeningPort(), bytes); }
    // To a port taken before: an accepted boot request closes the socket at once.
    void SendTo(std::uint16_t port, const std::vector<std::uint8_t>& bytes)
    {
        // Port 0 means that the watchdog was not listening when the port was read, so the datagram
        // would have no destination.
        ASSERT_NE(port, 0);
        ASSERT_TRUE(client.SendTo(bytes.data(), bytes.size(), plat::kLoopback, port));
    }
    static std::vector<std::uint8_t> Release(std::uint32_t serial)
    {
        std::uint8_t bytes[16];
        qc::EncodeReleaseDatagram({qc::kReleaseRequest, 0x0A000001, serial}, bytes);
        return {bytes, bytes + 16};
    }
    bool WaitCount(std::uint32_t id, std::uintptr_t wParam, std::size_t count)
    {
        // Compares with "at least", so a message that arrived before the call counts and an
        // additional one does not make the wait fail.
        return recorder.WaitFor([&](const auto&) { return recorder.Count(id, wParam) >= count; }, kWait);
    }

    BusRecorder recorder;
    plat::Socket client = plat::Socket::BindUdp(plat::kLoopback, 0);
    std::vector<std::string> errors;
};

// Enabling affects boot requests alone; release datagrams are posted in either state. Each boot
// request is followed by a release datagram as a marker, so that "nothing was posted" can be
// checked without a fixed delay.
TEST_F(WatchdogTest, BootRequestsArePostedOnlyWhileEnabledAndReleaseDatagramsAlways)
{
    TftpPeer peer(true);
    auto w = Make(peer);
    EXPECT_FALSE(w->IsEnabled());
    std::size_t releases = 0, requests = 0;
    // Disabled: a valid boot request is ignored, listening goes on.
    const std::uint16_t port = w->ListeningPort();
    SendTo(port, qc::EncodeBootRequest("SAM_", "BAAA", "123"));
    SendTo(port, Release(1));
    // The marker was sent after the boot request to the same socket. Once it is posted the request
    // has been dealt with, and the count of zero below means that it was ignored.
    ASSERT_TRUE(WaitCount(kMsgReleaseDatagram, 0, ++releases));
    EXPECT_EQ(recorder.CountId(kMsgFirmwareUploadRequest), 0u);
    EXPECT_TRUE(w->IsListening());
    ASSERT_EQ(w->EnableWatchdog(), 1);
    for (const BootCase& c : BootCases()) {
        SCOPED_TRACE(c.name);
        // Read again in every round, because the socket is closed after an accepted request and
        // opened anew by EnableWatchdog, possibly on another port.
        const std::uint16_t port = w->ListeningPort();
        SendTo(port, c.bytes);
        SendTo(port, Release(2));
        // Waits for whichever comes first: the post for an accepted request, or the marker that
        // shows the request was refused.
        ASSERT_TRUE(recorder.WaitFor(
            [&](const auto&) {
                return recorder.CountId(kMsgReleaseDatagram) > releases ||
                       recorder.CountId(kMsgFirmwareUploadRequest) > requests;
            },
            kWait));
        if (!c.accepted) {
            EXPECT_EQ(recorder.CountId(kMsgFirmwareUploadRequest), requests);
            // The marker of a refused request was posted, so the expected count goes up. After an
            // accepted one the socket is closed and its marker is not counted on.
            ++releases;
            continue;
        }
        ASSERT_EQ(recorder.CountId(kMsgFirmwareUploadRequest), ++requests);
        const qbtest::PostedMessage* m = &recorder.Messages().back();
        // Finds the newest upload request, since messages of other kinds may have been recorded
        // after it. The count checked above guarantees that there is one.
        for (const auto& p : recorder.Messages())
            if (p.id == kMsgFirmwareUploadRequest)
                m = &p;
        EXPECT_EQ(m->wParam, plat::kLoopback);
        // The serial number uses the full 32 bits, up to 0xFFFF0000 in the table, so it is
        // compared as unsigned.
        EXPECT_EQ(static_cast<std::uint32_t>(m->lParam), c.serial);
        EXPECT_FALSE(w->IsListening());   // until the user decides
        ASSERT_EQ(w->EnableWatchdog(), 1);
        EXPECT_TRUE(w->IsListening());
    }
    // The release datagram's bytes and sender are passed on.
    const qbtest::PostedMessage* release = recorder.FirstOf(kMsgReleaseDatagram);
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->text.size(), 16u);
    EXPECT_EQ(static_cast<std::uint32_t>(release->lParam), plat::kLoopback);
}

TEST_F(WatchdogTest, EmergencyUploadSendsTheRescueImageAndPostsDone)
{
    TftpPeer peer;
    const auto image = qbfw::BuildCeImage(CeImageLoadAddress(kCeImageMain, true), 1, 2);
    // The boot request below is of generation 0 (SAM_), for which the watchdog looks up this path
    // in the firmware folder.
    Write("PXA25X/Halvarex25x.nb0", image);
    auto w = Make(peer);
    EXPECT_FALSE(w->StartUpload());   // no boot request yet
    ASSERT_EQ(w->EnableWatchdog(), 1);
    SendTo(*w, qc::EncodeBootRequest("SAM_", "BAAA", "123"));
    ASSERT_TRUE(WaitCount(kMsgFirmwareUploadRequest, 0, 1));
    ASSERT_TRUE(w->StartUpload());
    EXPECT_FALSE(w->StartUpload());   // one at a time
    EXPECT_EQ(w->EnableWatchdog(), 0);   // refused while it runs
    // Waits for the message posted at the end of the upload; the status and the peer's data are
    // final after it.
    ASSERT_TRUE(WaitCount(plat::WM_COMMAND, kCmdEmergencyUploadDone, 1));
    EXPECT_EQ(recorder.Count(plat::WM_COMMAND, kCmdEmergencyUploadFailed), 0u);
    EXPECT_EQ(w->GetStatus().code, kTftpDone);
    // Listening may resume a little after the message is posted, so this is a wait and not a
    // direct check.
    EXPECT_TRUE(recorder.WaitFor([&](const auto&) { return w->IsListening(); }, kWait));
    EXPECT_FALSE(w->IsUploadRunning());
    std::lock_guard lock(peer.mutex);
    EXPECT_EQ(peer.data, image);
    EXPECT_EQ(peer.startCommands, 1);
}

TEST_F(WatchdogTest, FailedAbortedAndMissingUploads)
{
    TftpPeer peer(true);
    // Just the generation 1 image exists, so an upload for a generation 0 instrument must fail for
    // want of its file.
    Write("PXA27X/Halvarex27x.nb0", Pattern(3000));
    auto w = Make(peer);
    ASSERT_EQ(w->EnableWatchdog(), 1);
    // A PXA25x instrument: its rescue image is missing.
    SendTo(*w, qc::EncodeBootRequest("SAM_", "AAAA", "5"));
    ASSERT_TRUE(WaitCount(kMsgFirmwareUploadRequest, 0, 1));
    // The upload fails before a transfer starts: the user gets the error text, and neither the
    // done nor the failed command is posted for it.
    EXPECT_FALSE(w->StartUpload());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Unable to start emergency upload.\nCannot find file: " +
                             plat::JoinPath(folder.string(), "PXA25X/Halvarex25x.nb0"));
    // A PXA27x instrument whose bootloader never answers: failed.
    ASSERT_EQ(w->EnableWatchdog(), 1);
    SendTo(*w, qc::EncodeBootRequest("XMC_", "AAAA", "6"));
    // Upload requests are counted over the whole test, so the expected number rises by one with
    // every accepted request.
    ASSERT_TRUE(WaitCount(kMsgFirmwareUploadRequest, 0, 2));
    ASSERT_TRUE(w->StartUpload());
    ASSERT_TRUE(WaitCount(plat::WM_COMMAND, kCmdEmergencyUploadFailed, 1));
    EXPECT_EQ(w->GetStatus().code, kTftpNoReply);
    // After an upload that ran to its end the watchdog listens again by itself and is still
    // enabled, so the next request needs no EnableWatchdog.
    EXPECT_TRUE(recorder.WaitFor([&](const auto&) { return w->IsListening(); }, kWait));
    // Aborted: listening again at once, and nothing is posted after it.
    SendTo(*w, qc::EncodeBootRequest("XMC_", "AAAA", "7"));
    ASSERT_TRUE(WaitCount(kMsgFirmwareUploadRequest, 0, 3));
    ASSERT_TRUE(w->StartUpload());
    EXPECT_EQ(w->AbortUpload(), 1);
    EXPECT_TRUE(w->IsListening());
    EXPECT_EQ(w->AbortUpload(), 0);   // nothing runs
    // 16 times 40 ms is 640 ms, longer than the 600 ms after which a transfer to a silent peer
    // reports failure. A transfer that had survived the abort would have posted by then.
    recorder.Pump(16 * kFirstWaitMs);
    // The one failure is that of the upload before; the aborted one must not add a second.
    EXPECT_EQ(recorder.Count(plat::WM_COMMAND, kCmdEmergencyUploadFailed), 1u);
    EXPECT_EQ(recorder.Count(plat::WM_COMMAND, kCmdEmergencyUploadDone), 0u);
    // Disabled: the next boot request is ignored.
    ASSERT_EQ(w->DisableWatchdog(), 1);
    const std::uint16_t port = w->ListeningPort();
    SendTo(port, qc::EncodeBootRequest("XMC_", "AAAA", "8"));
    // The release datagram again serves as the marker: once it is posted, the boot request sent
    // before it has been passed over.
    SendTo(port, Release(3));
    ASSERT_TRUE(WaitCount(kMsgReleaseDatagram, 0, 1));
    EXPECT_EQ(recorder.CountId(kMsgFirmwareUploadRequest), 3u);
}

}  // namespace
