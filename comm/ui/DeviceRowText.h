#pragma once
// The texts of one device row of the connect sheet and the rules that read
// a row back to its device. Host names come from the host name cache and are
// never looked up here: a name still unknown is left out.

#include "comm/ScanInfo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace commui {

using DeviceList = std::vector<std::unique_ptr<CScanInfo>>;

enum class DeviceKind { Instrument, OtherLocal, LocalSimulator, LocalHostExerciser, RemoteSimulator, RemoteHostExerciser };

// A host name: "" none, nullopt not known yet.
using HostName = std::optional<std::string>;

bool IsLocal(const CScanInfo& device);
DeviceKind Classify(const CScanInfo& device);
// Held by another host, or vanished from the last scan.
bool IsInUse(const CScanInfo& device);
// Connected or reconnecting.
bool IsActive(const CScanInfo& device);

std::string DeviceText(const CScanInfo& device);     // column "Device Select"
std::string TypeText(const CScanInfo& device);
std::string PortText(const CScanInfo& device);       // empty for USB
// "USB" without a holder address; else the holder's host name, or its dotted address.
std::string HolderText(const CScanInfo& device, const HostName& holderHost);
std::string StatusText(const CScanInfo& device, const HostName& holderHost);
// The name column of the Devices page; the host is that of the device's address.
std::string DevicesNameText(const CScanInfo& device, const HostName& deviceHost);
// "Undefined" for "Invalid", else the name.
std::string PlainNameText(const CScanInfo& device);
// The Remote Control page's "In use by" column.
std::string HeldByText(const CScanInfo& device, const HostName& holderHost);
// Whether the device's name column needs the host name of its address.
bool NeedsDeviceHost(const CScanInfo& device);
// Row icon: 0 instrument or other local device, 1 simulator, 2 host exerciser, 3 others.
int IconIndex(const CScanInfo& device);

// The Devices page order: the active device, the free devices that are not
// fixed, the fixed devices, the devices in use; each group in table order.
DeviceList OrderForDevicesPage(DeviceList devices);

// Device of a Devices page row by its cell texts; kNoId when none matches.
std::uint16_t DevicesRowToDevice(const DeviceList& devices, const std::string& deviceText,
                                 const std::string& portText, const std::string& serialText,
                                 const std::string& nameText);
// Device of an Advanced page row (address and port); kNoId when none matches.
std::uint16_t FixedRowToDevice(const DeviceList& devices, const std::string& deviceText, const std::string& portText);
// Device of a Remote Control page row (address, port and serial number).
std::uint16_t RemoteRowToDevice(const DeviceList& devices, const std::string& deviceText,
                                const std::string& portText, const std::string& serialText);

// A decimal number from 0 to 65535, nothing else.
std::optional<std::uint16_t> ParsePort(const std::string& text);

} // namespace commui
