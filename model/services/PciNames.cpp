#include "model/services/PciNames.h"

#include "model/pcie/PcieConfigRegisters.h"
#include "model/services/HtmlText.h"

namespace services {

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
    return HtmlEscape(CutName(pcie::VendorName(vendor, folder)));
}

std::string DeviceNameHtml(std::uint32_t vendor, std::uint32_t device, const std::string& folder)
{
    return HtmlEscape(CutName(pcie::DeviceName(vendor, device, folder)));
}

} // namespace services
