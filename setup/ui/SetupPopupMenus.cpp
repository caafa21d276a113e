/*
 * Builds context menus from the menu resource and runs them. Creation walks the matching pop-up
 * recursively and asks the callbacks for each command's state once, so a menu shows the state at
 * its creation. Running goes to a process-wide hook when one is set, otherwise to a blocking exec.
 */
#include "setup/ui/SetupPopupMenus.h"

#include "resources/MenuResources.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace setupui {

namespace {

SetupPopupHook& HookRef()
{
    static SetupPopupHook hook;
    return hook;
}

void AddItems(QMenu* menu, std::span<const res::MenuItem> items, const PopupCommands& commands)
{
    for (const res::MenuItem& item : items) {
        const QString text = QString::fromUtf8(item.text.data(), static_cast<int>(item.text.size()));
        if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (item.IsPopup()) {
            AddItems(menu->addMenu(text), item.children, commands);
        } else {
            QAction* action = menu->addAction(text);
            const unsigned id = item.id;
            action->setData(id);
            action->setEnabled(commands.enabled && commands.enabled(id));
            const int check = commands.checked ? commands.checked(id) : -1;
            action->setCheckable(check >= 0);
            action->setChecked(check > 0);
            // Copied into the lambda because the caller's PopupCommands may be gone by the time
            // the item is chosen.
            const auto run = commands.run;
            QObject::connect(action, &QAction::triggered, menu, [run, id] {
                if (run)
                    run(id);
            });
        }
    }
}

} // namespace

QMenu* CreateSetupPopup(std::string_view name, QWidget* parent, const PopupCommands& commands)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
    for (const res::MenuItem& popup : res::ContextMenu(res::IDR_SETUP_CONTEXT_MENU))
        if (popup.text == name)
            AddItems(menu, popup.children, commands);
    return menu;
}

void RunSetupPopup(QMenu& menu, QPoint global)
{
    if (HookRef()) {
        HookRef()(menu);
        return;
    }
    menu.exec(global);
}

bool RunOwnedSetupPopup(QMenu* menu, QPoint global)
{
    // Taken before the menu runs, since a command may delete both objects; the pointers then turn
    // null. A menu without a parent also gives false.
    const QPointer<QWidget> owner(menu->parentWidget());
    const QPointer<QMenu> guard(menu);
    RunSetupPopup(*menu, global);
    const bool ownerLives = !owner.isNull();
    // Deletes nothing when the menu already went with its parent.
    delete guard.data();
    return ownerLives;
}

void SetSetupPopupHook(SetupPopupHook hook) { HookRef() = std::move(hook); }

} // namespace setupui
