/*
 * Exercises plat::Socket over the loopback interface: address text, interface listing, TCP and UDP
 * transfer, time-outs, failed connects and binds, and cancelling through a stop event. Sockets are
 * opened on port 0 and the port really given is read back with LocalPort, so no fixed port has to
 * be free. The TCP transfer tests start from one helper that builds a listener and both ends of a
 * connection, then move data between those ends, with a second thread where one side may block.
 * Outcomes are compared as IoResult values, which keeps a time-out, a closed peer and a stop
 * apart.
 */
#include "platform/Socket.h"

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <unistd.h>

namespace {

using plat::IoResult;
using plat::Socket;

constexpr int kGenerous = 10000;   // ms; only reached when something is wrong

// Keeps the listener beside the two connected ends because the stop test blocks in another Accept
// on it.
struct Pair {
    Socket listener, client, server;
};

// One thread is enough here: the kernel completes the TCP handshake for a listening socket and
// queues the connection, so ConnectTcp can return before Accept is called. Failures are recorded
// with EXPECT because ASSERT returns without a value, which a function returning Pair cannot do; a
// caller may therefore receive invalid sockets.
Pair Connected() {
    Pair p;
    std::string error;
    p.listener = Socket::ListenTcp(plat::kLoopback, 0, 4, &error);
    EXPECT_TRUE(p.listener.IsValid()) << error;
    p.client = Socket::ConnectTcp(plat::kLoopback, p.listener.LocalPort(), kGenerous, &error);
    EXPECT_TRUE(p.client.IsValid()) << error;
    std::uint32_t peer = 0;
    EXPECT_EQ(p.listener.Accept(p.server, kGenerous, nullptr, &peer), IoResult::Ok);
    EXPECT_EQ(peer, plat::kLoopback);
    return p;
}

TEST(Socket, FormatAndParseAddresses) {
    EXPECT_EQ(plat::FormatIPv4(plat::kLoopback), "127.0.0.1");
    // The first octet sits in the highest byte: 0xC0 is 192, 0xA8 is 168, 0x0A is 10 and 0xFF is
    // 255.
    EXPECT_EQ(plat::FormatIPv4(0xC0A80AFF), "192.168.10.255");
    EXPECT_EQ(plat::ParseIPv4("10.1.2.3"), 0x0A010203u);
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "a.b.c.d", "1.2.3.4 "})
        EXPECT_EQ(plat::ParseIPv4(bad), std::nullopt) << bad;
}

TEST(Socket, InterfacesCarryTheirEthernetHardwareType) {
    // The kernel's own word on each interface's hardware type (1 = Ethernet).
    for (const auto& n : plat::ListIPv4Interfaces()) {
        const auto type = plat::ReadFileText("/sys/class/net/" + n.name + "/type");
        // Must stop the test here, since the next line dereferences the optional. std::stoi then
        // reads the leading digits and ignores the newline after them.
        ASSERT_TRUE(type.has_value()) << n.name;
        EXPECT_EQ(n.ethernet, std::stoi(*type) == 1) << n.name;
        EXPECT_FALSE(n.loopback && n.ethernet) << n.name;
    }
}

TEST(Socket, InterfacesIncludeLoopback) {
    bool loopback = false;
    for (const auto& n : plat::ListIPv4Interfaces()) loopback = loopback || (n.loopback && n.address == plat::kLoopback);
    EXPECT_TRUE(loopback);
    for (const auto& mac : plat::ListMacAddresses()) {
        bool zero = true;
        // Stays true only if every byte is 0, so one non-zero byte is enough to accept the
        // address.
        for (auto b : mac.bytes) zero = zero && b == 0;
        EXPECT_FALSE(zero) << mac.interfaceName;
        EXPECT_NE(mac.interfaceName, "lo");
    }
}

