/*
 * Moves the setup-wide options between an analyzer setup and the pages of one modal sheet. The
 * constructor copies values from the setup into public members of the pages, OnInitDialog has the
 * pages put them into their controls, and after OK WriteBack collects the controls into the
 * members and stores the differences in the setup. The sequencer is looked up by sub-setup and
 * sequencer index both times. The run choice and run tags are not stored in the setup: the caller
 * fetches them after WriteBack.
 */
#include "setup/ui/CSetupOptionPropSheet.h"

#include "appbase/FrameServices.h"
#include "model/CModelDefinition.h"
#include "setup/analyzer/CSetupInterface.h"
#include "setup/analyzer/SetupOptionRules.h"
#include "setup/sequencer/CSequencer.h"
#include "setup/ui/CSetupOptionCyclesPropPg.h"
#include "setup/ui/CSetupOptionExternalInputsPropPg.h"
#include "setup/ui/CSetupOptionNotePropPg.h"
#include "setup/ui/CSetupOptionRunShowPropPg.h"
#include "setup/ui/CSetupOptionsTraceControlPropPg.h"
#include "setup/ui/SetupDocHost.h"
#include "uikit/ModalDialog.h"

CSetupOptionPropSheet::CSetupOptionPropSheet(CSetupInterface& setup, int sub, int sequencer, int traceRunType,
                                             const std::vector<SetupRunEntry>& setups, QWidget* parent)
    : uikit::PropertySheet(QStringLiteral("Setup Options"), parent), setup_(setup), sub_(sub), sequencer_(sequencer)
{
    appbase::IFrameServices& services = appbase::FrameServices();
    if (plat::SettingsStore* store = services.GetProfileStore())
        SetStateKey(*store, services.GetProfileSectionKey("SetupOptionsPropertySheet"));
    const int bus = setup.GetBusType();
    const CModelDefinition* model = setup.GetModelDefinition();
    const CSequencer* seq = setup.GetSequencer(sub, sequencer);

    trace_ = new CSetupOptionsTraceControlPropPg(this);
    // Without a model definition the range is worked out for a capacity of 2048.
    trace_->range = setup::TraceSizeRangeFor(model ? static_cast<std::uint32_t>(model->GetCapacity()) : 2048u);
    trace_->traceSize = setup.GetTraceSize();
    // With no sequencer at this position both values show as 0, and WriteBack then skips them.
    trace_->triggerPosition = seq ? seq->GetTriggerPosition() : 0;
    trace_->timingFrequency = seq ? seq->GetTimingFrequency() : 0;
    trace_->hideTiming = !setup::ShowsTimingFrequency(bus, sub);
    trace_->triggerOutputMode = setup.GetTriggerOutputMode();
    trace_->traceFullChoice = setup::TraceFullChoice(setup.GetCycleFilter());
    AddPage(trace_);

    if (setup::ShowsCyclesPage(bus)) {
        cycles_ = new CSetupOptionCyclesPropPg(this);
        // Only the cycle check bits go to this page; the trace-full choice taken from the same
        // filter is on the trace page, and WriteBack joins both again.
        cycles_->cycleBits = setup.GetCycleFilter() & setup::kCycleCheckBits;
        AddPage(cycles_);
    }

    inputs_ = new CSetupOptionExternalInputsPropPg(this);
    inputs_->inputCount = setup::ExternalInputCount(bus);
    inputs_->latchMask = setup::ExternalLatchMask(bus, setup.GetExternalInputLatch());
    inputs_->latchKind = setup::ExternalLatchKind(bus);
    for (int n = 0; n < inputs_->inputCount; ++n)
        inputs_->names.push_back(setup.GetExternalInputName(n));
    AddPage(inputs_);

    runShow_ = new CSetupOptionRunShowPropPg(bus, this);
    runShow_->runChoice = traceRunType;
    runShow_->showMode = setup.GetRunShowMode();
    runShow_->setups = setups;
    AddPage(runShow_);

    note_ = new CSetupOptionNotePropPg(this);
    note_->notes = setup.GetNotes();
    AddPage(note_);
}

int CSetupOptionPropSheet::DoModal() { return uikit::RunModal(*this); }

void CSetupOptionPropSheet::OnInitDialog()
{
    trace_->Fill();
    if (cycles_)
        cycles_->Fill();
    inputs_->Fill();
    runShow_->Fill();
    note_->Fill();
}

// Gives the value passed to the constructor until WriteBack has collected the page.
int CSetupOptionPropSheet::GetTraceRunType() const { return runShow_->runChoice; }
std::vector<SetupRunEntry> CSetupOptionPropSheet::GetRunSetups() const { return runShow_->setups; }

bool CSetupOptionPropSheet::WriteBack()
{
    // Collecting comes first: the comparisons below read the pages' members, which the user's
    // edits do not reach before it.
    trace_->Collect();
    if (cycles_)
        cycles_->Collect();
    inputs_->Collect();
    runShow_->Collect();
    note_->Collect();

    bool changed = false;
    if (trace_->traceSize != setup_.GetTraceSize()) {
        setup_.SetTraceSize(trace_->traceSize);
        changed = true;
    }
    if (CSequencer* seq = setup_.GetSequencer(sub_, sequencer_)) {
        if (trace_->triggerPosition != seq->GetTriggerPosition()) {
            seq->SetTriggerPosition(trace_->triggerPosition);
            changed = true;
        }
        if (trace_->timingFrequency != seq->GetTimingFrequency()) {
            seq->SetTimingFrequency(trace_->timingFrequency);
            changed = true;
        }
    }
    if (trace_->triggerOutputMode != setup_.GetTriggerOutputMode()) {
        setup_.SetTriggerOutputMode(trace_->triggerOutputMode);
        changed = true;
    }
    std::uint32_t filter = 0;
    // The new filter is built from the setup's present one, the page's bits and the trace-full
    // choice, and stored when the call returns true. Without a cycles page the bits go in as 0.
    if (setup::ComposeCycleFilter(setup_.GetBusType(), setup_.GetCycleFilter(), cycles_ ? cycles_->cycleBits : 0,
                                  trace_->traceFullChoice, filter)) {
        setup_.SetCycleFilter(filter);
        changed = true;
    }
    // A renamed input or a changed latch mask marks the document modified too.
    for (int n = 0; n < inputs_->inputCount && static_cast<std::size_t>(n) < inputs_->names.size(); ++n) {
        const std::string old = setup_.GetExternalInputName(n);
        const std::string name = setup::ExternalInputNameAfterOk(inputs_->names[static_cast<std::size_t>(n)], old);
        if (name != old) {
            // A name equal to the one shown for the old name is stored but does not count as a
            // change.
            changed = changed || name != setup::ExternalInputShownName(old, n);
            setup_.SetExternalInputName(n, name);
        }
    }
    if (inputs_->HasLatching()) {
        // The mask is stored even when equal; a difference sets changed, and an earlier true is
        // kept.
        changed = changed || inputs_->latchMask != setup_.GetExternalInputLatch();
        setup_.SetExternalInputLatch(inputs_->latchMask);
    }
    if (runShow_->showMode != setup_.GetRunShowMode()) {
        setup_.SetRunShowMode(runShow_->showMode);
        changed = true;
    }
    if (note_->notes != setup_.GetNotes()) {
        setup_.SetNotes(note_->notes);
        changed = true;
    }
    return changed;
}
