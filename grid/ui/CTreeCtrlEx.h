#pragma once
// A tree in which single items have their own text colour, background
// colour and font. Items without an entry look as the tree draws them.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QTreeWidget>

namespace grid {

class CTreeCtrlEx : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTreeCtrlEx(QWidget* parent = nullptr);

    // colour -1 (an invalid QColor) clears; an entry with neither colour
    // nor font goes.
    void SetItemColor(QTreeWidgetItem* item, const QColor& colour);
    void SetItemBkColor(QTreeWidgetItem* item, const QColor& colour);
    void SetItemFont(QTreeWidgetItem* item, const QFont& font);
    bool IsItemBold(QTreeWidgetItem* item) const;
    void SetItemBold(QTreeWidgetItem* item, bool bold);
    bool HasColorEntry(QTreeWidgetItem* item) const { return entries_.contains(item); }
    QColor ItemColor(QTreeWidgetItem* item) const;
    QColor ItemBkColor(QTreeWidgetItem* item) const;

protected:
    // Shows an item's entry (or the tree's look) on the item.
    void ApplyEntry(QTreeWidgetItem* item);
    // Text colour used when the item has no colour of its own.
    virtual QColor DefaultTextColor(QTreeWidgetItem* item) const;

private:
    struct ColorFont {
        QColor background;  // invalid: none
        QColor text;        // invalid: the window text
        QFont font;
        bool hasFont = false;
    };
    QHash<QTreeWidgetItem*, ColorFont> entries_;
};

} // namespace grid
