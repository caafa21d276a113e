/*
 * Finds boards by sending a request from several interfaces and gathering the replies on a worker
 * thread. Start opens a send and a receive socket per interface, starts the thread and sends the
 * first request; a timer then drives SendRequest until the tries run out. Run parses replies
 * meanwhile and keeps one result per serial number. The end event stops Run, and TakeResults stops
 * the timer and thread before handing the results over. timerLock_ guards the retry state and
 * resultsLock_ the results.
 */
#include "comm/IPBroadcast.h"

#include "comm/DeviceCommands.h"

#include "platform/Log.h"

#include <array>
#include <cstring>
#include <utility>

namespace {
constexpr char kMagic[] = "TRELAX";   // with its terminating zero: 7 bytes
}  // namespace

CIPBroadcast::CIPBroadcast(const CommConfig& config, std::vector<qb::comm::DiscoveryInterface> interfaces)
    : CBasicThread("qb-discovery"), config_(config), interfaces_(std::move(interfaces))
{
}

CIPBroadcast::~CIPBroadcast()
{
    // The timer callback captures this, so the timer and then the thread must stop before the
    // members go.
    StopTimer();
    StopAndWait();
}

std::vector<std::uint8_t> CIPBroadcast::BuildRequest()
{
    std::vector<std::uint8_t> request(kRequestSize, 0);
    // Copies the six letters only; the zero after them comes from the filled buffer.
    std::memcpy(request.data(), kMagic, 6);
    request[30] = 2;   // request version
    return request;
}

bool CIPBroadcast::ParseReply(const std::uint8_t* data, std::size_t size, std::uint32_t fromAddress, CScanInfo& out)
{
    if (data == nullptr || size != kReplySize || std::memcmp(data, kMagic, 7) != 0)
        return false;
    const std::uint32_t serial = qb::comm::ReadLe32(data + 7);
    std::size_t nameLength = 0;
    // A name of 16 characters has no terminating zero, so the length is capped at the field size.
    while (nameLength < 16 && data[11 + nameLength] != 0)
        ++nameLength;
    std::string name(reinterpret_cast<const char*>(data + 11), nameLength);
    const std::uint32_t holder = qb::comm::ReadBe32(data + 27);
    const std::uint32_t rawPortLe = qb::comm::ReadLe32(data + 31);
    // Normally the port is big-endian. A little-endian 24000 arrives as C0 5D 00 00, which would
    // read as 0 here, so that one value is recognised below.
    std::uint16_t port = static_cast<std::uint16_t>(qb::comm::ReadBe32(data + 31));
    if (rawPortLe == 24000)
        port = 24000;   // some firmware writes the port little-endian
    const std::uint32_t flags = qb::comm::ReadLe32(data + 35);
    const std::uint8_t format = data[58];
    std::uint32_t bus = CScanInfo::kNoBus;
    // Only these two formats carry a bus number, in flag bits 1 to 5: flags 0x0B give bus 5, with
    // bit 0 passed separately.
    if (format == 1 || format == 2)
        bus = (flags >> 1) & 0x1F;
    out = CScanInfo(CScanInfo::kInterfaceIp, port, (flags & 1u) != 0, serial, std::move(name),
                    CScanInfo::kStateClosed, CScanInfo::kNoId, fromAddress, holder, false, bus);
    return true;
}

bool CIPBroadcast::Start(std::shared_ptr<plat::Event> done, std::shared_ptr<plat::Event> failed)
{
    done_ = std::move(done);
    failed_ = std::move(failed);
    for (const auto& iface : interfaces_) {
        Row row{iface, plat::Socket::BindUdp(iface.address, 0, true, true),
                plat::Socket::BindUdp(iface.address, config_.discoveryReplyPort, false, true)};
        // An unusable interface is skipped; the start fails only when none remains or the thread
        // cannot start. The rows must be complete before then, because Run reads them without a
        // lock.
        if (!row.send.IsValid() || !row.receive.IsValid()) {
            plat::LogF(plat::LogLevel::Info, "discovery: interface %s skipped",
                       plat::FormatIPv4(iface.address).c_str());
            continue;
        }
        rows_.push_back(std::move(row));
    }
    if (rows_.empty() || !CBasicThread::Start(this)) {
        rows_.clear();
        return false;
    }
    SendRequest();
    return true;
}

