#pragma once
// Texts of one temperature or voltage reading, as the temperature and
// voltage meter and the trace information show them.

#include <cstdint>
#include <string>

namespace app {

// "Not Connected" when checkConnection is set and nothing is connected;
// "No Probe" for -1; else "%dF / %dC" (35 gives "95F / 35C").
std::string FormatTemperature(std::int8_t celsius, bool checkConnection = false, bool connected = true);
// raw / 1024 as "%.2fV" from 0.1 V on; below that, and for 0xFFFF, "No Power"
// ("Not Connected" when checkConnection is set and nothing is connected).
std::string FormatVoltage(std::uint16_t raw, bool checkConnection = false, bool connected = true);

} // namespace app
