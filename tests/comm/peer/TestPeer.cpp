/*
 * Plays the instrument on a loopback TCP port: a thread accepts one host at a time, reads whole
 * messages, answers some of them and records them all. The test thread steers it through flags and
 * sends through the current client. mutex_ guards the client, the received list and the listening
 * flags, and changed_ wakes the waiting functions when one of them changes. Once the thread runs,
 * only that thread touches the listener, so opening and closing it are requests that it carries
 * out between short waits.
 */
#include "comm/peer/TestPeer.h"

#include "platform/Clock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace qbtest {

namespace {
// A listener that can be opened again on the same port at once.
plat::Socket ListenReusable(std::uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return {};
    // Without this, binding again could fail while connections of the previous listener are still
    // in TIME_WAIT, and StartListening would not get its port back.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(plat::kLoopback);
    // No Socket owns the descriptor yet, so a failure has to close it by hand.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return {};
    }
    return plat::Socket(fd);
}
}  // namespace

TestPeer::TestPeer(std::uint16_t port) : port_(port)
{
    listener_ = ListenReusable(port_);
    if (!listener_.IsValid())
        throw std::runtime_error("test peer: cannot listen");
    // For port 0 the system picks a free one. Reading it back lets a later reopening use the same
    // port.
    port_ = listener_.LocalPort();
    listening_ = true;
    thread_.Start([this] { return Loop(); }, "qb-test-peer");
}

TestPeer::~TestPeer()
{
    // Stop is set first so that the loop does not accept another host once the shutdown has ended
    // the current one. The join is outside the lock because the thread takes mutex_ on its way out
    // and would otherwise wait forever.
    stop_->Set();
    {
        std::lock_guard lock(mutex_);
        if (client_)
            client_->ShutdownBoth();
    }
    thread_.Join(plat::kInfinite);
}

std::vector<std::uint8_t> TestPeer::Encode(std::uint16_t command, const std::vector<std::uint8_t>& payload,
                                           std::uint8_t busType, std::uint8_t dataType)
{
    std::vector<std::uint8_t> bytes(qb::comm::kHeaderSize + payload.size());
    qb::comm::EncodeHeader({command, busType, dataType, static_cast<std::uint32_t>(payload.size())}, bytes.data());
    std::copy(payload.begin(), payload.end(), bytes.begin() + qb::comm::kHeaderSize);
    return bytes;
}

bool TestPeer::OpenListener()
{
    listener_ = ListenReusable(port_);
    return listener_.IsValid();
}

// Brings the listener in line with wantListening_. Called only on the peer thread, which is why
// listener_ itself is used without the lock. If opening fails, the two still differ and the next
// call tries again.
void TestPeer::ApplyListenState()
{
    bool want;
    {
        std::lock_guard lock(mutex_);
        want = wantListening_;
    }
    if (want != listener_.IsValid()) {
        if (want)
            OpenListener();
        else
            listener_.Close();
        std::lock_guard lock(mutex_);
        listening_ = listener_.IsValid();
        changed_.notify_all();
    }
}

// Returns Ok only when all size bytes have arrived, however they were split. A timeout is not an
// error here, so a quiet host can stay connected without limit until it closes or stop is set.
plat::IoResult TestPeer::ReadAll(plat::Socket& client, std::uint8_t* p, std::size_t size)
{
    // Short waits, so that listener changes are applied while a host is connected.
    while (size > 0) {
        std::size_t got = 0;
        const plat::IoResult r = client.Receive(p, size, &got, 20, stop_.get());
        if (r == plat::IoResult::Timeout) {
            ApplyListenState();
            continue;
        }
        if (r != plat::IoResult::Ok)
            return r;
        p += got;
        size -= got;
    }
    return plat::IoResult::Ok;
}

int TestPeer::Loop()
{
    while (!stop_->IsSet()) {
        ApplyListenState();
        if (!listener_.IsValid()) {
            stop_->Wait(10);
            continue;
        }
        plat::Socket accepted;
        if (listener_.Accept(accepted, 10, stop_.get()) != plat::IoResult::Ok)
            continue;
        accepted.SetNoDelay(true);
        // Shared, so that SendRaw can keep the socket alive after releasing the lock even if the
        // loop drops the client meanwhile.
        auto client = std::make_shared<plat::Socket>(std::move(accepted));
        {
            std::lock_guard lock(mutex_);
            client_ = client;
            ++connections_;
            changed_.notify_all();
        }
        // Serves on this same thread, so a second host waits in the listen backlog until the first
        // is gone.
        Serve(client);
        {
            std::lock_guard lock(mutex_);
            if (client_ == client)
                client_.reset();
            changed_.notify_all();
        }
    }
    return 0;
}

