#pragma once
// The status log bar's options dialog.

#include "panes/logs/ui/CLogOptionsDlg.h"

class CStatusLogOptionsDlg : public CLogOptionsDlg {
    Q_OBJECT
public:
    explicit CStatusLogOptionsDlg(QWidget* parent = nullptr);
};
