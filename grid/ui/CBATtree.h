#pragma once
// A tree of items with check boxes whose states propagate to children and
// parents. Image mode 0 keeps one group of states per item; any other mode
// two groups, shown side by side. Every state change is reported by
// checkStateNotify with the state word ((group0 + 8 * group1) << 12) and a
// mask: 16 a state changed, 2 the user's action has finished.
// An item's tool tip is the two texts of the owner's record set on it
// (SetItemTipTexts), joined, at most 1024 characters, 300 pixels wide.

#include "grid/CCheckStates.h"
#include "grid/ui/CTreeCtrlEx.h"

#include <QIcon>

#include <functional>

namespace grid {

class CBATtree : public CTreeCtrlEx, private ICheckTree {
    Q_OBJECT
public:
    static constexpr int kStateRole = Qt::UserRole + 0x7100;
    static constexpr int kBoxSize = 13;
    // The owner's record of an item: its two texts (a QStringList).
    static constexpr int kTipRole = Qt::UserRole + 0x7101;
    static constexpr int kTipMaxWidth = 300;
    static constexpr int kTipMaxChars = 1024;

    explicit CBATtree(QWidget* parent = nullptr);

    void SetImageMode(int mode);
    int ImageMode() const { return states_.ImageMode(); }
    int GetCheckState(QTreeWidgetItem* item, int group) const;
    bool IsChecked(QTreeWidgetItem* item) const;
    int SetCheckState(QTreeWidgetItem* item, int action0, int action1, bool topLevel = true);
    // Sets the states without propagation (building the tree).
    void InitCheckState(QTreeWidgetItem* item, int state0, int state1 = 0);
    static QPixmap StatePicture(int state);
    // The owner's pictures of the states in place of the check boxes: one
    // picture of both groups (group 1 is 0 in image mode 0), as wide as the
    // icons. Empty: the check boxes.
    using StatePictures = std::function<QPixmap(int state0, int state1)>;
    void SetStatePictures(StatePictures pictures);
    // The owner's record of an item, shown as its tool tip.
    static void SetItemTipTexts(QTreeWidgetItem* item, const QString& first, const QString& second);
    // The tool tip at a viewport point: the text (empty over no item or an
    // item without a record) and the item's text rectangle it belongs to.
    QString ToolTipAt(const QPoint& point, QRect* rect = nullptr) const;

signals:
    void checkStateNotify(QTreeWidgetItem* item, unsigned mask, unsigned stateWord);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    QColor DefaultTextColor(QTreeWidgetItem* item) const override;

private:
    // ICheckTree
    Item Parent(Item item) const override;
    std::vector<Item> Children(Item item) const override;
    int GetState(Item item, int group) const override;
    void WriteStates(Item item, int state0, int state1) override;
    void SetGrayText(Item item, bool gray) override;
    void Notify(Item item, unsigned mask, unsigned stateWord) override;

    void ShowStates(QTreeWidgetItem* item);
    static QTreeWidgetItem* I(Item item) { return const_cast<QTreeWidgetItem*>(static_cast<const QTreeWidgetItem*>(item)); }
    CCheckStates states_;
    StatePictures pictures_;
};

} // namespace grid
