// The hardware information report of each board layout line by line, its
// kinds, the carrier identity rule and the PLD time tag texts.
#include "app/HardwareInfoReport.h"
#include "support/BoardRecord.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Fixes the time zone and the locale for each test and supplies the board record whose values the
// expected reports below spell out. A value changed in Board has to be changed in those texts as
// well.
class HardwareInfoReport : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // The text is copied because setenv may invalidate the pointer from getenv. An empty
        // optional means the variable was not set, so TearDown removes it instead of leaving an
        // empty one.
        savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // Month names and the decimal point in texts such as "33.0MHz" depend on the locale.
        std::setlocale(LC_ALL, "C");
    }
    void TearDown() override {
        if (savedTz_) ::setenv("TZ", savedTz_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    // Fills a fixed-size record field: the rest is zeroed, and a text longer than the field is
    // cut.
    static void Text(char* field, std::size_t size, const char* text) {
        std::memset(field, 0, size);
        std::memcpy(field, text, std::min(size, std::strlen(text)));   // a full field has no terminator
    }
    // Takes the size from the array itself, so it cannot disagree with the field.
    template <std::size_t N>
    static void Text(char (&field)[N], const char* text) { Text(field, N, text); }

    // Packs a PLD time tag: years since 2000 in bits 0 to 5, month from bit 6, day from bit 10,
    // and the second of the day from bit 15. Jun 15 2021 13:04:05 is 21, 6, 15 and 47045. Nothing
    // is checked, so the tests can pack dates that do not exist, but the year must stay within
    // 2000 to 2063 or it would spill into the month.
    static std::uint32_t Tag(unsigned year, unsigned month, unsigned day, unsigned seconds) {
        return (year - 2000) | (month << 6) | (day << 10) | (seconds << 15);
    }

    // Builds a complete record for a product and bus, with values chosen so that a field printed
    // in the wrong place shows: the serial numbers, ECO levels, switch banks and NV registers all
    // differ from each other.
    static HwInfo_T Board(std::int32_t product, std::int32_t bus) {
        HwInfo_T r = qbtest::BoardRecord(
            {.kind = kHwInfoKind, .product = product, .bus = bus, .capabilities = 0, .fpgasLoaded = true});
        r.serialNumber = 104711;
        r.secondSerialNumber = 204712;
        // The high byte is set on purpose, as only the low byte may choose the letter. Letters
        // count from 0 for "A", so 2 with number 3 reads "C3", and the pairs below read "B7" and
        // "E9".
        r.mainEcoLetter = 0x0102;   // low byte 2: "C"
        r.mainEcoNumber = 3;
        r.secondEcoLetter = 1;
        r.secondEcoNumber = 7;
        r.thirdEcoLetter = 4;
        r.thirdEcoNumber = 9;
        r.switchBankA = 0xA5;
        r.switchBankB = 0x03;
        // The period is in picoseconds: 1000000 / 30303 is the 33.0 MHz of the parallel buses,
        // while 4000 is a 250 MHz clock, which the XMC report shows as 2.50GBit/s.
        r.clockPeriodPs = bus == 4 ? 4000 : 30303;
        r.linkWidth = 4;
        r.adapterType = 100;
        r.cpuType = 7;
        r.firmwareFlashType = 4;
        r.analyzerFlashType = 1;
        r.exerciserFlashType = 9;   // outside the table
        Text(r.firmwareDate, "Mar 14 2024");
        Text(r.firmwareTime, "12:34:56");
        r.firmwareVersionMajor = 5;
        r.firmwareVersionMinor = 40;
        r.bootloaderVersionMajor = 2;
        r.bootloaderVersionMinor = 1;
        r.carrierImageIdentity = 5;
        // The text for this number depends on the layout: "PCIe" in the XMC report, "PCI/PCI-X" in
        // the other three.
        r.mainImageIdentity = 1;
        r.images[1].present = 1;
        Text(r.images[1].designFile, "exerciser_e2_design_file_name_32");   // exactly 32 characters
        Text(r.images[1].buildDate, "Jan 02 2023");
        Text(r.images[1].buildTime, "01:02:03");
        Text(r.images[1].deviceType, "XC3S1500");
        // Main images start at entry 6, so entry 7 is listed as image 1, just like carrier entry
        // 1. Entries not marked present do not appear in the reports.
        r.images[7].present = 1;
        Text(r.images[7].designFile, "analyzer.bit");
        Text(r.images[7].buildDate, "Feb 03 2023");
        Text(r.images[7].buildTime, "04:05:06");
        Text(r.images[7].deviceType, "XC4VLX60");
        r.pldTimeTags[0] = Tag(2021, 6, 15, 3600 * 13 + 60 * 4 + 5);
        // 86399 is 23:59:59, the last second a day can have.
        r.pldTimeTags[1] = Tag(2022, 12, 31, 86399);
        r.pldTimeTags[2] = 0;
        r.pldTimeTags[3] = Tag(2037, 1, 1, 0);
        r.mainNvRegister = 0x0F;
        r.carrierNvRegister = 0xA0;
        // The negative value checks that ETC prints signed, and 65535 that EC does not turn into
        // -1.
        r.etc = -2;
        r.ec = 65535;
        r.ramStatus = 0x1F;
        return r;
    }

private:
    std::optional<std::string> savedTz_;
};

// The reports of the test's board record, line by line from the layout
// tables of the report: the record's values are 104711 and 204712 as
// serial numbers, ECO levels C3, B7 and E9, versions 2.1 and 5.40, the
// firmware tag "Mar 14 2024", "12:34:56", image identities 1 and 5, both
// FPGAs loaded, switches A5h (SW2, SW3) and 03h (SW1), NV registers 0Fh and
// A0h, ETC -2, EC 65535, carrier image 1 and main image 1 present, and the
// PLD tags of Jun 15 2021 13:04:05, Dec 31 2022 23:59:59, none and Jan 01 2037.
std::string Dashes(int n) { return std::string(static_cast<std::size_t>(n), '-'); }

const std::string kVersions = "Bootloader Version       : 2.1\n"
                              "Firmware Version         : 5.40\n"
                              "Firmware Time Tag        : Mar 14 2024, 12:34:56\n";
const std::string kCpuAndFlash = "CPU Type                 : PXA270 C0\n"
                                 "Firmware Flash           : Intel P30\n"
                                 "Analyzer Flash           : Intel J3\n"
                                 "Exerciser Flash          : Undefined\n";
// Each switch is four bits with the lowest first, "x" for a set bit. A5h splits into 5 for SW2,
// read as "x-x-", and A for SW3, read as "-x-x"; the low half of 03h gives "xx--" for SW1.
const std::string kSwitchA = "SW2: x-x-    SW3: -x-x", kSwitchB = "SW1: xx--";

// One image block: the label runs into 48 dashes.
std::string Image(const std::string& label, const char* device, const char* file, const char* date)
{
    return label + Dashes(48) + "\nDevice Type              : " + device + "\nFirmware File            : " + file +
           "\nTime Tag                 : " + date + "\n";
}
std::string CarrierImage1(const std::string& label)
{
    return Image(label, "XC3S1500", "exerciser_e2_design_file_name_32", "Jan 02 2023, 01:02:03");
}
// The dashes in the callers' labels are padding that aligns the blocks of one report: "SAM Image 1
// ----" is 16 characters wide like "Carrier Image 1 ", and in the XMC report both labels have 22.
std::string MainImage1(const std::string& label) { return Image(label, "XC4VLX60", "analyzer.bit", "Feb 03 2023, 04:05:06"); }

std::string SamCarrierReport()
{
    return "Product Type             : Halvarex PCI\n"
           "Serial No SAM            : 104711\n"
           "ECO Level SAM            : C3\n"
           "Serial No Carrier        : 204712\n"
           "ECO Level Carrier        : B7\n" +
           kVersions +
           "FPGA SAM Image ID        : PCI/PCI-X\n"
           "FPGA Carrier Image ID    : PCI-X Exerciser (E2)\n"
           "Bus Type                 : PCI-X\n"
           "Bus Speed                : 33.0MHz\n" +
           kCpuAndFlash +
           "FPGA SAM Status          : Loaded OK\n"
           "FPGA Carrier Status      : Loaded OK\n"
           "SAM Switch               : " + kSwitchA + "\n"
           "Carrier Switch           : " + kSwitchB + "\n"
           "SAM NV-Register          : 0F\n"
           "Carrier NV-Register      : A0\n\n" +
           CarrierImage1("Carrier Image 1 ") + MainImage1("SAM Image 1 ----");
}

std::string PmcReport()
{
    // This layout shows a single serial number and ECO level, so the second pair of the record
    // must not appear, and it adds the ETC and EC lines.
    return "Product Type             : Halvarex PMC\n"
           "Serial No                : 104711\n"
           "ECO Level                : C3\n" +
           kVersions +
           "FPGA Analyzer Image ID   : PCI/PCI-X\n"
           "FPGA Exerciser Image ID  : PCI-X Exerciser (E2)\n"
           "Bus Type                 : PCI\n"
           "Bus Speed                : 33.0MHz\n" +
           kCpuAndFlash +
           "FPGA Analyzer Status     : Loaded OK\n"
           "FPGA Carrier Status      : Loaded OK\n"   // the carrier's state under its own label
           "Analyzer Switch          : " + kSwitchA + "\n"
           "Exerciser Switch         : " + kSwitchB + "\n"
           "Analyzer NV-Register     : 0F\n"
           "Exerciser NV-Register    : A0\n"
           "ETC                      : -2\n"
           "EC                       : 65535\n\n" +
           CarrierImage1("Exerciser Image 1 ") + MainImage1("Analyzer Image 1 -");
}

// Without a usable exerciser (capability bit 2) its serial number and ECO level are "-".
std::string VmeReport()
{
    std::string pld;
    const char* tags[] = {"Jun 15 2021, 13:04:05", "Dec 31 2022, 23:59:59", "Illegal date & time", "Jan 01 2037, 00:00:00"};
    // The PLD label is 12 characters, so 54 dashes give the same 66 as an 18-character image label
    // with its 48. Tag 2 is zero and must read as an illegal date, not as a day in 2000.
    for (int i = 0; i < 4; ++i)
        pld += "PLD Image " + std::to_string(i) + " " + Dashes(54) + "\nDevice Type              : " +
               (i == 1 ? "XC2C256" : "XC2C128") + "\nTime Tag                 : " + tags[i] + "\n";
    // The two image ID lines come twice because both halves of the report print them, once with
    // the identity and once with the status. The carrier's ECO level is the third one in the
    // record, not the second as on the SAM carrier.
    return "Product Type             : Halvarex VME\n"
           "Serial No SAM            : 104711\n"
           "ECO Level SAM            : C3\n"
           "Serial No Carrier        : -\n"
           "ECO Level Carrier        : E9\n"
           "Serial No Exerciser      : -\n"
           "ECO Level Exerciser      : -\n" +
           kVersions +
           "FPGA SAM Image ID        : PCI/PCI-X\n"
           "FPGA Exerciser Image ID  : PCI-X Exerciser (E2)\n"
           "Bus Type                 : VME\n"
           "Bus Speed                : 33.0MHz\n" +
           kCpuAndFlash +
           "FPGA SAM Status          : Loaded OK\n"
           "FPGA Exerciser Status    : Loaded OK\n"
           "FPGA SAM Image ID        : PCI/PCI-X\n"
           "FPGA Exerciser Image ID  : PCI-X Exerciser (E2)\n"
           "SAM Switch               : " + kSwitchA + "\n"
           "Exerciser Switch         : " + kSwitchB + "\n"
           "SAM NV-Register          : 0F\n"
           "Exerciser NV-Register    : A0\n\n" +
           CarrierImage1("Exerciser Image 1 ") + MainImage1("SAM Image 1 ------") + pld;
}

// Only the main images (entries 6 to 9) are listed, then one PLD block.
std::string PcieReport()
{
    // One FPGA flash line replaces the analyzer and exerciser pair and takes the analyzer's type.
    // The switch banks come in reverse order here, SW1 first, and the carrier's NV register is
    // left out.
    return "Product Type             : Halvarex XMC\n"
           "Adapter Type             : PCIe Active Adapter (No Display)\n"
           "Serial No                : 104711\n"
           "ECO Level                : C3\n" +
           kVersions +
           "Image ID                 : PCIe\n"
           "Image Status             : Loaded OK\n"
           "Link Type                : PCIe\n"
           "Link Width               : x4\n"
           "Link Speed               : 2.50GBit/s\n"
           "RAM status               : 0x1F\n"
           "CPU Type                 : PXA270 C0\n"
           "Firmware Flash           : Intel P30\n"
           "FPGA Flash               : Intel J3\n"
           "Switches                 : " + kSwitchB + "   " + kSwitchA + "\n"
           "NV-Register              : 0F\n"
           "ETC                      : -2\n"
           "EC                       : 65535\n\n" +
           MainImage1("PCIe Analyzer Image 1 ") + "PLD Image 0 ----------" + Dashes(48) +
           "\nDevice Type              : Spartan 3\nTime Tag                 : Jun 15 2021, 13:04:05\n";
}

TEST_F(HardwareInfoReport, EachLayoutLineByLine) {
    // The expected text is built by a function, called only when its row is compared.
    struct Case { std::int32_t product, bus; std::uint32_t flags; std::string (*report)(); };
    const Case cases[] = {
        {0, 1, 0, SamCarrierReport},
        {2, 0, 0, PmcReport},
        {3, 2, kHwCapNoExerciser, VmeReport},
        {6, 4, 0, PcieReport},
    };
    for (const Case& c : cases) {
        // The record is built anew for each case and is not const, since formatting can write to
        // it.
        HwInfo_T r = Board(c.product, c.bus);
        r.capabilityFlags = c.flags;
        EXPECT_EQ(app::FormatHardwareInfo(r, 2), c.report()) << "product " << c.product;
    }
}

TEST_F(HardwareInfoReport, KindTwoIsKindZeroThenOneAndOtherKindsAreEmpty) {
    // Besides the products 0 to 6, numbers without a name are tried, because they must still give
    // a full report.
    for (std::int32_t product : {0, 1, 2, 3, 4, 5, 6, 7, 99, -1}) {
        HwInfo_T r = Board(product, product >= 6 ? 4 : 0);
        const std::string identity = app::FormatHardwareInfo(r, 0), status = app::FormatHardwareInfo(r, 1);
        EXPECT_FALSE(identity.empty()) << product;
        EXPECT_FALSE(status.empty()) << product;
        // All calls share one record, which works because both FPGAs are loaded and the first call
        // therefore leaves the carrier identity alone.
        EXPECT_EQ(app::FormatHardwareInfo(r, 2), identity + status) << product;
        EXPECT_EQ(app::FormatHardwareInfo(r, 3), "") << product;
        EXPECT_EQ(app::FormatHardwareInfo(r, -1), "") << product;
    }
}

TEST_F(HardwareInfoReport, ValuesOutsideTheTables) {
    // An unknown product is reported in the layout with the link lines. The fallback words differ:
    // product and link type read "Unknown", the adapter "-", and CPU, image status and image ID
    // "Undefined".
    HwInfo_T r = Board(99, 3);
    r.adapterType = 5;
    r.cpuType = -1;
    r.mainFpgaState = 17;
    r.mainImageIdentity = 9;
    const std::string text = app::FormatHardwareInfo(r, 2);
    for (const char* line : {"Product Type             : Unknown\n", "Adapter Type             : -\n",
                             "Link Type                : Unknown\n", "CPU Type                 : Undefined\n",
                             "Image Status             : Undefined\n", "Image ID                 : Undefined\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // Speed is derived by dividing by the period, so 0 needs its own text.
    r.clockPeriodPs = 0;
    EXPECT_NE(app::FormatHardwareInfo(r, 1).find("Link Speed               : No Clk\n"), std::string::npos);
}

TEST_F(HardwareInfoReport, CarrierStateZeroShowsNotPresentAndClearsTheIdentity) {
    struct Case { std::int32_t product; const char* line; };
    const Case cases[] = {{0, "FPGA Carrier Image ID    : Not present\n"},
                          {2, "FPGA Exerciser Image ID  : Not present\n"},
                          {3, "FPGA Exerciser Image ID  : Not present\n"}};
    for (const Case& c : cases) {
        HwInfo_T r = Board(c.product, 0);
        r.carrierFpgaState = 0;
        r.carrierImageIdentity = 5;
        EXPECT_NE(app::FormatHardwareInfo(r, 0).find(c.line), std::string::npos) << c.product;
        // The formatter takes the record by reference and writes the cleared identity back, so a
        // caller that uses the record afterwards sees 0 and no longer 5.
        EXPECT_EQ(r.carrierImageIdentity, 0) << c.product;
    }
    HwInfo_T vme = Board(3, 2);
    vme.carrierFpgaState = 0;
    vme.carrierImageIdentity = 6;
    // Asked for the status half alone, the VME report words the same line differently: "Undefined"
    // instead of "Not present".
    EXPECT_NE(app::FormatHardwareInfo(vme, 1).find("FPGA Exerciser Image ID  : Undefined\n"), std::string::npos);
    HwInfo_T loaded = Board(0, 0);   // a loaded carrier keeps its identity
    app::FormatHardwareInfo(loaded, 2);
    EXPECT_EQ(loaded.carrierImageIdentity, 5);
}

TEST_F(HardwareInfoReport, PldTimeTags) {
    struct Case { std::uint32_t tag; const char* text; };
    // Accepted tags run from the first second of 2000 to the last of 2037. The rejected ones put
    // one part out of range at a time, such as 86400, which would be hour 24. The last two break
    // several at once: 0 has neither month nor day, and all bits set means month 15 in 2063.
    const Case cases[] = {
        {Tag(2021, 6, 15, 3600 * 13 + 60 * 4 + 5), "Jun 15 2021, 13:04:05"},
        {Tag(2037, 12, 31, 86399), "Dec 31 2037, 23:59:59"},
        {Tag(2000, 1, 1, 0), "Jan 01 2000, 00:00:00"},
        {Tag(2021, 6, 0, 0), "Illegal date & time"},     // day 0
        {Tag(2021, 0, 5, 0), "Illegal date & time"},     // month 0
        {Tag(2021, 13, 5, 0), "Illegal date & time"},    // month 13
        {Tag(2038, 1, 5, 0), "Illegal date & time"},     // year 2038
        {Tag(2063, 1, 5, 0), "Illegal date & time"},
        {Tag(2021, 6, 5, 86400), "Illegal date & time"}, // hour 24
        {0, "Illegal date & time"},
        {0xFFFFFFFFu, "Illegal date & time"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::FormatPldTimeTag(c.tag), c.text) << std::hex << c.tag;
}

} // namespace
