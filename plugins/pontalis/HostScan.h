#pragma once
// The host scan: the configuration data of this machine's PCI and PCI
// Express functions read through the kernel's sysfs tree (read-only; no
// configuration write ever happens), as the scan buffer, extended
// configuration record and VPD data record of the bus devices pane. A
// folder laid out like /sys/bus/pci/devices serves as a fixture.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pontalis {

inline constexpr std::uint16_t kOwnCardDeviceId = 0x0715;
inline constexpr std::size_t kMaxVpdLength = 32758;

// Flags of a line of a function's "resource" file.
inline constexpr std::uint64_t kResourceIo = 0x100;
inline constexpr std::uint64_t kResourceMem = 0x200;

struct HostResource {
    std::uint64_t start = 0, end = 0, flags = 0;
};

class HostScan {
public:
    // root: a folder of function folders named by address ("0000:00:1f.3")
    // holding "config", "resource" and "vpd" like the sysfs tree.
    explicit HostScan(std::string root = "/sys/bus/pci/devices/");
    virtual ~HostScan() = default;

    // Opens files for reading; tests watch the flags.
    std::function<int(const char* path, int flags)> openFile;
    // The instrument maker's PCI vendor ID (empty: no card counts as the own card).
    std::optional<std::uint16_t> ownVendorId;

    // The scan buffer (ConfigScanData) of every function of domain 0, or
    // nothing when none is found. fullHeader 0 reads only the header.
    std::optional<std::vector<std::uint8_t>> ScanDevices(int fullHeader, std::uint32_t ownSerial) const;
    // Configuration space 100h-FFFh (zero where it cannot be read) and 256 zero power budgeting values.
    std::optional<std::vector<std::uint8_t>> ScanExtended(std::uint32_t bus, std::uint32_t device,
                                                          std::uint32_t function) const;
    // The VPD data record (key 0) of a function: the resources from the
    // identifier string on, up to the end tag; nothing when the function
    // has no VPD or it does not start with an identifier string.
    std::optional<std::vector<std::uint8_t>> ScanVpd(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                                                     std::uint32_t capOffset) const;

    // Configuration bytes as read (at most 4096); bytes the reader may not
    // see are not there.
    std::optional<std::vector<std::uint8_t>> ReadConfig(const std::string& address) const;
    std::vector<HostResource> ReadResources(const std::string& address) const;
    std::optional<std::vector<std::uint8_t>> ReadVpd(const std::string& address) const;
    // The function folders of domain 0 in bus, device, function order.
    std::vector<std::string> Functions() const;

    // The folder of one function ("0000:bb:dd.f").
    static std::string Address(std::uint32_t bus, std::uint32_t device, std::uint32_t function);
    const std::string& Root() const { return root_; }

private:
    std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path, std::size_t limit) const;
    std::string root_;
};

// Sizes of the base address registers of a function from its resources.
void MatchResourceSizes(const std::uint8_t* config, unsigned registers, const std::vector<HostResource>& resources,
                        std::uint32_t* sizes);

} // namespace pontalis
