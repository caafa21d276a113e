#include "model/pcie/PciNames.h"

#include "platform/IniFile.h"
#include "platform/Text.h"

namespace pcie {

std::string CutName(std::string name)
{
    if (name.size() <= kMaxNameLength)
        return name;
    std::size_t end = kMaxNameLength;
    // Step back over continuation bytes to the lead byte of the sequence
    // that the cut would split.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    name.resize(end);
    return name;
}

std::string VendorNameHtml(std::uint32_t vendor, const std::string& folder)
{
    const std::string name = plat::GetPrivateProfileString("PCIVendors", plat::Format("%04X", vendor & 0xFFFF),
                                                           "Unknown Vendor", folder + "pcivendors.ini");
    return plat::EscapeMarkup(CutName(name));
}

std::string DeviceNameHtml(std::uint32_t vendor, std::uint32_t device, const std::string& folder)
{
    const std::string name =
        plat::GetPrivateProfileString(plat::Format("%04X", vendor & 0xFFFF), plat::Format("%04X", device & 0xFFFF),
                                      "Unknown Device", folder + "pcidevices.ini");
    return plat::EscapeMarkup(CutName(name));
}

} // namespace pcie
