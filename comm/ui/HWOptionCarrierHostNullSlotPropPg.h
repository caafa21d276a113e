#pragma once
// The PCI 0-slot product's host bus: the bridge switch and the host bus mode.

#include "uikit/PropertyPage.h"

class QButtonGroup;
class QCheckBox;

class CHWOptionCarrierHostNullSlotPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CHWOptionCarrierHostNullSlotPropPg(QWidget* parent = nullptr);

    bool preventBridge = false;   // in and out
    int hostBusMode = -1;         // button index, -1 none

    void Fill();
    void Collect();
    QCheckBox* BridgeBox() const { return bridge_; }
    QButtonGroup* HostBusButtons() const { return hostBus_; }

private:
    QCheckBox* bridge_;
    QButtonGroup* hostBus_;
};
