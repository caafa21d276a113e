/*
 * Builds the target termination, split completion error, parity and error signal controls and
 * copies them to and from ExerciserOptionValues. Each radio group numbers its buttons from 0 in
 * list order, and those numbers are the stored option values. Typing in the delay or the error
 * index also selects the radio button the field belongs to. The error index is normalised by the
 * same function on leaving the field and in Store.
 */
#include "exerciser/frame/ui/CExerciserViolationsOverridesPropPg.h"

#include "exerciser/ui/CExerciserHexEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The position in texts becomes the button id, which Load and Store use as the option value, so
// reordering a list changes the meaning of stored options. The page owns the group, while the box
// owns the buttons.
QButtonGroup* Radios(QWidget* page, QGroupBox* box, QLayout* layout, const QStringList& texts) {
    auto* group = new QButtonGroup(page);
    for (int i = 0; i < texts.size(); ++i) {
        auto* r = new QRadioButton(texts[i], box);
        group->addButton(r, i);
        layout->addWidget(r);
    }
    return group;
}

} // namespace

CExerciserViolationsOverridesPropPg::CExerciserViolationsOverridesPropPg(QWidget* parent)
    : CExerciserOptionsPage(QStringLiteral("Protocol Violations/Overrides"), parent) {
    auto* layout = new QVBoxLayout(this);
    auto* term = new QGroupBox(QStringLiteral("Target Termination"), this);
    auto* termLayout = new QVBoxLayout(term);
    // Ids run from 0 for Split Response to 5 for Disconnect at next ADB; the delay handler below
    // relies on that 5.
    termination_ = Radios(this, term, termLayout,
                          {QStringLiteral("Split &Response"), QStringLiteral("&Data Transfer"), QStringLiteral("Target &Abort"),
                           QStringLiteral("Single Data &Phase Disconnect"), QStringLiteral("Re&try"),
                           QStringLiteral("Disconnect at next &ADB, delay")});
    delay_ = NumberEdit(term, "AdbDelay");
    termLayout->addWidget(delay_);
    layout->addWidget(term);

    auto* split = new QGroupBox(QStringLiteral("Split Completion Error"), this);
    auto* splitLayout = new QHBoxLayout(split);
    splitError_ = Radios(this, split, splitLayout, {QStringLiteral("&None"), QStringLiteral("Error, inde&x:")});
    errorIndex_ = new CExerciserHexEdit(split);
    errorIndex_->setObjectName(QStringLiteral("ErrorIndex"));
    errorIndex_->setMaxLength(2);
    errorIndex_->setMaximumWidth(50);
    splitLayout->addWidget(errorIndex_);
    layout->addWidget(split);

    auto* par = new QGroupBox(QStringLiteral("Force PAR"), this);
    par_ = Radios(this, par, new QHBoxLayout(par), {QStringLiteral("None"), QStringLiteral("0"), QStringLiteral("1")});
    layout->addWidget(par);
    auto* par64 = new QGroupBox(QStringLiteral("Force PAR64"), this);
    par64_ = Radios(this, par64, new QHBoxLayout(par64), {QStringLiteral("None"), QStringLiteral("0"), QStringLiteral("1")});
    layout->addWidget(par64);
    perr_ = Check(QStringLiteral("&PERR#"), this, "Perr");
    serr_ = Check(QStringLiteral("&SERR#"), this, "SerrAssert");
    auto* assert = new QHBoxLayout;
    assert->addWidget(perr_);
    assert->addWidget(serr_);
    layout->addLayout(assert);
    layout->addStretch(1);

    // textEdited fires on typing but not on setText, so Load can fill in the index while None
    // stays selected.
    connect(errorIndex_, &QLineEdit::textEdited, this, [this] { splitError_->button(1)->setChecked(true); });
    connect(delay_, &QLineEdit::textEdited, this, [this] { termination_->button(5)->setChecked(true); });
    connect(errorIndex_, &QLineEdit::editingFinished, this, [this] {
        errorIndex_->setText(QString::fromStdString(exer::ErrorIndexOnLeave(errorIndex_->text().toStdString())));
    });
}

std::vector<CExerciserOptionsPage::Ranged> CExerciserViolationsOverridesPropPg::RangedFields() const {
    return {{delay_, 1, 4095}};
}

void CExerciserViolationsOverridesPropPg::Load(const exer::ExerciserOptionValues& v) {
    // button() returns null for an id outside the group, so a stored termination of 9 leaves the
    // present selection alone.
    if (QAbstractButton* b = termination_->button(static_cast<int>(v.termination))) b->setChecked(true);
    SetNumber(delay_, v.adbDelay);
    splitError_->button(v.splitErrorForced ? 1 : 0)->setChecked(true);
    errorIndex_->setText(QString::fromStdString(v.splitErrorIndex));
    if (QAbstractButton* b = par_->button(static_cast<int>(v.par))) b->setChecked(true);
    if (QAbstractButton* b = par64_->button(static_cast<int>(v.par64))) b->setChecked(true);
    perr_->setChecked(v.perr);
    serr_->setChecked(v.serrAssert);
}

void CExerciserViolationsOverridesPropPg::Store(exer::ExerciserOptionValues& v) const {
    // checkedId() is -1 while no button is checked; without the lower bound the cast would store
    // 0xFFFFFFFF.
    v.termination = static_cast<std::uint32_t>(std::max(0, termination_->checkedId()));
    v.adbDelay = Number(delay_);
    v.splitErrorForced = splitError_->checkedId() == 1;
    // Normalised here too, because Store may run before the edit has lost focus.
    v.splitErrorIndex = exer::ErrorIndexOnLeave(errorIndex_->text().toStdString());
    v.par = static_cast<std::uint32_t>(std::max(0, par_->checkedId()));
    v.par64 = static_cast<std::uint32_t>(std::max(0, par64_->checkedId()));
    v.perr = perr_->isChecked();
    v.serrAssert = serr_->isChecked();
}
