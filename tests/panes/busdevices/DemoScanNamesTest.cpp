// The simulated exercisers' scan files as the program ships them: every PCI
// and PCI-X function they hold is named by the program's PCI name files, with
// the names the system's PCI ID list gives (read here on its own), so the bus
// devices pane shows real names, not "Unknown Vendor".

#include "model/pcie/PciNames.h"
#include "panes/busdevices/ScanRecords.h"
#include "panes/busdevices/ScanSession.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <string>
#include <utility>

namespace {

const std::string kProgram = QB_TEST_PROGRAM_DIR "/";
constexpr const char* kPciIds = "/usr/share/misc/pci.ids";

// Vendor and device names of pci.ids: "hhhh  name" lines open a vendor,
// "\thhhh  name" lines under it are its devices; deeper lines (subsystems)
// and comments are left out.
struct PciIds {
    std::map<unsigned, std::string> vendors;
    std::map<std::pair<unsigned, unsigned>, std::string> devices;
};

PciIds ReadPciIds(const std::string& path)
{
    PciIds ids;
    std::ifstream in(path);
    std::string line;
    long vendor = -1;
    auto hex4 = [](const std::string& s, std::size_t at, unsigned* out) {
        if (s.size() < at + 6 || s[at + 4] != ' ')
            return false;
        for (std::size_t i = at; i < at + 4; ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i])))
                return false;
        *out = static_cast<unsigned>(std::stoul(s.substr(at, 4), nullptr, 16));
        return true;
    };
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind("C ", 0) == 0) {   // the class list follows the vendors
            vendor = -1;
            continue;
        }
        unsigned id = 0;
        if (line[0] != '\t' && hex4(line, 0, &id)) {
            vendor = id;
            ids.vendors[id] = line.substr(6);
        } else if (vendor >= 0 && line.size() > 1 && line[0] == '\t' && line[1] != '\t' && hex4(line, 1, &id)) {
            ids.devices[{static_cast<unsigned>(vendor), id}] = line.substr(7);
        }
    }
    return ids;
}

// The program's name is the list's, cut to the program's length at most.
void ExpectListed(const std::string& shown, const std::string* listed, const std::string& what)
{
    ASSERT_NE(listed, nullptr) << what << " is not in " << kPciIds;
    EXPECT_FALSE(shown.empty()) << what;
    EXPECT_EQ(shown, listed->substr(0, shown.size())) << what;
}

TEST(DemoScanNames, EveryShippedPciFunctionHasTheNamesOfThePciIdList)
{
    if (!plat::FileExists(kPciIds))
        GTEST_SKIP() << "no PCI ID list at " << kPciIds << ": the program ships no PCI name files either";
    const PciIds ids = ReadPciIds(kPciIds);
    ASSERT_GT(ids.vendors.size(), 1000u);
    const std::string names = kProgram + "Data/";
    ASSERT_TRUE(plat::FileExists(names + "pcivendors.ini"));
    const std::pair<const char*, std::uint32_t> files[] = {{"Simulator/PCI/PciConfig.bsd", 0},
                                                           {"Simulator/PCIX/PciXConfig.bsd", busdev::kBusKindPcix}};
    for (const auto& [file, busKind] : files) {
        SCOPED_TRACE(file);
        const auto bytes = plat::ReadFileBytes(kProgram + file);
        ASSERT_TRUE(bytes.has_value());
        busdev::ScanSession session;
        std::string error;
        ASSERT_TRUE(session.LoadScanFile(*bytes, &error)) << error;
        ASSERT_GE(session.functions.size(), 5u);
        for (const auto& f : session.functions) {
            const std::string where = std::to_string(f->Bus()) + ":" + std::to_string(f->Device()) + "." +
                                      std::to_string(f->Function());
            auto vendorOf = [&ids](unsigned v) {
                const auto it = ids.vendors.find(v);
                return it == ids.vendors.end() ? nullptr : &it->second;
            };
            auto deviceOf = [&ids](unsigned v, unsigned d) {
                const auto it = ids.devices.find({v, d});
                return it == ids.devices.end() ? nullptr : &it->second;
            };
            const unsigned vendor = f->VendorId(), device = f->DeviceId();
            ExpectListed(pcie::VendorName(vendor, names), vendorOf(vendor), where + " vendor");
            ExpectListed(pcie::DeviceName(vendor, device, names), deviceOf(vendor, device), where + " device");
            if (f->Layout() != 0)
                continue;   // only a type 0 header has a subsystem
            const unsigned subVendor = f->Config16(0x2C), subDevice = f->Config16(0x2E);
            ExpectListed(pcie::VendorName(subVendor, names), vendorOf(subVendor), where + " subsystem vendor");
            ExpectListed(pcie::DeviceName(subVendor, subDevice, names), deviceOf(subVendor, subDevice),
                         where + " subsystem");
        }
    }
}

} // namespace
