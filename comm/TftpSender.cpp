/*
 * Sends one image to an instrument by TFTP on a thread of its own. Start checks the file, opens
 * the socket and prepares any header; Resume then launches the thread. Transfer sends the write
 * request, then block after block, each through SendAndWait, which resends until WaitReply sees
 * the matching answer. Results of 1 mean go on, 0 means stopped, and other values are failure
 * codes that Run reports. Stop sets a flag and an event, and file and socket are released only
 * when the thread no longer runs.
 */
#include "comm/TftpSender.h"
#include "platform/Files.h"

#include "comm/BootRequest.h"
#include "platform/Clock.h"
#include "platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

using namespace qb::comm;

CTftpSender::CTftpSender(ITftpCallback* callback, TftpSenderConfig config) : callback_(callback), config_(config) {}

CTftpSender::~CTftpSender()
{
    Stop(50);
    thread_.Join(plat::kInfinite);   // never free the sender under its thread
    Release();
}

void CTftpSender::Release()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    socket_.Close();
    prepared_ = false;
}

int CTftpSender::Start(const std::string& path, int generation, std::uint32_t instrumentAddress)
{
    if (!callback_)
        return kTftpNoCallback;
    if (thread_.IsRunning())
        return kTftpNoMemory;   // the previous transfer's thread has not ended
    Release();
    stopRequested_ = false;
    // An event left set by an earlier Stop would end the first wait of the new transfer.
    stop_->Reset();
    generation_ = generation;
    instrument_ = instrumentAddress;
    transferPort_ = 0;
    header_.clear();
    status_.reset(new (std::nothrow) TftpStatus_T{});
    try {
        packet_.assign(kTftpPacketSize, 0);
    } catch (const std::bad_alloc&) {
        return kTftpNoMemory;
    }
    if (!status_)
        return kTftpNoMemory;
    for (int attempt = 0; attempt < 3 && !socket_.IsValid(); ++attempt)
        socket_ = plat::Socket::BindUdp(config_.bindAddress, config_.localPort, false, true);
    if (!socket_.IsValid())
        return kTftpSocketError;
    file_ = plat::OpenRegularFileStream(path);
    if (!file_) {
        socket_.Close();
        return kTftpFileError;
    }
    long size = -1;
    if (std::fseek(file_, 0, SEEK_END) == 0)
        size = std::ftell(file_);
    if (size < 0 || static_cast<unsigned long>(size) > 0x7FFFFFFFul || std::fseek(file_, 0, SEEK_SET) != 0) {
        Release();
        return kTftpFileError;
    }
    fileSize_ = static_cast<std::uint32_t>(size);
    // For this generation an image that lacks the signature gets a header built from its size,
    // sent ahead of the file; one that has it goes out unchanged. A file shorter than seven bytes
    // counts as lacking it.
    if (generation == kGenerationPxa27x) {
        char head[7] = {};
        const std::size_t got = std::fread(head, 1, sizeof head, file_);
        if (got != sizeof head || std::memcmp(head, kNb0BinSignature, sizeof head) != 0)
            header_ = BuildNb0Header(fileSize_);
    }
    // The signature check has moved the file position, and block 1 must begin with the first byte
    // of the file.
    if (std::fseek(file_, 0, SEEK_SET) != 0) {
        Release();
        return kTftpFileError;
    }
    // Block numbers are 16 bits: an image of more blocks cannot be sent.
    const std::uint64_t total = fileSize_ + header_.size();
    // The added 1 is the closing short block, which may be empty: an image of exactly two full
    // blocks needs three.
    if (total / kTftpBlockSize + 1 > kTftpMaxBlocks) {
        Release();
        return kTftpFileError;
    }
    prepared_ = true;
    return 1;
}

bool CTftpSender::Resume()
{
    if (!prepared_ || thread_.IsRunning())
        return false;
    // Cleared here so that each successful Start allows one Resume.
    prepared_ = false;
    return thread_.Start([this] { return Run(); }, "qb-tftp");
}

void CTftpSender::Stop(int waitMs)
{
    // The flag is tested between steps and the event ends a wait inside ReceiveFrom, so both are
    // needed to stop the thread promptly.
    stopRequested_ = true;
    stop_->Set();
    if (thread_.IsRunning() && !thread_.IsCurrentThread() && !thread_.Join(waitMs)) {
        // It ends at its next check (the stop event ends any wait at once);
        // its socket and file stay until then and are released by the next
        // Start or the destructor, never under it.
        plat::Log(plat::LogLevel::Warning, "TFTP sender: the transfer thread has not ended yet");
        return;
    }
    if (!thread_.IsRunning())
        Release();
}

int CTftpSender::Run()
{
    const int code = Transfer();
    if (code != 0 && !stopRequested_)
        Report(code, (code == kTftpFileError || code == kTftpSocketError) ? errno : 0);
    return 0;
}

