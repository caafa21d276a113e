/*
 * Runs a thread that waits on a stop handle, a status event, a request event and, while it is
 * open, the UDP socket. A boot request closes the socket and is posted to the bus; StartUpload
 * then hands the rescue image to the TFTP sender, whose reports come back through OnTftpStatus and
 * the status event. When the transfer ends, the thread posts the outcome and listens again.
 * uploadLock_ guards the upload state, statusLock_ the last status and requestLock_ the numbered
 * listen requests.
 */
#include "comm/TftpDownload.h"

#include "comm/BootRequest.h"
#include "comm/ReleaseDatagram.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/MessageBus.h"

#include <cstring>
#include <vector>

namespace {
constexpr std::size_t kReceiveBytes = 200;
constexpr const char* kRescue25x = "PXA25X/Halvarex25x.nb0";
constexpr const char* kRescue27x = "PXA27X/Halvarex27x.nb0";
}  // namespace

CTftpDownload::CTftpDownload(TftpDownloadConfig config)
    : CBasicThread("qb-watchdog"), config_(std::move(config))
{
    // The sender must exist before the thread starts, because Listen refuses to open the socket
    // without it.
    sender_ = std::make_unique<CTftpSender>(this, config_.sender);
    auto tell = [this](const char* text) {
        plat::Log(plat::LogLevel::Error, std::string(kCaption) + ": " + text);
        if (config_.showError)
            config_.showError(text);
    };
    if (!Start(this)) {
        tell(kNoThreadText);
        return;
    }
    // Listen sets privilegeLogged_ when the port is refused for lack of privilege, so that case
    // stays in the log and shows no error here.
    if (RequestListen() != 1 && !privilegeLogged_)
        tell(kNoListenText);
}

CTftpDownload::~CTftpDownload()
{
    {
        std::lock_guard lock(uploadLock_);
        if (running_)
            sender_->Stop(50);
        running_ = false;
    }
    // The thread has to end before the socket is closed here and the sender is freed, since it
    // uses both.
    StopAndWait();
    CloseSocket();
    sender_.reset();
}

plat::MessageBus& CTftpDownload::Bus() const { return config_.bus ? *config_.bus : plat::MessageBus::Main(); }

bool CTftpDownload::Init()
{
    try {
        statusEvent_ = plat::Event::Create(false, false);
        requestEvent_ = plat::Event::Create(false, false);
    } catch (const std::exception&) {
        return false;
    }
    // Slots 1 and 2 match the indexes that Run tests after its wait; index 0 ends the loop.
    return SetHandle(1, statusEvent_) && SetHandle(2, requestEvent_);
}

int CTftpDownload::Run()
{
    while (!IsStopRequested()) {
        // The list is rebuilt on each turn because the socket comes and goes; index 3 occurs only
        // while it is open.
        std::vector<plat::Handle> handles{GetHandle(0), statusEvent_, requestEvent_};
        if (socket_.IsValid())
            handles.push_back(plat::FdWaitable::Create(socket_.Fd()));
        const int r = plat::WaitAny(handles, plat::kInfinite);
        if (IsStopRequested() || r == 0 || r == plat::kWaitFailed)
            break;
        if (r == 1) {
            HandleStatus();
        } else if (r == 2) {
            std::uint64_t target = 0;
            {
                // The number is read before Listen runs, so a request made in the meantime is not
                // counted as answered by this attempt.
                std::lock_guard lock(requestLock_);
                target = requested_;
            }
            const int result = Listen() ? 1 : 0;
            {
                std::lock_guard lock(requestLock_);
                answered_ = target;
                requestResult_ = result;
            }
            requestDone_.notify_all();
        } else if (r == 3) {
            ReceiveDatagram();
        }
    }
    return 0;
}

int CTftpDownload::RequestListen()
{
    if (!IsRunning() || !requestEvent_)
        return 0;
    std::unique_lock lock(requestLock_);
    // Each request takes its own number, so a late answer cannot be mistaken for a newer one: if
    // request 5 times out and 6 follows, an answer to 5 leaves 6 waiting.
    const std::uint64_t id = ++requested_;
    requestEvent_->Set();
    if (!requestDone_.wait_for(lock, std::chrono::milliseconds(config_.requestWaitMs), [&] { return answered_ >= id; }))
        return 0;
    return requestResult_;
}

bool CTftpDownload::Listen()
{
    if (!sender_)
        return false;
    CloseSocket();
    std::string error;
    plat::Socket socket = plat::Socket::BindUdp(config_.bindAddress, config_.watchdogPort, false, true, &error);
    if (!socket.IsValid()) {
        // Port 980 needs a privilege (or cap_net_bind_service): said once, not at every start.
        const bool privilege = error.find(std::strerror(EACCES)) != std::string::npos;
        if (!privilege || !privilegeLogged_)
            plat::Log(plat::LogLevel::Warning, "Firmware watchdog: " + error);
        privilegeLogged_ = privilegeLogged_ || privilege;
        return false;
    }
    socket_ = std::move(socket);
    boundPort_ = socket_.LocalPort();
    listening_ = true;
    return true;
}

