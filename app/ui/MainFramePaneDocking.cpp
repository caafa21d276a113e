// The docking commands of the panes' context menus: a pane names itself
// (SetContextBarId) before its menu shows, and the menu's "Allow docking",
// "Hide" and "Float as MDI Window" act on that pane. Without a named pane
// they do nothing. A pane floats in its own window beside the main window
// (the document windows' area holds documents only).

#include "app/ui/MainFrame.h"

#include "uikit/DockPane.h"

void CMainFrame::RegisterPaneDockingCommands()
{
    for (res::Id id : {res::ID_DOCKING_ALLOW, res::ID_DOCKING_HIDE, res::ID_DOCKING_FLOAT_AS_MDI})
        OnCommand(id, [this, id] { OnPaneDockingCommand(id); });
}

uikit::DockingMenuItems::Target CMainFrame::DockingTarget(res::Id paneId)
{
    return {paneId, [this](unsigned id) { SetContextBarId(static_cast<res::Id>(id)); },
            [this](unsigned command) { return ExecuteCommand(static_cast<res::Id>(command)); }};
}

void CMainFrame::OnPaneDockingCommand(res::Id id)
{
    uikit::DockPane* pane = contextBarId_ ? FindDockPane(contextBarId_) : nullptr;
    if (!pane)
        return;
    switch (id) {
    case res::ID_DOCKING_HIDE:
        pane->hide();
        break;
    case res::ID_DOCKING_ALLOW:
        // Docking off: the pane floats and no side takes it; on: every side.
        if (pane->allowedAreas() == Qt::NoDockWidgetArea) {
            pane->setAllowedAreas(Qt::AllDockWidgetAreas);
        } else {
            pane->setAllowedAreas(Qt::NoDockWidgetArea);
            pane->setFloating(true);
        }
        break;
    case res::ID_DOCKING_FLOAT_AS_MDI:
        pane->setFloating(true);
        pane->show();
        pane->raise();
        break;
    default:
        break;
    }
}
