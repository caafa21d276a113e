/*
 * Shows one checkable tree item per condition and keeps the condition word in step with the check
 * marks. OnInitDialog fills the tree from the members, so the caller must load them first. From
 * then on each itemChanged signal leads to OnItemChanged, which writes one bit. The two select
 * buttons take the same path through SetAll.
 */
#include "setup/ui/CMnemonicConditionsDlg.h"

#include "setup/FieldDialogRules.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// A second role beside Qt::UserRole, which holds the plain index: condition 3 carries 10003 here
// and 3 there.
constexpr int kIdRole = Qt::UserRole + 1;
}

CMnemonicConditionsDlg::CMnemonicConditionsDlg(QWidget* parent) : CResizableDialog(std::string(), parent)
{
    auto* layout = new QVBoxLayout(this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("Conditions"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    layout->addWidget(tree_, 1);
    auto* row = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral("Select &All"), this);
    all->setObjectName(QStringLiteral("SelectAll"));
    auto* none = new QPushButton(QStringLiteral("Select &None"), this);
    none->setObjectName(QStringLiteral("SelectNone"));
    row->addWidget(all);
    row->addWidget(none);
    row->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    row->addWidget(buttons);
    layout->addLayout(row);
    connect(all, &QPushButton::clicked, this, &CMnemonicConditionsDlg::OnSelectAll);
    connect(none, &QPushButton::clicked, this, &CMnemonicConditionsDlg::OnSelectNone);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMnemonicConditionsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMnemonicConditionsDlg::reject);
    connect(tree_, &QTreeWidget::itemChanged, this, &CMnemonicConditionsDlg::OnItemChanged);
}

void CMnemonicConditionsDlg::OnInitDialog()
{
    // The section depends on fieldName, which is not known in the constructor, so it is set here.
    SetSection(setup::FieldDialogSection(fieldName));
    setWindowTitle(QString::fromStdString(fieldName));
    // Setting flags and data on an item already in the tree emits itemChanged. Without this guard
    // the slot would see an unchecked item and clear its bit before the word is read below; before
    // the index is stored, it would even clear bit 0.
    filling_ = true;
    tree_->clear();
    // Conditions past the limit get no item, so the dialog leaves their bits alone.
    const int count = std::min(static_cast<int>(conditions.size()), setup::kMaxConditions);
    for (int i = 0; i < count; ++i) {
        auto* item = new QTreeWidgetItem(tree_, QStringList{QString::fromStdString(conditions[static_cast<std::size_t>(i)])});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(0, kIdRole, kFirstItemId + i);
        item->setData(0, Qt::UserRole, i);
        item->setCheckState(0, setup::GetConditionBit(conditionWord, i) ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
}

// Only the check marks are set here; the word follows through OnItemChanged, so filling_ must be
// false.
void CMnemonicConditionsDlg::SetAll(bool checked)
{
    for (int n = 0; n < tree_->topLevelItemCount(); ++n)
        tree_->topLevelItem(n)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void CMnemonicConditionsDlg::OnItemChanged(QTreeWidgetItem* item)
{
    if (filling_ || !item)
        return;
    // The word changes at once rather than on OK, so after Cancel it still holds the user's
    // changes.
    setup::SetConditionBit(conditionWord, item->data(0, Qt::UserRole).toInt(), item->checkState(0) == Qt::Checked);
}
