// Configuration-space accesses of any value through the register tooltip
// decoder, with vendor and device names from name files of the fuzzer's
// choosing (in a private folder): the markup must hold every name escaped.

#include "FuzzSupport.h"

#include "model/services/ConfigRegisterDecoder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::FuzzInput in(data, size);
    services::ConfigAccess access;
    const std::uint8_t flags = in.U8();
    access.bus = (flags & 1) ? services::ConfigBus::Pcix : services::ConfigBus::Pci;
    access.sce = (flags & 2) != 0;
    access.scm = (flags & 4) != 0;
    access.command = in.U8();
    access.address = in.U32();
    access.data = in.U32();
    access.byteEnables = in.U8();
    // The name of the vendor and device the data names, as the name files give it.
    // Markers around it, so the name can be told from the markup.
    std::string name = "Qz";
    for (std::uint8_t b : in.ShortBytes())
        if (b != '\n' && b != '\r' && b != 0 && b != 'Q') name += static_cast<char>(b);
    name += "Zq";
    const std::string vendor = "[PCIVendors]\n" + [&] {
        char id[8];
        std::snprintf(id, sizeof id, "%04X", access.data & 0xFFFF);
        return std::string(id);
    }() + "=" + name + "\n";
    // 'Q' only in the markers: the device names (fuzzed too) hold none.
    std::string devices = in.RestText();
    std::erase(devices, 'Q');
    qbfuzz::WriteTempFile("pcivendors.ini", vendor.data(), vendor.size());
    qbfuzz::WriteTempFile("pcidevices.ini", devices.data(), devices.size());

    const std::string html = services::ConfigValueToolTip(access, "12345678", qbfuzz::TempFolder());
    if (html.empty()) std::abort();
    // A name goes into the markup escaped: between its markers no '<' or '>'.
    for (std::size_t at = html.find("Qz"); at != std::string::npos; at = html.find("Qz", at + 2)) {
        const std::size_t end = html.find("Zq", at + 2);
        if (end == std::string::npos) break;   // the name was cut short
        if (html.find_first_of("<>", at) < end) std::abort();
    }
    return 0;
}