TEST(Socket, TcpConnectAcceptSendReceive) {
    Pair p = Connected();
    ASSERT_TRUE(p.server.IsValid());
    EXPECT_EQ(p.server.PeerAddress(), plat::kLoopback);
    EXPECT_TRUE(p.client.SetNoDelay(true));

    const char hello[] = "hello, instrument";
    // sizeof counts the terminating NUL, so 18 bytes travel and the received buffer can be
    // compared as a C string.
    ASSERT_EQ(p.client.SendAll(hello, sizeof hello, kGenerous), IoResult::Ok);
    char buffer[sizeof hello] = {};
    ASSERT_EQ(p.server.ReceiveAll(buffer, sizeof buffer, kGenerous), IoResult::Ok);
    EXPECT_STREQ(buffer, hello);

    // A large block crosses a full send buffer.
    std::vector<std::uint8_t> big(4 << 20);
    // Because 7 is odd, the pattern runs through all 256 byte values before it repeats; data
    // shifted by 1 to 255 bytes would not compare equal.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    // Sending needs its own thread: once the socket buffers are full, SendAll waits for the
    // reader, and a single thread doing both would never get to the read.
    std::thread sender([&] { EXPECT_EQ(p.server.SendAll(big.data(), big.size(), kGenerous), IoResult::Ok); });
    std::vector<std::uint8_t> got(big.size());
    EXPECT_EQ(p.client.ReceiveAll(got.data(), got.size(), kGenerous), IoResult::Ok);
    sender.join();
    EXPECT_EQ(got, big);

    // The client has read everything sent to it, so closing ends the stream in order instead of
    // resetting it. The server sees this as Closed with a count of 0.
    p.client.Close();
    std::size_t n = 0;
    EXPECT_EQ(p.server.Receive(buffer, sizeof buffer, &n, kGenerous), IoResult::Closed);
    EXPECT_EQ(n, 0u);
}

TEST(Socket, ReceiveAllAccumulatesSingleBytes) {
    Pair p = Connected();
    const std::string text = "0123456789abcdef";
    // Each character goes out in its own send, so ReceiveAll has to cope with partial reads and
    // append each piece behind the last until all 16 bytes are there.
    std::thread sender([&] {
        for (char c : text) {
            EXPECT_EQ(p.client.SendAll(&c, 1, kGenerous), IoResult::Ok);
            std::this_thread::yield();
        }
    });
    std::string got(text.size(), '\0');
    EXPECT_EQ(p.server.ReceiveAll(got.data(), got.size(), kGenerous), IoResult::Ok);
    sender.join();
    EXPECT_EQ(got, text);
}

TEST(Socket, ReceiveTimesOutWithoutData) {
    Pair p = Connected();
    char c;
    // Starts at 1 so that the check for 0 proves Receive writes the count even when it times out.
    std::size_t n = 1;
    EXPECT_EQ(p.server.Receive(&c, 1, &n, 0), IoResult::Timeout);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(p.server.Receive(&c, 1, &n, 20), IoResult::Timeout);
}

TEST(Socket, RefusedConnectFailsQuicklyWithError) {
    // A port that was just free: nothing listens there.
    std::uint16_t port;
    {
        // The probe only finds a free port number. Its scope ends before the connect, because a
        // listener still open there would accept the connection.
        Socket probe = Socket::ListenTcp(plat::kLoopback, 0);
        ASSERT_TRUE(probe.IsValid());
        port = probe.LocalPort();
    }
    std::string error;
    Socket s = Socket::ConnectTcp(plat::kLoopback, port, 60000, &error);
    EXPECT_FALSE(s.IsValid());
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
}

TEST(Socket, TakenListeningPortFailsCleanly) {
    Socket first = Socket::ListenTcp(plat::kLoopback, 0);
    ASSERT_TRUE(first.IsValid());
    std::string error;
    Socket second = Socket::ListenTcp(plat::kLoopback, first.LocalPort(), 1, &error);
    EXPECT_FALSE(second.IsValid());
    EXPECT_NE(error.find("in use"), std::string::npos) << error;

    // UDP ports are separate from TCP ports, so the clash needs a UDP socket of its own as first
    // holder.
    Socket udp = Socket::BindUdp(plat::kLoopback, 0);
    ASSERT_TRUE(udp.IsValid());
    Socket udp2 = Socket::BindUdp(plat::kLoopback, udp.LocalPort(), false, false, &error);
    EXPECT_FALSE(udp2.IsValid());
    EXPECT_FALSE(error.empty());
}

