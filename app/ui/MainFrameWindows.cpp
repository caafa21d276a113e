// The Window menu of the frame: cascade, tile and arrange the document
// windows, the numbered list of open windows and the window list dialog.
#include "app/ui/MainFrame.h"

#include "panes/dialogs/WindowMenu.h"
#include "panes/dialogs/ui/CWindowDlg.h"
#include "panes/dialogs/ui/MdiArrange.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/ModalDialog.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// The visible document windows in z-order, the active one first.
std::vector<QMdiSubWindow*> VisibleWindows(QMdiArea* area) {
    std::vector<QMdiSubWindow*> windows;
    const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if ((*it)->isVisible()) windows.push_back(*it);
    return windows;
}

} // namespace

QMenu* CMainFrame::WindowMenu() const {
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->text() == QStringLiteral("&Window")) return a->menu();
    return nullptr;
}

void CMainFrame::RegisterWindowCommands() {
    auto active = [this](uikit::CmdUI& ui) { ui.Enable(ActiveChildFrame() != nullptr, "no document window is active"); };
    OnCommand(res::ID_WINDOW_CASCADE, [this] { MdiArea()->cascadeSubWindows(); });
    OnCommand(res::ID_WINDOW_TILE_HORZ, [this] { dialogs::TileSubWindows(MdiArea(), true); });
    OnCommand(res::ID_WINDOW_TILE_VERT, [this] { dialogs::TileSubWindows(MdiArea(), false); });
    // Minimised windows line up along the area's bottom edge.
    OnCommand(res::ID_WINDOW_ARRANGE, [this] {
        int x = 0;
        const int bottom = MdiArea()->viewport()->height();
        for (QMdiSubWindow* w : MdiArea()->subWindowList())
            if (w->isMinimized()) {
                w->move(x, bottom - w->height());
                x += w->width();
            }
    });
    for (res::Id id : {res::ID_WINDOW_TILE_HORZ, res::ID_WINDOW_TILE_VERT, res::ID_WINDOW_ARRANGE}) OnUpdate(id, active);
    // Cascade's update runs whenever the Window menu opens: the list follows.
    OnUpdate(res::ID_WINDOW_CASCADE, [this, active](uikit::CmdUI& ui) {
        active(ui);
        BuildWindowList();
    });
    OnCommand(res::ID_WINDOW_LIST, [this] {
        CWindowDlg dialog(MdiArea(), this);
        uikit::RunModal(dialog);
    });
}

void CMainFrame::BuildWindowList() {
    QMenu* menu = WindowMenu();
    if (!menu) return;
    // The fixed items end at the separator; the list and "&Windows..." follow it.
    QList<QAction*> actions = menu->actions();
    int separator = -1;
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->isSeparator()) {
            separator = i;
            break;
        }
    if (separator < 0) return;
    for (int i = separator + 1; i < actions.size(); ++i) {
        menu->removeAction(actions[i]);
        if (actions[i] != CommandAction(res::ID_WINDOW_LIST)) actions[i]->deleteLater();
    }
    const std::vector<QMdiSubWindow*> windows = VisibleWindows(MdiArea());
    std::vector<std::string> titles;
    for (QMdiSubWindow* w : windows) titles.push_back(w->windowTitle().toStdString());
    const std::vector<dialogs::WindowMenuEntry> entries = dialogs::WindowMenuEntries(titles, GetRecentWindowCount());
    actions[separator]->setVisible(!entries.empty());
    for (const dialogs::WindowMenuEntry& e : entries) {
        if (e.id == dialogs::kWindowListCommand) {
            menu->addAction(CommandAction(res::ID_WINDOW_LIST));
            continue;
        }
        const int index = e.id - dialogs::kFirstWindowCommand;
        QAction* a = menu->addAction(QString::fromStdString(e.text));
        a->setData(e.id);
        a->setCheckable(true);
        a->setChecked(index == 0);
        QPointer<QMdiSubWindow> window = windows[static_cast<std::size_t>(index)];
        connect(a, &QAction::triggered, this, [this, window] {
            if (!window) return;
            QMdiSubWindow* current = MdiArea()->activeSubWindow();
            if (!current || !current->isMaximized()) window->showNormal();
            MdiArea()->setActiveSubWindow(window);
        });
    }
}