void TestPeer::Serve(std::shared_ptr<plat::Socket> client)
{
    std::uint8_t header[qb::comm::kHeaderSize];
    for (;;) {
        if (ReadAll(*client, header, sizeof header) != plat::IoResult::Ok)
            return;
        const auto h = qb::comm::DecodeHeader(header);
        if (!qb::comm::IsValidHeader(h))
            return;   // an instrument drops a corrupt link too
        PeerMessage m;
        m.command = h.command;
        m.busType = h.busType;
        m.dataType = h.dataType;
        m.payload.resize(h.length);
        if (h.length && ReadAll(*client, m.payload.data(), h.length) != plat::IoResult::Ok)
            return;
        m.tick = plat::GetTickCount64();
        // Answered before it is recorded, so a test that sees the message knows the reply attempt
        // is over. The lock comes after this because SendRaw takes mutex_ itself.
        Answer(m);
        std::lock_guard lock(mutex_);
        received_.push_back(std::move(m));
        changed_.notify_all();
    }
}

void TestPeer::Answer(const PeerMessage& m)
{
    if (silent_)
        return;
    if (m.command == HOST_CMD_IDENTIFY && answerIdentify_) {
        std::vector<std::uint8_t> serial(4);
        // The serial number goes out as four bytes, lowest first: 31337 (0x7A69) becomes 69 7A 00
        // 00.
        qb::comm::WriteLe32(serial.data(), serial_);
        SendMessage(HOST_CMD_IDENTIFY, serial);
    } else if (m.command == HOST_CMD_KEEP_ALIVE && echoKeepAlive_) {
        SendMessage(HOST_CMD_KEEP_ALIVE);
    } else if (m.command == HOST_CMD_ECHO && echoData_) {
        SendMessage(HOST_CMD_ECHO, m.payload, m.busType, m.dataType);
    }
}

bool TestPeer::SendMessage(std::uint16_t command, const std::vector<std::uint8_t>& payload, std::uint8_t busType,
                           std::uint8_t dataType)
{
    const auto bytes = Encode(command, payload, busType, dataType);
    return SendRaw(bytes.data(), bytes.size());
}

bool TestPeer::SendRaw(const void* data, std::size_t size, bool onePerSegment)
{
    std::shared_ptr<plat::Socket> client;
    {
        std::lock_guard lock(mutex_);
        client = client_;
    }
    if (!client)
        return false;
    // Replies come from the peer thread and other messages from the test thread. This separate
    // lock keeps their bytes from mixing, while mutex_ stays free during a slow send.
    std::lock_guard send(sendMutex_);
    if (!onePerSegment)
        return client->SendAll(data, size, 30000) == plat::IoResult::Ok;
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        if (client->SendAll(p + i, 1, 30000) != plat::IoResult::Ok)
            return false;
        plat::SleepMs(2);   // with no-delay on, each byte leaves in its own segment
    }
    return true;
}

// The predicate runs with mutex_ held, so it may read the guarded fields but must not call a
// method that locks.
template <class Pred>
bool TestPeer::WaitUntil(Pred pred, int timeoutMs)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
}

bool TestPeer::WaitConnected(int timeoutMs)
{
    return WaitUntil([this] { return client_ != nullptr; }, timeoutMs);
}

bool TestPeer::WaitDisconnected(int timeoutMs)
{
    return WaitUntil([this] { return client_ == nullptr; }, timeoutMs);
}

bool TestPeer::IsConnected() const
{
    std::lock_guard lock(mutex_);
    return client_ != nullptr;
}

// Only shuts the socket down. The peer thread notices the failed read and clears client_, so a
// test that needs the connection gone follows with WaitDisconnected.
void TestPeer::CloseConnection()
{
    std::lock_guard lock(mutex_);
    if (client_)
        client_->ShutdownBoth();
}

// Waits until the peer thread has really closed the listener, for at most 10 seconds. A host that
// is already connected keeps its connection.
void TestPeer::StopListening()
{
    std::unique_lock lock(mutex_);
    wantListening_ = false;
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return !listening_; });
}

bool TestPeer::StartListening()
{
    std::unique_lock lock(mutex_);
    wantListening_ = true;
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return listening_; });
}

// Returns a copy, since the peer thread may append to the list at any moment.
std::vector<PeerMessage> TestPeer::Received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

std::size_t TestPeer::CountReceived(std::uint16_t command) const
{
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& m : received_)
        n += m.command == command;
    return n;
}

bool TestPeer::WaitForReceived(std::uint16_t command, std::size_t count, int timeoutMs)
{
    // Counts here instead of calling CountReceived, which would lock mutex_ a second time.
    return WaitUntil(
        [&] {
            std::size_t n = 0;
            for (const auto& m : received_)
                n += m.command == command;
            return n >= count;
        },
        timeoutMs);
}

void TestPeer::ClearReceived()
{
    std::lock_guard lock(mutex_);
    received_.clear();
}

}  // namespace qbtest
