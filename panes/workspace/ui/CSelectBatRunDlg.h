#pragma once
// "Select Setup To Run" for Run Protocol Checker: the protocol checker
// folder of the workspace bar; OK marks the chosen one run-enabled.

#include "panes/workspace/ui/CSelectTraceRunDlg.h"

namespace workspace {

class CSelectBatRunDlg : public CSelectTraceRunDlg {
    Q_OBJECT
public:
    explicit CSelectBatRunDlg(CWorkSpace& workSpace, QWidget* parent = nullptr);
};

} // namespace workspace
