// The identity of one device the program can connect to: an instrument found
// on the network or on USB, one entered by hand, or a software device.
//
// The link state, serial number, port, held flag and bus type are also
// written by the transports' threads while the entry is connected, so they
// are kept atomic; the other fields change only under the communication
// facade's lock.
#pragma once

#include "platform/Archive.h"

#include <atomic>
#include <cstdint>
#include <string>

class CScanInfo {
public:
    // Interface kinds.
    static constexpr int kInterfaceNone = 0;
    static constexpr int kInterfaceCom = 1;
    static constexpr int kInterfaceUsb = 2;
    static constexpr int kInterfaceIp = 3;

    // Link states.
    static constexpr int kStateClosed = 0;
    static constexpr int kStateConnected = 1;
    static constexpr int kStateLinkLost = 2;

    // Scan status values.
    static constexpr int kStatusNotSeen = 0;
    static constexpr int kStatusNew = 1;
    static constexpr int kStatusUnchanged = 2;
    static constexpr int kStatusChanged = 3;
    static constexpr int kStatusVanished = 4;

    static constexpr std::uint16_t kNoId = 0xFFFF;
    static constexpr std::uint32_t kNoAddress = 0xFFFFFFFF;
    static constexpr std::uint32_t kNoBus = 5;

    // Ports of the software devices on loopback.
    static constexpr std::uint16_t kSimulatorPort = 24001;
    static constexpr std::uint16_t kHostExerciserPort = 24002;

    // The empty identity ("Invalid", no address, bus type 5, status 1).
    CScanInfo();
    CScanInfo(int interfaceKind, std::uint16_t port, bool held, std::uint32_t serialNumber,
              std::string name, int state, std::uint16_t id, std::uint32_t ipAddress,
              std::uint32_t holderAddress, bool fixed, std::uint32_t busType);
    CScanInfo(const CScanInfo& other);
    CScanInfo& operator=(const CScanInfo& other);
    virtual ~CScanInfo() = default;

    // The two software-device entries. The simulator's port is the one its
    // plug-ins take: kSimulatorPort unless QB_SIM_TCP_PORT moves it (tests).
    static CScanInfo SimulatorEntry();
    static CScanInfo HostExerciserEntry();

    // Copies every identity field; copying onto itself does nothing.
    void CopyFrom(const CScanInfo& other);

    // Binary form: status, IP address, interface, held, id (u16), state,
    // serial number, port (u16), fixed, name (counted text), holder address,
    // bus type; the others u32. Loading reads into a copy first, so a
    // truncated or bad archive (plat::ArchiveError) leaves this unchanged.
    void Serialize(plat::Archive& archive);

    std::string GetKindText() const;
    std::string GetInterfaceText() const;
    std::string GetSerialText() const;
    std::string GetDisplayName() const;
    // "USB" without a holder address; otherwise the holder's host name in
    // lower case, or its dotted address. Blocking: does a reverse name
    // lookup, so call it off the GUI thread.
    std::string GetHolderText() const;

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    bool IsFixed() const { return fixed_; }
    void SetFixed(bool fixed) { fixed_ = fixed; }
    int GetState() const { return state_.load(std::memory_order_acquire); }
    void SetState(int state) { state_.store(state, std::memory_order_release); }
    std::uint32_t GetSerialNumber() const { return serialNumber_.load(std::memory_order_acquire); }
    void SetSerialNumber(std::uint32_t serial) { serialNumber_.store(serial, std::memory_order_release); }
    std::uint16_t GetPort() const { return port_.load(std::memory_order_acquire); }
    void SetPort(std::uint16_t port) { port_.store(port, std::memory_order_release); }
    int GetInterface() const { return interface_; }
    void SetInterface(int interfaceKind) { interface_ = interfaceKind; }
    bool IsHeld() const { return held_.load(std::memory_order_acquire); }
    void SetHeld(bool held) { held_.store(held, std::memory_order_release); }
    std::uint16_t GetId() const { return id_; }
    void SetId(std::uint16_t id) { id_ = id; }
    std::uint32_t GetIpAddress() const { return ipAddress_; }
    void SetIpAddress(std::uint32_t address) { ipAddress_ = address; }
    int GetStatus() const { return status_; }
    void SetStatus(int status) { status_ = status; }
    std::uint32_t GetHolderAddress() const { return holderAddress_; }
    void SetHolderAddress(std::uint32_t address) { holderAddress_ = address; }
    std::uint32_t GetBusType() const { return busType_.load(std::memory_order_acquire); }
    void SetBusType(std::uint32_t busType) { busType_.store(busType, std::memory_order_release); }

private:
    std::string name_ = "Invalid";
    bool fixed_ = false;
    std::atomic<int> state_{kStateClosed};
    std::atomic<std::uint32_t> serialNumber_{0};
    std::atomic<std::uint16_t> port_{0};
    int interface_ = kInterfaceNone;
    std::atomic<bool> held_{false};
    std::uint16_t id_ = kNoId;
    std::uint32_t ipAddress_ = kNoAddress;
    int status_ = kStatusNew;
    std::uint32_t holderAddress_ = kNoAddress;
    std::atomic<std::uint32_t> busType_{kNoBus};
};
