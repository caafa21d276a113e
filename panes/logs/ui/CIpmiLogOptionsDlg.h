#pragma once
// The IPMI log bar's options dialog.

#include "panes/logs/ui/CLogOptionsDlg.h"

class CIpmiLogOptionsDlg : public CLogOptionsDlg {
    Q_OBJECT
public:
    explicit CIpmiLogOptionsDlg(QWidget* parent = nullptr);
};
