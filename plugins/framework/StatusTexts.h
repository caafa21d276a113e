#pragma once
// Four-character renderings of the front-panel status words and the clock
// texts of the scrolling text.

#include <cstdint>
#include <string>

namespace sim {

// Voltage in 1/1024 V: "3V30", "12V0"; "Unkn" from 102400 on.
std::string RenderVoltage(std::uint32_t v);
// Temperature in degrees Celsius: " 25C" / " 77F"; "Unkn" from 127 on.
std::string RenderCelsius(int t);
std::string RenderFahrenheit(int t);

struct ClockTexts {
    std::string shortText;   // four characters: "33M3"; "NOCL" without a clock
    std::string longText;    // "33.3MHz"; "No Clock"
};
// From a clock period in picoseconds (0: no clock).
ClockTexts RenderClock(std::uint32_t periodPs);

std::string RenderBus(std::uint32_t busMode);   // " PCI", "PCIX", " VME", "PCIe", "Unkn"
std::string RenderLinkWidth(std::uint32_t width);

} // namespace sim
