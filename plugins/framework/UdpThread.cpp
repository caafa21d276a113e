/*
 * Answers discovery datagrams from a thread of its own until told to stop. Create binds one socket
 * for requests and another for answers, and Run then loops over receiving, checking and answering.
 * Stopping works through a flag and an event that interrupts the wait; Run closes the sockets
 * itself on its way out. The answer is put together from the board's and the link's state at the
 * time of the request.
 */
#include "plugins/framework/UdpThread.h"

#include "plugins/framework/BoardState.h"
#include "plugins/framework/LinkState.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"

#include "platform/Log.h"
#include "platform/Waitable.h"

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace sim {
namespace {
// The final zero is part of the signature: seven bytes are compared and sent.
constexpr char kSignature[7] = {'T', 'R', 'E', 'L', 'A', 'X', '\0'};
}

CUdpThread::CUdpThread(std::uint16_t requestPort, std::uint16_t answerPort)
    : requestPort_(requestPort), answerPort_(answerPort)
{
}

CUdpThread::~CUdpThread() = default;

bool CUdpThread::Create()
{
    if (!CAbstractThread::Create())
        return false;
    std::string error;
    receive_ = plat::Socket::BindUdp(plat::kLoopback, requestPort_, false, true, &error);
    if (!receive_.IsValid()) {
        plat::LogF(plat::LogLevel::Error, "Discovery responder cannot bind 127.0.0.1:%u: %s",
                   static_cast<unsigned>(requestPort_), error.c_str());
        return false;
    }
    send_ = plat::Socket::BindUdp(plat::kLoopback, 0, false, false, &error);
    if (!send_.IsValid()) {
        // Gives the request port back, so that a failed Create does not keep it bound.
        receive_.Close();
        return false;
    }
    return true;
}

bool CUdpThread::CloseSockets()
{
    // The flag is set before the event, so that the thread finds it set when the event wakes it.
    stop_.store(true);
    return stopEvent_.Set();
}

bool CUdpThread::Stop(int ms)
{
    // Signals first, so that the thread is already on its way out when the base class stops it.
    CloseSockets();
    return CAbstractThread::Stop(ms);
}

bool CUdpThread::IsValidRequest(const std::uint8_t* data, std::size_t size)
{
    // The size is tested first, so memcmp does not read beyond a short datagram.
    return size == kRequestSize && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

// Fills a buffer that must hold kAnswerSize bytes. Serial number and flags are written in
// little-endian order, peer address and port in big-endian order.
void CUdpThread::BuildAnswer(std::uint8_t* a)
{
    std::memset(a, 0, kAnswerSize);
    CBoardState& board = CBoardState::Instance();
    std::memcpy(a, kSignature, sizeof kSignature);
    qb::comm::WriteLe32(a + 7, board.SerialNumber(0));
    const std::string name = board.Name();
    // At most 15 characters go to bytes 11 to 25. Byte 26 stays zero from the memset and ends the
    // name.
    std::memcpy(a + 11, name.data(), std::min<std::size_t>(name.size(), 15));
    // Asked once, so that the peer field and the connected flag in one answer rest on the same
    // result.
    const bool connected = LinkConnected();
    const std::uint32_t peer = connected ? LinkPeerAddress() : kNoPeer;
    qb::comm::WriteBe32(a + 27, peer);
    qb::comm::WriteBe32(a + 31, board.Port());
    // Bit 0 is the connection and bits 1 to 5 the bus mode: connected with mode 4 gives 1 + 8 = 9.
    const std::uint32_t flags = (connected ? 1u : 0u) | ((board.BusMode() & 0x1F) << 1);
    qb::comm::WriteLe32(a + 35, flags);
    a[58] = 2;
}

int CUdpThread::Run()
{
    // Much larger than a request, so that an overlong datagram shows a count above 31 and is
    // rejected, not cut to a size that fits.
    std::uint8_t buffer[2048];
    while (!stop_.load() && receive_.IsValid() && send_.IsValid()) {
        std::size_t received = 0;
        std::uint32_t from = 0;
        std::uint16_t fromPort = 0;
        const plat::IoResult result =
            receive_.ReceiveFrom(buffer, sizeof buffer, &received, &from, &fromPort, plat::kInfinite, &stopEvent_);
        if (stop_.load() || result == plat::IoResult::Stopped)
            break;
        if (result != plat::IoResult::Ok) {
            Trace("UDP receive error: %d\n", errno);
            stopEvent_.Wait(100);   // no busy loop on a failing socket
            continue;
        }
        if (received != kRequestSize) {
            Trace("UDP receive count error: %d\n", static_cast<int>(received));
            continue;
        }
        if (!IsValidRequest(buffer, received)) {
            Trace("UDP receive signature error\n");
            continue;
        }
        Trace("UDP broadcast received\n");
        // Answer the sender only (a request's reply address is not followed),
        // and only on loopback.
        if ((from >> 24) != 127)
            continue;
        std::uint8_t answer[kAnswerSize];
        BuildAnswer(answer);
        // Goes to the sender's address but to the configured answer port; the port the request
        // came from is not used.
        if (!send_.SendTo(answer, sizeof answer, from, answerPort_))
            Trace("UDP transmit failed\n");
    }
    // Closed by the thread that uses them, so no socket disappears during a receive.
    receive_.Close();
    send_.Close();
    Trace("UDP thread is exiting...\n");
    return 0;
}

} // namespace sim
