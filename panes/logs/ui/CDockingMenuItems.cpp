/*
 * Appends docking actions to a bar's context menu and keeps them in step with the QDockWidget that
 * is the bar's parent. As the menu is about to show, the item states are refreshed and the bar's
 * id is reported, so that a command an item sends afterwards can be matched to this bar.
 */
#include "panes/logs/ui/CDockingMenuItems.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>

CDockingMenuItems::CDockingMenuItems(QMenu* menu, QWidget* bar, const logs::LogBarServices& services,
                                     QIcon floatingIcon)
    : QObject(bar), bar_(bar), barId_(services.barId), setContextBarId_(services.setContextBarId),
      command_(services.command), icon_(std::move(floatingIcon))
{
    menu->addSeparator();
    float_ = menu->addAction(tr("Float as MDI Window"), this, [this] { Send(kFloatAsMdiWindow); });
    allow_ = menu->addAction(tr("Allow docking"), this, [this] { Send(kAllowDocking); });
    allow_->setCheckable(true);
    hide_ = menu->addAction(tr("Hide"), this, [this] { Send(kHide); });
    if (QDockWidget* pane = Pane()) {
        // The floating window takes the bar's icon (large and small).
        connect(pane, &QDockWidget::topLevelChanged, this, [this](bool floating) {
            if (QDockWidget* p = Pane(); p && floating)
                p->setWindowIcon(icon_);
        });
        // A pane that floats already emits no topLevelChanged here, so its icon is set directly.
        if (pane->isFloating())
            pane->setWindowIcon(icon_);
    }
    connect(menu, &QMenu::aboutToShow, this, &CDockingMenuItems::BeforeShow);
    UpdateStates();
}

// Looked up afresh on each call; null when the bar's parent is not a dock widget.
QDockWidget* CDockingMenuItems::Pane() const { return qobject_cast<QDockWidget*>(bar_->parentWidget()); }

void CDockingMenuItems::BeforeShow()
{
    UpdateStates();
    if (setContextBarId_)
        setContextBarId_(barId_);
}

void CDockingMenuItems::UpdateStates()
{
    QDockWidget* pane = Pane();
    // Without a pane, or without a main window to send them to, no items.
    const bool shown = pane && command_;
    // shown is tested first, so a null pane is never dereferenced.
    float_->setVisible(shown && !pane->isFloating());
    allow_->setVisible(shown);
    allow_->setChecked(shown && pane->allowedAreas() != Qt::NoDockWidgetArea);
    hide_->setVisible(shown);
}

void CDockingMenuItems::Send(unsigned command)
{
    if (command_)
        command_(command);
}
