#include "uikit/DockingMenuItems.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QPointer>

namespace uikit {

DockingMenuItems::DockingMenuItems(QMenu* menu, QWidget* content, Target target, QIcon floatingIcon)
    : QObject(menu), content_(content), target_(std::move(target)), icon_(std::move(floatingIcon))
{
    menu->addSeparator();
    float_ = menu->addAction(tr("Float as MDI Window"), this, [this] { Send(kFloatAsMdiWindow); });
    allow_ = menu->addAction(tr("Allow docking"), this, [this] { Send(kAllowDocking); });
    allow_->setCheckable(true);
    hide_ = menu->addAction(tr("Hide"), this, [this] { Send(kHide); });
    if (QDockWidget* pane = Pane(); pane && !icon_.isNull()) {
        // The floating window takes the pane's icon (large and small).
        connect(pane, &QDockWidget::topLevelChanged, this, [this](bool floating) {
            if (QDockWidget* p = Pane(); p && floating)
                p->setWindowIcon(icon_);
        });
        if (pane->isFloating())
            pane->setWindowIcon(icon_);
    }
    connect(menu, &QMenu::aboutToShow, this, &DockingMenuItems::BeforeShow);
    UpdateStates();
}

QDockWidget* DockingMenuItems::PaneOf(const QWidget* content)
{
    for (QWidget* w = content ? content->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* pane = qobject_cast<QDockWidget*>(w))
            return pane;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

QDockWidget* DockingMenuItems::Pane() const { return PaneOf(content_); }

void DockingMenuItems::BeforeShow()
{
    UpdateStates();
    if (target_.setContextBarId)
        target_.setContextBarId(target_.paneId);
}

void DockingMenuItems::UpdateStates()
{
    QDockWidget* pane = Pane();
    // Without a pane, or without a main window to send them to, no items.
    const bool shown = pane && target_.command;
    float_->setVisible(shown && !pane->isFloating());
    allow_->setVisible(shown);
    allow_->setChecked(shown && pane->allowedAreas() != Qt::NoDockWidgetArea);
    hide_->setVisible(shown);
}

void DockingMenuItems::Send(unsigned command)
{
    // The main window acts on the pane it was told: tell it again, as the
    // item may be chosen from a menu shown before another pane's.
    if (target_.setContextBarId)
        target_.setContextBarId(target_.paneId);
    if (target_.command)
        target_.command(command);
}

} // namespace uikit
