/*
 * Turns the reply of a configuration scan into address mnemonics. ScanMnemonics steps through the
 * records and hands AddRecord only those that lie whole in the reply. AddRecord appends the
 * function's configuration range first and its enabled address ranges after it, so the list keeps
 * reply order. A reply too short for its own count gives a shorter list.
 */
#include "trace/parallel/AddrMnemonicScan.h"

#include "model/pcie/NameFileCache.h"
#include "model/pcie/PciNames.h"
#include "platform/Text.h"
#include "trace/parallel/AddrMnemonicRules.h"

namespace amn {

namespace {

// Assembled low byte first, so host byte order and alignment do not matter. The top byte is cast
// before its shift because, as an int, 0x80 or more would reach the sign bit.
std::uint32_t Get32(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr std::size_t kTableOffset = 32;
constexpr std::uint16_t kIoEnabled = 1;
constexpr std::uint16_t kMemoryEnabled = 2;

std::string VendorText(std::uint16_t vendor, const std::string& folder)
{
    // The four-digit ID serves as lookup key and as default, which gives an unlisted vendor its ID
    // for a name.
    const std::string key = plat::Format("%04X", vendor);
    return pcie::CutName(pcie::CachedProfileString("PCIVendors", key, key, folder + "pcivendors.ini"));
}

void AddRecord(const std::uint8_t* r, int busMode, const std::string& folder, std::vector<CAddrMnemonic>& out)
{
    const std::uint32_t bus = Get32(r + 4);
    const std::uint32_t device = Get32(r + 8);
    const std::uint32_t function = Get32(r + 12);
    const std::uint16_t vendorId = Get16(r + 16);
    const std::uint16_t deviceId = Get16(r + 18);
    const std::uint16_t command = Get16(r + 20);
    const std::uint8_t headerType = r[30] & 0x7F;
    const std::string vendor = VendorText(vendorId, folder);
    const std::string deviceText = plat::Format("%04X", deviceId);
    const int fn = static_cast<int>(function);

    const std::uint64_t a = ConfigAddress(bus, device, function, busMode);
    // The second argument tells the spaces apart: 2 configuration, 1 I/O, 0 memory. a + 252 is the
    // last 32-bit word of a 256-byte space.
    out.emplace_back(plat::Format("%s_%s_%d", vendor.c_str(), deviceText.c_str(), fn), 2, a, a + 252);

    const int entries = headerType == 0 ? 6 : headerType == 1 ? 2 : 0;
    auto entry = [r](int i, std::uint32_t& value, std::uint32_t& size) {
        value = Get32(r + kTableOffset + 8 * static_cast<std::size_t>(i));
        size = Get32(r + kTableOffset + 8 * static_cast<std::size_t>(i) + 4);
    };
    auto name = [&](int i) { return plat::Format("%s_%s_%d_%d", vendor.c_str(), deviceText.c_str(), fn, i); };
    for (int i = 0; i < entries; ++i) {
        std::uint32_t value = 0, size = 0;
        entry(i, value, size);
        if (size == 0)
            break;
        if (value & 1) {
            if (command & kIoEnabled) {
                const std::uint64_t low = value & ~std::uint32_t{0xF};
                out.emplace_back(name(i), 1, low, low + size - 1);
            }
        } else if ((value & 6) == 4) {
            // A 64-bit register takes two entries. The index passes the upper half even with
            // memory disabled, or that half would be decoded as a register of its own. Value
            // 0xE000000C with upper 1 and size 0x1000 gives 0x1E0000000 to 0x1E0000FFF.
            std::uint32_t upper = 0, upperSize = 0;
            entry(i + 1, upper, upperSize);   // the table holds at least 30 entries
            ++i;
            if (command & kMemoryEnabled) {
                const std::uint64_t low = (static_cast<std::uint64_t>(upper) << 32) | (value & ~std::uint32_t{0xF});
                const std::uint64_t bytes = (static_cast<std::uint64_t>(upperSize) << 32) | size;
                out.emplace_back(name(i), 0, low, low + bytes - 1);
            }
        } else if (command & kMemoryEnabled) {
            const std::uint64_t low = value & ~std::uint32_t{0xF};
            out.emplace_back(name(i), 0, low, low + size - 1);
        }
    }
}

} // namespace

std::uint32_t ConfigAddress(std::uint32_t bus, std::uint32_t device, std::uint32_t function, int busMode)
{
    if (bus != 0)
        return (bus << 16) | (device << 11) | (function << 8) | 1u;
    // Device 3, function 0 gives 0x81800 here (bit 19), but 0x4000 in the other modes (bit 14),
    // which leave the device number out.
    if (busMode == kBusPcix || busMode == kBusPcie)
        return (device << 11) | (function << 8) | (1u << ((device + 16) % 32));
    return (function << 8) | (1u << ((device + 11) % 32));
}

std::size_t ScanRecordSize(std::uint8_t headerType)
{
    const std::size_t entries = (headerType & 0x7F) == 1 ? 32 : (headerType & 0x7F) == 2 ? 30 : 34;
    return kTableOffset + 8 * entries;
}

std::vector<CAddrMnemonic> ScanMnemonics(const std::uint8_t* payload, std::size_t size, int busMode,
                                         const std::string& nameFolder)
{
    std::vector<CAddrMnemonic> out;
    if (busMode == kBusVme || payload == nullptr || size < 4)
        return out;
    const std::uint32_t count = Get32(payload);
    std::size_t at = 4;
    for (std::uint32_t n = 0; n < count; ++n) {
        // at never passes size, so the unsigned difference cannot wrap. These 32 bytes must be
        // present before the header type at offset 30 is read for the full size.
        if (size - at < kTableOffset)
            break;
        const std::size_t recordSize = ScanRecordSize(payload[at + 30]);
        if (size - at < recordSize)
            break;   // cut by the end of the reply: not read
        AddRecord(payload + at, busMode, nameFolder, out);
        at += recordSize;
    }
    return out;
}

} // namespace amn
