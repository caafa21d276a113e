#pragma once
// The multiple-document main frame: the MDI area with its child frames, the
// menu bar, toolbars, docking panes and the status bar. Every menu entry and
// toolbar button is the frame's action of a command identifier; commands are
// routed through the active view, its document, its child frame, this frame
// and the application.

#include "resources/MenuResources.h"
#include "uikit/CommandTarget.h"
#include "uikit/DockingMenuItems.h"

#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class QAction;
class QMdiArea;
class QRect;
class QSize;
class QMenu;
class QTimer;

namespace uikit {

class DockPane;
class Document;
class MdiChildFrame;
class StatusBar;
class ToolBar;
class View;

class MdiFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    explicit MdiFrame(QWidget* parent = nullptr);
    ~MdiFrame() override;

    // The action of a command (made on first use): text from the menus or the
    // string table, tooltip and status prompt from the string table.
    QAction* CommandAction(res::Id id);
    void BuildMenuBar(std::span<const res::MenuItem> menu);
    // A context menu of the frame's actions (owned by parent), so that its
    // commands are routed like those of the menu bar.
    QMenu* CreatePopupMenu(std::span<const res::MenuItem> items, QWidget* parent);
    // A window's context menu of those items: replaces the window's previous
    // one (current), goes when closed, and shows the commands' states now.
    // The caller pops it up. A window in one of the frame's docking panes
    // gets the pane's docking items at the end (DockingTarget).
    QMenu* CreateContextMenu(std::span<const res::MenuItem> items, QWidget* parent, QPointer<QMenu>& current,
                             const QString& objectName = {});

    ToolBar* CreateToolBar(res::Id resourceId, res::Id barId, const QString& title);
    const std::vector<ToolBar*>& ToolBars() const { return toolBars_; }
    ToolBar* FindToolBar(res::Id barId) const;
    DockPane* CreateDockPane(res::Id id, const QString& title, Qt::DockWidgetArea area);
    const std::vector<DockPane*>& DockPanes() const { return panes_; }
    DockPane* FindDockPane(res::Id id) const;
    // The pane of the frame a window sits in (nullptr when none).
    DockPane* DockPaneOf(const QWidget* window) const;
    // Where the docking items of a pane's context menu go; the frame's own
    // has no command, so its panes' menus get no docking items.
    virtual DockingMenuItems::Target DockingTarget(res::Id paneId);
    StatusBar* GetStatusBar() const { return statusBar_; }
    QMdiArea* MdiArea() const { return mdiArea_; }

    // Commands.
    bool ExecuteCommand(res::Id id);
    CmdUI QueryCommand(res::Id id);
    void UpdateCommandUI();              // refreshes every action's state
    std::string DisabledReason(res::Id id) const;

    // Status bar message pane.
    void SetMessageText(const std::string& text);
    void ShowCommandPrompt(res::Id id, ToolBar* bar);   // hovering a button
    void RestoreIdleMessage();
    std::string IdleMessage() const { return "Ready"; }

    // Child frames. A new one opens at the MDI area's cascade place and size.
    void AddChildFrame(MdiChildFrame* frame);
    // The place of the index-th window of a cascade in an MDI area of that
    // size, windows stepping by spacing: as many steps as fit three times
    // into the height, each window the area less those steps, the index
    // wrapping after the last step so that no window leaves the area.
    static QRect CascadeRect(const QSize& area, int spacing, int index);
    // The step of this frame's cascade: a child window's title bar and frame.
    int CascadeSpacing() const;
    MdiChildFrame* ActiveChildFrame() const;
    std::vector<MdiChildFrame*> ChildFrames() const;
    View* ActiveView() const;
    Document* ActiveDocument() const;

signals:
    void childFrameCreated(uikit::MdiChildFrame* frame);
    void childFrameDestroyed(uikit::MdiChildFrame* frame);

protected:
    // Whether the frame may close (the default asks every modified document).
    virtual bool OnClose();
    void closeEvent(QCloseEvent* event) override;
    // Targets a command passes, in routing order.
    std::vector<CommandTarget*> RouteTargets() const;

private:
    void AddMenuItems(QMenu* menu, std::span<const res::MenuItem> items);

    QMdiArea* mdiArea_;
    StatusBar* statusBar_;
    QTimer* updateTimer_;
    std::map<res::Id, QAction*> actions_;
    std::map<res::Id, std::string> reasons_;
    std::vector<ToolBar*> toolBars_;
    std::vector<DockPane*> panes_;
    // Cleared when the frame goes: child frames destroyed with the widget
    // base are then no longer reported.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace uikit
