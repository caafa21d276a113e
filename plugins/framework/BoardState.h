#pragma once
// The board's identity and state (process-wide, under the board lock):
// serial number, board kind and name, clock, debug flags, link width, bus
// mode and its flags word; and the host link's TCP port.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace sim {

class CBoardPlatform;

constexpr std::size_t kBoardNameSize = 16;

class CBoardState {
public:
    static CBoardState& Instance();

    // Identity at start: serial (copy 0), kind and clock from the bus family,
    // the name from the parameter block ("Invalid" when it cannot be read).
    bool Initialise(CBoardPlatform* platform);
    // The platform object goes away with its application.
    void DetachPlatform();

    std::uint32_t SerialNumber(int copy) const;
    bool WriteSerialNumber(int copy, std::uint32_t value);
    // The serial number (copy 0) of a board without a serial record (the host exerciser).
    void SetSerialNumber(std::uint32_t value);
    bool WriteValue64(int copy, std::uint32_t low, std::uint32_t high);
    std::uint64_t Value64(int n) const;

    int BoardKind() const;                  // 1 PCI/PCI-X, 3 VME, 6 XMC (bus type 4), else -1
    std::string Name() const;               // at most 15 characters
    bool SetName(const std::uint8_t* name); // 16 bytes; the 16th becomes 0

    std::uint32_t ModifyDebugFlags(std::uint32_t set, std::uint32_t clear);
    std::uint32_t DebugFlags() const;

    std::uint32_t ClockPeriod() const;
    void SetClockPeriod(std::uint32_t picoseconds);
    std::uint32_t LinkWidth() const;
    // The PCI Express link width in lanes (0 while the link is down).
    void SetLinkWidth(std::uint32_t lanes);
    // The last width other than 0 (0 until the link was up once).
    std::uint32_t LastLinkWidth() const;

    std::uint16_t Port() const { return port_.load(); }
    void SetPort(std::uint16_t port) { port_.store(port); }

    // Both refreshed from the bus type on every read.
    std::uint32_t BusModeFlags();
    std::uint32_t BusMode();
    void RefreshBusMode();
    void WriteBusModeFlags(std::uint32_t mask, std::uint32_t value);

    // Back to the state at load (tests and a fresh start).
    void Reset();

private:
    void RefreshLocked();

    mutable std::mutex lock_;
    CBoardPlatform* platform_ = nullptr;
    std::uint32_t serial_ = 0;
    int boardKind_ = -1;
    char name_[kBoardNameSize] = "Invalid";
    std::uint32_t clockPeriod_ = 0;
    std::uint32_t debugFlags_ = 0;
    std::uint32_t linkWidth_ = 0;
    std::uint32_t lastLinkWidth_ = 0;
    std::uint32_t busModeFlags_ = 0;
    std::uint32_t busMode_ = 5;
    std::atomic<std::uint16_t> port_{24001};
};

} // namespace sim
