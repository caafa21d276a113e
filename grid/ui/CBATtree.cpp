#include "grid/ui/CBATtree.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

namespace grid {

CBATtree::CBATtree(QWidget* parent) : CTreeCtrlEx(parent)
{
    setIconSize(QSize(kBoxSize, kBoxSize));
}

void CBATtree::SetImageMode(int mode)
{
    states_.SetImageMode(mode);
    setIconSize(QSize(mode ? 2 * kBoxSize : kBoxSize, kBoxSize));
    for (QTreeWidgetItemIterator it(this); *it; ++it) ShowStates(*it);
}

void CBATtree::SetItemTipTexts(QTreeWidgetItem* item, const QString& first, const QString& second)
{
    if (item) item->setData(0, kTipRole, QStringList{first, second});
}

QString CBATtree::ToolTipAt(const QPoint& point, QRect* rect) const
{
    QTreeWidgetItem* item = itemAt(point);
    if (!item) return {};
    const QStringList texts = item->data(0, kTipRole).toStringList();
    if (texts.isEmpty()) return {};
    if (rect) *rect = visualItemRect(item);
    return texts.join(QString()).left(kTipMaxChars);
}

bool CBATtree::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QRect rect;
        const QString text = ToolTipAt(help->pos(), &rect);
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // At most 300 pixels wide: a longer text wraps inside a fixed-width table.
        const QFontMetrics metrics(QToolTip::font());
        const bool wide = metrics.horizontalAdvance(text) > kTipMaxWidth;
        const QString shown = wide ? QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
                                         .arg(kTipMaxWidth)
                                         .arg(text.toHtmlEscaped())
                                   : Qt::mightBeRichText(text) ? QStringLiteral("<qt>%1</qt>").arg(text.toHtmlEscaped()) : text;
        QToolTip::showText(help->globalPos(), shown, viewport(), rect);
        return true;
    }
    return CTreeCtrlEx::viewportEvent(event);
}

QPixmap CBATtree::StatePicture(int state)
{
    QPixmap pm(kBoxSize, kBoxSize);
    pm.fill(Qt::transparent);
    if (state <= 0 || state > 7) return pm;
    QPainter p(&pm);
    const bool second = state >= 4 && state <= 6;
    const QColor frame = state == 7 ? QColor(160, 160, 160) : second ? QColor(0, 0, 168) : QColor(0, 0, 0);
    p.setPen(frame);
    p.setBrush(state == 7 ? QColor(224, 224, 224) : QColor(255, 255, 255));
    p.drawRect(0, 0, kBoxSize - 1, kBoxSize - 1);
    const int base = second ? state - 3 : state;
    if (state != 7 && base == 2) {
        QPen pen(frame, 2);
        p.setPen(pen);
        p.drawLine(3, 6, 5, 9);
        p.drawLine(5, 9, 10, 3);
    } else if (state != 7 && base == 3) {
        p.fillRect(3, 3, kBoxSize - 6, kBoxSize - 6, frame);
    }
    return pm;
}

void CBATtree::SetStatePictures(StatePictures pictures)
{
    pictures_ = std::move(pictures);
    for (QTreeWidgetItemIterator it(this); *it; ++it) ShowStates(*it);
}

void CBATtree::ShowStates(QTreeWidgetItem* item)
{
    const int s0 = GetCheckState(item, 0);
    if (pictures_) {
        item->setIcon(0, QIcon(pictures_(s0, states_.ImageMode() ? GetCheckState(item, 1) : 0)));
        return;
    }
    if (!states_.ImageMode()) {
        item->setIcon(0, s0 ? QIcon(StatePicture(s0)) : QIcon());
        return;
    }
    QPixmap both(2 * kBoxSize, kBoxSize);
    both.fill(Qt::transparent);
    QPainter p(&both);
    p.drawPixmap(0, 0, StatePicture(s0));
    p.drawPixmap(kBoxSize, 0, StatePicture(GetCheckState(item, 1)));
    p.end();
    item->setIcon(0, QIcon(both));
}

