// The main frame's trace search: its search setups for the trace views and
// the Next and Previous Match commands of a parallel-bus trace view.

#include "app/ui/MainFrame.h"

#include "comm/Message.h"
#include "model/CModelDefinition.h"
#include "search/CSearchSetup.h"
#include "search/TraceSearchPlan.h"
#include "setup/analyzer/CSetup.h"
#include "trace/CQBTrace.h"
#include "trace/CTraceColumnSet.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "trace/parallel/ui/CTraceView.h"
#include "uikit/MessageBox.h"

namespace {

constexpr res::Id kNextMatch = 34037;
constexpr res::Id kPreviousMatch = 34038;

CTraceDoc* DocOf(CTraceView* view)
{
    return view ? dynamic_cast<CTraceDoc*>(view->GetDocument()) : nullptr;
}

} // namespace

void CMainFrame::RegisterSearchCommands()
{
    const auto activeTraceView = [this] { return dynamic_cast<CTraceView*>(ActiveView()); };
    OnCommand(kNextMatch, [this, activeTraceView] { SearchTrace(activeTraceView(), false); });
    OnCommand(kPreviousMatch, [this, activeTraceView] { SearchTrace(activeTraceView(), true); });
    for (res::Id id : {kNextMatch, kPreviousMatch})
        OnUpdate(id, [activeTraceView](uikit::CmdUI& ui) {
            CTraceView* view = activeTraceView();
            ui.Enable(view && view->IsInitialised(), "no parallel-bus trace window is active");
        });
}

CSearchSetup* CMainFrame::GetSearchSetup(CTraceView* view, bool create)
{
    CTraceDoc* doc = DocOf(view);
    if (!doc)
        return nullptr;
    CQBTrace& trace = doc->GetTrace();
    const CModelDefinition* model = trace.GetModelDefinition();
    if (!model)
        return nullptr;
    std::uint32_t mode = 0, value2 = 0, value3 = 0;
    const CSetup* traceSetup = trace.GetRunInfo(mode, value2, value3);
    const bool waveform = view->GetGrid()->IsWaveformView();
    CFieldDefinitionArray fields;
    if (const CTraceColumnSet* set = waveform ? trace.GetSecondaryFields() : trace.GetPrimaryFields())
        for (std::size_t i = 0; i < set->GetCount(); ++i)
            fields.push_back(set->GetAt(i)->GetDefinition());
    std::vector<std::string> names;
    for (int i = 0; traceSetup && i < CSearchSetupList::kParallelExtInputs; ++i)
        names.push_back(traceSetup->GetExternalInputName(i));
    HwInfo_T hw{};
    GetHwInfo(hw);
    searchSetups_.SetCapabilities(hw.capabilityFlags);
    return searchSetups_.GetSearchSetup(model->GetBusType(), static_cast<int>(mode), waveform, false, create,
                                        {fields}, names);
}

void CMainFrame::SearchTrace(CTraceView* view, bool backward)
{
    CTraceDoc* doc = DocOf(view);
    if (!doc || !view->IsInitialised())
        return;
    // (An open search sheet searches from its active page instead; the sheet
    // is not part of the program yet.)
    CSearchSetup* setup = GetSearchSetup(view, false);
    CQBTrace& trace = doc->GetTrace();
    CTraceInfo info;
    trace.GetTraceInfo(info);
    CTraceGrid* grid = view->GetGrid();
    HwInfo_T hw{};
    GetHwInfo(hw);
    searchplan::NextMatchFacts facts;
    facts.backward = backward;
    facts.markerMask = static_cast<std::uint32_t>(grid->GetMarkerMask());
    for (int slot = 0; slot < 5; ++slot)
        facts.markerRows[slot] = grid->Markers().Get(slot).line;
    facts.rows = info[CTraceInfo::kSampleCount];
    facts.first = info[CTraceInfo::kFirstSavedLine];
    facts.hardware = {hw.productType, hw.clockPeriodPs, static_cast<std::uint32_t>(trace.GetCacheState()),
                      hw.capabilityFlags};
    searchplan::Plan plan = searchplan::PlanNextMatch(setup, facts);
    if (!plan.error.empty()) {
        uikit::MessageBox(plan.error, "Search", uikit::MB_OK | uikit::MB_ICONINFORMATION, this);
        return;
    }
    if (plan.block.empty())
        return;
    view->SetSearchParameters(searchsheet::kKindFind, backward ? 1 : 0, plan.relativePosition);
    appbase::FrameServices().SetSearchTraceView(view);
    if (plan.instrument) {
        auto* message = new CMessage(static_cast<std::uint16_t>(plan.command), 0,
                                     static_cast<std::uint32_t>(plan.block.size()), plan.block.data());
        SendDeviceMessage(&message);
        return;
    }
    CTraceSearchRequest request;
    request.receiver = view;
    request.kind = searchsheet::kKindFind;
    request.patterns = std::move(plan.block);
    trace.StartSearch(request);
}
