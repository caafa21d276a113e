/*
 * Looks up PCI class codes by base class, subclass and interface and compares the three texts
 * found, including the fallback for codes that match no entry.
 */
#include "model/pcie/PcieClassCodes.h"

#include <gtest/gtest.h>

#include <string>

using namespace pcie;

TEST(PcieClassCodes, Lookup) {
    // Some entries accept any interface, as 02/06 does with 37. Others need an exact one: 01/00 is
    // SCSI with interface 00 but unknown with 01. Texts are compared letter by letter, so their
    // spelling counts.
    struct Case { std::uint8_t b, s, i; const char *base, *sub, *pif; } cases[] = {
        {0x01, 0x06, 0x01, "Mass Storage Controller", "Serial ATA", "AHCI 1.0 interface"},
        {0x01, 0x00, 0x00, "Mass Storage Controller", "SCSI", ""},
        {0x02, 0x06, 0x37, "Network Controller", "PICMG 2.14 Multi Computing", ""},   // any interface
        {0x0E, 0x00, 0x05, "Intelligent IO", "I2O", "Arhhitecture Specification 1.0"},
        {0x0E, 0x00, 0x00, "Intelligent IO", "Message FIFO at offset 040h", ""},
        {0x07, 0x01, 0xFE, "Simple Communications Controller", "Parallel", "IEEE 1284 target"},
        {0x01, 0x00, 0x01, "Unknown", "Device Does Not Fit in a Defined Class", "UDF"},   // interface mismatch
        {0x01, 0x99, 0x00, "Unknown", "Device Does Not Fit in a Defined Class", "UDF"},
        {0x12, 0x00, 0x00, "Unknown", "Device Does Not Fit in a Defined Class", "UDF"},
        {0xFF, 0x00, 0x00, "Unknown", "Device Does Not Fit in a Defined Class", "UDF"},
    };
    for (const Case& c : cases) {
        // The result is a reference even for an unknown code, which yields the fallback entry
        // rather than a null.
        const ClassCode& code = FindClassCode(c.b, c.s, c.i);
        EXPECT_STREQ(code.baseText, c.base);
        EXPECT_STREQ(code.subText, c.sub);
        EXPECT_STREQ(code.interfaceText, c.pif);
    }
    // Pins the number of entries, so a row lost or added by accident shows up here.
    EXPECT_EQ(ClassCodeCount(), 141u);
}