void CTftpDownload::CloseSocket()
{
    socket_.Close();
    listening_ = false;
    boundPort_ = 0;
}

void CTftpDownload::ReceiveDatagram()
{
    senderAddress_ = 0;
    std::uint8_t buffer[kReceiveBytes];
    std::size_t got = 0;
    std::uint32_t from = 0;
    std::uint16_t fromPort = 0;
    const plat::IoResult io = socket_.ReceiveFrom(buffer, sizeof buffer, &got, &from, &fromPort, 0);
    if (io == plat::IoResult::Timeout)
        return;
    if (io != plat::IoResult::Ok) {
        Listen();
        return;
    }
    senderAddress_ = from;
    // While the watchdog is disabled, boot requests are not parsed, but release datagrams are
    // still handled below.
    if (enabled_.load() != 0) {
        if (const std::optional<qb::comm::BootRequest_T> request = qb::comm::ParseBootRequest(buffer, got)) {
            {
                std::lock_guard lock(uploadLock_);
                generation_ = request->generation;
                serial_ = request->serialNumber;
            }
            // The socket is closed before the message is posted, because StartUpload refuses to
            // run while the watchdog is listening.
            CloseSocket();
            Bus().Post(kMsgFirmwareUploadRequest, from, static_cast<std::intptr_t>(request->serialNumber));
            return;
        }
    }
    if (qb::comm::ParseReleaseDatagram(buffer, got))
        Bus().PostText(kMsgReleaseDatagram, std::string(reinterpret_cast<const char*>(buffer), got),
                       static_cast<std::intptr_t>(from));
}

// Called on the sender's thread, so it only stores the status and wakes the watchdog thread, which
// can then stop the sender and wait for it. A newer report overwrites one not yet read; the final
// report of a transfer is its last, so progress cannot replace it.
void CTftpDownload::OnTftpStatus(const TftpStatus_T& status)
{
    {
        std::lock_guard lock(statusLock_);
        status_ = status;
    }
    if (statusEvent_)
        statusEvent_->Set();
}

TftpStatus_T CTftpDownload::GetStatus() const
{
    std::lock_guard lock(statusLock_);
    return status_;
}

void CTftpDownload::HandleStatus()
{
    const TftpStatus_T status = GetStatus();
    {
        std::lock_guard lock(uploadLock_);
        // Codes from 0 up, except kTftpDone, are progress and need no action. A cleared running_
        // means an abort has already dealt with the transfer.
        if (!running_ || (status.code >= 0 && status.code != kTftpDone))
            return;
        sender_->Stop(200);
        running_ = false;
    }
    Bus().Post(plat::WM_COMMAND, status.code < 0 ? kCmdEmergencyUploadFailed : kCmdEmergencyUploadDone, 0);
    Listen();
}

bool CTftpDownload::IsUploadRunning() const
{
    std::lock_guard lock(uploadLock_);
    return running_;
}

bool CTftpDownload::StartUpload()
{
    std::lock_guard lock(uploadLock_);
    const std::string path =
        plat::JoinPath(config_.firmwareFolder, generation_ == qb::comm::kGenerationPxa27x ? kRescue27x : kRescue25x);
    if (!plat::FileExists(path)) {
        const std::string text = "Unable to start emergency upload.\nCannot find file: " + path;
        plat::Log(plat::LogLevel::Warning, text);
        if (config_.showError)
            config_.showError(text);
        return false;
    }
    const std::uint32_t address = senderAddress_.load();
    // The address is that of the last datagram received; 0 means there is no instrument to send
    // to.
    if (listening_.load() || running_ || address == 0)
        return false;
    if (sender_->Start(path, generation_, address) != 1 || !sender_->Resume())
        return false;
    // Set while uploadLock_ is still held: a transfer that fails at once makes HandleStatus wait
    // for the lock, so it finds running_ true and does not drop the failure.
    running_ = true;
    return true;
}

int CTftpDownload::AbortUpload()
{
    {
        std::lock_guard lock(uploadLock_);
        if (!running_)
            return 0;
        sender_->Stop(200);
        running_ = false;
    }
    // The lock is released first, because the watchdog thread may need it in HandleStatus before
    // it can answer. A stopped sender reports nothing more, so listening is resumed from here.
    return RequestListen();
}

int CTftpDownload::EnableWatchdog()
{
    {
        std::lock_guard lock(uploadLock_);
        if (running_)
            return 0;
    }
    enabled_.exchange(1);
    return listening_.load() ? 1 : RequestListen();
}

int CTftpDownload::DisableWatchdog()
{
    {
        std::lock_guard lock(uploadLock_);
        if (running_)
            return 0;
    }
    enabled_.exchange(0);
    // Disabling keeps the socket open or reopens it, since release datagrams arrive on the same
    // port.
    return listening_.load() ? 1 : RequestListen();
}
