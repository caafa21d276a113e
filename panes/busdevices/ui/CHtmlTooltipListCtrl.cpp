/*
 * Answers tooltip events on the list's viewport: the cell under the cursor goes to the tip owner,
 * and the owner's markup is translated and shown, or a visible tip is hidden.
 */
#include "panes/busdevices/ui/CHtmlTooltipListCtrl.h"

#include "uikit/HintMarkup.h"

#include <QHelpEvent>
#include <QToolTip>

namespace busdev {

CHtmlTooltipListCtrl::CHtmlTooltipListCtrl(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
}

QString CHtmlTooltipListCtrl::GetCellTip(const QPoint& viewportPos) {
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid() || index.column() < 1 || !owner_) return {};
    ++requests_;
    return owner_(index.row(), index.column());
}

bool CHtmlTooltipListCtrl::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QTreeWidget::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    // Cleared before the owner is asked, so LastTip() is empty after a cell that has no tip.
    tip_.clear();
    const QString text = GetCellTip(help->pos());
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    tip_ = text + QStringLiteral("\r\n");
    // The cell's rectangle bounds the tip: Qt hides it once the cursor leaves that cell.
    const QRect cell = visualRect(indexAt(help->pos()));
    QToolTip::showText(help->globalPos(), uikit::TranslateHintMarkup(tip_), viewport(), cell);
    return true;
}

} // namespace busdev
