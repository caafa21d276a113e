/*
 * Lets the user choose how a checker run picks its setup, and which setup is marked for running.
 * Fill copies the run type and the setups from the installed workspace into the widgets, OnSelect
 * moves the mark within the tree, and Apply writes both back. Until Apply runs the workspace is
 * unchanged, so the tree items themselves hold the pending state. Fill and Apply share one rule:
 * child i of the root stands for window i of the workspace folder.
 */
#include "checker/protocol/ui/CBATOptionsControlPropPg.h"

#include "appbase/FrameServices.h"
#include "checker/protocol/ui/BatRunWorkspace.h"
#include "panes/workspace/ui/FileTreeImages.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pchk {

namespace {
// The image numbers are kept as item data beside the icon, because a QIcon cannot tell which
// number it was made from.
constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;
} // namespace

CBATOptionsControlPropPg::CBATOptionsControlPropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Run Control"), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Protocol Checker Run"), this);
    auto* boxLayout = new QVBoxLayout(box);
    modes_ = new QButtonGroup(this);
    const char* const captions[] = {"&Run current or last active protocol checker setup",
                                    "As&k which protocol checker setup to run", "R&un selected protocol checker setup"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(captions[i]), box);
        button->setProperty("controlId", 1258 + i);
        boxLayout->addWidget(button);
        // The button's id is the run type itself, 0 to 2, so Fill and Apply pass it through
        // without a table.
        modes_->addButton(button, i);
    }
    layout->addWidget(box);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("SetupTree"));
    tree_->setProperty("controlId", 1038);
    tree_->setHeaderHidden(true);
    tree_->setIconSize(QSize(workspace::kImageWidth, workspace::kImageHeight));
    layout->addWidget(tree_, 1);
    select_ = new QPushButton(QStringLiteral("&Select Protocol Checker Setup"), this);
    select_->setProperty("controlId", 1039);
    layout->addWidget(select_);
    connect(select_, &QPushButton::clicked, this, &CBATOptionsControlPropPg::OnSelect);

    // The setting is read once, while the page is built; a later change does not reach an open
    // page.
    if (appbase::FrameServices().GetDialogToolTips()) {
        select_->setToolTip(QStringLiteral("Marks the setup chosen in the list as the one to run."));
        tree_->setToolTip(QStringLiteral("The protocol checker setups of the workspace; the marked one is run."));
        for (QAbstractButton* b : modes_->buttons())
            b->setToolTip(QStringLiteral("Which protocol checker setup Run Protocol Checker starts."));
    }
    // This comes last because it needs both the button group and the tree.
    Fill();
}

// The numbers and the icon must change together: OnSelect and Apply read the numbers, while the
// user sees the icon.
void CBATOptionsControlPropPg::SetItemImages(QTreeWidgetItem* item, int image, int selectedImage)
{
    item->setData(0, kImageRole, image);
    item->setData(0, kSelectedImageRole, selectedImage);
    QIcon icon;
    const QSize size(workspace::kImageWidth, workspace::kImageHeight);
    icon.addPixmap(workspace::FileTreeImage(image).pixmap(size), QIcon::Normal);
    icon.addPixmap(workspace::FileTreeImage(selectedImage).pixmap(size), QIcon::Selected);
    item->setIcon(0, icon);
}

// A null item gives -1, which matches none of the image numbers used here.
int CBATOptionsControlPropPg::ItemImage(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kImageRole).toInt() : -1;
}

int CBATOptionsControlPropPg::ItemSelectedImage(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kSelectedImageRole).toInt() : -1;
}

void CBATOptionsControlPropPg::Fill()
{
    // Clearing deletes the old items, the former root among them, so root_ is replaced at once and
    // no older item pointer may be used afterwards.
    tree_->clear();
    root_ = new QTreeWidgetItem(tree_, QStringList(QStringLiteral("Anomalies")));
    SetItemImages(root_, kRunImageRoot, kRunImageRoot);
    if (IBatRunWorkspace* workspace = IBatRunWorkspace::Get()) {
        // A run type without a button checks nothing, and RunMode then gives -1.
        if (QAbstractButton* b = modes_->button(workspace->GetBatRunType()))
            b->setChecked(true);
        for (const BatRunSetupItem& setup : workspace->GetSetupItems()) {
            // Children are added in the workspace's order, which Apply relies on when it sends
            // images back by index.
            auto* item = new QTreeWidgetItem(root_, QStringList(QString::fromStdString(setup.text)));
            item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(setup.data));
            SetItemImages(item, setup.image, setup.selectedImage);
        }
    }
    root_->setExpanded(true);
}

int CBATOptionsControlPropPg::RunMode() const { return modes_->checkedId(); }

QRadioButton* CBATOptionsControlPropPg::RunModeButton(int mode) const
{
    return qobject_cast<QRadioButton*>(modes_->button(mode));
}

void CBATOptionsControlPropPg::OnSelect()
{
    QTreeWidgetItem* chosen = tree_->currentItem();
    if (!chosen)
        return;
    // The mark is given just to an item that shows the plain setup image. The root, with image 1,
    // stays as it is, and a setup already marked keeps its mark.
    if (ItemImage(chosen) == kRunImageSetup)
        SetItemImages(chosen, kRunImageSelectedSetup, kRunImageSelectedSetup);
    // Whatever the chosen item was, no other at its level stays selected.
    QTreeWidgetItem* parent = chosen->parent();
    // A top-level item has no parent, so its siblings are counted through the tree. With the root
    // chosen, the loop therefore sees top-level items only and leaves the marks of the setups
    // beneath it alone.
    const int count = parent ? parent->childCount() : tree_->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* other = parent ? parent->child(i) : tree_->topLevelItem(i);
        // If setup 0 is marked and setup 2 is chosen, 2 has just received image 22 and 0 goes back
        // to 7 here. Items with other images are not touched.
        if (other != chosen && ItemImage(other) == kRunImageSelectedSetup)
            SetItemImages(other, kRunImageSetup, kRunImageSetup);
    }
}

void CBATOptionsControlPropPg::Apply()
{
    IBatRunWorkspace* workspace = IBatRunWorkspace::Get();
    if (!workspace)
        return;
    // With no button checked the id is -1, and the stored run type is kept.
    if (RunMode() >= 0)
        workspace->SetBatRunType(RunMode());
    // Images are sent for each setup, changed or not, so the window that lost the mark is updated
    // along with the one that gained it.
    for (int i = 0; root_ && i < root_->childCount(); ++i) {
        const QTreeWidgetItem* item = root_->child(i);
        workspace->SetSetupItemImages(i, ItemImage(item), ItemSelectedImage(item));
    }
}

} // namespace pchk
