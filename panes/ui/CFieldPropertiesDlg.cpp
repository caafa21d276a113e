/*
 * Shows one field's match settings in check boxes and radio groups and writes the user's choices
 * back into the public values. The constructor only builds the controls; OnInitDialog applies
 * description, options and values, so these must be filled in before it runs. Each click that a
 * rule depends on makes the same round trip: FromControls copies the controls into values, a rule
 * from FieldColumnRules adjusts values and shown_, and ToControls displays the result. accept does
 * a last FromControls, so Cancel skips that final copy.
 */
#include "panes/ui/CFieldPropertiesDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Checks the button with this id. An id without a button, such as -1 for no choice, leaves the
// whole group unchecked.
void CheckId(QButtonGroup* group, int id)
{
    if (QAbstractButton* b = group->button(id)) {
        b->setChecked(true);
    } else if (QAbstractButton* checked = group->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for that one call.
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}
} // namespace

CFieldPropertiesDlg::CFieldPropertiesDlg(QWidget* parent) : CResizableDialog("FieldPropertiesDialog", parent)
{
    setWindowTitle(QStringLiteral("Field Properties"));
    SetWidenOnly(true);
    auto* layout = new QVBoxLayout(this);
    description_ = new QLabel(this);
    description_->setObjectName(QStringLiteral("Description"));
    description_->setWordWrap(true);
    layout->addWidget(description_);
    not_ = new QCheckBox(QStringLiteral("&Not"), this);
    not_->setObjectName(QStringLiteral("Not"));
    range_ = new QCheckBox(QStringLiteral("&Range"), this);
    range_->setObjectName(QStringLiteral("Range"));
    wide_ = new QCheckBox(QStringLiteral("&64 Bit"), this);
    wide_->setObjectName(QStringLiteral("Wide"));
    layout->addWidget(not_);
    layout->addWidget(range_);
    layout->addWidget(wide_);
    dwordGroup_ = new QGroupBox(QStringLiteral("# DWORDs"), this);
    auto* dwordColumn = new QVBoxLayout(dwordGroup_);
    dwords_ = new QButtonGroup(this);
    for (int n = 0; n < 2; ++n) {
        auto* b = new QRadioButton(n == 0 ? QStringLiteral("&1") : QStringLiteral("&2"), dwordGroup_);
        b->setObjectName(QStringLiteral("Dwords%1").arg(n + 1));
        // The button ids are the zero-based indexes stored in values: id 0 is one DWORD and id 1
        // is two, although the object names count from 1.
        dwords_->addButton(b, n);
        dwordColumn->addWidget(b);
    }
    layout->addWidget(dwordGroup_);
    sequenceGroup_ = new QGroupBox(QStringLiteral("Sequence"), this);
    auto* sequenceColumn = new QVBoxLayout(sequenceGroup_);
    sequence_ = new QButtonGroup(this);
    const char* texts[] = {"&First", "&Last", "&Tight", "L&oose"};
    for (int n = 0; n < 4; ++n) {
        auto* b = new QRadioButton(QString::fromLatin1(texts[n]), sequenceGroup_);
        b->setObjectName(QStringLiteral("Sequence%1").arg(n));
        sequence_->addButton(b, n);
        sequenceColumn->addWidget(b);
    }
    layout->addWidget(sequenceGroup_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CFieldPropertiesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFieldPropertiesDlg::reject);
    layout->addWidget(buttons);
    // Both signals come from clicks and not from setChecked, so ToControls can set the buttons
    // without calling these handlers again.
    connect(dwords_, &QButtonGroup::idClicked, this, &CFieldPropertiesDlg::OnDwordClicked);
    connect(range_, &QCheckBox::clicked, this, &CFieldPropertiesDlg::OnRangeClicked);
}

void CFieldPropertiesDlg::OnInitDialog()
{
    description_->setText(QString::fromStdString(description));
    range_->setVisible(!options.hideRange);
    wide_->setVisible(!options.hide64Bit);
    dwordGroup_->setVisible(!options.hideGroups);
    sequenceGroup_->setVisible(!options.hideGroups);
    // This may change values, for example by forcing the sequence to First, so it has to run
    // before ToControls.
    shown_ = panes::StartFieldProperties(options, values);
    ToControls();
}

void CFieldPropertiesDlg::ToControls()
{
    not_->setVisible(shown_.notVisible);
    not_->setEnabled(shown_.notEnabled);
    not_->setChecked(values.negate != 0);
    range_->setChecked(values.range != 0);
    wide_->setChecked(values.wide != 0);
    CheckId(dwords_, values.dwordIndex);
    // Button 2 keeps its id under either caption, so the stored index means the same button
    // whether it reads Any or Tight.
    sequence_->button(2)->setText(QString::fromLatin1(shown_.thirdSequenceText));
    sequence_->button(3)->setVisible(shown_.looseVisible);
    for (QAbstractButton* b : sequence_->buttons())
        b->setEnabled(shown_.sequenceEnabled);
    CheckId(sequence_, values.sequenceIndex);
}

void CFieldPropertiesDlg::FromControls()
{
    values.negate = not_->isChecked() ? 1 : 0;
    values.range = range_->isChecked() ? 1 : 0;
    values.wide = wide_->isChecked() ? 1 : 0;
    // checkedId gives -1 when no button is checked, which is also the value for no choice, so an
    // unset group survives the round trip.
    values.dwordIndex = dwords_->checkedId();
    values.sequenceIndex = sequence_->checkedId();
}

void CFieldPropertiesDlg::OnDwordClicked()
{
    if (options.hideGroups)
        return;
    // The rule works on values, so the click has to be copied there first; with one DWORD it may
    // then move the sequence choice from 3 to 2.
    FromControls();
    panes::ApplyDwordRule(options, values, shown_);
    ToControls();
}

void CFieldPropertiesDlg::OnRangeClicked()
{
    // Unchecking Range can clear negate, and ToControls then unchecks and disables Not in the same
    // click.
    FromControls();
    panes::ApplyRangeRule(options, values, shown_);
    ToControls();
}

void CFieldPropertiesDlg::accept()
{
    FromControls();
    CResizableDialog::accept();
}
