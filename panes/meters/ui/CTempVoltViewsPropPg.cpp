/*
 * Edits the view type and the choice of shown meters. The two radio buttons decide through
 * OnMeters and OnText whether the check boxes can be changed, and Load runs the same handlers so
 * that a loaded page behaves like a clicked one.
 */
#include "panes/meters/ui/CTempVoltViewsPropPg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

CTempVoltViewsPropPg::CTempVoltViewsPropPg(bool no5Volt, QWidget* parent)
    : uikit::PropertyPage("Views", parent), no5Volt_(no5Volt) {
    auto* layout = new QVBoxLayout(this);
    auto* type = new QGroupBox(this);
    auto* typeLayout = new QVBoxLayout(type);
    meters_ = new QRadioButton("&Meters", type);
    meters_->setObjectName("1550");
    text_ = new QRadioButton("&Text", type);
    text_->setObjectName("1551");
    typeLayout->addWidget(meters_);
    typeLayout->addWidget(text_);
    layout->addWidget(type);
    static constexpr const char* kCaptions[meters::kMeterCount] = {"&3.3V Power", "&5V Power", "&12V Power",
                                                                  "&Board Temperature", "&External Temperature"};
    static constexpr const char* kIds[meters::kMeterCount] = {"1552", "1553", "1554", "1556", "1558"};
    for (int m = 0; m < meters::kMeterCount; ++m) {
        shown_[m] = new QCheckBox(kCaptions[m], this);
        shown_[m]->setObjectName(kIds[m]);
        layout->addWidget(shown_[m]);
    }
    layout->addStretch(1);
    connect(meters_, &QRadioButton::clicked, this, [this] { OnMeters(); });
    connect(text_, &QRadioButton::clicked, this, [this] { OnText(); });
}

void CTempVoltViewsPropPg::Load(const meters::TempVoltSettings& s) {
    (s.viewType == 1 ? text_ : meters_)->setChecked(true);
    // The boxes are ticked before the handler runs, because OnMeters may have to clear the 5 V box
    // again. The handler is called directly since setChecked does not emit clicked.
    for (int m = 0; m < meters::kMeterCount; ++m) shown_[m]->setChecked(s.shown[m]);
    if (s.viewType == 1) OnText();
    else OnMeters();
}

void CTempVoltViewsPropPg::Save(meters::TempVoltSettings& s) const {
    // Only 0 and 1 are written, so a loaded view type other than 1 comes back as 0.
    s.viewType = text_->isChecked() ? 1 : 0;
    for (int m = 0; m < meters::kMeterCount; ++m) s.shown[m] = shown_[m]->isChecked();
}

void CTempVoltViewsPropPg::OnMeters() {
    for (QCheckBox* box : shown_) box->setEnabled(true);
    // Without the sensor the box is cleared as well as disabled, so Save reports the 5 V meter as
    // not shown.
    if (no5Volt_) {
        shown_[meters::k5Volt]->setEnabled(false);
        shown_[meters::k5Volt]->setChecked(false);
    }
}

// The boxes are disabled but keep their ticks, so the choice of meters survives a change to text
// and back.
void CTempVoltViewsPropPg::OnText() {
    for (QCheckBox* box : shown_) box->setEnabled(false);
}
