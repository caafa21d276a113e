// Compares the scan data, names and capability walks with lspci (pciutils)
// reading the same machine, the same PCI ID list and dumps of the fixtures.
// Differences the program's own rules decide are listed with their reason.

#include "panes/busdevices/HostScan.h"
#include "panes/busdevices/RegisterList.h"

#include "Fixtures.h"

#include "model/pcie/PciNames.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <regex>

namespace busdev {
namespace {

const std::string kLspci = "/usr/bin/lspci";
const std::string kPciIds = "/usr/share/misc/pci.ids";
const std::string kNames = QB_TEST_PROGRAM_DIR "/Data/";
const std::string kCaptured = QB_TEST_SOURCE_DIR "/tests/panes/busdevices/fixtures/host/";

// Runs lspci with arguments made by this test only (addresses from the
// scan, paths in the test's temporary folder).
std::string Lspci(const std::string& args) {
    std::string out;
    FILE* p = ::popen((kLspci + " " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
    return out;
}

bool HavePeer() { return plat::FileExists(kLspci) && plat::FileExists(kPciIds); }

std::vector<std::uint8_t> HexDump(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& line : plat::Split(text, '\n')) {
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos || colon > 3 || line.find(' ') < colon) continue;
        unsigned at = 0;
        if (std::sscanf(line.c_str(), "%x:", &at) != 1) continue;
        if (bytes.size() < at + 16) bytes.resize(at + 16, 0);
        for (unsigned i = 0; i < 16; ++i) {
            unsigned b = 0;
            if (std::sscanf(line.c_str() + colon + 2 + 3 * i, "%2x", &b) == 1) bytes[at + i] = static_cast<std::uint8_t>(b);
        }
    }
    return bytes;
}

std::string ShortAddress(const std::string& address) { return address.substr(5); }   // without the domain

// The region lengths of BARs 0-5 as the kernel lists them in a function's
// "resource" file (one "start end flags" line per BAR, a 64-bit BAR's
// region on the line of its lower register).
std::map<unsigned, std::uint64_t> RegionLengths(const std::string& folder) {
    std::map<unsigned, std::uint64_t> out;
    const auto text = plat::ReadFileText(folder + "/resource");
    if (!text) return out;
    unsigned bar = 0;
    for (const std::string& line : plat::Split(*text, '\n')) {
        if (bar == 6) break;
        unsigned long long start = 0, end = 0, flags = 0;
        if (std::sscanf(line.c_str(), "%llx %llx %llx", &start, &end, &flags) != 3) continue;
        if (end > start) out[bar] = end - start + 1;
        ++bar;
    }
    return out;
}

// lspci's "[size=512K]" of each region, in bytes.
std::map<unsigned, std::uint64_t> LspciRegionLengths(const std::string& text) {
    std::map<unsigned, std::uint64_t> out;
    const std::regex region("\\tRegion ([0-5]): [^\\n]*\\[size=([0-9]+)([KMGT]?)\\]");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), region); it != std::sregex_iterator(); ++it) {
        std::uint64_t n = std::stoull((*it)[2]);
        const std::string unit = (*it)[3];
        for (const char* u = "KMGT"; !unit.empty() && *u; ++u) {
            n <<= 10;
            if (unit[0] == *u) break;
        }
        out[static_cast<unsigned>(std::stoul((*it)[1]))] = n;
    }
    return out;
}

// The sizing values of a type 0 record against region lengths: a 64-bit
// memory BAR holds the low 32 bits of the length, its upper register the
// high 32 bits; every other BAR with a region its length.
void ExpectBarSizes(const std::string& name, const PciDeviceRecord& r, const std::map<unsigned, std::uint64_t>& lengths) {
    if (r.Layout() != 0) return;
    for (unsigned i = 0; i < 6; ++i) {
        const auto it = lengths.find(i);
        const std::uint64_t length = it == lengths.end() ? 0 : it->second;
        const std::uint32_t v = r.BarValue(i);
        if (!(v & 1) && (v & 6) == 4 && i < 5) {
            EXPECT_EQ(r.BarSize(i), static_cast<std::uint32_t>(length)) << name << " BAR " << i;
            EXPECT_EQ(r.BarSize(i + 1), static_cast<std::uint32_t>(length >> 32)) << name << " BAR " << i + 1;
            ++i;
            continue;
        }
        EXPECT_EQ(r.BarSize(i), length) << name << " BAR " << i;
    }
}

