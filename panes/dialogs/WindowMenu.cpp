#include "panes/dialogs/WindowMenu.h"

namespace dialogs {

std::vector<WindowMenuEntry> WindowMenuEntries(const std::vector<std::string>& titles, int recentWindows) {
    std::vector<WindowMenuEntry> entries;
    for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
        if (i == recentWindows) {
            entries.push_back({kWindowListCommand, "&Windows..."});
            return entries;
        }
        const std::string prefix = i < 9 ? "&" + std::to_string(i + 1) + " " : i == 9 ? "1&0 " : "";
        entries.push_back({kFirstWindowCommand + i, prefix + titles[static_cast<std::size_t>(i)]});
    }
    if (!entries.empty()) entries.push_back({kWindowListCommand, "&Windows..."});
    return entries;
}

} // namespace dialogs
