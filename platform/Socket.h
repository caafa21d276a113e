#pragma once
// TCP and UDP sockets (IPv4). Addresses are u32 in host byte order, ports
// in host order. Every blocking call takes a time-out; connects are
// non-blocking with a time-out.

#include "platform/Event.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

constexpr std::uint32_t kLoopback = 0x7F000001;   // 127.0.0.1

std::string FormatIPv4(std::uint32_t hostOrderAddress);            // "a.b.c.d"
std::optional<std::uint32_t> ParseIPv4(const std::string& text);
// Reverse name lookup (blocking: call it off the GUI thread); nullopt when none.
std::optional<std::string> ReverseLookup(std::uint32_t hostOrderAddress);

struct NetInterface {
    std::string name;
    std::uint32_t address = 0;     // host order
    std::uint32_t netmask = 0;
    std::uint32_t broadcast = 0;   // 0 when none
    bool loopback = false;
    bool up = false;
    bool ethernet = false;         // hardware type Ethernet (ARPHRD_ETHER)
};
std::vector<NetInterface> ListIPv4Interfaces();   // getifaddrs

struct MacAddress {
    std::string interfaceName;
    std::uint8_t bytes[6] = {};
};
std::vector<MacAddress> ListMacAddresses();       // physical adapters with a hardware address

enum class IoResult { Ok, Timeout, Closed, Error, Stopped };

class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int Fd() const { return fd_; }
    bool IsValid() const { return fd_ >= 0; }
    void Close();
    int Release();   // gives up ownership of the descriptor

    // TCP client: non-blocking connect with a time-out; the socket stays
    // blocking-free (every call below polls).
    static Socket ConnectTcp(std::uint32_t address, std::uint16_t port, int timeoutMs,
                             std::string* error = nullptr);
    // TCP server bound to address:port (port 0: any). false on a taken port.
    static Socket ListenTcp(std::uint32_t address, std::uint16_t port, int backlog = 1,
                            std::string* error = nullptr);
    // Waits up to timeoutMs for a connection; stop (optional) ends the wait early.
    IoResult Accept(Socket& accepted, int timeoutMs, Event* stop = nullptr,
                    std::uint32_t* peerAddress = nullptr);

    // UDP socket bound to address:port (port 0: any).
    static Socket BindUdp(std::uint32_t address, std::uint16_t port, bool broadcast = false,
                          bool reuseAddress = false, std::string* error = nullptr);

    // Writes all bytes (waiting on a full buffer up to timeoutMs per wait).
    IoResult SendAll(const void* data, std::size_t size, int timeoutMs, Event* stop = nullptr);
    // Reads up to size bytes: Ok with *received > 0, Closed at end of stream.
    IoResult Receive(void* buffer, std::size_t size, std::size_t* received, int timeoutMs,
                     Event* stop = nullptr);
    // Reads exactly size bytes, accumulating short reads (timeoutMs per wait, as SendAll).
    IoResult ReceiveAll(void* buffer, std::size_t size, int timeoutMs, Event* stop = nullptr);

    bool SendTo(const void* data, std::size_t size, std::uint32_t address, std::uint16_t port);
    IoResult ReceiveFrom(void* buffer, std::size_t size, std::size_t* received,
                         std::uint32_t* fromAddress, std::uint16_t* fromPort, int timeoutMs,
                         Event* stop = nullptr);

    std::uint16_t LocalPort() const;
    std::uint32_t PeerAddress() const;
    bool SetNoDelay(bool on);
    bool SetBuffers(int sendBytes, int receiveBytes);
    void ShutdownBoth();

private:
    int fd_ = -1;
};

} // namespace plat
