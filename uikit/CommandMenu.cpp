/*
 * Turns a list of id and text pairs into menu actions that report to one callback.
 */
#include "uikit/CommandMenu.h"

#include <QAction>

namespace uikit {

void AddCommandMenuItems(QMenu& menu, std::initializer_list<CommandMenuItem> items,
                         const std::function<void(unsigned id)>& run)
{
    for (const CommandMenuItem& item : items) {
        if (!item.text) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromLatin1(item.text));
        action->setData(item.id);
        // Captures by value, since the action can fire after the caller's list and function are
        // gone.
        QObject::connect(action, &QAction::triggered, &menu, [run, id = item.id] { run(id); });
    }
}

} // namespace uikit
