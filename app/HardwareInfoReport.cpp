/*
 * Turns a board record into label-and-value text. FormatHardwareInfo first adjusts the record,
 * then has Derive compute the values that several lines share, and passes both to IdentityHalf,
 * StatusHalf or the two in turn. Each half picks its set of lines through LayoutOf, so a product
 * type gets the same layout in both. Raw numbers from the record are range-checked or clamped
 * before they index a text table. FormatPldTimeTag stands apart from this path and serves the PLD
 * entries at the end of the status text.
 */
#include "app/HardwareInfoReport.h"

#include "appbase/RateText.h"
#include "platform/Text.h"

#include <array>
#include <ctime>
#include <string_view>

namespace app {
namespace {

// Checks both ends of the range before indexing and returns the outside text for the rest. The
// signed index type lets a negative record value fail the test instead of wrapping to a large one.
// A null table entry is returned as it is, so tables with gaps need a caller that handles null.
template <std::size_t N>
const char* Lookup(const std::array<const char*, N>& table, long long index, const char* outside) {
    return index >= 0 && index < static_cast<long long>(N) ? table[static_cast<std::size_t>(index)] : outside;
}

// The position in each of these tables is the number stored in the record, so entries must not be
// reordered or removed. The null at 4 marks a product number without a name, which ProductText
// shows as "Unknown".
constexpr std::array<const char*, 8> kProduct = {"Halvarex PCI",        "Halvarex cPCI", "Halvarex PMC", "Halvarex VME",
                                                 nullptr,               "Halvarex PCI 0-Slot", "Halvarex XMC",
                                                 "Halvarex SAE"};
// Position 3 has no name and comes out of BusText as "Unknown".
constexpr std::array<const char*, 5> kBus = {"PCI", "PCI-X", "VME", nullptr, "PCIe"};
constexpr std::array<const char*, 9> kCpu = {"Undefined", "PXA250 A1", "PXA250 B0", "PXA250 B1", "PXA250 B2",
                                             "PXA250 C0", "PXA255 A0", "PXA270 C0", "PXA270 C5"};
constexpr std::array<const char*, 5> kFlash = {"Undefined", "Intel J3", "Intel K3", "Intel K18", "Intel P30"};
// The last entry, 6, is also where Derive sends states outside the table. A new state must keep
// that clamp and this length in step.
constexpr std::array<const char*, 7> kLoadState = {"Not present",        "Loaded OK",  "Load error CRC",
                                                   "Load error timeout", "Busy loading", "Load error unspecified",
                                                   "Undefined"};
constexpr std::array<const char*, 7> kCarrierId = {"Undefined", "Feed Through", "TIM", "PCI",
                                                   "PCI-X",     "PCI-X Exerciser (E2)", "VME"};
constexpr std::array<const char*, 4> kMainId = {"Undefined", "PCI/PCI-X", "VME", "VME P2"};
// Has the same length as kMainId because Derive indexes both with mainId, which runs from 0 to 3.
constexpr std::array<const char*, 4> kPcieId = {"Undefined", "PCIe", "Undefined", "Undefined"};

const char* ProductText(std::int32_t v) {
    const char* t = Lookup(kProduct, v, nullptr);
    return t ? t : "Unknown";
}
const char* BusText(std::int32_t v) {
    const char* t = Lookup(kBus, v, nullptr);
    return t ? t : "Unknown";
}
// The adapter numbers have a gap up to 100, hence a switch and not a table. Unlisted numbers give
// a dash.
const char* AdapterText(std::int32_t v) {
    switch (v) {
    case 0: return "PCIe Active Adapter (Texas)";
    case 1: return "PCIe Passive Adapter";
    case 2: return "PCIe Active Adapter";
    case 3:
    case 4: return "AMC Active Adapter";
    case 100: return "PCIe Active Adapter (No Display)";
    default: return "-";
    }
}

// A fixed-size text field of the record, without reading past its end.
std::string Field(const char* text, std::size_t size) {
    std::size_t n = 0;
    while (n < size && text[n] != '\0') ++n;
    return std::string(text, n);
}
// Takes the size from the array type, so a record field cannot be passed with a wrong length. A
// field that fills its array without a terminator is returned whole.
template <std::size_t N>
std::string Field(const char (&text)[N]) { return Field(text, N); }

// Writes the low four bits as switch positions, lowest bit first: 0x5 gives "x-x-". Higher bits
// are ignored.
std::string Marks(unsigned bits) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += (bits >> i) & 1u ? 'x' : '-';
    return s;
}

// The letter is stored as an offset from 'A' and only its low byte counts: letter 2 with number 7
// gives "C7".
std::string Eco(std::int32_t letter, std::uint32_t number) {
    return plat::Format("%c%u", static_cast<char>('A' + static_cast<std::uint8_t>(letter & 0xFF)), number);
}

// The four line sets of the report. Both halves switch over this type, so a new value needs a case
// in IdentityHalf and in StatusHalf.
enum class Layout { SamCarrier, Pmc, Vme, Pcie };

// Products 0, 1 and 5 share one layout. The default takes every other number, including 4, 6, 7
// and unknown ones, so an unrecognised board is reported with the PCIe lines.
Layout LayoutOf(std::int32_t product) {
    switch (product) {
    case 0:
    case 1:
    case 5: return Layout::SamCarrier;
    case 2: return Layout::Pmc;
    case 3: return Layout::Vme;
    default: return Layout::Pcie;
    }
}

// Values worked out once per report and shared by both halves. The four integers are already
// limited to their text tables, so the halves may index with them directly, which the raw record
// fields do not allow.
struct Derived {
    std::string speed, swA, swB, mainLine, carrierLine, pcieLine;
    int mainState = 0, carrierState = 0, carrierId = 0, mainId = 0;
};

// Reads the carrier state and identity after FormatHardwareInfo has adjusted them, so it must not
// run before that step.
Derived Derive(const HwInfo_T& r) {
    Derived d;
    // A period of 0 has no rate to convert and is reported as a missing clock. For other periods
    // the last argument is true for bus types above 3, which includes PCIe at 4.
    if (r.clockPeriodPs == 0) d.speed = "No Clk";
    else FormatRateFromPeriod(d.speed, r.clockPeriodPs, r.busType > 3);
    // States below 0 or above 6 become 6, "Undefined": both -1 and 9 end up there, while 2 stays
    // "Load error CRC".
    d.mainState = r.mainFpgaState < 0 ? 6 : std::min(r.mainFpgaState, 6);
    d.carrierState = r.carrierFpgaState < 0 ? 6 : std::min(r.carrierFpgaState, 6);
    // An identity outside the table falls back to 0, "Undefined", here and for the main image.
    d.carrierId = r.carrierImageIdentity >= 0 && r.carrierImageIdentity <= 6 ? r.carrierImageIdentity : 0;
    d.mainId = r.mainImageIdentity >= 0 && r.mainImageIdentity <= 3 ? r.mainImageIdentity : 0;
    // Bank A carries two switches, SW2 in the low four bits and SW3 in the next four. The value
    // 0x21 gives "SW2: x---    SW3: -x--".
    d.swA = "SW2: " + Marks(r.switchBankA & 0x0Fu) + "    SW3: " + Marks(r.switchBankA >> 4);
    d.swB = "SW1: " + Marks(r.switchBankB & 0x0Fu);
    // The identity is named only when the load state is 1, "Loaded OK". In any other state the
    // line shows that state's text instead, so a CRC error is not hidden behind an image name.
    d.mainLine = r.mainFpgaState == 1 ? kMainId[d.mainId] : kLoadState[d.mainState];
    d.carrierLine = r.carrierFpgaState == 1 ? kCarrierId[d.carrierId] : kLoadState[d.carrierState];
    // Uses the main image's state and identity again, but with the PCIe names. The Pcie layout
    // prints this line in place of mainLine.
    d.pcieLine = r.mainFpgaState == 1 ? kPcieId[d.mainId] : kLoadState[d.mainState];
    return d;
}

void VersionLines(std::string& s, const HwInfo_T& r) {
    s += plat::Format("Bootloader Version       : %d.%d\n", r.bootloaderVersionMajor, r.bootloaderVersionMinor);
    s += plat::Format("Firmware Version         : %d.%d\n", r.firmwareVersionMajor, r.firmwareVersionMinor);
    s += plat::Format("Firmware Time Tag        : %s, %s\n", Field(r.firmwareDate).c_str(), Field(r.firmwareTime).c_str());
}

// Starts with the product line common to all layouts, then adds serial numbers, ECO levels,
// versions and image lines. The labels are padded to one width so that the colons align, and a new
// label has to keep to it.
std::string IdentityHalf(const HwInfo_T& r, const Derived& d) {
    std::string s = plat::Format("Product Type             : %s\n", ProductText(r.productType));
    switch (LayoutOf(r.productType)) {
    case Layout::SamCarrier:
        s += plat::Format("Serial No SAM            : %u\n", r.serialNumber);
        s += "ECO Level SAM            : " + Eco(r.mainEcoLetter, r.mainEcoNumber) + "\n";
        s += plat::Format("Serial No Carrier        : %u\n", r.secondSerialNumber);
        s += "ECO Level Carrier        : " + Eco(r.secondEcoLetter, r.secondEcoNumber) + "\n";
        VersionLines(s, r);
        s += "FPGA SAM Image ID        : " + d.mainLine + "\n";
        s += "FPGA Carrier Image ID    : " + d.carrierLine + "\n";
        break;
    case Layout::Pmc:
        s += plat::Format("Serial No                : %u\n", r.serialNumber);
        s += "ECO Level                : " + Eco(r.mainEcoLetter, r.mainEcoNumber) + "\n";
        VersionLines(s, r);
        s += "FPGA Analyzer Image ID   : " + d.mainLine + "\n";
        s += "FPGA Exerciser Image ID  : " + d.carrierLine + "\n";
        break;
    case Layout::Vme: {
        // Without an exerciser, the second serial number and ECO level are replaced by dashes and
        // not printed from the record.
        const bool noExerciser = (r.capabilityFlags & kHwCapNoExerciser) != 0;
        const std::string exerSerial = noExerciser ? "-" : plat::Format("%u", r.secondSerialNumber);
        const std::string exerEco = noExerciser ? "-" : Eco(r.secondEcoLetter, r.secondEcoNumber);
        s += plat::Format("Serial No SAM            : %u\n", r.serialNumber);
        s += "ECO Level SAM            : " + Eco(r.mainEcoLetter, r.mainEcoNumber) + "\n";
        s += "Serial No Carrier        : -\n";
        // On this layout the carrier has the third ECO pair and no serial number, because the
        // second pair belongs to the exerciser.
        s += "ECO Level Carrier        : " + Eco(r.thirdEcoLetter, r.thirdEcoNumber) + "\n";
        s += "Serial No Exerciser      : " + exerSerial + "\n";
        s += "ECO Level Exerciser      : " + exerEco + "\n";
        VersionLines(s, r);
        s += "FPGA SAM Image ID        : " + d.mainLine + "\n";
        s += "FPGA Exerciser Image ID  : " + d.carrierLine + "\n";
        break;
    }
    case Layout::Pcie:
        s += plat::Format("Adapter Type             : %s\n", AdapterText(r.adapterType));
        s += plat::Format("Serial No                : %u\n", r.serialNumber);
        s += "ECO Level                : " + Eco(r.mainEcoLetter, r.mainEcoNumber) + "\n";
        VersionLines(s, r);
        s += "Image ID                 : " + d.pcieLine + "\n";
        break;
    }
    return s;
}

// Label i goes with image slot first + i, so the labels must follow the slot order and first +
// count must stay within the record's images. Slots not present are skipped without shifting the
// labels of later ones. Each label carries its own dashes to even out the heading lines.
void ImageList(std::string& s, const HwInfo_T& r, std::size_t first, const char* const* labels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const HwImageEntry_T& e = r.images[first + i];
        if (!e.present) continue;
        s += plat::Format("%s------------------------------------------------\nDevice Type              : %s\n"
                          "Firmware File            : %s\nTime Tag                 : %s, %s\n",
                          labels[i], Field(e.deviceType).c_str(), Field(e.designFile).c_str(),
                          Field(e.buildDate).c_str(), Field(e.buildTime).c_str());
    }
}

