#pragma once
// The numbered list of open windows at the end of the Window menu.

#include <string>
#include <vector>

namespace dialogs {

constexpr int kWindowListCommand = 35000;     // "&Windows..."
constexpr int kFirstWindowCommand = 35001;    // the first listed window

struct WindowMenuEntry {
    int id;
    std::string text;
    bool operator==(const WindowMenuEntry&) const = default;
};

// The entries for the visible windows' titles (in z-order) when the menu
// lists at most recentWindows of them: "&1 " to "&9 ", "1&0 ", then no
// mnemonic; "&Windows..." ends a list that has any entry, and takes the
// place of the first window beyond the count.
std::vector<WindowMenuEntry> WindowMenuEntries(const std::vector<std::string>& titles, int recentWindows);

} // namespace dialogs
