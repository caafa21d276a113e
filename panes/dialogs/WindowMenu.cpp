/*
 * Builds the menu's window list from the titles, numbering the commands upwards from
 * kFirstWindowCommand, so that a command less that base is the index of its title.
 */
#include "panes/dialogs/WindowMenu.h"

namespace dialogs {

std::vector<WindowMenuEntry> WindowMenuEntries(const std::vector<std::string>& titles, int recentWindows) {
    std::vector<WindowMenuEntry> entries;
    for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
        // With three titles and a count of 2, the result is two windows and "&Windows...". A
        // negative count never matches, so every title is listed.
        if (i == recentWindows) {
            entries.push_back({kWindowListCommand, "&Windows..."});
            return entries;
        }
        std::string caption;
        if (i < 9) {
            caption += '&';
            caption += std::to_string(i + 1);
            caption += ' ';
        } else if (i == 9) {
            caption = "1&0 ";
        }
        caption += titles[static_cast<std::size_t>(i)];
        entries.push_back({kFirstWindowCommand + i, std::move(caption)});
    }
    if (!entries.empty()) entries.push_back({kWindowListCommand, "&Windows..."});
    return entries;
}

} // namespace dialogs
