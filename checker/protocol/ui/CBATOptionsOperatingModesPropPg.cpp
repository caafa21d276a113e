/*
 * Builds the page that edits an OperatingModeControls value: one check box and two pairs of radio
 * buttons, each pair held by a button group. The button ids in the groups are the values of
 * lockMode and clearMode, so presetting and reading back need no translation table. The page keeps
 * no copy of the value and writes nothing to the setup; the caller presets it with SetControls and
 * collects the result with Controls.
 */
#include "checker/protocol/ui/CBATOptionsOperatingModesPropPg.h"

#include "appbase/FrameServices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pchk {

CBATOptionsOperatingModesPropPg::CBATOptionsOperatingModesPropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Operating Modes"), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* lockBox = new QGroupBox(QStringLiteral("Lock Modes"), this);
    auto* lockLayout = new QVBoxLayout(lockBox);
    lockFirst_ = new QRadioButton(QStringLiteral("&Lock on First"), lockBox);
    accumulate_ = new QRadioButton(QStringLiteral("A&ccumulate"), lockBox);
    lockLayout->addWidget(lockFirst_);
    lockLayout->addWidget(accumulate_);
    lockGroup_ = new QButtonGroup(this);
    // The ids must match the lockMode values: 0 checks Lock on First, 1 checks Accumulate.
    lockGroup_->addButton(lockFirst_, 0);
    lockGroup_->addButton(accumulate_, 1);

    auto* clearBox = new QGroupBox(QStringLiteral("Clear Modes"), this);
    auto* clearLayout = new QVBoxLayout(clearBox);
    // This box shares the frame with the clear modes but stays out of clearGroup_, so it can be
    // combined with either of them.
    clearOnRun_ = new QCheckBox(QStringLiteral("&Clear on Analyzer Run"), clearBox);
    manualClear_ = new QRadioButton(QStringLiteral("&Manual Clear"), clearBox);
    automaticClear_ = new QRadioButton(QStringLiteral("&Automatic Clear"), clearBox);
    clearLayout->addWidget(clearOnRun_);
    clearLayout->addWidget(manualClear_);
    clearLayout->addWidget(automaticClear_);
    clearGroup_ = new QButtonGroup(this);
    clearGroup_->addButton(manualClear_, 0);
    clearGroup_->addButton(automaticClear_, 1);

    layout->addWidget(lockBox);
    layout->addWidget(clearBox);
    layout->addStretch(1);

    if (appbase::FrameServices().GetDialogToolTips()) {
        clearOnRun_->setToolTip(QStringLiteral("Clears the reported violations whenever the analyzer is run."));
        lockFirst_->setToolTip(QStringLiteral("The checker stops at the first violation it finds."));
        accumulate_->setToolTip(QStringLiteral("The checker goes on and collects every violation."));
        manualClear_->setToolTip(QStringLiteral("Violations stay until you clear them."));
        automaticClear_->setToolTip(QStringLiteral("The checker clears the violations by itself."));
    }
}

void CBATOptionsOperatingModesPropPg::SetControls(const OperatingModeControls& controls)
{
    clearOnRun_->setChecked(controls.clearOnAnalyzerRun != 0);
    // QButtonGroup::button gives null for an id it does not hold. A mode other than 0 or 1
    // therefore leaves the pair as it was.
    if (QAbstractButton* b = lockGroup_->button(controls.lockMode)) b->setChecked(true);
    if (QAbstractButton* b = clearGroup_->button(controls.clearMode)) b->setChecked(true);
}

OperatingModeControls CBATOptionsOperatingModesPropPg::Controls() const
{
    OperatingModeControls c;
    c.clearOnAnalyzerRun = clearOnRun_->isChecked() ? 1 : 0;
    // checkedId is -1 while no button of the group is checked, which is the case until SetControls
    // or the user has chosen one.
    c.lockMode = lockGroup_->checkedId();
    c.clearMode = clearGroup_->checkedId();
    return c;
}

} // namespace pchk
