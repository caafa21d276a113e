// Timings and hooks of the device links. The defaults are the program's
// own; tests scale the timings down and give their own message bus.
#pragma once

#include "comm/ReleaseDatagram.h"
#include "comm/SimulatorPorts.h"

#include <cstdint>
#include <functional>
#include <string>

namespace plat {
class MessageBus;
class TimerQueue;
}

struct CommConfig {
    int keepAliveMs = 3000;          // silence before a keep-alive goes out
    int linkLostMs = 5000;           // no answer to the keep-alive: link lost
    int reconnectMs = 3000;          // period of reconnection attempts
    int largePayloadMs = 60000;      // watchdog while a payload over 1 MiB arrives
    int connectTimeoutMs = 2000;     // TCP connect to an address that does not answer
    int discoveryRetryMs = 500;      // spacing of the discovery requests
    int scanTimeoutMs = 5000;        // a scan that sees nothing for this long is cancelled
    // Instruments listen on the first, replies come back to the second (both
    // moved with the simulators' ports by tests: comm/SimulatorPorts.h).
    std::uint16_t discoveryRequestPort = qb::comm::PortFromEnvironment(qb::comm::kSimDiscoveryPortVariable, 8000);
    std::uint16_t discoveryReplyPort = qb::comm::PortFromEnvironment(qb::comm::kSimDiscoveryAnswerPortVariable, 9000);
    std::uint16_t releasePort = qb::comm::kReleasePort;   // release requests go to this port of the holder
    int discoveryScope = -1;         // 0 loopback, 1 network, -1 the stored setting
    // The firmware watchdog (boot requests and release datagrams on UDP) and
    // its emergency upload. It listens on 127.0.0.1 in the loopback scope,
    // on all interfaces in the network scope.
    bool firmwareWatchdog = true;
    std::string firmwareFolder;                  // the rescue images' folder
    std::uint16_t watchdogPort = 980;            // 0: any (tests)
    std::uint16_t tftpInstrumentPort = 980;      // the bootloader's TFTP port
    std::uint16_t tftpLocalPort = 4660;          // the sender's own port (0: any)
    int tftpFirstWaitMs = 1000;                  // first wait for a TFTP reply (then 2x, 4x, 8x)
    plat::MessageBus* bus = nullptr;      // null: plat::MessageBus::Main()
    plat::TimerQueue* timers = nullptr;   // null: plat::TimerQueue::Default()
    // Shows a message box text of the communication layer. Without one the
    // text is logged and posted as a communication error (0x8015, kind 2).
    std::function<void(const std::string&)> showError;

    plat::MessageBus& Bus() const;
    plat::TimerQueue& Timers() const;
};

// Messages posted to the main window by the device links.
inline constexpr std::uint32_t kMsgDeviceMessage = 0x8001;   // wParam device id, lParam command
inline constexpr std::uint32_t kMsgCommError = 0x8015;       // text, lParam status log kind
inline constexpr std::uintptr_t kCmdLinkLost = 32781;         // WM_COMMAND identifiers
inline constexpr std::uintptr_t kCmdLinkRestored = 32782;
inline constexpr std::uintptr_t kCmdScanFinished = 32776;
