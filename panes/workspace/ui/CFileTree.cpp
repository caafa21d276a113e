/*
 * Keeps three values in the data roles of column 0 of each item: its image number, its selected
 * image number and the MDI child frame it stands for. The static helpers read and write these
 * roles, and the mouse and expansion handlers act on them to activate windows and swap folder
 * pictures.
 */
#include "panes/workspace/ui/CFileTree.h"

#include "panes/workspace/WorkspaceFolders.h"
#include "panes/workspace/ui/FileTreeImages.h"
#include "uikit/MdiChildFrame.h"

#include <QMdiArea>
#include <QMouseEvent>

namespace workspace {

CFileTree::CFileTree(QWidget* parent) : grid::CTreeCtrlEx(parent)
{
    setHeaderHidden(true);
    setIndentation(10);
    setIconSize(QSize(kImageWidth, kImageHeight));
    setObjectName(QStringLiteral("FileTree"));
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnToggled(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { OnToggled(item, false); });
}

// An icon cannot be turned back into its number, so the numbers are stored beside it. With image 5
// and selectedImage -1, both roles hold 5.
void CFileTree::SetItemImage(QTreeWidgetItem* item, int image, int selectedImage)
{
    if (!item)
        return;
    item->setData(0, kImageRole, image);
    item->setData(0, kSelectedImageRole, selectedImage < 0 ? image : selectedImage);
    item->setIcon(0, FileTreeImage(image));
}

int CFileTree::ItemImage(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kImageRole).toInt() : -1;
}

int CFileTree::ItemSelectedImage(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kSelectedImageRole).toInt() : -1;
}

// The frame is stored as a plain QObject pointer that is not cleared when the frame is destroyed,
// so the item has to be removed or rewritten by then.
void CFileTree::SetItemFrame(QTreeWidgetItem* item, uikit::MdiChildFrame* frame)
{
    if (item)
        item->setData(0, kFrameRole, QVariant::fromValue<QObject*>(frame));
}

uikit::MdiChildFrame* CFileTree::ItemFrame(const QTreeWidgetItem* item)
{
    return item ? qobject_cast<uikit::MdiChildFrame*>(item->data(0, kFrameRole).value<QObject*>()) : nullptr;
}

int CFileTree::ActivateSelectedWindow()
{
    uikit::MdiChildFrame* frame = ItemFrame(currentItem());
    if (!frame)
        return 0;
    QMdiArea* area = frame->mdiArea();
    QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
    // While the active window is maximized the chosen one is not restored first, so the area stays
    // in its maximized state when the window changes.
    if (!(active && active->isMaximized()) && (frame->isMinimized() || frame->isMaximized()))
        frame->showNormal();
    if (area)
        area->setActiveSubWindow(frame);
    else
        frame->setFocus();
    return 1;
}

void CFileTree::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        if (QTreeWidgetItem* item = itemAt(event->position().toPoint()))
            setCurrentItem(item);
    grid::CTreeCtrlEx::mousePressEvent(event);
}

void CFileTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    grid::CTreeCtrlEx::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        ActivateSelectedWindow();
}

// Only the closed and open folder pictures are exchanged; other pictures stay. Expansion from code
// arrives here too unless signals are blocked, so receivers have to filter it themselves.
void CFileTree::OnToggled(QTreeWidgetItem* item, bool expanded)
{
    const int image = ItemImage(item);
    if (!expanded && image == kImageFolderOpen)
        SetItemImage(item, kImageFolder);
    else if (expanded && image == kImageFolder)
        SetItemImage(item, kImageFolderOpen);
    emit folderToggled(item, expanded);
}

} // namespace workspace
