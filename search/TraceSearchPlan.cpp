/*
 * Turns the options of a search into a Plan that the caller can act on without working out more.
 * PlanPageSearch and PlanNextMatch each store direction and start-from in the setup, settle who
 * searches and where it starts, and leave the block to FinishBlock. That step comes last because
 * it needs the chosen searcher and the start position. A plan that fails early returns with its
 * error text and an empty block.
 */
#include "search/TraceSearchPlan.h"

#include "search/CSearchSetup.h"

#include <algorithm>

namespace searchplan {

namespace {

void FinishBlock(Plan& plan, const CSearchSetup& setup, bool wrap, bool backward)
{
    plan.block = setup.BuildSearchPatterns(!plan.instrument);
    // A block too short to hold the head words is emptied, so WriteHead always has room to write.
    if (plan.block.size() < CSearchSetup::kHeadSize) {
        plan.block.clear();
        return;
    }
    searchrequest::WriteHead(plan.block, static_cast<std::uint32_t>(plan.position), wrap, backward);
}

} // namespace

Plan PlanPageSearch(CSearchSetup& setup, int kind, const std::vector<bool>& checkedRows,
                    const searchsheet::StartFacts& start, const searchrequest::InstrumentState& hardware)
{
    Plan plan;
    setup.SetSearchDirection(start.up ? 1 : 0);
    setup.SetStartFrom(start.startFrom);
    setup.SetWrapAround(start.wrap ? 1 : 0);
    setup.SetUsePatterns(1);
    bool any = false;
    for (int i = 0; i < setup.GetPatternCount(); ++i) {
        const bool on = static_cast<std::size_t>(i) < checkedRows.size() && checkedRows[std::size_t(i)];
        setup.SetPatternEnabled(i, on);
        any = any || on;
    }
    // The setup has already taken the new options here, and every pattern in it is disabled,
    // although the plan carries only an error.
    if (!any) {
        plan.error = searchsheet::kNoPatternsText;
        return plan;
    }
    plan.instrument = searchrequest::SearchInInstrument(hardware);
    plan.command = plan.instrument ? (kind == searchsheet::kKindFind ? kCmdTraceSearch : kCmdTraceFilter) : 0;
    plan.position = searchsheet::StartPosition(start);
    plan.relativePosition = static_cast<std::int64_t>(plan.position - start.first);
    plan.atEnd = kind == searchsheet::kKindFind && searchsheet::StartsAtTheEnd(start);
    // Hide, Show Matches and Mark All filter the whole trace: they go on at
    // the other end, so that no line is left out of the filter.
    FinishBlock(plan, setup, start.wrap || kind != searchsheet::kKindFind, start.up);
    return plan;
}

Plan PlanNextMatch(CSearchSetup* setup, const NextMatchFacts& f)
{
    Plan plan;
    if (!setup) {
        plan.error = searchsheet::kNoSearchPatternText;
        return plan;
    }
    // The frame's rule leaves the board kind out.
    searchrequest::InstrumentState hardware = f.hardware;
    hardware.productType = 0;
    plan.instrument = searchrequest::SearchInInstrument(hardware);
    plan.command = plan.instrument ? kCmdTraceSearch : 0;
    setup->SetSearchDirection(f.backward ? 1 : 0);
    const searchrequest::StartMarker marker = searchrequest::ChooseStartMarker(f.markerMask);
    setup->SetStartFrom(marker.selector);
    // An empty trace counts as one row, which keeps the clamp's bounds in order. With 100 rows
    // last is 99, and a marker at 250 is pulled back to 99.
    const int last = static_cast<int>(std::max<std::int64_t>(f.rows, 1) - 1);
    const int row = static_cast<int>(std::clamp<std::int64_t>(f.markerRows[marker.slot], 0, last));
    const bool wrap = setup->GetWrapAround() != 0;
    const int stepped = searchrequest::StepStartRow(row, last, f.backward, wrap);
    plan.atEnd = !wrap && stepped == row;
    plan.position = searchrequest::StartPosition(stepped, f.first);
    plan.relativePosition = stepped;
    FinishBlock(plan, *setup, wrap, f.backward);
    return plan;
}

} // namespace searchplan
