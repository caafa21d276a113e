/*
 * Holds the identity of one connectable device, copies it, stores and loads it, and turns it into
 * display text. Copying and loading go field by field through the atomic setters, because other
 * threads may write some of the fields while the entry is connected. The text methods choose their
 * form by interface kind, serial number, name or holder address, and fall back to a fixed word or
 * a numeric form when a value is absent.
 */
#include "comm/ScanInfo.h"

#include "comm/HostExerciserPort.h"

#include "comm/SimulatorPorts.h"

#include "platform/Socket.h"
#include "platform/Text.h"

CScanInfo::CScanInfo() = default;

// The status is not a parameter: a record built this way starts as new until a scan or a setter
// changes it.
CScanInfo::CScanInfo(int interfaceKind, std::uint16_t port, bool held, std::uint32_t serialNumber,
                     std::string name, int state, std::uint16_t id, std::uint32_t ipAddress,
                     std::uint32_t holderAddress, bool fixed, std::uint32_t busType)
    : name_(std::move(name)), fixed_(fixed), state_(state), serialNumber_(serialNumber), port_(port),
      interface_(interfaceKind), held_(held), id_(id), ipAddress_(ipAddress), status_(kStatusNew),
      holderAddress_(holderAddress), busType_(busType)
{
}

// Atomic members cannot be copied by a generated constructor, so the fields take their defaults
// first and are then overwritten.
CScanInfo::CScanInfo(const CScanInfo& other)
{
    CopyFrom(other);
}

CScanInfo& CScanInfo::operator=(const CScanInfo& other)
{
    CopyFrom(other);
    return *this;
}

CScanInfo CScanInfo::SimulatorEntry()
{
    // The host link port the simulator plug-ins take (moved by tests).
    const std::uint16_t port = qb::comm::PortFromEnvironment(qb::comm::kSimTcpPortVariable, kSimulatorPort);
    // The fixed flag keeps the entry out of MatchIp and stops Merge from marking it vanished. The
    // non-zero serial number gives it a serial text of "1".
    return CScanInfo(kInterfaceIp, port, false, 1, "Simulator", kStateClosed, kNoId,
                     plat::kLoopback, kNoAddress, true, kNoBus);
}

CScanInfo CScanInfo::HostExerciserEntry()
{
    // The port the plug-in takes from the settings.
    return CScanInfo(kInterfaceIp, qb::comm::HostExerciserPort(), false, 2, "Host Exerciser", kStateClosed, kNoId,
                     plat::kLoopback, kNoAddress, true, kNoBus);
}

// Each atomic field is loaded on its own, so a copy made while a transport thread writes can mix
// older and newer values. A new field has to be added here as well, or copies lose it.
void CScanInfo::CopyFrom(const CScanInfo& other)
{
    if (&other == this)
        return;
    name_ = other.name_;
    fixed_ = other.fixed_;
    SetState(other.GetState());
    SetSerialNumber(other.GetSerialNumber());
    SetPort(other.GetPort());
    interface_ = other.interface_;
    SetHeld(other.IsHeld());
    id_ = other.id_;
    ipAddress_ = other.ipAddress_;
    status_ = other.status_;
    holderAddress_ = other.holderAddress_;
    SetBusType(other.GetBusType());
}

void CScanInfo::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        // The order and widths must mirror the loading branch below; a field added to one side
        // only shifts everything after it.
        ar << static_cast<std::uint32_t>(status_) << ipAddress_ << static_cast<std::uint32_t>(interface_)
           << static_cast<std::uint32_t>(IsHeld() ? 1 : 0) << id_ << static_cast<std::uint32_t>(GetState())
           << GetSerialNumber() << GetPort() << static_cast<std::uint32_t>(fixed_ ? 1 : 0);
        ar.WriteString(name_);
        ar << holderAddress_ << GetBusType();
        return;
    }

    std::uint32_t status = 0, ip = 0, kind = 0, held = 0, state = 0, serial = 0, fixed = 0, holder = 0,
                  bus = 0;
    // The variable types set how many bytes are read, so these two must stay 16 bits wide to match
    // what was stored.
    std::uint16_t id = 0, port = 0;
    ar >> status >> ip >> kind >> held >> id >> state >> serial >> port >> fixed;
    std::string name = ar.ReadString();
    ar >> holder >> bus;

    // Everything was read: only now change this identity.
    status_ = static_cast<int>(status);
    ipAddress_ = ip;
    interface_ = static_cast<int>(kind);
    SetHeld(held != 0);
    id_ = id;
    SetState(static_cast<int>(state));
    SetSerialNumber(serial);
    SetPort(port);
    fixed_ = fixed != 0;
    name_ = std::move(name);
    holderAddress_ = holder;
    SetBusType(bus);
}

std::string CScanInfo::GetKindText() const
{
    switch (interface_) {
    case kInterfaceCom: return "COM";
    case kInterfaceUsb: return "USB";
    case kInterfaceIp: return "IP";
    default: return "Unknown";
    }
}

// Port 3 on COM gives "COM3" and serial number 1234 on USB gives "USB_1234". USB uses the serial
// number because its port is just a position in the driver's list and can change between scans.
std::string CScanInfo::GetInterfaceText() const
{
    switch (interface_) {
    case kInterfaceCom: return plat::Format("%s%d", "COM", static_cast<int>(GetPort()));
    case kInterfaceUsb: return plat::Format("%s_%u", "USB", GetSerialNumber());
    case kInterfaceIp: return plat::FormatIPv4(ipAddress_);
    default: return "Unknown";
    }
}

std::string CScanInfo::GetSerialText() const
{
    // Loaded once, so the test and the printed text use the same value even if another thread
    // changes it in between.
    const std::uint32_t serial = GetSerialNumber();
    if (serial != 0)
        return plat::Format("%u", serial);
    return fixed_ ? std::string() : std::string("Invalid");
}

std::string CScanInfo::GetDisplayName() const
{
    // "Invalid" is the default name, so an unnamed entry shows its serial number. If that is 0
    // too, the text is "Invalid" again, or empty for a fixed entry.
    return name_ == "Invalid" ? GetSerialText() : name_;
}

std::string CScanInfo::GetHolderText() const
{
    if (holderAddress_ == kNoAddress)
        return "USB";
    // A failed lookup and an empty host name both fall through to the dotted address.
    if (auto host = plat::ReverseLookup(holderAddress_); host && !host->empty())
        return plat::ToLower(*host);
    return plat::FormatIPv4(holderAddress_);
}
