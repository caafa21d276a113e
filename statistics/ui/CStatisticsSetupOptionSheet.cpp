/*
 * Builds the options sheet for one setup and one tab, with pages that depend on the bus, and
 * carries the values both ways. The constructor copies the setup into the pages' fields,
 * OnInitDialog puts the fields into the controls, accept checks the requester IDs, and WriteBack
 * collects the controls and stores them. WriteBack relies on accept having run before it. Pages
 * the bus does not have are null pointers, which the later methods test instead of asking for the
 * bus again.
 */
#include "statistics/ui/CStatisticsSetupOptionSheet.h"

#include "setup/ui/CSetupOptionCyclesPropPg.h"
#include "setup/ui/CSetupOptionExternalInputsPropPg.h"
#include "setup/ui/CSetupOptionNotePropPg.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/model/CStatisticsSetupInterface.h"
#include "statistics/ui/CStatisticsSetupOptionRunPropPg.h"
#include "statistics/ui/CStatisticsSetupOptionsArbiterPropPg.h"
#include "statistics/ui/CStatisticsSetupOptionsGeneralPropPg.h"
#include "statistics/ui/CStatisticsSetupOptionsPCITransferRatePropPg.h"
#include "statistics/ui/CStatisticsSetupOptionsPCIXTransferRatePropPg.h"
#include "statistics/ui/CStatisticsSetupOptionsVMETransferRatePropPg.h"

namespace {

constexpr int kPci = 0, kPciX = 1, kVme = 3, kPcie = 100;
constexpr std::uint32_t kTransfersUnit = 0x8000;
// The low six bits, one for each box of the cycles page.
constexpr std::uint32_t kCycleBits = 0x3F;

} // namespace

CStatisticsSetupOptionSheet::CStatisticsSetupOptionSheet(CStatisticsSetupInterface& setup, int tab, int boardKind,
                                                         QWidget* parent)
    : uikit::PropertySheet(QStringLiteral("Statistics Setup Options"), parent), setup_(setup), tab_(tab),
      bus_(setup.GetBusModelId())
{
    // Any unit other than the transfers value counts as bytes, choice 0.
    const int units = setup.GetTransferRateUnit() == kTransfersUnit ? 1 : 0;
    general_ = new CStatisticsSetupOptionsGeneralPropPg(this);
    general_->counterMode = static_cast<int>(setup.GetCounterMode());
    general_->sampleRateIndex = static_cast<int>(setup.GetSampleRateIndex());
    general_->timingFrequencyIndex = static_cast<int>(setup.GetTimingFrequencyIndex(tab));
    // The timing frequency belongs to a tab other than the first on VME; WriteBack stores it under
    // the same condition.
    general_->hideTimingFrequency = !(bus_ == kVme && tab != 0);
    general_->longestSamplePeriod = bus_ == kPcie ? 100 : 300;
    AddPage(general_);

    if (bus_ == kVme) {
        vme_ = new CStatisticsSetupOptionsVMETransferRatePropPg(this);
        vme_->unitsChoice = units;
        AddPage(vme_);
    } else if (bus_ == kPciX || bus_ == kPcie) {
        pciX_ = new CStatisticsSetupOptionsPCIXTransferRatePropPg(this);
        pciX_->unitsChoice = units;
        for (int k = 0; k < 4; ++k)
            pciX_->requesterIds[static_cast<std::size_t>(k)] = setup.GetPciXRequesterWord(k);
        pciX_->requesterIdMode = bus_ == kPcie ? 1 : 0;
        AddPage(pciX_);
    } else {
        // Also taken for a bus number that none of the branches above knows.
        pci_ = new CStatisticsSetupOptionsPCITransferRatePropPg(this);
        pci_->unitsChoice = units;
        // The setup counts from 1 and the radio buttons from 0, so a stored 0 becomes -1, no
        // button, and WriteBack turns that into 0 again.
        pci_->grant0Choice = static_cast<int>(setup.GetPciTransferRateWord(0)) - 1;
        // The second grant is stored times 4: a word of 8 gives 8 / 4 - 1 = 1, and WriteBack makes
        // (1 + 1) * 4 = 8 of it.
        pci_->grant1Choice = static_cast<int>(setup.GetPciTransferRateWord(1) / 4) - 1;
        pci_->showGntb = boardKind == 2;
        AddPage(pci_);
    }
    if (bus_ != kVme && bus_ != kPcie) {
        arbiter_ = new CStatisticsSetupOptionsArbiterPropPg(this);
        // Counted from 1 in the setup, like the grants.
        arbiter_->arbiterChoice = static_cast<int>(setup.GetArbiterSelection()) - 1;
        arbiter_->showThird = boardKind == 2;
        AddPage(arbiter_);
        cycles_ = new CSetupOptionCyclesPropPg(this);
        cycles_->cycleBits = setup.GetCycleMask() & kCycleBits;
        AddPage(cycles_);
    }
    inputs_ = new CSetupOptionExternalInputsPropPg(this);
    // PCI Express has 6 external inputs, the buses numbered below it 16.
    inputs_->inputCount = bus_ < kPcie ? 16 : 6;
    inputs_->latchMask = 0xFFFFFFFFu;
    for (int n = 0; n < inputs_->inputCount; ++n)
        inputs_->names.push_back(setup.GetExternalInputName(n));
    AddPage(inputs_);
    run_ = new CStatisticsSetupOptionRunPropPg(this);
    AddPage(run_);
    note_ = new CSetupOptionNotePropPg(this);
    note_->notes = setup.GetNotes();
    AddPage(note_);
}

