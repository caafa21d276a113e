#pragma once
// The CompactPCI product's exerciser function, bus mode and PCI clock.

#include "comm/ui/HWOptionCarrierPageBase.h"

class CHWOptionCarrierCPciPropPg : public CHWOptionCarrierPageBase {
    Q_OBJECT
public:
    explicit CHWOptionCarrierCPciPropPg(QWidget* parent = nullptr);
};
