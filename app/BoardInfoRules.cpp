/*
 * Turns a raw board information payload into a record, and the record into status bar texts, a
 * settings section and a menu state. The functions keep no state: the capability flags and the bus
 * type of the record decide the result, and the temperature rule gets its history from the
 * caller's two flags.
 */
#include "app/BoardInfoRules.h"

#include "platform/Text.h"

#include <cstring>

namespace app {

std::optional<HwInfo_T> ReadBoardRecord(const std::uint8_t* payload, std::size_t length) {
    if (!payload || length < kHwInfoSize) return std::nullopt;
    HwInfo_T record;
    // Copied rather than cast, because the payload may not be aligned for the record.
    std::memcpy(&record, payload, kHwInfoSize);
    return record;
}

BusPaneTexts MakeBusPaneTexts(const HwInfo_T& r) {
    BusPaneTexts t;
    const bool simulator = (r.capabilityFlags & kHwCapSimulator) != 0;
    const bool sysCon = (r.capabilityFlags & kHwCapSystemController) != 0;
    t.hostExerciser = IsHostExerciserRecord(r);
    // A period of 0 means no clock and must not reach the rate conversion. Speed and width are
    // filled for all buses first; the cases below clear what their bus does not show.
    if (r.clockPeriodPs == 0) t.speed = "No Clk";
    else FormatRateFromPeriod(t.speed, r.clockPeriodPs, r.busType > 3);
    t.width = (r.capabilityFlags & kHwCapBus64) ? "64" : "32";
    t.mnemonicsSection = AddrMnemonicsSection(r.busType);
    switch (r.busType) {
    case 0:
    case 1: {
        const std::string bus = r.busType == 0 ? "PCI" : "PCI-X";
        if (t.hostExerciser) {
            t.busType = "Host Exerciser";
            t.speed.clear();
            t.width.clear();
        } else {
            t.busType = simulator ? "Simulator " + bus : bus;
        }
        // The prefix goes on last, in front of a simulator or exerciser name, as in "0-Slot
        // Simulator PCI". Product type 5 wins over the system controller flag.
        if (r.productType == 5) t.busType = "0-Slot " + t.busType;
        else if (sysCon) t.busType = "SysCon " + t.busType;
        break;
    }
    case 2:
        t.busType = sysCon && simulator ? "SysCon Simul VME" : sysCon ? "SysCon VME" : simulator ? "Simulator VME" : "VME";
        t.speed.clear();
        t.width.clear();
        break;
    case 4:
        t.busType = simulator ? "Simulator PCIe" : "PCIe";
        t.width.clear();
        break;
    default:
        t.busType = t.hostExerciser ? "Host Exerciser UNDEF" : simulator ? "Simulator UNDEF" : "UNDEF";
        t.width.clear();
        break;
    }
    return t;
}

std::string AddrMnemonicsSection(std::int32_t busType) {
    switch (busType) {
    case 0: return "AdrMnemonicsDlg\\PCI";
    case 1: return "AdrMnemonicsDlg\\PCIX";
    case 2: return "AdrMnemonicsDlg\\VME";
    case 4: return "AdrMnemonicsDlg\\PCIe";
    default: return {};
    }
}

bool IsAddrMnemonicsCommandEnabled(const HwInfo_T& r) {
    if (r.busType == 0) return !IsHostExerciserRecord(r);
    return r.busType == 1 || r.busType == 2 || r.busType == 4;
}

TemperatureAction RateTemperature(int celsius, bool warningGiven, bool stopRequested) {
    // The warning comes first even above the stop limit: at 86 degrees the first call gives Warn,
    // the next, with warningGiven set, RequestBoardInfo, and None follows once stopRequested is
    // set too.
    if (!warningGiven && celsius >= kTemperatureWarning) return TemperatureAction::Warn;
    if (!stopRequested && celsius >= kTemperatureStop) return TemperatureAction::RequestBoardInfo;
    return TemperatureAction::None;
}

} // namespace app
