#pragma once
// The docking pane's own items at the end of a pane's context menu:
// "Float as MDI Window", "Allow docking" and "Hide", each shown as the pane's
// state allows. Before the menu shows, the pane tells the main window that
// the menu is its own; an item sends its command to the main window, which
// passes it on to the pane it was told. While the pane floats, its floating
// window shows the given icon (when there is one).
//
// Every docking pane's menu gets its items here: the menus the frame builds
// for a window in one of its panes (MdiFrame::CreateContextMenu) and the
// menus a pane builds itself, with the frame's target for that pane.

#include <QIcon>
#include <QObject>

#include <functional>

class QAction;
class QDockWidget;
class QMenu;
class QWidget;

namespace uikit {

class DockingMenuItems : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned kAllowDocking = 26431;
    static constexpr unsigned kHide = 26432;
    static constexpr unsigned kFloatAsMdiWindow = 26433;

    // Where the items go: the pane's id (its View toggle), the main window's
    // "this menu is the pane's" and its command handler.
    struct Target {
        unsigned paneId = 0;
        std::function<void(unsigned paneId)> setContextBarId;
        std::function<bool(unsigned command)> command;
        explicit operator bool() const { return static_cast<bool>(command); }
    };

    // Appends the items to the menu of a window in a pane (the nearest dock
    // pane among the window's parents); the items belong to the menu.
    DockingMenuItems(QMenu* menu, QWidget* content, Target target, QIcon floatingIcon = {});

    // As the menu shows: the items' states from the pane, and the main
    // window learns whose menu it is.
    void BeforeShow();
    void UpdateStates();

    QAction* FloatAction() const { return float_; }
    QAction* AllowDockingAction() const { return allow_; }
    QAction* HideAction() const { return hide_; }

    // The dock pane a window sits in (nullptr when none).
    static QDockWidget* PaneOf(const QWidget* content);

private:
    QDockWidget* Pane() const;
    void Send(unsigned command);

    QWidget* content_;
    Target target_;
    QIcon icon_;
    QAction* float_ = nullptr;
    QAction* allow_ = nullptr;
    QAction* hide_ = nullptr;
};

} // namespace uikit
