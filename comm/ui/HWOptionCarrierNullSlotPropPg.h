#pragma once
// The PCI 0-slot product's exerciser function, test bus mode and PCI clock.

#include "comm/ui/HWOptionCarrierPageBase.h"

class CHWOptionCarrierNullSlotPropPg : public CHWOptionCarrierPageBase {
    Q_OBJECT
public:
    explicit CHWOptionCarrierNullSlotPropPg(QWidget* parent = nullptr);
};