// Serves the three layouts other than Pcie, which writes its link and flash lines itself in a
// different order and with different labels.
void BusLines(std::string& s, const HwInfo_T& r, const Derived& d) {
    s += plat::Format("Bus Type                 : %s\n", BusText(r.busType));
    s += "Bus Speed                : " + d.speed + "\n";
    s += plat::Format("CPU Type                 : %s\n", Lookup(kCpu, r.cpuType, "Undefined"));
    s += plat::Format("Firmware Flash           : %s\n", Lookup(kFlash, r.firmwareFlashType, "Undefined"));
    s += plat::Format("Analyzer Flash           : %s\n", Lookup(kFlash, r.analyzerFlashType, "Undefined"));
    s += plat::Format("Exerciser Flash          : %s\n", Lookup(kFlash, r.exerciserFlashType, "Undefined"));
}

// Each layout writes its bus or link lines, load states, switches and registers, then a blank line
// and the images present. The Vme and Pcie layouts end with PLD entries.
std::string StatusHalf(const HwInfo_T& r, const Derived& d) {
    std::string s;
    switch (LayoutOf(r.productType)) {
    case Layout::SamCarrier: {
        // Slots 0 to 5 are the carrier images and 6 to 9 the SAM images. The printed carrier
        // numbers jump from 1 to 4, so slot 2 is shown as image 4 and slot 5 as image 7.
        static const char* const labels[] = {"Carrier Image 0 ", "Carrier Image 1 ", "Carrier Image 4 ",
                                             "Carrier Image 5 ", "Carrier Image 6 ", "Carrier Image 7 ",
                                             "SAM Image 0 ----", "SAM Image 1 ----", "SAM Image 2 ----",
                                             "SAM Image 3 ----"};
        BusLines(s, r, d);
        s += plat::Format("FPGA SAM Status          : %s\n", kLoadState[d.mainState]);
        s += plat::Format("FPGA Carrier Status      : %s\n", kLoadState[d.carrierState]);
        s += "SAM Switch               : " + d.swA + "\n";
        s += "Carrier Switch           : " + d.swB + "\n";
        s += plat::Format("SAM NV-Register          : %02X\n", r.mainNvRegister);
        // The second newline leaves the blank line before the image list. The last register or
        // counter line of each layout does the same.
        s += plat::Format("Carrier NV-Register      : %02X\n\n", r.carrierNvRegister);
        ImageList(s, r, 0, labels, 10);
        break;
    }
    case Layout::Pmc: {
        // Same slot order and number jump as the carrier labels above, with the names of this
        // layout.
        static const char* const labels[] = {"Exerciser Image 0 ", "Exerciser Image 1 ", "Exerciser Image 4 ",
                                             "Exerciser Image 5 ", "Exerciser Image 6 ", "Exerciser Image 7 ",
                                             "Analyzer Image 0 -", "Analyzer Image 1 -", "Analyzer Image 2 -",
                                             "Analyzer Image 3 -"};
        BusLines(s, r, d);
        s += plat::Format("FPGA Analyzer Status     : %s\n", kLoadState[d.mainState]);
        s += plat::Format("FPGA Carrier Status      : %s\n", kLoadState[d.carrierState]);
        s += "Analyzer Switch          : " + d.swA + "\n";
        s += "Exerciser Switch         : " + d.swB + "\n";
        s += plat::Format("Analyzer NV-Register     : %02X\n", r.mainNvRegister);
        s += plat::Format("Exerciser NV-Register    : %02X\n", r.carrierNvRegister);
        s += plat::Format("ETC                      : %d\n", r.etc);
        s += plat::Format("EC                       : %d\n\n", r.ec);
        ImageList(s, r, 0, labels, 10);
        break;
    }
    case Layout::Vme: {
        static const char* const labels[] = {"Exerciser Image 0 ", "Exerciser Image 1 ", "Exerciser Image 4 ",
                                             "Exerciser Image 5 ", "Exerciser Image 6 ", "Exerciser Image 7 ",
                                             "SAM Image 0 ------", "SAM Image 1 ------", "SAM Image 2 ------",
                                             "SAM Image 3 ------"};
        BusLines(s, r, d);
        s += plat::Format("FPGA SAM Status          : %s\n", kLoadState[d.mainState]);
        s += plat::Format("FPGA Exerciser Status    : %s\n", kLoadState[d.carrierState]);
        // These two lines name the identity whatever the load state is, unlike mainLine and
        // carrierLine in the identity half. With main state 2 and identity 1, this half prints
        // "PCI/PCI-X" where the other prints "Load error CRC".
        s += plat::Format("FPGA SAM Image ID        : %s\n", kMainId[d.mainId]);
        s += plat::Format("FPGA Exerciser Image ID  : %s\n", kCarrierId[d.carrierId]);
        s += "SAM Switch               : " + d.swA + "\n";
        s += "Exerciser Switch         : " + d.swB + "\n";
        s += plat::Format("SAM NV-Register          : %02X\n", r.mainNvRegister);
        s += plat::Format("Exerciser NV-Register    : %02X\n\n", r.carrierNvRegister);
        ImageList(s, r, 0, labels, 10);
        // The PLD entries have no present flag here, so all four are printed. A tag that cannot be
        // decoded still gets its entry, with the illegal date text. Image 1 is the one with a
        // different device type.
        for (int i = 0; i < 4; ++i)
            s += plat::Format("PLD Image %d ------------------------------------------------------\n"
                              "Device Type              : %s\nTime Tag                 : %s\n",
                              i, i == 1 ? "XC2C256" : "XC2C128", FormatPldTimeTag(r.pldTimeTags[i]).c_str());
        break;
    }
    case Layout::Pcie: {
        static const char* const labels[] = {"PCIe Analyzer Image 0 ", "PCIe Analyzer Image 1 ",
                                             "PCIe Analyzer Image 2 ", "PCIe Analyzer Image 3 "};
        s += plat::Format("Image Status             : %s\n", kLoadState[d.mainState]);
        s += plat::Format("Link Type                : %s\n", BusText(r.busType));
        s += plat::Format("Link Width               : x%u\n", r.linkWidth);
        s += "Link Speed               : " + d.speed + "\n";
        s += plat::Format("RAM status               : 0x%X\n", r.ramStatus);
        s += plat::Format("CPU Type                 : %s\n", Lookup(kCpu, r.cpuType, "Undefined"));
        s += plat::Format("Firmware Flash           : %s\n", Lookup(kFlash, r.firmwareFlashType, "Undefined"));
        s += plat::Format("FPGA Flash               : %s\n", Lookup(kFlash, r.analyzerFlashType, "Undefined"));
        // Bank B comes first so that the line reads SW1, SW2, SW3.
        s += "Switches                 : " + d.swB + "   " + d.swA + "\n";
        s += plat::Format("NV-Register              : %02X\n", r.mainNvRegister);
        s += plat::Format("ETC                      : %d\n", r.etc);
        s += plat::Format("EC                       : %d\n\n", r.ec);
        // Starts at slot 6, where the other layouts have their SAM or analyzer images. Slots 0 to
        // 5 are not listed for this layout.
        ImageList(s, r, 6, labels, 4);
        s += plat::Format("PLD Image 0 ----------------------------------------------------------\n"
                          "Device Type              : %s\nTime Tag                 : %s\n",
                          "Spartan 3", FormatPldTimeTag(r.pldTimeTags[0]).c_str());
        break;
    }
    }
    return s;
}

} // namespace

