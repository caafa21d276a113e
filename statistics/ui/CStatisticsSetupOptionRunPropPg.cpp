/*
 * Lets the user choose how a statistics run picks its setup and mark one setup in a tree. Fill
 * copies the run type and the setups from the workspace into the controls, OnSelectSetup moves the
 * mark within the tree only, and Apply writes the choice and the images back. The mark is nothing
 * but an image index stored on each item, so the images are the page's state and not just
 * decoration. Fill has to run before Collect or Apply has any effect.
 */
#include "statistics/ui/CStatisticsSetupOptionRunPropPg.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// An icon cannot tell which index it was drawn for, so both indexes are kept on the item for
// OnSelectSetup and Apply to read.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;
constexpr int kDataRole = Qt::UserRole;
constexpr int kImageWidth = 26;
constexpr int kImageHeight = 16;
} // namespace

CStatisticsSetupOptionRunPropPg::CStatisticsSetupOptionRunPropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Run"), parent)
{
    auto* layout = new QVBoxLayout(this);
    choices_ = stats_ui::AddRadioGroup(this, layout, QStringLiteral("StatisticsRun"), QStringLiteral("Statistics Run"),
                                       {"&Run current or last active setup", "As&k which setup to run",
                                        "R&un selected setup"});
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("Setups"));
    tree_->setProperty("controlId", 1451);
    tree_->setHeaderHidden(true);
    tree_->setIconSize(QSize(kImageWidth, kImageHeight));
    layout->addWidget(tree_, 1);
    select_ = new QPushButton(QStringLiteral("&Select Setup"), this);
    select_->setObjectName(QStringLiteral("SelectSetup"));
    select_->setProperty("controlId", 1452);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(select_);
    layout->addLayout(row);
    connect(select_, &QPushButton::clicked, this, &CStatisticsSetupOptionRunPropPg::OnSelectSetup);
}

QIcon CStatisticsSetupOptionRunPropPg::Image(int index)
{
    QPixmap pixmap(kImageWidth, kImageHeight);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Any index but the folder's draws the sheet, so an unknown one looks like a plain setup.
    if (index == stats_ui::kImageFolder) {
        // A folder.
        p.setPen(QColor(128, 96, 0));
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(QRectF(6.5, 4.5, 14, 10));
        p.drawRect(QRectF(6.5, 2.5, 6, 2));
    } else {
        // A sheet with three bars: the statistics setup; the one selected
        // for running has a green run arrow beside it.
        p.setPen(QColor(64, 64, 64));
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 90, 200));
        // The three bars stand on one base line at y 13: 9 + 4, 5 + 8 and 7 + 6.
        p.drawRect(QRectF(4.5, 9, 2, 4));
        p.drawRect(QRectF(7.5, 5, 2, 8));
        p.drawRect(QRectF(10.5, 7, 2, 6));
        if (index == stats_ui::kImageSelectedSetup) {
            p.setBrush(QColor(0, 160, 0));
            // The sheet ends at x 13.5 and the arrow runs from 16 to 25, which is why the images
            // are 26 wide and not square.
            p.drawPolygon(QPolygonF({QPointF(16, 3), QPointF(25, 8), QPointF(16, 13)}));
        }
    }
    // Painting has to end before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}

void CStatisticsSetupOptionRunPropPg::SetItemImages(QTreeWidgetItem* item, int image, int selectedImage)
{
    // Index and picture are set together here, so that what the user sees and what Apply writes
    // cannot differ.
    item->setData(0, kImageRole, image);
    item->setData(0, kSelectedImageRole, selectedImage);
    QIcon icon;
    icon.addPixmap(Image(image).pixmap(kImageWidth, kImageHeight), QIcon::Normal);
    icon.addPixmap(Image(selectedImage).pixmap(kImageWidth, kImageHeight), QIcon::Selected);
    item->setIcon(0, icon);
}

int CStatisticsSetupOptionRunPropPg::ItemImage(const QTreeWidgetItem* item)
{
    // -1 stands for no item. An item without the stored index would read as 0, so each item must
    // go through SetItemImages.
    return item ? item->data(0, kImageRole).toInt() : -1;
}

int CStatisticsSetupOptionRunPropPg::ItemSelectedImage(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kSelectedImageRole).toInt() : -1;
}

void CStatisticsSetupOptionRunPropPg::Fill()
{
    filled_ = true;
    // This deletes the old items, the one root_ points to among them, so root_ is replaced at
    // once.
    tree_->clear();
    root_ = new QTreeWidgetItem(tree_, QStringList(QString::fromLatin1(stats_ui::kStatisticsSetupFolder)));
    SetItemImages(root_, stats_ui::kImageFolder, stats_ui::kImageFolder);
    if (stats_ui::IStatisticsRunWorkspace* workspace = stats_ui::IStatisticsRunWorkspace::Get()) {
        // Without a workspace runChoice keeps the value the caller gave it, and the tree shows the
        // bare folder.
        runChoice = workspace->GetStatisticsRunType();
        for (const stats_ui::RunSetupItem& setup : workspace->GetFolderItems(stats_ui::kStatisticsSetupFolder)) {
            // Items are added in the workspace's order and never sorted: Apply uses the child's
            // position as the index in the workspace folder.
            auto* item = new QTreeWidgetItem(root_, QStringList(QString::fromStdString(setup.text)));
            item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(setup.data));
            SetItemImages(item, setup.image, setup.selectedImage);
        }
    }
    root_->setExpanded(true);
    stats_ui::CheckRadio(choices_, runChoice);
}

void CStatisticsSetupOptionRunPropPg::Collect()
{
    // Before Fill the buttons do not show runChoice yet, so reading them would lose the caller's
    // value.
    if (filled_)
        runChoice = stats_ui::CheckedRadio(choices_);
}

void CStatisticsSetupOptionRunPropPg::OnSelectSetup()
{
    QTreeWidgetItem* chosen = tree_->currentItem();
    // The folder and a setup already marked have other images and are passed over.
    if (!chosen || ItemImage(chosen) != stats_ui::kImageSetup)
        return;
    SetItemImages(chosen, stats_ui::kImageSelectedSetup, stats_ui::kImageSelectedSetup);
    QTreeWidgetItem* parent = chosen->parent();
    if (!parent)
        return;
    // Takes the mark from all the others, so one remains. With A marked and C chosen, C is marked
    // first, then A goes back to the plain image and B is not touched.
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* other = parent->child(i);
        if (other != chosen && ItemImage(other) == stats_ui::kImageSelectedSetup)
            SetItemImages(other, stats_ui::kImageSetup, stats_ui::kImageSetup);
    }
}

void CStatisticsSetupOptionRunPropPg::Apply()
{
    Collect();
    stats_ui::IStatisticsRunWorkspace* workspace = stats_ui::IStatisticsRunWorkspace::Get();
    if (!workspace || !filled_)
        return;
    // A negative value means no button is checked; the workspace then keeps its run type.
    if (runChoice >= 0)
        workspace->SetStatisticsRunType(runChoice);
    // Every setup is written, not just the changed ones, because the mark may have moved from one
    // to another.
    for (int i = 0; root_ && i < root_->childCount(); ++i) {
        const QTreeWidgetItem* item = root_->child(i);
        workspace->SetFolderItemImages(stats_ui::kStatisticsSetupFolder, i, ItemImage(item), ItemSelectedImage(item));
    }
}
