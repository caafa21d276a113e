/*
 * Lets the user pick a meter view or a text view and set the options that go with each. Choices
 * travel between the public value members and the controls: LoadControls shows the members,
 * SaveControls writes the controls back, and toggling either radio button runs EnableForView.
 */
#include "panes/busutil/ui/CBusUtilViewPropPg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <QVBoxLayout>

CBusUtilViewPropPg::CBusUtilViewPropPg(QWidget* parent)
    : uikit::PropertyPage("Views", parent), meters_(new QRadioButton("&Meters", this)), text_(new QRadioButton("&Text", this)),
      utilization_(new QCheckBox("&Utilization", this)), efficiency_(new QCheckBox("&Efficiency", this)),
      all_(new QCheckBox("&Show All Counter Values", this)) {
    auto* group = new QButtonGroup(this);
    group->addButton(meters_, 0);
    group->addButton(text_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(meters_);
    auto* meterChoices = new QVBoxLayout;
    meterChoices->setContentsMargins(20, 0, 0, 0);
    meterChoices->addWidget(utilization_);
    meterChoices->addWidget(efficiency_);
    layout->addLayout(meterChoices);
    layout->addWidget(text_);
    auto* textChoices = new QVBoxLayout;
    textChoices->setContentsMargins(20, 0, 0, 0);
    textChoices->addWidget(all_);
    layout->addLayout(textChoices);
    layout->addStretch(1);
    connect(meters_, &QRadioButton::toggled, this, [this] { EnableForView(); });
    connect(text_, &QRadioButton::toggled, this, [this] { EnableForView(); });
}

void CBusUtilViewPropPg::LoadControls() {
    // The initial m_nViewType of -1 checks neither radio button on a new page.
    meters_->setChecked(m_nViewType == 0);
    text_->setChecked(m_nViewType == 1);
    utilization_->setChecked(m_bUtilization != 0);
    efficiency_->setChecked(m_bEfficiency != 0);
    all_->setChecked(m_bAll != 0);
    EnableForView();
}

void CBusUtilViewPropPg::SaveControls() {
    // With neither radio button checked, m_nViewType keeps its value, such as the initial -1.
    if (meters_->isChecked()) m_nViewType = 0;
    else if (text_->isChecked()) m_nViewType = 1;
    m_bUtilization = utilization_->isChecked() ? 1 : 0;
    m_bEfficiency = efficiency_->isChecked() ? 1 : 0;
    m_bAll = all_->isChecked() ? 1 : 0;
}

// Whatever is not meters counts as text, so with no radio button checked only the Show All box is
// enabled. Disabled boxes keep their check marks, and SaveControls stores those too.
void CBusUtilViewPropPg::EnableForView() {
    const bool meters = meters_->isChecked();
    utilization_->setEnabled(meters);
    efficiency_->setEnabled(meters);
    all_->setEnabled(!meters);
}
