#pragma once
// Lookups in the name files (profile format: sections, key=value lines)
// with the private-profile rules: sections and keys match without regard
// to case, values are trimmed, a value in matching quotes loses them, the
// first section and key of a name win, a missing file, section or key gives
// the default. Each call looks at the file again (size and modification
// time) and parses it anew only when it changed, so an edit shows in the
// next lookup while repeated lookups in a large file stay cheap.

#include <string>
#include <string_view>

namespace pcie {

std::string CachedProfileString(std::string_view section, std::string_view key, std::string_view fallback,
                                const std::string& path);

} // namespace pcie
