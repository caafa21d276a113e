#pragma once
// A context menu of a view's own commands: one action per item, its command
// id in the action's data, handed to run when chosen; an item without text
// is a separator.

#include <QMenu>

#include <functional>
#include <initializer_list>

namespace uikit {

struct CommandMenuItem {
    unsigned id = 0;
    const char* text = nullptr;   // null: a separator
};

void AddCommandMenuItems(QMenu& menu, std::initializer_list<CommandMenuItem> items,
                         const std::function<void(unsigned id)>& run);

} // namespace uikit
