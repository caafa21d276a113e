#pragma once
// The rate text of a clock period, shared by the status bar's bus panes and
// the trace information.

#include <cstdint>
#include <string>

namespace app {

// A clock period in picoseconds as a frequency ("Hz") or, with serial set,
// a bit rate ("Bit/s", ten bits a period). period must not be 0.
std::string& FormatRateFromPeriod(std::string& out, std::uint32_t periodPs, bool serial);

} // namespace app
