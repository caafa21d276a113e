#pragma once
// The docking bar's own items at the end of a log bar's context menu:
// "Float as MDI Window", "Allow docking" and "Hide", each shown as the bar's
// state allows. Before the menu shows, the bar tells the main window that
// the menu is its own; an item sends its command to the main window, which
// passes it on to the bar it was told. While the bar floats, its floating
// window shows the bar's icon.

#include "panes/logs/LogServices.h"

#include <QIcon>
#include <QObject>

class QAction;
class QDockWidget;
class QMenu;
class QWidget;

class CDockingMenuItems : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned kAllowDocking = 26431;
    static constexpr unsigned kHide = 26432;
    static constexpr unsigned kFloatAsMdiWindow = 26433;

    // Appends the items to the menu of the bar (its pane is the bar's parent).
    CDockingMenuItems(QMenu* menu, QWidget* bar, const logs::LogBarServices& services, QIcon floatingIcon);

    // As the menu shows: the items' states from the bar's pane, and the main
    // window learns whose menu it is.
    void BeforeShow();
    void UpdateStates();

    QAction* FloatAction() const { return float_; }
    QAction* AllowDockingAction() const { return allow_; }
    QAction* HideAction() const { return hide_; }

private:
    QDockWidget* Pane() const;
    void Send(unsigned command);

    QWidget* bar_;
    unsigned barId_;
    std::function<void(unsigned)> setContextBarId_;
    std::function<bool(unsigned)> command_;
    QIcon icon_;
    QAction* float_ = nullptr;
    QAction* allow_ = nullptr;
    QAction* hide_ = nullptr;
};
