// Writes "pcivendors.ini" and "pcidevices.ini" into a folder from a PCI ID
// list: convert_pci_ids <pci.ids> <output folder>.

#include "panes/busdevices/PciIdsConverter.h"
#include "platform/Files.h"

#include <cstdio>

// Reads the whole list into memory, converts it in one call and writes both results, returning 2
// for a wrong argument count and 1 for a failed read or write.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: convert_pci_ids <pci.ids> <output folder>\n");
        return 2;
    }
    auto ids = plat::ReadFileText(argv[1], 64u << 20);
    if (!ids) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const busdev::PciNameFiles files = busdev::ConvertPciIds(*ids);
    // The file names are appended directly below, so this must end in a separator.
    const std::string folder = plat::JoinPath(argv[2], "");
    // Stops at the first failure; if the second write fails, the new vendors file stays.
    if (!plat::MakeFolders(folder) || !plat::WriteFileAtomic(folder + "pcivendors.ini", files.vendors) ||
        !plat::WriteFileAtomic(folder + "pcidevices.ini", files.devices)) {
        std::fprintf(stderr, "cannot write the name files to %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