TEST(LspciPeer, LiveBytesFunctionsAndNames) {
    if (!HavePeer()) GTEST_SKIP() << "pciutils and pci.ids are not installed";
    if (::geteuid() != 0) GTEST_SKIP() << "lspci shows the whole configuration space to root only";
    ASSERT_TRUE(plat::FileExists(kNames + "pcivendors.ini")) << "the build makes the PCI name files";
    HostScan scan;
    const auto functions = scan.Functions();
    ASSERT_FALSE(functions.empty());
    // Functions and identifiers: lspci -n.
    std::map<std::string, std::string> ids;
    for (const std::string& line : plat::Split(Lspci("-n -D"), '\n')) {
        std::smatch m;
        if (std::regex_search(line, m, std::regex("^0000:([0-9a-f:.]+) [0-9a-f]{4}: ([0-9a-f]{4}):([0-9a-f]{4})")))
            ids[m[1]] = std::string(m[2]) + ":" + std::string(m[3]);
    }
    ASSERT_EQ(ids.size(), functions.size());
    auto data = scan.ScanDevices(1, 0);
    ASSERT_TRUE(data);
    ScanSession session;
    ASSERT_TRUE(session.ShowScanData(data->data(), data->size(), 0, 0));
    for (std::size_t i = 0; i < functions.size(); ++i) {
        const PciDeviceRecord& r = *session.functions[i];
        const std::string address = ShortAddress(functions[i]);
        EXPECT_EQ(ids[address], plat::Format("%04x:%04x", r.VendorId(), r.DeviceId())) << address;
        // Bytes: lspci -xxxx shows what the kernel gives root, as does our read.
        const auto ours = *scan.ReadConfig(functions[i]);
        const auto theirs = HexDump(Lspci("-xxxx -s " + address));
        ASSERT_GE(theirs.size(), 64u) << address;
        ASSERT_EQ(std::vector<std::uint8_t>(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(std::min(ours.size(), theirs.size()))),
                  std::vector<std::uint8_t>(theirs.begin(), theirs.begin() + static_cast<std::ptrdiff_t>(std::min(ours.size(), theirs.size()))))
            << address;
        if ((ours[0x0E] & 0x3F) <= 2) {
            for (unsigned reg = 0; reg < 256 && reg < ours.size(); ++reg) EXPECT_EQ(r.Config8(reg), ours[reg]) << address;
        }
        // Names on the same PCI ID list: lspci -nn.
        const std::string line = Lspci("-nn -i " + kPciIds + " -s " + address);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, std::regex("\\]: (.*) \\[[0-9a-f]{4}:[0-9a-f]{4}\\]"))) << line;
        std::string vendor = pcie::VendorName(r.VendorId(), kNames);
        std::string device = pcie::DeviceName(r.VendorId(), r.DeviceId(), kNames);
        // Whitelisted: lspci names an unlisted device "Device" and an
        // unlisted vendor "Device" too; the name files' defaults are
        // "Unknown Device" and "Unknown Vendor".
        if (device == "Unknown Device") device = "Device";
        std::string expected = vendor + " " + device;
        if (vendor == "Unknown Vendor") expected = "Device";
        EXPECT_EQ(m[1].str(), expected) << address;
        // Region sizes: lspci -vv and the kernel's resource file.
        const auto lengths = RegionLengths(scan.Root() + functions[i]);
        EXPECT_EQ(LspciRegionLengths(Lspci("-vv -s " + address)), lengths) << address;
        ExpectBarSizes(address, r, lengths);
    }
}

// The lspci names of the capabilities the records decode.
const char* CapabilityName(unsigned id) {
    switch (id) {
    case 1: return "Power Management";
    case 2: return "AGP";
    case 3: return "Vital Product Data";
    case 4: return "Slot ID";
    case 5: return "MSI:";
    case 6: return "CompactPCI hot-swap";
    case 7: return "PCI-X";
    case 9: return "Vendor Specific";
    case 10: return "Debug port";
    case 16: return "Express";
    case 17: return "MSI-X";
    default: return "";   // lspci's own wording for the others is not compared
    }
}
const char* ExtCapabilityName(unsigned id) {
    switch (id) {
    case 1: return "Advanced Error Reporting";
    case 2: return "Virtual Channel";
    case 3: return "Device Serial Number";
    case 4: return "Power Budgeting";
    default: return "";
    }
}

std::string Dump(const PciDeviceRecord& r, const std::vector<std::uint8_t>* ext) {
    std::string out = plat::Format("%02x:%02x.%x Device\n", r.Bus() & 0xFF, r.Device() & 0x1F, r.Function() & 7);
    const unsigned size = ext ? 4096 : 256;
    for (unsigned at = 0; at < size; at += 16) {
        out += plat::Format("%02x:", at);
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned reg = at + i;
            const std::uint8_t b = reg < 256 ? r.Config8(reg) : (*ext)[reg - 0x100];
            out += plat::Format(" %02x", b);
        }
        out += "\n";
    }
    return out + "\n";
}

