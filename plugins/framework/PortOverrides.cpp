#include "plugins/framework/PortOverrides.h"

#include <cerrno>
#include <cstdlib>

namespace sim {

std::uint16_t PortFromEnvironment(const char* variable, std::uint16_t fallback)
{
    const char* text = std::getenv(variable);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 1 || value > 65535)
        return fallback;
    return static_cast<std::uint16_t>(value);
}

} // namespace sim