// 0 when the last report was made; else the failure code to report.
int CTftpSender::Transfer()
{
    int r = SendAndWait(TftpWriteRequest(), Wait::WriteAck);
    if (r != 1)
        return r;
    const std::uint64_t total = std::uint64_t{fileSize_} + header_.size();
    status_->totalBlocks = static_cast<std::uint32_t>(total / kTftpBlockSize + 1);
    // Gives about 50 progress reports for a large image: 1000 blocks report every 20th. Below 100
    // blocks each one is reported, and the minimum of 1 keeps the modulo below from dividing by
    // zero.
    const std::uint32_t interval = std::max<std::uint32_t>(1, status_->totalBlocks / 50);
    Report(kTftpStarted);
    for (std::uint32_t block = 1;; ++block) {
        if (stopRequested_)
            return 0;
        // Opcode and block number, then the block's bytes (the header first in block 1).
        std::vector<std::uint8_t> packet(4 + kTftpBlockSize);
        packet[1] = static_cast<std::uint8_t>(kTftpData);
        // The block number goes out high byte first: block 258 is sent as 1, 2.
        packet[2] = static_cast<std::uint8_t>(block >> 8);
        packet[3] = static_cast<std::uint8_t>(block & 0xFF);
        std::size_t at = 4;
        if (block == 1 && !header_.empty()) {
            std::copy(header_.begin(), header_.end(), packet.begin() + 4);
            at += header_.size();
        }
        // In block 1 the file gets only the space the header leaves, so the later blocks carry the
        // file shifted by the header's length.
        const std::size_t room = packet.size() - at;
        const std::size_t got = std::fread(packet.data() + at, 1, room, file_);
        // A short read without an error is the end of the file and makes this the last block.
        if (got < room && std::ferror(file_))
            return kTftpFileError;
        packet.resize(at + got);
        r = SendAndWait(packet, Wait::DataAck);
        if (r != 1)
            return r;
        ++status_->ackedBlocks;
        if (status_->ackedBlocks % interval == 0)
            Report(kTftpProgress);
        // A block that is not full tells the receiver that the transfer is over. When the image
        // ends on a block boundary, the loop runs once more and sends a block with no data.
        if (packet.size() - 4 < kTftpBlockSize)
            break;
    }
    std::fclose(file_);
    file_ = nullptr;
    Report(kTftpAllAcked);
    // This generation is finished with the last acknowledgement; the other path must still send
    // the start command and get its answer.
    if (generation_ == kGenerationPxa27x) {
        Report(kTftpDone);
        return 0;
    }
    Report(kTftpStarting);
    r = SendAndWait(EdbgStartCommand(), Wait::StartAnswer);
    if (r != 1)
        return r;
    Report(kTftpDone);
    return 0;
}

int CTftpSender::SendAndWait(const std::vector<std::uint8_t>& packet, Wait kind)
{
    // The write request goes to the configured port; everything later goes to the port the
    // instrument answered from.
    const std::uint16_t port = kind == Wait::WriteAck ? config_.instrumentPort : transferPort_;
    int waitMs = config_.firstWaitMs;
    for (int send = 0; send < 4; ++send) {
        if (stopRequested_)
            return 0;
        if (send > 0)
            ++status_->resends;
        if (!socket_.SendTo(packet.data(), packet.size(), instrument_, port))
            return kTftpSocketError;
        const int r = WaitReply(kind, waitMs);
        if (r != kTftpNoReply)
            return r;
        // Up to four sends, each waiting twice as long as the one before: a first wait of 500 ms
        // gives 500, 1000, 2000 and 4000, so 7.5 seconds in all.
        waitMs *= 2;
    }
    return kTftpNoReply;
}

int CTftpSender::WaitReply(Wait kind, int waitMs)
{
    // The deadline is fixed once, so datagrams that are ignored below cannot prolong the wait.
    const std::uint64_t deadline = plat::GetTickCount64() + static_cast<std::uint64_t>(waitMs);
    for (;;) {
        const std::uint64_t now = plat::GetTickCount64();
        if (now >= deadline)
            return kTftpNoReply;
        std::size_t got = 0;
        std::uint32_t from = 0;
        std::uint16_t fromPort = 0;
        const plat::IoResult io = socket_.ReceiveFrom(packet_.data(), packet_.size(), &got, &from, &fromPort,
                                                      static_cast<int>(deadline - now), stop_.get());
        if (io == plat::IoResult::Timeout)
            return kTftpNoReply;
        if (io == plat::IoResult::Stopped)
            return 0;
        if (io != plat::IoResult::Ok)
            return kTftpSocketError;
        // Datagrams from other addresses are skipped. The port is not compared for the write
        // request, because a TFTP server picks a new port for the transfer and its first answer
        // reveals it.
        if (from != instrument_ || (kind != Wait::WriteAck && fromPort != transferPort_))
            continue;
        if (kind == Wait::StartAnswer)
            return IsEdbgStartAnswer(packet_.data(), got) ? 1 : kTftpUnexpected;
        const std::optional<std::uint16_t> ack = ParseTftpAck(packet_.data(), got);
        if (!ack)
            return kTftpUnexpected;
        if (kind == Wait::WriteAck) {
            if (*ack != 0)
                return kTftpUnexpected;
            transferPort_ = fromPort;
            return 1;
        }
        // ackedBlocks is raised only after this returns, so while block 1 is in flight it is 0 and
        // the expected number is 1.
        return *ack == static_cast<std::uint16_t>(status_->ackedBlocks + 1) ? 1 : kTftpUnexpected;
    }
}

void CTftpSender::Report(std::int32_t code, int systemError)
{
    if (stopRequested_)
        return;
    status_->code = code;
    status_->systemError = (code == kTftpSocketError || code == kTftpFileError) ? systemError : 0;
    // Negative codes are failures, and the instrument is told as well, on the initial port if no
    // transfer port is known yet.
    if (code < 0) {
        const std::vector<std::uint8_t> error = TftpErrorPacket();
        socket_.SendTo(error.data(), error.size(), instrument_, transferPort_ ? transferPort_ : config_.instrumentPort);
    }
    callback_->OnTftpStatus(*status_);
}