void CompareWithLspci(const std::string& name, const PciDeviceRecord& r, const std::vector<std::uint8_t>* ext) {
    const std::string path = plat::TempFolder() + "qb-lspci-" + std::to_string(::getpid()) + ".txt";
    ASSERT_TRUE(plat::WriteFileAtomic(path, Dump(r, ext)));
    const std::string out = Lspci("-vvv -F " + path);
    plat::RemoveFile(path);
    std::vector<std::pair<unsigned, std::string>> caps, extCaps;
    std::map<unsigned, std::string> regions;
    // lspci prints nothing after the heading of a capability it does not
    // decode for the header type (PCI-X of a CardBus bridge), so the next
    // heading may follow on the same line.
    const std::regex capability("\\tCapabilities: \\[([0-9a-f]+)( v[0-9]+)?\\] ([^\\n\\t]*)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), capability); it != std::sregex_iterator(); ++it) {
        const unsigned at = static_cast<unsigned>(std::stoul((*it)[1], nullptr, 16));
        (at >= 0x100 ? extCaps : caps).push_back({at, (*it)[3]});
    }
    for (const std::string& line : plat::Split(out, '\n')) {
        std::smatch m;
        if (std::regex_search(line, m, std::regex("^\\tRegion ([0-5]): (.*)"))) regions[static_cast<unsigned>(std::stoul(m[1]))] = m[2];
    }
    // Capability chain, as the register list walks it.
    const CapWalk walk = WalkCapabilities(r, false);
    if (r.Status() & 0x10) {
        // Whitelisted: where our walk stops early (a loop, a pointer into
        // the header, a capability past FFh) we mark the end in red; lspci
        // words it its own way. Only the capabilities before it are compared.
        ASSERT_GE(caps.size(), walk.steps.size()) << name << "\n" << out;
        for (std::size_t i = 0; i < walk.steps.size(); ++i) {
            EXPECT_EQ(caps[i].first, walk.steps[i].offset) << name;
            // Whitelisted: a PCI-X capability of a CardBus bridge is decoded by
            // neither side (our report prints nothing, lspci only its offset).
            const bool silent = walk.steps[i].id == 7 && r.Layout() == 2;
            const std::string expected = silent ? "" : CapabilityName(walk.steps[i].id);
            EXPECT_EQ(caps[i].second.compare(0, expected.size(), expected), 0) << name << ": " << caps[i].second;
        }
    }
    // Whitelisted: lspci shows extended capabilities of PCI Express functions only.
    if (ext && r.extCaps && r.IsPcie()) {
        const CapWalk extWalk = WalkExtCapabilities(ext->data(), false, 40);
        ASSERT_GE(extCaps.size(), extWalk.steps.size()) << name << "\n" << out;
        for (std::size_t i = 0; i < extWalk.steps.size(); ++i) {
            EXPECT_EQ(extCaps[i].first, extWalk.steps[i].offset) << name;
            const std::string expected = ExtCapabilityName(extWalk.steps[i].id);
            EXPECT_EQ(extCaps[i].second.compare(0, expected.size(), expected), 0) << name << ": " << extCaps[i].second;
        }
    }
    // Base address registers of a type 0 header: base and kind.
    if (r.Layout() == 0) {
        bool upper = false;
        for (unsigned i = 0; i < 6; ++i) {
            const std::uint32_t v = r.BarValue(i);
            if (upper) {
                upper = false;
                continue;   // lspci joins the pair into one region
            }
            // Whitelisted: lspci leaves out a BAR that reads 0 and has no
            // size; our table leaves out the ones without a sizing value.
            if (v == 0 || v == 1) continue;
            auto it = regions.find(i);
            ASSERT_NE(it, regions.end()) << name << " BAR " << i << "\n" << out;
            if (v & 1) {
                EXPECT_NE(it->second.find(plat::Format("I/O ports at %x", v & ~3u)), std::string::npos) << it->second;
            } else {
                std::uint64_t base = v & ~0xFu;
                if ((v & 6) == 4) {
                    base |= static_cast<std::uint64_t>(r.BarValue(i + 1)) << 32;
                    upper = true;
                }
                EXPECT_NE(it->second.find(plat::Format("Memory at %llx", static_cast<unsigned long long>(base))), std::string::npos)
                    << name << ": " << it->second;
                EXPECT_EQ(it->second.find(v & 8 ? "prefetchable" : "non-prefetchable") != std::string::npos, true) << it->second;
            }
        }
    }
}

TEST(LspciPeer, FixtureDumpsDecodeAlike) {
    if (!HavePeer()) GTEST_SKIP() << "pciutils and pci.ids are not installed";
    int compared = 0;
    for (const auto& f : test::PciFixtures()) {
        auto r = test::BuildFixture(f);
        CompareWithLspci(f.name, *r, f.ext ? &f.ext->bytes : nullptr);
        ++compared;
    }
    HostScan scan(kCaptured);
    auto data = scan.ScanDevices(1, 0);
    ASSERT_TRUE(data);
    ScanSession session;
    ASSERT_TRUE(session.ShowScanData(data->data(), data->size(), 0, 0));
    const auto captured = scan.Functions();
    ASSERT_EQ(session.functions.size(), captured.size());
    for (std::size_t i = 0; i < captured.size(); ++i) {
        CompareWithLspci("captured", *session.functions[i], nullptr);
        ExpectBarSizes(captured[i], *session.functions[i], RegionLengths(kCaptured + captured[i]));
        ++compared;
    }
    EXPECT_GT(compared, 10);
}

} // namespace
} // namespace busdev
