/*
 * Turns numeric ids into vendor and device names. Each lookup formats the ids as the upper-case
 * hex section or key of a name file, reads it through CachedProfileString and limits the result
 * with CutName. The folder must end with a slash, because file names are appended as they are.
 */
#include "model/pcie/PciNames.h"

#include "model/pcie/NameFileCache.h"
#include "platform/Text.h"

namespace pcie {

std::string CutName(std::string name)
{
    if (name.size() <= kMaxNameLength)
        return name;
    // This is the first byte to be dropped; if it continues a character, that whole character has
    // to go.
    std::size_t end = kMaxNameLength;
    // Step back over continuation bytes to the lead byte of the sequence
    // that the cut would split.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    name.resize(end);
    return name;
}

std::string VendorName(std::uint32_t vendor, const std::string& folder)
{
    // Keys have four digits with leading zeros: 0x1AF is looked up as "01AF".
    return CutName(CachedProfileString("PCIVendors", plat::Format("%04X", vendor & 0xFFFF), "Unknown Vendor",
                                       folder + "pcivendors.ini"));
}

std::string DeviceName(std::uint32_t vendor, std::uint32_t device, const std::string& folder)
{
    // In the device file the vendor id is the section and the device id the key.
    return CutName(CachedProfileString(plat::Format("%04X", vendor & 0xFFFF), plat::Format("%04X", device & 0xFFFF),
                                       "Unknown Device", folder + "pcidevices.ini"));
}

std::string VendorNameHtml(std::uint32_t vendor, const std::string& folder)
{
    // Escaped after the cut, so the length limit cannot split an entity such as "&amp;".
    return plat::EscapeMarkup(VendorName(vendor, folder));
}

std::string DeviceNameHtml(std::uint32_t vendor, std::uint32_t device, const std::string& folder)
{
    return plat::EscapeMarkup(DeviceName(vendor, device, folder));
}

std::string VmeVendorKey(std::uint32_t manufacturerId, std::uint32_t boardId, bool hasRom)
{
    if (!hasRom)
        return {};
    // This id is divided among vendors by board id, in blocks of 0x1000: board 0x123456 gives the
    // key "123000-123FFF".
    if (manufacturerId == 0x50C2) {
        const std::uint32_t low = boardId & 0xFFF000;
        return plat::Format("%06X-%06X", low, low + 0xFFF);
    }
    return plat::Format("%06X", manufacturerId);
}

std::string VmeVendorName(std::uint32_t manufacturerId, std::uint32_t boardId, bool hasRom, const std::string& folder)
{
    const std::string key = VmeVendorKey(manufacturerId, boardId, hasRom);
    // An empty key means there is no ROM to take the ids from, so no file is consulted.
    if (key.empty())
        return "Unknown Vendor";
    if (manufacturerId == 0x50C2)
        return CutName(CachedProfileString("VMEiab", key, "Unknown Vendor", folder + "vmeIAB.ini"));
    return CutName(CachedProfileString("VMEVendors", key, "Unknown Vendor", folder + "vmevendors.ini"));
}

std::string IeeeCompanyName(std::uint32_t companyId, const std::string& folder)
{
    // Uses the same section and file as VmeVendorName, with the id cut to 24 bits.
    return CutName(CachedProfileString("VMEVendors", plat::Format("%06X", companyId & 0xFFFFFF), "Unknown Vendor",
                                       folder + "vmevendors.ini"));
}

std::string VmeDeviceName(const std::string& vendorKey, std::uint32_t boardId, const std::string& folder)
{
    // The key, as VmeVendorKey builds it, names the section; without one no device can be found.
    if (vendorKey.empty())
        return "Unknown Device";
    return CutName(CachedProfileString(vendorKey, plat::Format("%08X", boardId), "Unknown Device",
                                       folder + "vmedevices.ini"));
}

} // namespace pcie
