/*
 * Shows the bridge check box and four host bus modes, and carries both values between the public
 * fields and the controls. The caller sets the fields and calls Fill to show them; a click changes
 * only the controls, so the fields keep their old values until Collect reads the controls back.
 */
#include "comm/ui/HWOptionCarrierHostNullSlotPropPg.h"

#include "comm/ui/HwOptionRadios.h"

#include <QCheckBox>

CHWOptionCarrierHostNullSlotPropPg::CHWOptionCarrierHostNullSlotPropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Host Bus"), parent) {
    setObjectName(QStringLiteral("HWOptionCarrierHostNullSlotPropPg"));
    auto* layout = new QVBoxLayout(this);
    bridge_ = new QCheckBox(QStringLiteral("&Prevent Bridge from being Configured"), this);
    bridge_->setObjectName(QStringLiteral("PreventBridge"));
    layout->addWidget(bridge_);
    hostBus_ = commui::AddRadioGroup(this, layout, QStringLiteral("Host Bus Mode"), QStringLiteral("HostBusMode"),
                                     {"PCI &33MHz", "PCI &66MHz", "PCI-&X 66MHz", "PCI-X &133MHz"});
    layout->addStretch();
}

void CHWOptionCarrierHostNullSlotPropPg::Fill() {
    bridge_->setChecked(preventBridge);
    commui::SetRadioIndex(hostBus_, hostBusMode);
}

void CHWOptionCarrierHostNullSlotPropPg::Collect() {
    preventBridge = bridge_->isChecked();
    hostBusMode = commui::RadioIndex(hostBus_, hostBusMode);
}
