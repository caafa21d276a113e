#include "app/TempVoltText.h"

#include "platform/Text.h"

namespace app {

std::string FormatTemperature(std::int8_t celsius, bool checkConnection, bool connected) {
    if (checkConnection && !connected) return "Not Connected";
    if (celsius == -1) return "No Probe";
    const int c = celsius;
    const int f = (c * 9 + 2) / 5 + 32;   // integer division truncates toward zero
    return plat::Format("%dF / %dC", f, c);
}

std::string FormatVoltage(std::uint16_t raw, bool checkConnection, bool connected) {
    if (raw != 0xFFFF) {
        const double volts = raw / 1024.0;
        if (volts >= 0.1) return plat::Format("%.2fV", volts);
    }
    return checkConnection && !connected ? "Not Connected" : "No Power";
}

} // namespace app
