#pragma once
// The needle meter of one supply voltage: below 0.1 V its value text reads
// "No Power", or "Not Connected" while nothing is connected.

#include "panes/meters/ui/C3DMeterCtrl.h"

class C3DVoltMeterCtrl : public C3DMeterCtrl {
    Q_OBJECT
public:
    using C3DMeterCtrl::C3DMeterCtrl;
    std::string ValueText() const override;
};
