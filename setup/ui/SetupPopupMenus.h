#pragma once
// The context menus of the analyzer setup window's panes (the events pane
// and the two sequencer editors), made from the pop-ups of the window's
// menu resource: each item asks the pane whether its command is enabled
// (and checked) when the menu is made and runs the command through the
// pane when chosen. A test hook receives a menu
// instead of its being run, so that it can be inspected and triggered.

#include <QPoint>

#include <functional>
#include <string_view>

class QMenu;
class QWidget;

namespace setupui {

struct PopupCommands {
    std::function<bool(unsigned id)> enabled;
    // -1 for an item that cannot be checked, else 0 or 1.
    std::function<int(unsigned id)> checked;
    std::function<void(unsigned id)> run;
};

// The named pop-up of menu resource 179 ("PopupEvent", "PopupSequencer",
// "PopupSequencerDiagram"); an empty menu for an unknown name.
QMenu* CreateSetupPopup(std::string_view name, QWidget* parent, const PopupCommands& commands);

// Runs the menu at a screen point, or hands it to the hook when one is set.
void RunSetupPopup(QMenu& menu, QPoint global);
// Runs a menu of CreateSetupPopup and deletes it. False when one of its
// commands closed the menu's parent (Delete Sequencer closes the
// sequencer's views), and the menu with it: the caller is gone then too.
bool RunOwnedSetupPopup(QMenu* menu, QPoint global);
using SetupPopupHook = std::function<void(QMenu& menu)>;
void SetSetupPopupHook(SetupPopupHook hook);

} // namespace setupui
