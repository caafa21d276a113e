#pragma once
// The compliance script debugger: a modeless window that shows the source
// of the running test, marks the statement about to run, keeps breakpoints
// and lists the run's script variables. It paces the run by posting 0x8210
// (run a statement) and 0x820E (the test is over) to the sheet.

#include "checker/compliance/ComplianceDebugSource.h"
#include "checker/compliance/ComplianceDevice.h"
#include "setup/ui/CResizableDialog.h"

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QTableWidget;
class QToolButton;

namespace compliance {

class CComplianceTestPropSheet;

class CComplianceCheckerDebugger : public CResizableDialog, public IComplianceDebugger {
    Q_OBJECT
public:
    explicit CComplianceCheckerDebugger(CComplianceTestPropSheet& sheet);

    // IComplianceDebugger
    bool IsVisible() const override { return isVisible(); }
    void Show() override;
    void Hide() override { OnHide(); }
    void UpdateVariables(const DebuggerSnapshot& snapshot) override;
    void LoadTestSource(const std::string& testName) override;
    void OnStatement(const std::string& testName, int index) override;
    void ShowTestStatus(int kind, const std::string& comment, const std::string& testName) override;

    // Buttons (also the accelerators' commands).
    void OnStep();
    void OnRun();
    void OnHalt();
    void OnToggleBreakpoint();
    void OnClearBreakpoints();
    void OnHide();

    QListWidget* Code() const { return code_; }
    QTableWidget* Variables() const { return variables_; }
    QLabel* Status() const { return status_; }
    QToolButton* StepButton() const { return step_; }
    QToolButton* RunButton() const { return run_; }
    QToolButton* HideButton() const { return hide_; }
    QToolButton* HaltButton() const { return halt_; }
    QToolButton* ToggleButton() const { return toggle_; }
    QToolButton* ClearButton() const { return clear_; }
    int CurrentLine() const { return currentLine_; }
    // The marker of a line: 0 none, 1 current statement, 2 breakpoint, 3 both.
    int Marker(int line) const;
    const std::vector<int>& Breakpoints() const { return breakpoints_; }

protected:
    void reject() override;

private:
    void SetMarker(int line);
    void EnableButtons(bool step, bool run, bool hide, bool halt, bool breakpoints);
    bool HasBreakpoint(int line) const;

    CComplianceTestPropSheet& sheet_;
    QListWidget* code_;
    QTableWidget* variables_;
    QLabel* status_;
    QToolButton* step_;
    QToolButton* run_;
    QToolButton* hide_;
    QToolButton* halt_;
    QToolButton* toggle_;
    QToolButton* clear_;
    DebugSource source_;
    std::string testName_;
    bool sourceLoaded_ = false;
    int currentLine_ = -1;
    int currentStatement_ = 0;
    std::vector<int> breakpoints_;
    bool runToBreakpoint_ = false;
    bool testFinished_ = false;
    DebuggerSnapshot variablesSnapshot_;
};

} // namespace compliance
