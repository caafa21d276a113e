/*
 * Lists the fields that may be inserted as columns and hands back the ones the user picks.
 * OnInitDialog sets the options and calls FillList, which works out the board, asks OfferField
 * about each field and stores the field's pointer in its list item. Clicking the hide box fills
 * the list again. accept collects the pointers of the selected rows and writes both options
 * through the references given to the constructor.
 */
#include "panes/ui/CInsertFieldColumnDlg.h"

#include "appbase/FrameServices.h"
#include "model/CFieldDefinition.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Item data role for the CFieldDefinition pointer, kept apart from the roles Qt uses for text and
// display.
constexpr int kFieldRole = Qt::UserRole + 1;
}

// Both field arrays and both option integers are kept as references, so the caller's objects must
// outlive the dialog.
CInsertFieldColumnDlg::CInsertFieldColumnDlg(QWidget* parent, panes::FieldNameSource source, NameExpander expand,
                                             const CFieldDefinitionArray& allFields,
                                             const CFieldDefinitionArray& shownFields, int& insertMode,
                                             int& hideInserted)
    : CResizableDialog("InsertFieldColumnDialog", parent), source_(source), expand_(std::move(expand)),
      all_(allFields), shown_(shownFields), insertMode_(insertMode), hideInserted_(hideInserted)
{
    setWindowTitle(QStringLiteral("Insert Fields"));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("Fields"));
    // Sorting makes a row number differ from the field's index in all_, so a row is traced back to
    // its field only through the pointer in its item.
    list_->setSortingEnabled(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(list_, 1);
    hide_ = new QCheckBox(QStringLiteral("&Hide Inserted Fields"), this);
    hide_->setObjectName(QStringLiteral("HideInserted"));
    layout->addWidget(hide_);
    separator_ = new QLabel(QStringLiteral("Insert Mode"), this);
    layout->addWidget(separator_);
    auto* group = new QButtonGroup(this);
    before_ = new QRadioButton(QStringLiteral("&Before"), this);
    before_->setObjectName(QStringLiteral("Before"));
    after_ = new QRadioButton(QStringLiteral("&After"), this);
    after_->setObjectName(QStringLiteral("After"));
    group->addButton(before_, 0);
    group->addButton(after_, 1);
    layout->addWidget(before_);
    layout->addWidget(after_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CInsertFieldColumnDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CInsertFieldColumnDlg::reject);
    layout->addWidget(buttons);
    connect(hide_, &QCheckBox::clicked, this, &CInsertFieldColumnDlg::FillList);
    AddToolTip(list_, QStringLiteral("List of fields to inset in the event/trace."));
}

void CInsertFieldColumnDlg::OnInitDialog()
{
    // With the options hidden the user cannot change them, so hiding of inserted fields is forced
    // on while the insert mode keeps the caller's value.
    if (hideOptions_) {
        hideInserted_ = 1;
        hide_->hide();
        separator_->hide();
        before_->hide();
        after_->hide();
    }
    hide_->setChecked(hideInserted_ != 0);
    (insertMode_ == 1 ? after_ : before_)->setChecked(true);
    // FillList reads the hide box, so it must come after the box is set.
    FillList();
}

void CInsertFieldColumnDlg::FillList()
{
    // The connected board is read first. For the two setup sources, hardware text from a trace
    // then replaces what it can identify, so the list suits the board the data came from.
    board_ = {};
    const HwInfo_T hw = appbase::FrameServices().GetHwInfo();
    board_.productType = hw.productType;
    board_.ecoLetter = hw.secondEcoLetter & 0xFF;
    board_.ecoNumber = hw.secondEcoNumber;
    const bool traceSource = source_ == panes::FieldNameSource::SetupInterface || source_ == panes::FieldNameSource::Setup;
    if (traceSource && traceText_)
        panes::ReadBoardIdentity(*traceText_, board_);

    // These are the plain names, not the expanded list texts, because OfferField compares them
    // with GetName.
    std::vector<std::string> shownNames;
    for (const CFieldDefinition* d : shown_)
        if (d)
            shownNames.push_back(d->GetName());
    // Clearing deletes the items but not the field definitions they point to. It also drops the
    // selection, which is why the first row is selected again below.
    list_->clear();
    for (CFieldDefinition* d : all_) {
        if (!d || !panes::OfferField(d->GetFlags(), d->GetName(), source_, board_, hide_->isChecked(), shownNames))
            continue;
        const std::string text = expand_ ? expand_(d->GetName()) : d->GetName();
        auto* item = new QListWidgetItem(QString::fromStdString(text));
        item->setData(kFieldRole, QVariant::fromValue(d));
        list_->addItem(item);
    }
    if (list_->count() > 0) {
        list_->setCurrentRow(0);
        list_->item(0)->setSelected(true);
    }
}

void CInsertFieldColumnDlg::accept()
{
    hideInserted_ = hide_->isChecked() ? 1 : 0;
    insertMode_ = after_->isChecked() ? 1 : 0;
    selected_.clear();
    // The rows are walked from the bottom: with rows 0 and 2 selected, the result is row 2, then
    // row 0. Inserting them one after another at one fixed position therefore gives list order.
    for (int n = list_->count() - 1; n >= 0; --n)
        if (list_->item(n)->isSelected())
            if (CFieldDefinition* d = list_->item(n)->data(kFieldRole).value<CFieldDefinition*>())
                selected_.push_back(d);
    CResizableDialog::accept();
}