bool CIPBroadcast::Init()
{
    try {
        endEvent_ = plat::Event::Create(true, false);
    } catch (const std::exception&) {
        return false;
    }
    return SetHandle(1, endEvent_);
}

void CIPBroadcast::SendRequest()
{
    std::lock_guard lock(timerLock_);
    // A callback may already be waiting for timerLock_ when StopTimer sets ended_; this check
    // keeps it from sending or arming again.
    if (ended_)
        return;
    timer_ = 0;
    ++tries_;
    // Runs 1 to 4 send and re-arm the timer. Run 5 sends nothing and ends the search, which leaves
    // the last request a full retry interval for its answers.
    if (tries_ <= kRequests) {
        const auto request = BuildRequest();
        for (auto& row : rows_)
            row.send.SendTo(request.data(), request.size(), row.iface.destination, config_.discoveryRequestPort);
        timer_ = config_.Timers().ScheduleOnce(config_.discoveryRetryMs, [this] { SendRequest(); });
        if (timer_ == 0) {
            ended_ = true;
            endEvent_->Set();
            if (failed_)
                failed_->Set();
        }
        return;
    }
    tries_ = 0;
    ended_ = true;
    endEvent_->Set();
    if (done_)
        done_->Set();
}

void CIPBroadcast::StopTimer()
{
    plat::TimerQueue::TimerId id;
    {
        std::lock_guard lock(timerLock_);
        ended_ = true;
        id = std::exchange(timer_, 0);
    }
    if (id)
        config_.Timers().Cancel(id);
}

int CIPBroadcast::Run()
{
    std::vector<std::shared_ptr<plat::FdWaitable>> sockets;
    // Slots 0 and 1 end the loop and sockets start at slot 2, so wait result r belongs to rows_[r
    // - 2].
    std::vector<plat::Waitable*> table{GetHandle(0).get(), endEvent_.get()};
    for (const auto& row : rows_) {
        sockets.push_back(plat::FdWaitable::Create(row.receive.Fd()));
        table.push_back(sockets.back().get());
    }

    while (!IsStopRequested()) {
        const int r = plat::WaitAny(std::span<plat::Waitable* const>(table), plat::kInfinite);
        if (r < 2 || IsStopRequested())
            break;
        Row& row = rows_[static_cast<std::size_t>(r - 2)];
        // The spare byte exposes oversized datagrams: they report 60 bytes and fail the length
        // check instead of being cut to a valid-looking 59.
        std::array<std::uint8_t, kReplySize + 1> datagram{};
        std::size_t got = 0;
        std::uint32_t from = 0;
        std::uint16_t fromPort = 0;
        if (row.receive.ReceiveFrom(datagram.data(), datagram.size(), &got, &from, &fromPort, 0) !=
            plat::IoResult::Ok)
            continue;
        CScanInfo info;
        if (!ParseReply(datagram.data(), got, from, info))
            continue;
        std::lock_guard lock(resultsLock_);
        // A board may answer several requests or on several interfaces; the first reply for a
        // serial number is kept.
        if (!answered_.insert(info.GetSerialNumber()).second)
            continue;
        results_.push_back(std::make_unique<CScanInfo>(info));
    }
    return 0;
}

void CIPBroadcast::TakeResults(std::vector<std::unique_ptr<CScanInfo>>& list)
{
    // The timer goes first so that no further request is sent while the thread is being stopped.
    StopTimer();
    StopAndWait();
    std::lock_guard lock(resultsLock_);
    for (auto& r : results_)
        list.push_back(std::move(r));
    results_.clear();
}
