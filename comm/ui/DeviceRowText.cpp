/*
 * Turns a CScanInfo into the cell texts, icon and sort group of a device row, and turns cell texts
 * back into a device id. Classify decides the kind of device, on which the texts and the icon
 * build. The reading functions search the given list for the values they parse from the cells, so
 * a change to a text made here can break the way back. Nothing here keeps state; unreadable or
 * unmatched cells give kNoId.
 */
#include "comm/ui/DeviceRowText.h"

#include "platform/Socket.h"
#include "platform/Text.h"

#include <charconv>

namespace commui {

namespace {

// Serial numbers 1 and 2 mark the software devices: 1 the simulator, 2 the host exerciser, as
// Classify uses them.
bool IsSoftwareSerial(std::uint32_t serial) { return serial == 1 || serial == 2; }

bool IsPlainFixed(const CScanInfo& d) { return d.IsFixed() && !IsSoftwareSerial(d.GetSerialNumber()); }

std::optional<std::uint32_t> ParseDecimal(const std::string& text, std::uint32_t max) {
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit value, so the range
    // check against max below is exact.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "80a" stops early and fails, as do " 80" and "-1". With max
    // 65535, "65535" passes and "65536" does not.
    if (ec != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

int InterfaceOfText(const std::string& deviceText) {
    if (deviceText.find("USB") != std::string::npos) return CScanInfo::kInterfaceUsb;
    if (deviceText.find("COM") != std::string::npos) return CScanInfo::kInterfaceCom;
    return CScanInfo::kInterfaceIp;
}

} // namespace

bool IsLocal(const CScanInfo& d) { return d.GetInterfaceText() == "127.0.0.1"; }

DeviceKind Classify(const CScanInfo& d) {
    const std::uint32_t serial = d.GetSerialNumber();
    // Local devices are told apart by serial number alone; their name plays no part.
    if (IsLocal(d)) {
        if (serial == 1) return DeviceKind::LocalSimulator;
        if (serial == 2) return DeviceKind::LocalHostExerciser;
        return DeviceKind::OtherLocal;
    }
    // Must come before the name tests: a fixed device with serial 57 stays an Instrument even when
    // it is named "Simulator".
    if (IsPlainFixed(d)) return DeviceKind::Instrument;
    if (d.GetName() == "Simulator" && serial != 1) return DeviceKind::RemoteSimulator;
    if (d.GetName() == "Host Exerciser" && serial != 2) return DeviceKind::RemoteHostExerciser;
    return DeviceKind::Instrument;
}

bool IsInUse(const CScanInfo& d) { return d.IsHeld() || d.GetStatus() == CScanInfo::kStatusVanished; }

bool IsActive(const CScanInfo& d) {
    return d.GetState() == CScanInfo::kStateConnected || d.GetState() == CScanInfo::kStateLinkLost;
}

std::string DeviceText(const CScanInfo& d) {
    switch (Classify(d)) {
    case DeviceKind::LocalSimulator: return "Simulator (" + d.GetInterfaceText() + ")";
    case DeviceKind::LocalHostExerciser: return "Host exerciser (" + d.GetInterfaceText() + ")";
    default: return d.GetInterfaceText();
    }
}

std::string TypeText(const CScanInfo& d) {
    // A known bus type wins over the device kind. Other values fall through to the software names,
    // and an instrument without a known bus type gets an empty cell.
    switch (d.GetBusType()) {
    case 0: return "PCI";
    case 1: return "PCI-X";
    case 2: return "VME";
    case 3: return "VME P2";
    case 4: return "PCIe";
    default: break;
    }
    switch (Classify(d)) {
    case DeviceKind::LocalSimulator: return "SW Simulator";
    case DeviceKind::LocalHostExerciser: return "SW Exerciser";
    default: return {};
    }
}

std::string PortText(const CScanInfo& d) {
    if (d.GetInterface() == CScanInfo::kInterfaceUsb) return {};
    return std::to_string(d.GetPort());
}

std::string HolderText(const CScanInfo& d, const HostName& holderHost) {
    if (d.GetHolderAddress() == CScanInfo::kNoAddress) return "USB";
    if (holderHost && !holderHost->empty()) return *holderHost;
    return plat::FormatIPv4(d.GetHolderAddress());
}

std::string StatusText(const CScanInfo& d, const HostName& holderHost) {
    // The device's own connection is tested first, so a connected device never reads "In Use",
    // even if it is also held.
    if (d.GetState() == CScanInfo::kStateConnected) return "Connected";
    if (d.GetState() == CScanInfo::kStateLinkLost) return "Reconnecting";
    if (IsInUse(d)) return "In Use (" + HolderText(d, holderHost) + ")";
    return "Available";
}

std::string PlainNameText(const CScanInfo& d) { return d.GetName() == "Invalid" ? "Undefined" : d.GetName(); }

bool NeedsDeviceHost(const CScanInfo& d) {
    const DeviceKind kind = Classify(d);
    return (kind == DeviceKind::RemoteSimulator || kind == DeviceKind::RemoteHostExerciser) &&
           d.GetInterface() == CScanInfo::kInterfaceIp && d.GetIpAddress() != CScanInfo::kNoAddress &&
           d.GetName() != "Invalid";
}

std::string DevicesNameText(const CScanInfo& d, const HostName& deviceHost) {
    // The suffix is more than decoration: DevicesRowToDevice searches for "(Fixed Address)" to
    // choose its lookup, so both texts must change together.
    if (IsPlainFixed(d))
        return (d.GetName() == "Invalid" ? std::string("Undefined") : d.GetName()) + " (Fixed Address)";
    if (d.GetName() == "Invalid") return "Undefined";
    // While the host name is unknown the brackets stay empty, as in "Simulator ()".
    if (NeedsDeviceHost(d)) return d.GetName() + " (" + deviceHost.value_or(std::string()) + ")";
    return d.GetName();
}

std::string HeldByText(const CScanInfo& d, const HostName& holderHost) {
    if (d.GetHolderAddress() == CScanInfo::kNoAddress) return "Unknown";
    const std::string dotted = plat::FormatIPv4(d.GetHolderAddress());
    if (holderHost && !holderHost->empty()) return dotted + " (" + *holderHost + ")";
    return dotted;
}

int IconIndex(const CScanInfo& d) {
    switch (Classify(d)) {
    case DeviceKind::LocalSimulator:
    case DeviceKind::RemoteSimulator: return 1;
    case DeviceKind::LocalHostExerciser:
    case DeviceKind::RemoteHostExerciser: return 2;
    case DeviceKind::OtherLocal: return 0;
    // A fixed instrument shares icon 0 with other local devices; one that is not fixed gets 3.
    case DeviceKind::Instrument: return d.IsFixed() ? 0 : 3;
    }
    return 3;
}

DeviceList OrderForDevicesPage(DeviceList devices) {
    DeviceList groups[4];
    for (auto& d : devices) {
        // The tests run in order of precedence: a connected device that is also held goes to group
        // 0, and a fixed device in use goes to group 3, not 2. A free device that is not fixed
        // keeps group 1.
        int group = 1;
        if (IsActive(*d)) group = 0;
        else if (IsInUse(*d)) group = 3;
        else if (d->IsFixed()) group = 2;
        // Ownership moves from the argument through the group to the result; appending keeps table
        // order within each group.
        groups[group].push_back(std::move(d));
    }
    DeviceList ordered;
    for (auto& g : groups)
        for (auto& d : g) ordered.push_back(std::move(d));
    return ordered;
}

std::uint16_t FixedRowToDevice(const DeviceList& devices, const std::string& deviceText, const std::string& portText) {
    const auto address = plat::ParseIPv4(deviceText);
    const auto port = ParseDecimal(portText, 0xFFFF);
    if (!address || !port) return CScanInfo::kNoId;
    // Address and port identify a fixed device, and the first match wins. Entries that are not
    // fixed are skipped even at the same address and port.
    for (const auto& d : devices)
        if (d->IsFixed() && d->GetIpAddress() == *address && d->GetPort() == *port) return d->GetId();
    return CScanInfo::kNoId;
}

std::uint16_t DevicesRowToDevice(const DeviceList& devices, const std::string& deviceText, const std::string& portText,
                                 const std::string& serialText, const std::string& nameText) {
    // Rows of fixed instruments carry the suffix and are found by address and port; all other rows
    // go by serial number and interface, and their port text is not used.
    if (nameText.find("(Fixed Address)") != std::string::npos) return FixedRowToDevice(devices, deviceText, portText);
    if (serialText == "Undefined") return CScanInfo::kNoId;
    const auto serial = ParseDecimal(serialText, 0xFFFFFFFF);
    if (!serial) return CScanInfo::kNoId;
    const int interfaceKind = InterfaceOfText(deviceText);
    for (const auto& d : devices)
        if (d->GetSerialNumber() == *serial && d->GetInterface() == interfaceKind &&
            (!d->IsFixed() || IsSoftwareSerial(*serial)))
            return d->GetId();
    return CScanInfo::kNoId;
}

std::uint16_t RemoteRowToDevice(const DeviceList& devices, const std::string& deviceText, const std::string& portText,
                                const std::string& serialText) {
    const auto address = plat::ParseIPv4(deviceText);
    const auto port = ParseDecimal(portText, 0xFFFF);
    const auto serial = ParseDecimal(serialText, 0xFFFFFFFF);
    if (!address || !port || !serial) return CScanInfo::kNoId;
    for (const auto& d : devices)
        if (d->GetIpAddress() == *address && d->GetPort() == *port && d->GetSerialNumber() == *serial)
            return d->GetId();
    return CScanInfo::kNoId;
}

std::optional<std::uint16_t> ParsePort(const std::string& text) {
    // Spaces are refused, so callers trim first; "0" is accepted and an empty text gives nullopt.
    if (auto v = ParseDecimal(text, 0xFFFF)) return static_cast<std::uint16_t>(*v);
    return std::nullopt;
}

} // namespace commui
