#pragma once
// "Setup Options": the setup-wide options of the analyzer setup at one
// position (sub-setup, sequencer). The sheet is filled from the setup;
// after OK WriteBack stores what changed (Cancel changes nothing). Its size
// and page are kept under "SetupOptionsPropertySheet".

#include "uikit/PropertySheet.h"

#include <vector>

class CSetupInterface;
class CSetupOptionCyclesPropPg;
class CSetupOptionExternalInputsPropPg;
class CSetupOptionNotePropPg;
class CSetupOptionRunShowPropPg;
class CSetupOptionsTraceControlPropPg;
struct SetupRunEntry;

class CSetupOptionPropSheet : public uikit::PropertySheet {
    Q_OBJECT
public:
    CSetupOptionPropSheet(CSetupInterface& setup, int sub, int sequencer, int traceRunType,
                          const std::vector<SetupRunEntry>& setups, QWidget* parent = nullptr);

    int DoModal();
    // After OK: stores the changed options; true when any option that marks
    // the document modified changed.
    bool WriteBack();

    CSetupOptionsTraceControlPropPg* TracePage() const { return trace_; }
    CSetupOptionCyclesPropPg* CyclesPage() const { return cycles_; }   // null but for PCI and PCI-X
    CSetupOptionExternalInputsPropPg* InputsPage() const { return inputs_; }
    CSetupOptionRunShowPropPg* RunShowPage() const { return runShow_; }
    CSetupOptionNotePropPg* NotePage() const { return note_; }
    // The run choice and the setups' run tags after OK.
    int GetTraceRunType() const;
    std::vector<SetupRunEntry> GetRunSetups() const;

protected:
    void OnInitDialog() override;

private:
    CSetupInterface& setup_;
    int sub_;
    int sequencer_;
    CSetupOptionsTraceControlPropPg* trace_;
    CSetupOptionCyclesPropPg* cycles_ = nullptr;
    CSetupOptionExternalInputsPropPg* inputs_;
    CSetupOptionRunShowPropPg* runShow_;
    CSetupOptionNotePropPg* note_;
};
