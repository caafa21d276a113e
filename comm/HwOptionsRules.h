#pragma once
// The rules of the hardware options sheet without widgets: the network record
// (HOST_CMD_HW_OPTIONS reply, HOST_CMD_SET_HW_OPTIONS payload) read and
// written with its unknown bytes kept, the link speed list, the pages a
// product gets, the exerciser function and bus mode rules, the LED mask and
// the board display settings the host sends.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct HwInfo_T;

namespace hwoptions {

inline constexpr std::size_t kHwOptionsSize = 76;
inline constexpr std::size_t kLinkSettingsSize = 16;

// The 76 bytes as received; every byte the host does not interpret is kept.
struct HwOptions {
    std::array<std::uint8_t, kHwOptionsSize> bytes{};
};

// Null unless the payload is exactly 76 bytes.
std::optional<HwOptions> ReadHwOptions(const std::uint8_t* payload, std::size_t length);

using Ipv4 = std::array<std::uint8_t, 4>;   // first octet first

// What the network page shows and edits.
struct Network {
    bool staticAddressing = false;
    Ipv4 address{}, mask{}, gateway{};
    bool apipa = false;
    int linkSpeed = 0;              // list index 0-4
    std::uint32_t port = 0;         // host order
    std::array<std::uint8_t, 6> mac{};
    Ipv4 dhcpServer{}, leasedAddress{}, leasedMask{}, leasedGateway{};
};

Network ReadNetwork(const HwOptions& record);
std::uint32_t LinkSpeedBits(int index);          // bits 1-3 of the flags; index outside 0-4: 0
int LinkSpeedIndex(std::uint32_t flags);         // bit 1 wins over bits 2 and 3
std::uint32_t NetworkFlags(const Network& page); // APIPA and link speed
// Whether OK with this page changes the network settings (a non-zero
// reserved word at 8, 16 or 24 counts as a change).
bool NetworkChanged(const HwOptions& received, const Network& page);
// The record to send: the six fields written, the reserved words zeroed,
// every other byte as received.
HwOptions ApplyNetwork(const HwOptions& received, const Network& page);
// The warning shown before the network settings are changed.
inline constexpr const char* kIpChangedCaption = "IP settings changed";
std::string IpChangedText(bool overIp);

// Pages, in the order the sheet adds them.
enum class Page { Carrier, CarrierCPci, NullSlot, HostNullSlot, Link, Trigger, Network, Led };
std::vector<Page> PagesFor(std::int32_t product, std::uint32_t capabilityFlags);

// Exerciser function index from the carrier NV register: 0 automatic,
// 1 PCI only, 2 E2, 3 none, -1 no button.
int FunctionIndex(std::uint8_t carrierNv);
// The automatic and PCI-only buttons are disabled for a clock period in 1-9799 ps.
bool AutoAndPciOnlyEnabled(std::uint32_t clockPeriodPs);
// Bus mode buttons (index 0 PCI 33, 1 PCI 66, 2.. PCI-X) enabled for a function.
bool BusModeEnabled(int function, int busIndex);
// The bus mode selection after choosing a function.
int BusModeAfterFunction(int function, int busIndex);

// The LED mask as sent for a bus type: bit 7 only up to bus 1, bit 13 only on 4.
std::uint32_t LedMaskForBus(std::uint32_t mask, std::int32_t busType);

struct LinkSettings {
    std::uint32_t options = 0, linkWidth = 0, upstreamPolarity = 0, downstreamPolarity = 0;
    bool operator==(const LinkSettings&) const = default;
};

struct OutMessage {
    std::uint16_t command;
    std::vector<std::uint8_t> payload;
};

struct DisplaySettings {
    std::int32_t product = 0;
    std::uint32_t capabilityFlags = 0;
    std::int32_t busType = 0;
    LinkSettings link;
    std::uint32_t triggerSource = 0, triggerPolarity = 0;
    std::uint32_t ledMask = 0;
};
// The board display settings in sending order (none for the host exerciser).
std::vector<OutMessage> BoardDisplaySettings(const DisplaySettings& s);

// What the carrier-type pages (carrier, cPCI, 0-slot with its host bus page)
// show and hold, read from the board record. Radio members are button
// indexes in template order, -1 for none.
struct CarrierChoices {
    int function = -1;              // 0 automatic, 1 PCI only, 2 E2, 3 none
    int busMode = -1;               // bus mode (0-slot: test bus mode) index
    bool lowFrequency = false;
    int clockMode = 0;              // 0 automatic, 1 manual
    int frequency = -1;             // 0 25 MHz .. 5 133 MHz
    bool bridge = false;            // 0-slot: prevent the bridge from being configured
    int hostBusMode = -1;           // 0-slot host bus page
    // Enabling read with the choices.
    bool autoAndPciOnlyEnabled = true;
    bool e2Enabled = true;
    bool functionsEnabled = true;   // false: every function button off and the PH5 note shown
    bool clockGroupEnabled = true;
    bool operator==(const CarrierChoices&) const = default;
};
CarrierChoices ReadCarrierChoices(const HwInfo_T& record);
inline constexpr const char* kPh5Note =
    "NOTE: All items disabled to avoid conflict on GNT# and REQ# when top-spacer pinheader PH5 is in position Primary.";

// Steps 5 to 9 of OK: the exerciser function (28), bus mode (30), clock (34)
// and bridge (35) messages in sending order, and the boxes to show. shown is
// what the pages showed at opening, chosen what they hold after the sheet ran
// (the same for products whose page is not shown). halted: every module halted.
enum class LowFrequencyStep { None, Ask, HaltedError };
struct ExerciserSteps {
    std::vector<OutMessage> messages;
    bool haltedError = false;       // the function change was refused
    LowFrequencyStep lowFrequency = LowFrequencyStep::None;
    bool lowFrequencyBefore = false;
};
ExerciserSteps PlanExerciserSteps(const HwInfo_T& record, const CarrierChoices& shown, const CarrierChoices& chosen,
                                  bool halted);
inline constexpr const char* kOptionsCaption = "Hardware Options";
inline constexpr const char* kHaltedText = "All 'modules' must be halted to change exerciser functionality!";
inline constexpr const char* kLowFrequencyCaption = "Hardware Options Warning";
inline constexpr const char* kLowFrequencyText =
    "Changing the 'Low Frequency' setting requires reload of the exerciser firmware.\n"
    "All existing data in the Halvarex will be lost. Do you want to continue?";
// The pending exerciser firmware variant after OK: 0 no reload, 2 to the
// low-frequency image (it was off), 1 back to the normal one.
int PendingVariant(bool reloadRequested, bool lowFrequencyBefore);

}  // namespace hwoptions
