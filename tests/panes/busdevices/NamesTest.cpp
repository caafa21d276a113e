/*
 * Checks that PCI, VME and class-code numbers turn into the right display text, and that region
 * sizes get the right unit. The name lookups take a folder with each call, so the cases pass the
 * fixture folder, a folder that does not exist, or a temporary one whose file is rewritten between
 * lookups. A number without a name yields a fixed "Unknown" text instead of an error.
 */
#include "panes/busdevices/DeviceNames.h"

#include "model/pcie/PciNames.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace busdev {
namespace {

const std::string kNames = QB_TEST_SOURCE_DIR "/tests/panes/busdevices/names/";

TEST(DeviceNames, PciNamesByKeyAndSection) {
    EXPECT_EQ(pcie::VendorName(0x8086, kNames), "Intel Corporation");
    EXPECT_EQ(pcie::DeviceName(0x8086, 0x00AB, kNames), "Sample Device 00AB");
    EXPECT_EQ(pcie::DeviceName(0x8086, 0xABCD, kNames), "Unknown Device");
    EXPECT_EQ(pcie::VendorName(0x4321, kNames), "Unknown Vendor");
    EXPECT_EQ(pcie::VendorName(0x8086, "/nonexistent/"), "Unknown Vendor");
    // The Html variant escapes <, >, & and the double quote; the plain lookup below returns the
    // same name unescaped.
    EXPECT_EQ(pcie::VendorNameHtml(0x1234, kNames), "Test &lt;Vendor&gt; &amp; &quot;Sons&quot;");
    EXPECT_EQ(pcie::VendorName(0x1234, kNames), "Test <Vendor> & \"Sons\"");
}

TEST(DeviceNames, VmeNamesFollowTheRomAndBlockRules) {
    EXPECT_EQ(pcie::VmeVendorKey(0x50C2, 0xABC123, true), "ABC000-ABCFFF");
    EXPECT_EQ(pcie::VmeVendorName(0x50C2, 0xABC123, true, kNames), "Block Holder ABC");
    EXPECT_EQ(pcie::VmeDeviceName("ABC000-ABCFFF", 0xABC123, kNames), "IAB Board 123");
    // The low 24 bits of the second number choose the block: 12345678h leaves 345678h, whose top
    // twelve bits, 345h, give the range 345000-345FFF.
    EXPECT_EQ(pcie::VmeVendorKey(0x50C2, 0x12345678, true), "345000-345FFF");
    EXPECT_EQ(pcie::VmeVendorKey(0x000001, 0x42, true), "000001");
    EXPECT_EQ(pcie::VmeVendorName(0x000001, 0x42, true, kNames), "First VME Maker");
    EXPECT_EQ(pcie::VmeDeviceName("000001", 0x42, kNames), "Board Forty-Two");
    // With the flag false the key is empty, and the lookups then end in the unknown texts.
    EXPECT_EQ(pcie::VmeVendorKey(0x000001, 0x42, false), "");
    EXPECT_EQ(pcie::VmeVendorName(0x000001, 0x42, false, kNames), "Unknown Vendor");
    EXPECT_EQ(pcie::VmeDeviceName("", 0x42, kNames), "Unknown Device");
    EXPECT_EQ(pcie::IeeeCompanyName(0x08002B, kNames), "Digital Equipment");
    EXPECT_EQ(pcie::IeeeCompanyName(0x123456, kNames), "Unknown Vendor");
}

TEST(DeviceNames, AnEditShowsInTheNextLookup) {
    const std::string folder = plat::TempFolder() + "qb-names-" + std::to_string(::getpid()) + "/";
    ASSERT_TRUE(plat::MakeFolders(folder));
    const std::string path = folder + "pcivendors.ini";
    ASSERT_TRUE(plat::WriteFileAtomic(path, std::string("[PCIVendors]\n1111=Alpha\n")));
    EXPECT_EQ(pcie::VendorName(0x1111, folder), "Alpha");
    // Same size, new contents: the new modification time (or file) is seen.
    ASSERT_TRUE(plat::WriteFileAtomic(path, std::string("[PCIVendors]\n1111=Gamma\n")));
    // The first element sets the access time to now, the second sets the modification time to one
    // second after the epoch. That differs from the first file's time even if both writes fall
    // within one clock tick.
    struct timespec times[2] = {{0, UTIME_NOW}, {1, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(pcie::VendorName(0x1111, folder), "Gamma");
    // The section name matches in either case, blanks and quotes around the value are dropped, and
    // the first of two equal keys wins.
    ASSERT_TRUE(plat::WriteFileAtomic(path, std::string("[pcivendors]\n 1111 = \"Delta Two\" \n1111=Later\n")));
    EXPECT_EQ(pcie::VendorName(0x1111, folder), "Delta Two");
    plat::RemoveFile(path);
    EXPECT_EQ(pcie::VendorName(0x1111, folder), "Unknown Vendor");
    ::rmdir(folder.c_str());
}

TEST(DeviceNames, ClassRows) {
    struct Case {
        std::uint8_t base, sub, pi;
        const char* subText;
        const char* piText;
        std::uint32_t image;
    } cases[] = {
        {0x06, 0x04, 0x01, "PCI/PCI", "Subtractive", 7},
        {0x06, 0x04, 0x80, "Device Does Not Fit in a Defined Class", "UDF", 4},
        {0x02, 0x06, 0x33, "PICMG 2.14 Multi Computing", "", 4},
        {0x12, 0x00, 0x00, "Device Does Not Fit in a Defined Class", "UDF", 4},
        {0x0C, 0x03, 0x20, "USB2 (Universal Serial Bus 2)", "Enhanced Host Controller", 18},
        {0x07, 0x03, 0x00, "Generic Modem", "", 15},
        {0x09, 0x02, 0x00, "Mouse", "", 14},
        {0x0B, 0x40, 0x00, "Co-processor", "", 16},
        {0x0D, 0x20, 0x00, "Ethernet", "802.11a \u2013 5 GHz", 4},
    };
    for (const Case& c : cases) {
        // The lookup takes the interface first and the base class last, the reverse of the order
        // in Case.
        const pcie::ClassCode& row = FindClassEntry(c.pi, c.sub, c.base);
        EXPECT_STREQ(row.subText, c.subText) << int(c.base) << "/" << int(c.sub);
        EXPECT_STREQ(row.interfaceText, c.piText);
        EXPECT_EQ(row.icon, c.image);
    }
    EXPECT_EQ(pcie::ClassCodeCount(), 141u);
}

TEST(DeviceNames, RegionSizeText) {
    // The text comes from the lowest set bit of the value, in units that step by 1024: 3000h has
    // 1000h as its lowest bit and gives 4 KBytes, FFF00000h has 100000h and gives 1 MBytes.
    struct Case {
        std::uint64_t value;
        const char* text;
    } cases[] = {{0, ""}, {1, "1 Bytes"}, {0x200, "512 Bytes"}, {0x1000, "4 KBytes"}, {0xFFF00000, "1 MBytes"},
                 {0x3000, "4 KBytes"}, {0x40000000, "1 GBytes"}, {1ull << 40, "1 TBytes"}, {1ull << 59, "512 PBytes"},
                 {1ull << 63, "8 XBytes"}, {1ull << 60, "1 XBytes"}};
    for (const Case& c : cases) EXPECT_EQ(FormatRegionSize(c.value), c.text) << std::hex << c.value;
    EXPECT_FLOAT_EQ(PowerOf(3.0f, 2), 9.0f);
    EXPECT_FLOAT_EQ(PowerOf(2.0f, 10), 1024.0f);
    EXPECT_FLOAT_EQ(PowerOf(5.0f, 0), 1.0f);
}

} // namespace
} // namespace busdev
