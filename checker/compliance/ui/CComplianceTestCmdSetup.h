#pragma once
// The IUT transaction prompt: the transactions a test asks the device under
// test to make, as a table, with OK (done), Cancel (not possible) and Stop
// (end the compliance run).

#include "checker/compliance/IComplianceHost.h"
#include "setup/ui/CResizableDialog.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace compliance {

class CComplianceTestCmdSetup : public CResizableDialog {
    Q_OBJECT
public:
    CComplianceTestCmdSetup(const IutRequest& request, bool pcixMode, QWidget* parent);

    bool IsStopped() const { return stopped_; }
    QTableWidget* Table() const { return table_; }
    QLabel* Instruction() const { return instruction_; }
    QPushButton* StopButton() const { return stop_; }

private:
    QLabel* instruction_;
    QTableWidget* table_;
    QPushButton* stop_;
    bool stopped_ = false;
};

} // namespace compliance
