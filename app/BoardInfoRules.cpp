#include "app/BoardInfoRules.h"

#include "platform/Text.h"

#include <cstring>

namespace app {

std::optional<HwInfo_T> ReadBoardRecord(const std::uint8_t* payload, std::size_t length) {
    if (!payload || length < kHwInfoSize) return std::nullopt;
    HwInfo_T record;
    std::memcpy(&record, payload, kHwInfoSize);
    return record;
}

std::string& FormatRateFromPeriod(std::string& out, std::uint32_t periodPs, bool serial) {
    double r = periodPs ? 1000000.0 / static_cast<double>(periodPs) : 0.0;
    if (serial) r *= 10;
    const char* unit = serial ? "Bit/s" : "Hz";
    if (r < 0.001) out = plat::Format("%.0f%s", r * 1000000, unit);
    else if (r < 0.01) out = plat::Format("%.2fK%s", r * 1000, unit);
    else if (r < 0.1) out = plat::Format("%.1fK%s", r * 1000, unit);
    else if (r < 1) out = plat::Format("%.0fK%s", r * 1000, unit);
    else if (r < 10) out = plat::Format("%.2fM%s", r, unit);
    else if (r < 100) out = plat::Format("%.1fM%s", r, unit);
    else if (r < 1000) out = plat::Format("%.0fM%s", r, unit);
    else if (r < 10000) out = plat::Format("%.2fG%s", r / 1000, unit);
    else out = plat::Format("%.1fG%s", r / 1000, unit);
    return out;
}

BusPaneTexts MakeBusPaneTexts(const HwInfo_T& r) {
    BusPaneTexts t;
    const bool simulator = (r.capabilityFlags & kHwCapSimulator) != 0;
    const bool sysCon = (r.capabilityFlags & kHwCapSystemController) != 0;
    t.hostExerciser = IsHostExerciserRecord(r);
    if (r.clockPeriodPs == 0) t.speed = "No Clk";
    else FormatRateFromPeriod(t.speed, r.clockPeriodPs, r.busType > 3);
    t.width = (r.capabilityFlags & kHwCapBus64) ? "64" : "32";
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
        if (r.productType == 5) t.busType = "0-Slot " + t.busType;
        else if (sysCon) t.busType = "SysCon " + t.busType;
        t.mnemonicsSection = r.busType == 0 ? "AdrMnemonicsDlg\\PCI" : "AdrMnemonicsDlg\\PCIX";
        break;
    }
    case 2:
        t.busType = sysCon && simulator ? "SysCon Simul VME" : sysCon ? "SysCon VME" : simulator ? "Simulator VME" : "VME";
        t.speed.clear();
        t.width.clear();
        t.mnemonicsSection = "AdrMnemonicsDlg\\VME";
        break;
    case 4:
        t.busType = simulator ? "Simulator PCIe" : "PCIe";
        t.width.clear();
        t.mnemonicsSection = "AdrMnemonicsDlg\\PCIe";
        break;
    default:
        t.busType = t.hostExerciser ? "Host Exerciser UNDEF" : simulator ? "Simulator UNDEF" : "UNDEF";
        t.width.clear();
        break;
    }
    return t;
}

TemperatureAction RateTemperature(int celsius, bool warningGiven, bool stopRequested) {
    if (!warningGiven && celsius >= kTemperatureWarning) return TemperatureAction::Warn;
    if (!stopRequested && celsius >= kTemperatureStop) return TemperatureAction::RequestBoardInfo;
    return TemperatureAction::None;
}

} // namespace app
