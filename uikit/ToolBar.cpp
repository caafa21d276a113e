/*
 * Fills a toolbar with the frame's command actions and reports to the frame which command the
 * mouse is over. LoadToolBar adds the actions in resource order; event then turns mouse positions
 * into command identifiers through CommandAt. The last one is kept in hovered_, so the frame is
 * called only when it changes.
 */
#include "uikit/ToolBar.h"

#include "resources/ToolbarResources.h"
#include "uikit/MdiFrame.h"

#include <QAction>
#include <QEvent>
#include <QMouseEvent>

namespace uikit {

ToolBar::ToolBar(MdiFrame* frame, res::Id resourceId, res::Id barId, const QString& title)
    : QToolBar(title, frame), frame_(frame), resourceId_(resourceId), barId_(barId) {
    // QMainWindow saves and restores bars by object name, so barId must be unique within the frame
    // and stay the same between runs; 5 gives "ToolBar5".
    setObjectName(QStringLiteral("ToolBar%1").arg(barId));
    setIconSize(QSize(16, 15));
    setMouseTracking(true);
    setAllowedAreas(Qt::AllToolBarAreas);
    // Floating, the bar is a window of its own: its buttons show their tips
    // (the frame's do, see MdiFrame) also while the program is not active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

bool ToolBar::LoadToolBar() {
    const res::ToolbarResource* resource = res::FindToolbarResource(resourceId_);
    if (!resource) return false;
    for (res::Id id : resource->buttons) {
        if (id == res::kSeparator) addSeparator();
        else addAction(frame_->CommandAction(id));
    }
    // Disabled buttons pass their mouse moves on to the bar.
    for (QObject* child : children())
        if (auto* w = qobject_cast<QWidget*>(child)) w->setAttribute(Qt::WA_Hover, true);
    return true;
}

res::Id ToolBar::CommandAt(const QPoint& pos) const {
    // An action without data, such as a separator, also yields 0.
    QAction* action = actionAt(pos);
    return action ? action->data().toUInt() : 0;
}

bool ToolBar::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::HoverMove: {
        QPoint pos = event->type() == QEvent::MouseMove ? static_cast<QMouseEvent*>(event)->position().toPoint()
                                                        : static_cast<QHoverEvent*>(event)->position().toPoint();
        res::Id id = CommandAt(pos);
        // Moving from a button to a gap gives 0 and brings the idle message back.
        if (id != hovered_) {
            hovered_ = id;
            if (id) frame_->ShowCommandPrompt(id, this);
            else frame_->RestoreIdleMessage();
        }
        break;
    }
    case QEvent::Leave:
    case QEvent::HoverLeave:
        if (hovered_) {
            // Leave and HoverLeave can both arrive; clearing hovered_ makes the second one do
            // nothing.
            hovered_ = 0;
            frame_->RestoreIdleMessage();
        }
        break;
    default:
        break;
    }
    return QToolBar::event(event);
}

} // namespace uikit