void CStatisticsSetupOptionSheet::OnInitDialog()
{
    // The fields must be final by now: a value changed after Fill does not reach the controls.
    general_->Fill();
    if (pci_)
        pci_->Fill();
    if (pciX_)
        pciX_->Fill();
    if (vme_)
        vme_->Fill();
    if (arbiter_)
        arbiter_->Fill();
    if (cycles_)
        cycles_->Fill();
    inputs_->Fill();
    run_->Fill();
    note_->Fill();
}

void CStatisticsSetupOptionSheet::accept()
{
    // The requester IDs are checked on OK whichever page is shown.
    if (pciX_ && !pciX_->Collect()) {
        // The page's position depends on the bus, so it is searched for by pointer. It is brought
        // to the front to show what was refused, and returning without the base call keeps the
        // sheet open.
        for (int i = 0; i < PageCount(); ++i)
            if (Page(i) == pciX_)
                SetActivePage(i);
        return;
    }
    uikit::PropertySheet::accept();
}

// Stores all pages in the setup and the run choice in the workspace. The result speaks for the
// cycle mask and the notes alone: true when either differs from what the setup held.
bool CStatisticsSetupOptionSheet::WriteBack()
{
    general_->Collect();
    // A negative index means nothing was chosen, and the setup keeps its value.
    if (general_->sampleRateIndex >= 0)
        setup_.SetSampleRateIndex(static_cast<std::uint32_t>(general_->sampleRateIndex));
    if (general_->counterMode >= 0)
        setup_.SetCounterMode(static_cast<std::uint32_t>(general_->counterMode));

    int units = 0;
    if (pci_) {
        pci_->Collect();
        units = pci_->unitsChoice;
        // No choice is -1, so the addition gives 0 before the cast and cannot wrap round.
        const auto grant0 = static_cast<std::uint32_t>(pci_->grant0Choice + 1);
        const auto grant1 = static_cast<std::uint32_t>(pci_->grant1Choice + 1);
        setup_.SetPciTransferRateWord(0, grant0);
        setup_.SetPciTransferRateWord(1, grant1 * 4);
    } else if (pciX_) {
        units = pciX_->unitsChoice;   // taken by accept
        for (int k = 0; k < 4; ++k)
            setup_.SetPciXRequesterWord(k, pciX_->requesterIds[static_cast<std::size_t>(k)]);
    } else if (vme_) {
        vme_->Collect();
        units = vme_->unitsChoice;
        // Tab 0 has no timing frequency of its own to set.
        if (general_->timingFrequencyIndex >= 0 && tab_ != 0)
            setup_.SetTimingFrequencyIndex(tab_, static_cast<std::uint32_t>(general_->timingFrequencyIndex));
    }
    const bool transfers = units == 1;
    setup_.SetTransferRateUnit(transfers ? kTransfersUnit : 0);
    // The chart units of the tab shown follow.
    if (const auto* charts = setup_.GetChartDefinitions(tab_))
        for (CStatisticsChartDefinition* chart : *charts) {
            // Only a chart in one of the two rate units is switched; one that shows anything else
            // keeps its unit.
            if (transfers && chart->GetUnit() == "MByte/s")
                chart->SetUnit("MXfers/s");
            else if (!transfers && chart->GetUnit() == "MXfers/s")
                chart->SetUnit("MByte/s");
        }

    if (arbiter_) {
        arbiter_->Collect();
        setup_.SetArbiterSelection(static_cast<std::uint32_t>(arbiter_->arbiterChoice + 1));
    }

    // PCI and PCI-X: the six boxes; the bits no box shows stay as they were
    // (a new setup's 127 keeps bit 6). VME and PCI Express count no cycles.
    std::uint32_t cycleMask = 0;
    if (cycles_) {
        cycles_->Collect();
        // With a stored 127 and boxes worth 5, the upper part gives 64 and the result is 69.
        cycleMask = (setup_.GetCycleMask() & ~kCycleBits) | (cycles_->cycleBits & kCycleBits);
    }
    bool modified = false;
    // Without a cycles page the new mask is 0, so a setup on such a bus that still holds another
    // mask is cleared and reported as modified once.
    if (cycleMask != setup_.GetCycleMask()) {
        setup_.SetCycleMask(cycleMask);
        modified = true;
    }

    inputs_->Collect();
    // Bounded by both counts, as the list may be shorter than the number of inputs. An empty name
    // is not stored, so the input keeps its former one.
    for (int n = 0; n < inputs_->inputCount && static_cast<std::size_t>(n) < inputs_->names.size(); ++n)
        if (!inputs_->names[static_cast<std::size_t>(n)].empty())
            setup_.SetExternalInputName(n, inputs_->names[static_cast<std::size_t>(n)]);
    setup_.SetExternalInputLatchMask(inputs_->latchMask);

    // Goes to the workspace and not to the setup, so it has no part in the result.
    run_->Apply();

    note_->Collect();
    // Compared first, so that unchanged notes do not mark the setup as modified.
    if (note_->notes != setup_.GetNotes()) {
        setup_.SetNotes(note_->notes);
        modified = true;
    }
    return modified;
}
