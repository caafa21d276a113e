#pragma once
// Converts a PCI ID list (the pci.ids format: vendor lines "vvvv  name",
// device lines "<tab>dddd  name", subsystem lines with two tabs, the class
// list after the first "C " line) into the two PCI name files.

#include <string>
#include <string_view>

namespace busdev {

struct PciNameFiles {
    std::string vendors;   // "pcivendors.ini"
    std::string devices;   // "pcidevices.ini"
};

PciNameFiles ConvertPciIds(std::string_view ids);

} // namespace busdev
