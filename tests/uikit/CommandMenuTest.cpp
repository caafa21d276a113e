// A view's command menu: its items in order with their ids, separators where
// an item has no text, and a chosen item's id handed to the view.

#include "uikit/CommandMenu.h"

#include <gtest/gtest.h>

#include <QAction>

#include <vector>

namespace {

TEST(CommandMenu, ItemsInOrderSeparatorsAndTheChosenId)
{
    QMenu menu;
    std::vector<unsigned> ran;
    uikit::AddCommandMenuItems(menu, {{7, "&Seven"}, {0, nullptr}, {9, "N&ine"}},
                               [&](unsigned id) { ran.push_back(id); });
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "&Seven");
    EXPECT_EQ(actions[0]->data().toUInt(), 7u);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "N&ine");
    actions[2]->trigger();
    actions[0]->trigger();
    EXPECT_EQ(ran, (std::vector<unsigned>{9, 7}));
}

} // namespace
