/*
 * Reads a PCI ID list line by line in a single pass and builds the text of two INI files, one
 * mapping vendor IDs to names and one with a section of device names for each vendor. Device lines
 * belong to the last vendor line kept, so the input order matters.
 */
#include "panes/busdevices/PciIdsConverter.h"

#include "platform/Text.h"

#include <cctype>

namespace busdev {

namespace {

bool IsHex4(std::string_view s) {
    if (s.size() < 4) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

} // namespace

PciNameFiles ConvertPciIds(std::string_view ids) {
    PciNameFiles out;
    out.vendors = "[PCIVendors]\n";
    std::string vendor;
    std::size_t pos = 0;
    while (pos < ids.size()) {
        std::size_t end = ids.find('\n', pos);
        if (end == std::string_view::npos) end = ids.size();
        std::string_view line = ids.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        // A vendor ID starting with C has a hex digit next, not a space, so it does not end the
        // loop.
        if (line.size() > 1 && line[0] == 'C' && line[1] == ' ') break;   // the class list
        if (line.size() > 1 && line[0] == '\t' && line[1] == '\t') continue;   // subsystems
        const bool device = line.front() == '\t';
        if (device) line.remove_prefix(1);
        if (!IsHex4(line)) continue;
        const std::string key = plat::ToUpper(line.substr(0, 4));
        const std::string name(plat::Trim(line.substr(4)));
        if (name.empty()) continue;
        if (!device) {
            vendor = key;
            out.vendors += key + "=" + name + "\n";
            out.devices += "[" + key + "]\n";
        } else if (!vendor.empty()) {
            // A device line ahead of the first vendor has no section to go into and is dropped.
            out.devices += key + "=" + name + "\n";
        }
    }
    return out;
}

} // namespace busdev