// True once the thread sleeps in the kernel (its state in /proc is 'S').
bool ThreadIsAsleep(pid_t tid) {
    std::string stat = plat::ReadFileText("/proc/self/task/" + std::to_string(tid) + "/stat").value_or("");
    // The command name stands in parentheses and may itself contain spaces or a ')', so the last
    // ')' marks its end. The state letter follows one space later: in "42 (test) S 7" the ')' is
    // at index 8 and the 'S' at 10. An unreadable file gives an empty string and counts as not
    // asleep.
    std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

// A tid of 0 means the thread has not stored its id yet. After ten seconds the wait gives up
// silently and the caller carries on.
void WaitUntilAsleep(const std::atomic<pid_t>& tid) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((tid == 0 || !ThreadIsAsleep(tid)) && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

// Accept and Receive blocked without a time-out leave promptly once the
// stop event is set from another thread, and the sockets stay open.
TEST(Socket, BlockedAcceptAndReceiveReturnStopped) {
    Pair p = Connected();
    // One event serves both blocked threads and the calls after them, so it has to remain set
    // after it has released a waiter.
    plat::Event stop(true, false);
    std::atomic<pid_t> acceptTid{0}, receiveTid{0};
    std::atomic<IoResult> acceptResult{IoResult::Ok}, receiveResult{IoResult::Ok};
    std::thread acceptor([&] {
        // Stored before the blocking call, so the main thread can look up this thread under /proc,
        // which lists kernel thread ids.
        acceptTid = static_cast<pid_t>(::gettid());
        Socket s;
        acceptResult = p.listener.Accept(s, plat::kInfinite, &stop);
    });
    std::thread receiver([&] {
        receiveTid = static_cast<pid_t>(::gettid());
        char c;
        std::size_t n;
        receiveResult = p.server.Receive(&c, 1, &n, plat::kInfinite, &stop);
    });
    WaitUntilAsleep(acceptTid);
    WaitUntilAsleep(receiveTid);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(stop.Set());
    acceptor.join();
    receiver.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(acceptResult.load(), IoResult::Stopped);
    EXPECT_EQ(receiveResult.load(), IoResult::Stopped);
    ASSERT_TRUE(p.server.IsValid());
    ASSERT_TRUE(p.listener.IsValid());

    char c;
    std::size_t n = 0;
    EXPECT_EQ(p.server.ReceiveAll(&c, 1, kGenerous, &stop), IoResult::Stopped);
    // Nothing keeps a one-byte send from succeeding here, so Stopped shows that a set event takes
    // precedence over the transfer.
    EXPECT_EQ(p.server.SendAll("x", 1, kGenerous, &stop), IoResult::Stopped);
    EXPECT_EQ(p.server.Receive(&c, 1, &n, 0, nullptr), IoResult::Timeout);   // still usable
}

TEST(Socket, UdpSendAndReceiveOnLoopback) {
    Socket a = Socket::BindUdp(plat::kLoopback, 0);
    Socket b = Socket::BindUdp(plat::kLoopback, 0, false, true);
    ASSERT_TRUE(a.IsValid());
    ASSERT_TRUE(b.IsValid());
    const char datagram[] = "TRELAX discovery";
    ASSERT_TRUE(a.SendTo(datagram, sizeof datagram, plat::kLoopback, b.LocalPort()));
    char buffer[64] = {};
    std::size_t n = 0;
    std::uint32_t from = 0;
    std::uint16_t fromPort = 0;
    ASSERT_EQ(b.ReceiveFrom(buffer, sizeof buffer, &n, &from, &fromPort, kGenerous), IoResult::Ok);
    EXPECT_EQ(n, sizeof datagram);
    EXPECT_STREQ(buffer, datagram);
    EXPECT_EQ(from, plat::kLoopback);
    EXPECT_EQ(fromPort, a.LocalPort());
    // The first receive took the whole datagram, all 17 bytes with the NUL, so nothing is left for
    // a second one.
    EXPECT_EQ(b.ReceiveFrom(buffer, sizeof buffer, &n, &from, &fromPort, 0), IoResult::Timeout);
}

} // namespace
