// The Window menu's list of open windows.

#include "panes/dialogs/WindowMenu.h"

#include <gtest/gtest.h>

using dialogs::WindowMenuEntries;
using dialogs::WindowMenuEntry;

namespace {

// Makes the titles W1, W2 and so on that the test turns into menu entries. Window n gets the
// command 35000 + n, and 35000 itself belongs to the closing entry.
std::vector<std::string> Titles(int n) {
    std::vector<std::string> t;
    for (int i = 1; i <= n; ++i) t.push_back("W" + std::to_string(i));
    return t;
}

TEST(WindowMenu, NumberedEntriesAndTheListCommand) {
    EXPECT_TRUE(WindowMenuEntries({}, 10).empty()) << "no window: no list";
    // A limit of 0 lists no window but keeps the closing entry.
    EXPECT_EQ(WindowMenuEntries(Titles(2), 0), (std::vector<WindowMenuEntry>{{35000, "&Windows..."}}));
    EXPECT_EQ(WindowMenuEntries(Titles(2), 10),
              (std::vector<WindowMenuEntry>{{35001, "&1 W1"}, {35002, "&2 W2"}, {35000, "&Windows..."}}));
    const std::vector<WindowMenuEntry> twelve = WindowMenuEntries(Titles(12), 30);
    ASSERT_EQ(twelve.size(), 13u);
    EXPECT_EQ(twelve[8], (WindowMenuEntry{35009, "&9 W9"}));
    // The ampersand marks the access key: the tenth window uses the 0 of its number, and the later
    // ones get none.
    EXPECT_EQ(twelve[9], (WindowMenuEntry{35010, "1&0 W10"}));
    EXPECT_EQ(twelve[10], (WindowMenuEntry{35011, "W11"}));
    EXPECT_EQ(twelve[11], (WindowMenuEntry{35012, "W12"}));
    EXPECT_EQ(twelve[12], (WindowMenuEntry{35000, "&Windows..."}));
    // Beyond the count "&Windows..." takes the next window's place.
    EXPECT_EQ(WindowMenuEntries(Titles(5), 3),
              (std::vector<WindowMenuEntry>{{35001, "&1 W1"}, {35002, "&2 W2"}, {35003, "&3 W3"}, {35000, "&Windows..."}}));
    // The limit counts windows only, so the closing entry makes 4 even when no window is left out.
    EXPECT_EQ(WindowMenuEntries(Titles(3), 3).size(), 4u);
}

} // namespace
