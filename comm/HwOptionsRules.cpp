/*
 * Translates between raw hardware-options data and the choices a settings sheet shows, and works
 * out which messages a change needs. The network record enters through ReadHwOptions, is decoded
 * by ReadNetwork, compared with the edited page by NetworkChanged and written back by ApplyNetwork
 * onto a copy of the received bytes. Carrier settings take a second path: ReadCarrierChoices
 * decodes the board registers, and PlanExerciserSteps turns the difference between two such
 * snapshots into ordered messages. The functions keep no state and send nothing themselves;
 * callers get values, message lists and flags.
 */
#include "comm/HwOptionsRules.h"

#include "comm/DeviceCommands.h"
#include "comm/HwInfo.h"

#include <cstring>

namespace hwoptions {
namespace {

// Offsets in the network record.
constexpr std::size_t kAddressing = 0, kAddress = 4, kReserved8 = 8, kMask = 12, kReserved16 = 16,
                      kGateway = 20, kReserved24 = 24, kFlags = 28, kPort = 32, kMac = 36, kDhcpServer = 44,
                      kLeasedAddress = 52, kLeasedMask = 60, kLeasedGateway = 68;
constexpr std::uint32_t kApipa = 1u << 0;

// Builds the word byte by byte, low byte first, so the result depends neither on the host's byte
// order nor on alignment. The offset is not checked: at + 3 must stay inside the 76 bytes.
std::uint32_t Le(const HwOptions& r, std::size_t at) {
    return static_cast<std::uint32_t>(r.bytes[at]) | static_cast<std::uint32_t>(r.bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(r.bytes[at + 2]) << 16 | static_cast<std::uint32_t>(r.bytes[at + 3]) << 24;
}
void PutLe(HwOptions& r, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) r.bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// The port is the field stored high byte first: bytes 00 00 1F 90 read as 8080.
std::uint32_t Be(const HwOptions& r, std::size_t at) {
    return static_cast<std::uint32_t>(r.bytes[at]) << 24 | static_cast<std::uint32_t>(r.bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(r.bytes[at + 2]) << 8 | static_cast<std::uint32_t>(r.bytes[at + 3]);
}
void PutBe(HwOptions& r, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) r.bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
}
Ipv4 Ip(const HwOptions& r, std::size_t at) { return {r.bytes[at], r.bytes[at + 1], r.bytes[at + 2], r.bytes[at + 3]}; }
void PutIp(HwOptions& r, std::size_t at, const Ipv4& ip) { std::memcpy(&r.bytes[at], ip.data(), ip.size()); }

void PutWords(std::vector<std::uint8_t>& out, std::initializer_list<std::uint32_t> words) {
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
}

// Flag bits by list index: bit 1, bits 2 and 3 together, bit 2, bit 3, and no bit. LinkSpeedIndex
// searches this same table, so both directions change together.
constexpr std::uint32_t kSpeedTable[5] = {2, 12, 4, 8, 0};

}  // namespace

std::optional<HwOptions> ReadHwOptions(const std::uint8_t* payload, std::size_t length) {
    if (!payload || length != kHwOptionsSize) return std::nullopt;
    HwOptions r;
    std::memcpy(r.bytes.data(), payload, kHwOptionsSize);
    return r;
}

std::uint32_t LinkSpeedBits(int index) { return index >= 0 && index < 5 ? kSpeedTable[index] : 0; }

int LinkSpeedIndex(std::uint32_t flags) {
    // Bit 1 is tested first because the search below looks at bits 2 and 3 only: flags 0x0E give
    // index 0, while 0x0D gives 0x0C and so index 1.
    if (flags & 2u) return 0;
    const std::uint32_t bits = flags & 0x0Cu;
    for (int i = 1; i < 5; ++i)
        if (kSpeedTable[i] == bits) return i;
    return 4;
}

Network ReadNetwork(const HwOptions& r) {
    Network n;
    // Any non-zero word reads as static, but ApplyNetwork writes exactly 1 for it.
    n.staticAddressing = Le(r, kAddressing) != 0;
    n.address = Ip(r, kAddress);
    n.mask = Ip(r, kMask);
    n.gateway = Ip(r, kGateway);
    const std::uint32_t flags = Le(r, kFlags);
    n.apipa = (flags & kApipa) != 0;
    n.linkSpeed = LinkSpeedIndex(flags);
    n.port = Be(r, kPort);
    std::memcpy(n.mac.data(), &r.bytes[kMac], n.mac.size());
    n.dhcpServer = Ip(r, kDhcpServer);
    n.leasedAddress = Ip(r, kLeasedAddress);
    n.leasedMask = Ip(r, kLeasedMask);
    n.leasedGateway = Ip(r, kLeasedGateway);
    return n;
}

// Builds the whole word from bits 0 to 3, so higher bits of a received word are not carried over.
// APIPA with list index 3 gives 1 | 8 = 9.
std::uint32_t NetworkFlags(const Network& page) { return (page.apipa ? kApipa : 0u) | LinkSpeedBits(page.linkSpeed); }

bool NetworkChanged(const HwOptions& r, const Network& page) {
    const std::uint32_t addressing = Le(r, kAddressing);
    // Compares with the raw words rather than a decoded page, so a value that ApplyNetwork would
    // normalise also counts as a change: an addressing word of 2, or flags 0x06, which decode to
    // index 0 and encode again as 0x02. The MAC, DHCP server and leased values take no part.
    return (page.staticAddressing ? 1u : 0u) != addressing || NetworkFlags(page) != Le(r, kFlags) ||
           page.address != Ip(r, kAddress) || page.mask != Ip(r, kMask) || page.gateway != Ip(r, kGateway) ||
           page.port != Be(r, kPort) || Le(r, kReserved8) != 0 || Le(r, kReserved16) != 0 ||
           Le(r, kReserved24) != 0;
}

HwOptions ApplyNetwork(const HwOptions& received, const Network& page) {
    // Starting from a copy keeps the MAC, the DHCP and leased fields and the uninterpreted bytes.
    // After the writes below, NetworkChanged on the result with the same page returns false.
    HwOptions r = received;
    PutLe(r, kAddressing, page.staticAddressing ? 1u : 0u);
    PutIp(r, kAddress, page.address);
    PutIp(r, kMask, page.mask);
    PutIp(r, kGateway, page.gateway);
    PutLe(r, kFlags, NetworkFlags(page));
    PutBe(r, kPort, page.port);
    PutLe(r, kReserved8, 0);
    PutLe(r, kReserved16, 0);
    PutLe(r, kReserved24, 0);
    return r;
}

std::string IpChangedText(bool overIp) {
    std::string text = "You have changed the IP settings and the Halvarex will be reset to enable the new settings.\n";
    if (overIp) text += "Quorbit will be disconnnected from current connection!\n";
    text += "Select Ok to continue, or Cancel to exit without changing the settings";
    return text;
}

std::vector<Page> PagesFor(std::int32_t product, std::uint32_t flags) {
    const bool host = (flags & kHwCapHostExerciser) != 0;
    std::vector<Page> pages;
    if (!host) {
        if (product == kProductPci || product == kProductPmc) pages.push_back(Page::Carrier);
        else if (product == kProductCompactPci) pages.push_back(Page::CarrierCPci);
        else if (product == kProductPciZeroSlot) {
            pages.push_back(Page::NullSlot);
            pages.push_back(Page::HostNullSlot);
        }
    }
    // Relies on the numeric order of the product codes: each code from kProductXmc upwards gets
    // the link page, with or without the host exerciser.
    if (product >= kProductXmc) pages.push_back(Page::Link);
    if (!host) pages.push_back(Page::Trigger);
    pages.push_back(Page::Network);
    if (!host && product != kProductPmc && product != 4) pages.push_back(Page::Led);
    return pages;
}

int FunctionIndex(std::uint8_t nv) {
    if (nv & 0x20u) return 0;
    // Bits 6 and 7 are masked off because ReadCarrierChoices reads them as a bus mode. For example
    // 0x50 becomes 0x10 and gives 1, and 0xC5 becomes 5 and gives 2.
    switch (nv & 0x3Fu) {
    case 0x10: return 1;
    case 5: return 2;
    case 4: return 3;
    default: return -1;
    }
}

bool AutoAndPciOnlyEnabled(std::uint32_t period) { return period == 0 || period > 9799; }

bool BusModeEnabled(int function, int busIndex) {
    if (function == 1) return busIndex < 2;   // PCI only: no PCI-X modes
    if (function == 2) return busIndex >= 2;  // E2: no PCI modes
    return true;
}

// Moves the selection to the nearest mode that BusModeEnabled allows: index 3 becomes 1 for PCI
// only, and index 0 becomes 2 for E2. An index of -1 stays -1, so no button gets selected by this.
int BusModeAfterFunction(int function, int busIndex) {
    if (function == 1 && busIndex >= 2) return 1;
    if (function == 2 && busIndex >= 0 && busIndex < 2) return 2;
    return busIndex;
}

// With mask 0x2080, bus 1 leaves 0x0080, bus 2 leaves 0 and bus 4 leaves 0x2000.
std::uint32_t LedMaskForBus(std::uint32_t mask, std::int32_t bus) {
    if (bus > 1) mask &= ~(1u << 7);
    if (bus < 4) mask &= ~(1u << 13);
    return mask;
}

std::vector<OutMessage> BoardDisplaySettings(const DisplaySettings& s) {
    std::vector<OutMessage> out;
    if (s.capabilityFlags & kHwCapHostExerciser) return out;
    // A link width of 0 leaves the link message out; the trigger and LED messages below still go.
    if (s.product >= kProductXmc && s.link.linkWidth != 0) {
        OutMessage m{HOST_CMD_CONTROL_43, {}};
        PutWords(m.payload, {s.link.options, s.link.linkWidth, s.link.upstreamPolarity, s.link.downstreamPolarity});
        out.push_back(std::move(m));
    }
    OutMessage trigger{HOST_CMD_ANALYZER_103, {}};
    PutWords(trigger.payload, {s.triggerSource, s.triggerPolarity});
    out.push_back(std::move(trigger));
    OutMessage led{HOST_CMD_CONTROL_33, {}};
    PutWords(led.payload, {LedMaskForBus(s.ledMask, s.busType)});
    out.push_back(std::move(led));
    return out;
}

CarrierChoices ReadCarrierChoices(const HwInfo_T& r) {
    CarrierChoices c;
    const std::uint32_t flags = r.capabilityFlags;
    c.function = FunctionIndex(r.carrierNvRegister);
    c.e2Enabled = r.busType == 1;
    c.lowFrequency = (flags & kHwCapLowFrequencyImage) != 0;
    const std::uint8_t third = r.thirdNvRegister;
    // The third register packs several choices. As an example, 0x4E holds bus code 2 in bits 5 to
    // 7, frequency 3 in bits 2 to 4, bit 1 set for the automatic clock, and bit 0 clear for the
    // bridge.
    const int thirdBus = (third >> 5) & 7;
    if (r.productType == kProductCompactPci || r.productType == kProductPciZeroSlot) {
        c.autoAndPciOnlyEnabled = AutoAndPciOnlyEnabled(r.clockPeriodPs);
        c.clockMode = (third & 2u) ? 0 : 1;
        c.frequency = (third >> 2) & 7;
        if (r.productType == kProductCompactPci) {
            // Code 7 has no button index of its own and shares index 4 with code 4.
            c.busMode = thirdBus == 7 ? 4 : thirdBus;
            c.clockGroupEnabled = (flags & kHwCapSystemController) != 0;
        } else {
            // Folds eight register codes onto the button indexes: 2 and 3 both show index 2, 6 and
            // 7 both show index 3, and the rest keep their number.
            static constexpr int kTestBus[8] = {0, 1, 2, 2, 4, 5, 3, 3};
            c.busMode = kTestBus[thirdBus];
            c.lowFrequency = false;   // the 0-slot pages have no low frequency check
            c.bridge = (third & 1u) != 0;
            c.hostBusMode = (r.carrierNvRegister >> 6) & 3;
        }
    } else {
        // Here the carrier register's top two bits are the board's own bus mode; on the 0-slot
        // product the same bits are the host bus mode. The clock members keep their defaults.
        c.busMode = (r.carrierNvRegister >> 6) & 3;
        c.functionsEnabled = (flags & kHwCapNoExerciser) == 0;
    }
    return c;
}

namespace {
// Button index and message code differ at one point: index 3 goes out as 4, except for CompactPCI,
// where indexes go out unchanged.
std::uint32_t BusCode(std::int32_t product, int index) {
    if (product != kProductCompactPci && index == 3) return 4;
    return static_cast<std::uint32_t>(index);
}
OutMessage Words(std::uint16_t command, std::initializer_list<std::uint32_t> words) {
    OutMessage m{command, {}};
    PutWords(m.payload, words);
    return m;
}
}  // namespace

ExerciserSteps PlanExerciserSteps(const HwInfo_T& r, const CarrierChoices& shown, const CarrierChoices& chosen,
                                  bool halted) {
    // Each step compares shown with chosen, so equal snapshots produce no message and no box. A
    // refused function change does not stop the bus, clock and bridge messages that follow.
    ExerciserSteps steps;
    const std::int32_t product = r.productType;
    if (chosen.function != shown.function) {
        if (halted) steps.messages.push_back(Words(HOST_CMD_CONTROL_28, {static_cast<std::uint32_t>(chosen.function)}));
        else steps.haltedError = true;
    }
    // One message carries both modes, so a change in either sends both. Products other than the
    // 0-slot one send 0 for the host part.
    if (chosen.busMode != shown.busMode || chosen.hostBusMode != shown.hostBusMode) {
        const std::uint32_t host = product == kProductPciZeroSlot ? BusCode(product, chosen.hostBusMode) : 0u;
        steps.messages.push_back(Words(HOST_CMD_CONTROL_30, {BusCode(product, chosen.busMode), host}));
    }
    if (product == kProductCompactPci || product == kProductPciZeroSlot) {
        // A frequency change counts only in manual mode: moving from 2 to 4 while the clock stays
        // automatic sends nothing.
        if (chosen.clockMode != shown.clockMode || (chosen.clockMode == 1 && chosen.frequency != shown.frequency))
            steps.messages.push_back(Words(HOST_CMD_CONTROL_34, {chosen.clockMode == 0 ? 1u : 0u,
                                                                  static_cast<std::uint32_t>(chosen.frequency)}));
    }
    if (product == kProductPciZeroSlot && chosen.bridge != shown.bridge)
        steps.messages.push_back(Words(HOST_CMD_CONTROL_35, {chosen.bridge ? 1u : 0u, 0u, 0u, 0u}));
    // Taken from the record and not from shown, because ReadCarrierChoices forces lowFrequency to
    // false for the 0-slot product.
    steps.lowFrequencyBefore = (r.capabilityFlags & kHwCapLowFrequencyImage) != 0;
    if (chosen.lowFrequency != shown.lowFrequency) {
        if (halted) steps.lowFrequency = LowFrequencyStep::Ask;
        else if (!steps.haltedError) steps.lowFrequency = LowFrequencyStep::HaltedError;
    }
    return steps;
}

int PendingVariant(bool reloadRequested, bool lowFrequencyBefore) {
    if (!reloadRequested) return 0;
    return lowFrequencyBefore ? 1 : 2;
}

}  // namespace hwoptions
