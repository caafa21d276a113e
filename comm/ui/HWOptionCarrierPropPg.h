#pragma once
// The PCI and PMC carriers' exerciser function and bus mode.

#include "comm/ui/HWOptionCarrierPageBase.h"

class CHWOptionCarrierPropPg : public CHWOptionCarrierPageBase {
    Q_OBJECT
public:
    explicit CHWOptionCarrierPropPg(QWidget* parent = nullptr);
};
