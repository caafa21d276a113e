/*
 * Edits the external inputs as table rows and hands back their names and latch mask. The owner
 * sets the public fields, calls Fill, and reads them after Collect. The mask also decides the
 * table's shape, because its all-ones value removes the latch column and moves the names from
 * column 2 to column 1. Ticking a latch box can rewrite the name beside it through OnItemChanged.
 */
#include "setup/ui/CSetupOptionExternalInputsPropPg.h"

#include "setup/analyzer/SetupOptionRules.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

CSetupOptionExternalInputsPropPg::CSetupOptionExternalInputsPropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("External Inputs"), parent)
{
    auto* layout = new QVBoxLayout(this);
    list_ = new QTableWidget(this);
    list_->setObjectName(QStringLiteral("Inputs"));
    list_->verticalHeader()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(list_);
    connect(list_, &QTableWidget::itemChanged, this, &CSetupOptionExternalInputsPropPg::OnItemChanged);
}

void CSetupOptionExternalInputsPropPg::Fill()
{
    // Setting items emits itemChanged as well; filling_ keeps those signals from replacing the
    // setup's names with latch names.
    filled_ = filling_ = true;
    const bool latching = HasLatching();
    QStringList headings{QStringLiteral("External Input")};
    if (latching)
        headings << QString::fromLatin1(setup::ExternalLatchHeading(latchKind));
    headings << QStringLiteral("Field Name");
    list_->setColumnCount(static_cast<int>(headings.size()));
    list_->setHorizontalHeaderLabels(headings);
    list_->setColumnWidth(0, 100);
    if (latching)
        list_->setColumnWidth(1, 100);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setRowCount(inputCount);
    for (int n = 0; n < inputCount; ++n) {
        auto* label = new QTableWidgetItem(QString::fromStdString(setup::ExternalInputLabel(n)));
        label->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        list_->setItem(n, 0, label);
        if (latching) {
            auto* box = new QTableWidgetItem;
            box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // The mask has 32 bits and a shift by 32 or more is undefined, so later rows start
            // cleared. A mask of 0x5 checks rows 0 and 2.
            box->setCheckState((n < 32 && ((latchMask >> n) & 1u)) ? Qt::Checked : Qt::Unchecked);
            list_->setItem(n, 1, box);
        }
        // The names may be fewer than the inputs; a missing one is passed on as empty text, and
        // ExternalInputShownName decides what is shown.
        const std::string old = static_cast<std::size_t>(n) < names.size() ? names[static_cast<std::size_t>(n)] : "";
        auto* name = new QTableWidgetItem(QString::fromStdString(setup::ExternalInputShownName(old, n)));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        list_->setItem(n, NameColumn(), name);
    }
    if (inputCount > 0)
        list_->selectRow(0);
    filling_ = false;
}

void CSetupOptionExternalInputsPropPg::OnItemChanged(QTableWidgetItem* item)
{
    // Only a user's change in the latch column, under latch kind 0, renames a row. The column test
    // also ends the second call that setText below causes, as that change is in column 2.
    if (filling_ || !HasLatching() || latchKind != 0 || item->column() != 1)
        return;
    const int n = item->row();
    if (QTableWidgetItem* name = list_->item(n, NameColumn()))
        name->setText(QString::fromStdString(setup::ExternalInputLatchName(n, item->checkState() == Qt::Checked)));
}

void CSetupOptionExternalInputsPropPg::Collect()
{
    // Without a Fill there are no rows, and going on would blank every name.
    if (!filled_)
        return;
    // Sized by inputCount, which must therefore still be the value the rows were filled with.
    names.assign(static_cast<std::size_t>(inputCount), std::string());
    // Gathered apart from latchMask, because HasLatching and NameColumn read that field during the
    // loop and must keep giving the same columns.
    std::uint32_t mask = 0;
    for (int n = 0; n < inputCount; ++n) {
        if (QTableWidgetItem* name = list_->item(n, NameColumn()))
            names[static_cast<std::size_t>(n)] = name->text().toStdString();
        if (HasLatching())
            if (QTableWidgetItem* box = list_->item(n, 1); box && box->checkState() == Qt::Checked && n < 32)
                mask |= 1u << n;
    }
    // Without latching the all-ones marker stays untouched.
    if (HasLatching())
        latchMask = mask;
}
