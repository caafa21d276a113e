#pragma once
// The document tree of the workspace bar, also shown by the run selection
// dialogs: items with the workspace images, window items carrying their MDI
// child frame. A double click activates the selected window, the right
// button selects before anything else, and a folder shows its open picture
// while expanded.

#include "grid/ui/CTreeCtrlEx.h"

namespace uikit { class MdiChildFrame; }

namespace workspace {

class CFileTree : public grid::CTreeCtrlEx {
    Q_OBJECT
public:
    static constexpr int kFrameRole = Qt::UserRole;
    static constexpr int kImageRole = Qt::UserRole + 1;
    static constexpr int kSelectedImageRole = Qt::UserRole + 2;

    explicit CFileTree(QWidget* parent = nullptr);

    // Normal and selected image (selected -1: the normal one).
    static void SetItemImage(QTreeWidgetItem* item, int image, int selectedImage = -1);
    static int ItemImage(const QTreeWidgetItem* item);
    static int ItemSelectedImage(const QTreeWidgetItem* item);
    static void SetItemFrame(QTreeWidgetItem* item, uikit::MdiChildFrame* frame);
    static uikit::MdiChildFrame* ItemFrame(const QTreeWidgetItem* item);

    // Restores (unless the active window is maximized) and activates the
    // selected item's window: 1, or 0 without one.
    int ActivateSelectedWindow();

signals:
    // A folder was expanded (true) or collapsed by the user.
    void folderToggled(QTreeWidgetItem* item, bool expanded);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void OnToggled(QTreeWidgetItem* item, bool expanded);
};

} // namespace workspace