// An unknown kind returns before the record is touched. Otherwise the record may be changed, so
// the caller's copy can differ afterwards.
std::string FormatHardwareInfo(HwInfo_T& record, int kind) {
    if (kind < 0 || kind > 2) return {};
    // Must come before Derive, which copies the identity. Otherwise the Vme status lines could
    // name an image for a carrier that is not present.
    if (record.carrierFpgaState == 0) record.carrierImageIdentity = 0;
    const Derived d = Derive(record);
    if (kind == 0) return IdentityHalf(record, d);
    if (kind == 1) return StatusHalf(record, d);
    return IdentityHalf(record, d) + StatusHalf(record, d);
}

// Traced example: 0x57E43CCA holds year 10, month 3, day 15 and 45000 seconds, which split into
// 12:30:00, so the C locale shows "Mar 15 2010, 12:30:00".
std::string FormatPldTimeTag(std::uint32_t tag) {
    const unsigned year = tag & 0x3Fu, month = (tag >> 6) & 0x0Fu, day = (tag >> 10) & 0x1Fu;
    const std::uint32_t seconds = tag >> 15;
    const std::uint32_t hour = seconds / 3600, minute = (seconds % 3600) / 60, second = seconds % 60;
    // The fields can hold more than a date allows: 17 bits of seconds reach 131071, past the 86399
    // of a day, and 6 bits of year reach 2063. A tag of 0 is refused because its month and day are
    // 0.
    if (year + 2000 >= 2038 || month < 1 || month > 12 || day == 0 || hour >= 24) return "Illegal date & time";
    std::tm t{};
    // The tm structure counts years from 1900 and months from 0, so year 10 becomes 110 and March
    // becomes 2.
    t.tm_year = static_cast<int>(year + 100);
    t.tm_mon = static_cast<int>(month - 1);
    t.tm_mday = static_cast<int>(day);
    t.tm_hour = static_cast<int>(hour);
    t.tm_min = static_cast<int>(minute);
    t.tm_sec = static_cast<int>(second);
    // Lets mktime decide whether daylight saving applies. A fixed 0 would make summer times come
    // back from localtime_r an hour later.
    t.tm_isdst = -1;
    const std::time_t value = std::mktime(&t);
    if (value == static_cast<std::time_t>(-1)) return "Illegal date & time";
    std::tm local{};
    localtime_r(&value, &local);
    char text[64];
    // A result of 0 means that the text did not fit, and the buffer must not be used then.
    if (std::strftime(text, sizeof text, "%b %d %Y, %X", &local) == 0) return "Illegal date & time";
    return text;
}

} // namespace app
