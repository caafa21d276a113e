#pragma once
// "Statistics Setup Options": the setup-wide options of a statistics setup
// seen from one tab (sub-setup). Pages per bus: General, the bus's
// transfer rate page, Arbiter and Cycles (PCI and PCI-X), External Inputs,
// Run (the workspace's run choice) and Note (Cycles, External Inputs and
// Note are the analyzer setup's pages). Filled from the setup; after OK
// WriteBack stores them; Cancel changes nothing.

#include "uikit/PropertySheet.h"

class CSetupOptionCyclesPropPg;
class CSetupOptionExternalInputsPropPg;
class CSetupOptionNotePropPg;
class CStatisticsSetupInterface;
class CStatisticsSetupOptionRunPropPg;
class CStatisticsSetupOptionsArbiterPropPg;
class CStatisticsSetupOptionsGeneralPropPg;
class CStatisticsSetupOptionsPCITransferRatePropPg;
class CStatisticsSetupOptionsPCIXTransferRatePropPg;
class CStatisticsSetupOptionsVMETransferRatePropPg;

class CStatisticsSetupOptionSheet : public uikit::PropertySheet {
    Q_OBJECT
public:
    // boardKind: the connected board's kind word (2 shows the GNTB# choices).
    CStatisticsSetupOptionSheet(CStatisticsSetupInterface& setup, int tab, int boardKind, QWidget* parent = nullptr);

    // After OK: stores the options; true when the document counts as
    // modified (a changed cycle mask or notes).
    bool WriteBack();
    // OK: equal requester IDs of PCI Express keep the sheet open on their page.
    void accept() override;

    CStatisticsSetupOptionsGeneralPropPg* GeneralPage() const { return general_; }
    CStatisticsSetupOptionsPCITransferRatePropPg* PciPage() const { return pci_; }
    CStatisticsSetupOptionsPCIXTransferRatePropPg* PciXPage() const { return pciX_; }
    CStatisticsSetupOptionsVMETransferRatePropPg* VmePage() const { return vme_; }
    CStatisticsSetupOptionsArbiterPropPg* ArbiterPage() const { return arbiter_; }
    CSetupOptionCyclesPropPg* CyclesPage() const { return cycles_; }
    CSetupOptionExternalInputsPropPg* InputsPage() const { return inputs_; }
    CSetupOptionNotePropPg* NotePage() const { return note_; }
    CStatisticsSetupOptionRunPropPg* RunPage() const { return run_; }

protected:
    void OnInitDialog() override;

private:
    CStatisticsSetupInterface& setup_;
    int tab_;
    int bus_;
    CStatisticsSetupOptionsGeneralPropPg* general_;
    CStatisticsSetupOptionsPCITransferRatePropPg* pci_ = nullptr;
    CStatisticsSetupOptionsPCIXTransferRatePropPg* pciX_ = nullptr;
    CStatisticsSetupOptionsVMETransferRatePropPg* vme_ = nullptr;
    CStatisticsSetupOptionsArbiterPropPg* arbiter_ = nullptr;
    CSetupOptionCyclesPropPg* cycles_ = nullptr;
    CSetupOptionExternalInputsPropPg* inputs_;
    CStatisticsSetupOptionRunPropPg* run_;
    CSetupOptionNotePropPg* note_;
};
