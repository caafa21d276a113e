#include "setup/ExternalInputNames.h"

#include <cstdlib>

namespace setup {

std::string ExpandExtFieldName(const std::vector<std::string>& inputNames, const std::string& name)
{
    if (name.rfind("EXT", 0) != 0)
        return name;
    const long n = std::strtol(name.c_str() + 3, nullptr, 10);
    if (n >= 0 && static_cast<unsigned long>(n) < inputNames.size() && !inputNames[static_cast<std::size_t>(n)].empty())
        return inputNames[static_cast<std::size_t>(n)];
    return name;
}

} // namespace setup
