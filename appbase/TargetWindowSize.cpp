#include "appbase/TargetWindowSize.h"

namespace app::tables {

namespace {

constexpr TargetWindowSize kTargetSizes[] = {
    {"64", "64K", 65536},       {"128", "128K", 131072}, {"256", "256K", 262144}, {"512", "512K", 524288},
    {"1", "1M", 1048576},       {"2", "2M", 2097152},    {"4", "4M", 4194304},    {"8", "8M", 8388608},
};

// The long text with its last letter (the unit) compared in either case.
bool SameLongText(std::string_view text, std::string_view longText) {
    if (text.size() != longText.size() || text.empty()) return false;
    if (text.substr(0, text.size() - 1) != longText.substr(0, longText.size() - 1)) return false;
    const char a = text.back(), b = longText.back();
    return a == b || (a >= 'a' && a <= 'z' && static_cast<char>(a - 'a' + 'A') == b);
}

} // namespace

std::span<const TargetWindowSize> TargetWindowSizes() { return kTargetSizes; }

std::optional<std::uint32_t> FindTargetWindowSize(std::string_view text) {
    for (const TargetWindowSize& s : kTargetSizes)
        if (text == s.shortText || SameLongText(text, s.longText)) return s.bytes;
    return std::nullopt;
}

} // namespace app::tables
