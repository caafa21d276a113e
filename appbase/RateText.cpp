#include "appbase/RateText.h"

#include "platform/Text.h"

namespace app {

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

} // namespace app
