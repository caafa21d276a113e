/*
 * Lets the user choose which setup a trace run uses and how a trace is shown by default. The bus
 * type picks one of two sets of show choices in the constructor; Fill then checks the buttons and
 * lists the setups under one root item, and Collect reads all of it back. Button ids are the
 * stored values themselves, and a tree item's position is the setup's index in the list, so both
 * orders carry meaning.
 */
#include "setup/ui/CSetupOptionRunShowPropPg.h"

#include "setup/analyzer/SetupBusType.h"
#include "setup/ui/CResizableDialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

namespace {
// Item data under this role holds the image number, which is what tells the tagged setup from the
// others.
constexpr int kImageRole = Qt::UserRole + 1;
}

CSetupOptionRunShowPropPg::CSetupOptionRunShowPropPg(int busType, QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Run/Show"), parent),
      dialog_(busType == static_cast<int>(setup::SetupBusType::Pcie) ? kPcieDialog : kParallelDialog)
{
    auto* layout = new QVBoxLayout(this);
    auto* runBox = new QGroupBox(QStringLiteral("Trace Run"), this);
    auto* runColumn = new QVBoxLayout(runBox);
    run_ = new QButtonGroup(this);
    const std::array<const char*, 3> runTexts = {"&Run current or last active setup", "As&k which setup to run",
                                                 "R&un selected setup"};
    for (int n = 0; n < 3; ++n) {
        auto* b = new QRadioButton(QString::fromLatin1(runTexts[static_cast<std::size_t>(n)]), runBox);
        b->setObjectName(QStringLiteral("Run%1").arg(n));
        run_->addButton(b, n);
        runColumn->addWidget(b);
    }
    tree_ = new QTreeWidget(runBox);
    tree_->setObjectName(QStringLiteral("Setups"));
    tree_->setHeaderHidden(true);
    CResizableDialog::AddToolTip(
        tree_, QStringLiteral("Shows all open setup documents tagged with the icon for trace and statistics run."));
    runColumn->addWidget(tree_);
    select_ = new QPushButton(QStringLiteral("&Select Setup"), runBox);
    select_->setObjectName(QStringLiteral("SelectSetup"));
    CResizableDialog::AddToolTip(select_, QStringLiteral("Tag selected setup to be used when run trace is executed."));
    runColumn->addWidget(select_);
    connect(select_, &QPushButton::clicked, this, &CSetupOptionRunShowPropPg::OnSelectSetup);
    layout->addWidget(runBox);

    std::vector<const char*> showTexts;
    QString group;
    // The meaning of showMode depends on this choice: 1 is the link transactions on PCI Express
    // but the waveform on the other buses.
    if (dialog_ == kPcieDialog) {
        group = QStringLiteral("Default Trace View");
        showTexts = {"Packet, &Packet Transactions", "Packet, L&ink Transactions", "Packet, Split &Transactions",
                     "&Data", "&Lane"};
    } else {
        group = busType == static_cast<int>(setup::SetupBusType::Vme) ? QStringLiteral("Trace Show for Timing Mode")
                                                                       : QStringLiteral("Trace Show for Standard / Clock Mode");
        showTexts = {"&Alphanumeric", "&Waveform", "&Both Alphanumeric and Waveform"};
    }
    showGroup_ = new QGroupBox(group, this);
    showGroup_->setObjectName(QStringLiteral("ShowGroup"));
    auto* showColumn = new QVBoxLayout(showGroup_);
    show_ = new QButtonGroup(this);
    for (std::size_t n = 0; n < showTexts.size(); ++n) {
        auto* b = new QRadioButton(QString::fromLatin1(showTexts[n]), showGroup_);
        b->setObjectName(QStringLiteral("Show%1").arg(n));
        show_->addButton(b, static_cast<int>(n));
        showColumn->addWidget(b);
    }
    layout->addWidget(showGroup_);
}

void CSetupOptionRunShowPropPg::Fill()
{
    filled_ = true;
    // button() gives null for a value without a button; on a freshly built page the group then
    // stays unchecked and Collect keeps the stored value.
    if (QAbstractButton* b = run_->button(runChoice))
        b->setChecked(true);
    if (QAbstractButton* b = show_->button(showMode))
        b->setChecked(true);
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_, QStringList{QStringLiteral("Analyzer Setup")});
    for (const SetupRunEntry& e : setups) {
        // Children are added in list order, so child n stands for setups[n] in EntryImage and
        // Collect.
        auto* item = new QTreeWidgetItem(root, QStringList{QString::fromStdString(e.title)});
        item->setData(0, kImageRole, e.selected ? kSelectedImage : kOtherImage);
    }
    tree_->expandAll();
}

// Gives -1 before Fill or for n outside the list, which matches neither image.
int CSetupOptionRunShowPropPg::EntryImage(int n) const
{
    QTreeWidgetItem* root = tree_->topLevelItem(0);
    QTreeWidgetItem* item = root && n >= 0 && n < root->childCount() ? root->child(n) : nullptr;
    return item ? item->data(0, kImageRole).toInt() : -1;
}

void CSetupOptionRunShowPropPg::OnSelectSetup()
{
    QTreeWidgetItem* chosen = tree_->currentItem();
    QTreeWidgetItem* root = tree_->topLevelItem(0);
    // The root item is not a setup; choosing it, or nothing, leaves the tags alone.
    if (!chosen || !root || chosen->parent() != root)
        return;
    // Every child is written again, so exactly one entry is tagged afterwards: with three setups
    // and the second chosen, the images become 4, 9, 4.
    for (int n = 0; n < root->childCount(); ++n)
        root->child(n)->setData(0, kImageRole, root->child(n) == chosen ? kSelectedImage : kOtherImage);
}

void CSetupOptionRunShowPropPg::Collect()
{
    // Before Fill the tree is empty and EntryImage gives -1, so going on would clear every
    // selected flag.
    if (!filled_)
        return;
    if (run_->checkedId() >= 0)
        runChoice = run_->checkedId();
    if (show_->checkedId() >= 0)
        showMode = show_->checkedId();
    for (std::size_t n = 0; n < setups.size(); ++n)
        setups[n].selected = EntryImage(static_cast<int>(n)) == kSelectedImage;
}
