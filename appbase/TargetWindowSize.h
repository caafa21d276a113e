#pragma once
// The sizes of the host exerciser's target window: the user writes one of
// 64, 128, 256, 512 (kilobytes) or 1, 2, 4, 8 (megabytes), alone or with K or
// M behind the number. Shared by the exerciser's command language and the
// program's target pages. Read-only; any thread may read it.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace app::tables {

// Either text of a record gives its size; the unit letter of the long text
// may be written in either case.
struct TargetWindowSize {
    std::string_view shortText;
    std::string_view longText;
    std::uint32_t bytes;
};
std::span<const TargetWindowSize> TargetWindowSizes();
std::optional<std::uint32_t> FindTargetWindowSize(std::string_view text);
inline constexpr std::string_view kIllegalSizeParameter = "Illegal size parameter.";

} // namespace app::tables