int CBATtree::GetCheckState(QTreeWidgetItem* item, int group) const
{
    if (!item) return 0;
    const int word = item->data(0, kStateRole).toInt();
    return group == 0 ? word & 7 : (word >> 3) & 7;
}

bool CBATtree::IsChecked(QTreeWidgetItem* item) const { return CCheckStates::IsChecked(GetCheckState(item, 0)); }

int CBATtree::SetCheckState(QTreeWidgetItem* item, int action0, int action1, bool topLevel)
{
    states_.SetCheckState(*this, item, action0, action1, topLevel);
    return 0;
}

void CBATtree::InitCheckState(QTreeWidgetItem* item, int state0, int state1)
{
    if (!item) return;
    WriteStates(item, state0, state1);
    SetGrayText(item, state0 == 7);
}

ICheckTree::Item CBATtree::Parent(Item item) const { return I(item)->parent(); }

std::vector<ICheckTree::Item> CBATtree::Children(Item item) const
{
    std::vector<Item> out;
    QTreeWidgetItem* it = I(item);
    for (int i = 0; i < it->childCount(); ++i) out.push_back(it->child(i));
    return out;
}

int CBATtree::GetState(Item item, int group) const { return GetCheckState(I(item), group); }

void CBATtree::WriteStates(Item item, int state0, int state1)
{
    I(item)->setData(0, kStateRole, (state0 & 7) | (state1 & 7) << 3);
    ShowStates(I(item));
}

void CBATtree::SetGrayText(Item item, bool /*gray*/) { ApplyEntry(I(item)); }

QColor CBATtree::DefaultTextColor(QTreeWidgetItem* item) const
{
    if (GetCheckState(item, 0) == 7) return palette().color(QPalette::Disabled, QPalette::Text);
    return QColor();
}

void CBATtree::Notify(Item item, unsigned mask, unsigned stateWord) { emit checkStateNotify(I(item), mask, stateWord); }

void CBATtree::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    int a0 = -1, a1 = -1;
    if (item && event->button() == Qt::LeftButton) {
        const QRect r = visualItemRect(item);
        const int x = event->position().toPoint().x() - r.left();
        const int iconWidth = iconSize().width();
        if (x >= 0 && x < iconWidth + 2) {
            if (!states_.ImageMode()) {
                a0 = CCheckStates::kToggle;
                a1 = CCheckStates::kUnavailable;
            } else if (x >= iconWidth - kBoxSize) {
                // Within 13 pixels left of the text: the second group.
                a0 = CCheckStates::kKeep;
                a1 = CCheckStates::kToggle;
            } else {
                a0 = CCheckStates::kToggle;
                a1 = CCheckStates::kKeep;
            }
        }
    }
    CTreeCtrlEx::mousePressEvent(event);
    if (a0 >= 0) SetCheckState(item, a0, a1, true);
}

void CBATtree::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (item && states_.ImageMode()) {
        const QRect r = visualItemRect(item);
        if (event->position().toPoint().x() - r.left() >= iconSize().width() + 2) {
            SetCheckState(item, CCheckStates::kToggle, CCheckStates::kToggle, true);
            return;
        }
    }
    CTreeCtrlEx::mouseDoubleClickEvent(event);
}

void CBATtree::keyPressEvent(QKeyEvent* event)
{
    QTreeWidgetItem* item = currentItem();
    if (item) {
        const bool image = states_.ImageMode() != 0;
        if (event->key() == Qt::Key_Space) {
            if (image) SetCheckState(item, CCheckStates::kToggle, CCheckStates::kToggle, true);
            else SetCheckState(item, CCheckStates::kToggle, CCheckStates::kUnavailable, true);
            return;
        }
        if (image && event->key() == Qt::Key_D && !(event->modifiers() & Qt::ControlModifier)) {
            SetCheckState(item, CCheckStates::kToggle, CCheckStates::kKeep, true);
            return;
        }
        if (image && event->key() == Qt::Key_U && !(event->modifiers() & Qt::ControlModifier)) {
            SetCheckState(item, CCheckStates::kKeep, CCheckStates::kToggle, true);
            return;
        }
    }
    CTreeCtrlEx::keyPressEvent(event);
}

} // namespace grid
