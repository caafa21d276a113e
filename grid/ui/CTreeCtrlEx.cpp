#include "grid/ui/CTreeCtrlEx.h"

namespace grid {

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
}

void CTreeCtrlEx::SetItemColor(QTreeWidgetItem* item, const QColor& colour)
{
    if (!item) return;
    auto it = entries_.find(item);
    if (it == entries_.end()) {
        if (!colour.isValid()) return;
        it = entries_.insert(item, ColorFont{});
    }
    it->text = colour;
    if (!colour.isValid() && !it->hasFont) entries_.erase(it);
    ApplyEntry(item);
}

void CTreeCtrlEx::SetItemBkColor(QTreeWidgetItem* item, const QColor& colour)
{
    if (!item) return;
    auto it = entries_.find(item);
    if (it == entries_.end()) it = entries_.insert(item, ColorFont{});
    it->background = colour;
    ApplyEntry(item);
}

void CTreeCtrlEx::SetItemFont(QTreeWidgetItem* item, const QFont& font)
{
    if (!item) return;
    auto it = entries_.find(item);
    if (it == entries_.end()) it = entries_.insert(item, ColorFont{});
    it->font = font;
    it->hasFont = !font.family().isEmpty();
    ApplyEntry(item);
}

bool CTreeCtrlEx::IsItemBold(QTreeWidgetItem* item) const { return item && item->font(0).bold(); }

void CTreeCtrlEx::SetItemBold(QTreeWidgetItem* item, bool bold)
{
    if (!item) return;
    QFont f = item->font(0);
    f.setBold(bold);
    item->setFont(0, f);
}

QColor CTreeCtrlEx::ItemColor(QTreeWidgetItem* item) const
{
    auto it = entries_.find(item);
    return it == entries_.end() ? QColor() : it->text;
}

QColor CTreeCtrlEx::ItemBkColor(QTreeWidgetItem* item) const
{
    auto it = entries_.find(item);
    return it == entries_.end() ? QColor() : it->background;
}

QColor CTreeCtrlEx::DefaultTextColor(QTreeWidgetItem*) const { return QColor(); }

void CTreeCtrlEx::ApplyEntry(QTreeWidgetItem* item)
{
    auto it = entries_.find(item);
    const QColor fallback = DefaultTextColor(item);
    const QColor text = it != entries_.end() && it->text.isValid() ? it->text : fallback;
    item->setData(0, Qt::ForegroundRole, text.isValid() ? QVariant(text) : QVariant());
    const QColor back = it != entries_.end() ? it->background : QColor();
    item->setData(0, Qt::BackgroundRole, back.isValid() ? QVariant(back) : QVariant());
    if (it != entries_.end() && it->hasFont) {
        QFont f = it->font;
        f.setBold(item->font(0).bold());
        item->setFont(0, f);
    }
}

} // namespace grid
