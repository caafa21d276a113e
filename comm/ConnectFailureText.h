#pragma once
// The text that tells the user why a device could not be connected and what
// to do about it: the status log shows it and the connect sheet keeps it on
// the device's row.

#include <cstdint>
#include <string>

namespace qb::comm {

enum class ConnectStage {
    PluginStart,   // the board plug-in did not start (its host link cannot listen)
    Link,          // the TCP connect, or the link key, failed
    Identity,      // connected, but the identity check failed or the link closed
};

enum class ConnectTarget { Instrument, Simulator, HostExerciser };

struct ConnectFailure {
    ConnectStage stage = ConnectStage::Link;
    ConnectTarget target = ConnectTarget::Instrument;
    std::string deviceName;     // the entry's name, e.g. "Simulator"
    std::uint32_t address = 0;  // host order
    std::uint16_t port = 0;
    std::string systemText;     // the reason as the system gave it ("" none)
};

// "<name>: <the system's text>. <what to do>", or without a system text
// "<name> (<address>:<port>): <reason>. <what to do>". It follows the
// "Connection Failed" line, which says that the connect failed.
std::string DescribeConnectFailure(const ConnectFailure& failure);

} // namespace qb::comm
