// The main frame's trace search over serial trace views: their search
// setups, Next and Previous Match, and the search sheet's pages bound to
// them. Every search of a serial trace runs in the program (the trace's
// own search); the results come back to the view.

#include "app/ui/MainFrame.h"
#include "app/ui/SerialSearchSheet.h"

#include "model/CModelDefinition.h"
#include "search/CSearchSetup.h"
#include "search/SearchPacketRules.h"
#include "search/SearchRequest.h"
#include "search/TraceSearchPlan.h"
#include "trace/TraceFindFeedback.h"
#include "search/ui/CSearchPacketCtrl.h"
#include "search/ui/CSearchPacketPropPg.h"
#include "search/ui/CSearchPropPg.h"
#include "search/ui/CSearchPacketTypePage.h"
#include "search/ui/CSearchPropSheet.h"
#include "setup/analyzer/CSetup.h"
#include "trace/CTraceColumnSet.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/SerialClassFilter.h"
#include "trace/serial/SerialPacketKind.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "uikit/MessageBox.h"

#include <algorithm>

namespace {

// A null view and a view whose document is of another class both give null. Callers can therefore
// test the returned document alone before they use the view.
CSerialTraceDoc* DocOf(CSerialTraceView* view)
{
    return view ? dynamic_cast<CSerialTraceDoc*>(view->GetDocument()) : nullptr;
}

// The packet types the Packets page shows: one column per class (TLP,
// DLLP, ordered sets, link events), row r the class's code r; the counts
// from the trace information's counters.
const char* const kTlpNames[] = {"",     "MRd",    "MRd64", "MRdLk", "MRdLk64", "MWr",  "MWr64",
                                 "IORd", "IOWr",   "CfgRd0", "CfgWr0", "CfgRd1", "CfgWr1", "Msg",
                                 "MsgD", "Cpl",    "CplD",  "CplLk", "CplDLk"};
// Row 0 is blank here as in the TLP and ordered set lists. The link events have a real name at row
// 0, so their first code is listed and counted.
const char* const kDllpNames[] = {"", "Ack", "Nak"};
const char* const kOrderedSetNames[] = {"", "IDL", "FTS", "SKP", "TS1", "TS2", "Compliance"};
const char* const kLinkEventNames[] = {"Link Event 0", "Link Event 1", "Link Event 2"};

// A row's packet kind is kindClass with the row number or-ed in, so the position of a name in its
// list is its code. Inserting a name in the middle renumbers those after it.
struct ClassNames {
    const char* name;
    std::uint16_t kindClass;
    const char* const* types;
    int count;
};
// The index in this table is also the class number handed to serialfilter::ClassTotal, so the
// order here has to match the numbering that function uses.
constexpr ClassNames kClasses[] = {
    {"TLP", serialkind::kClassTlp, kTlpNames, int(std::size(kTlpNames))},
    {"DLLP", serialkind::kClassDllp, kDllpNames, int(std::size(kDllpNames))},
    {"PLP", serialkind::kClassOrderedSet, kOrderedSetNames, int(std::size(kOrderedSetNames))},
    {"Link Events", serialkind::kClassLinkEvent, kLinkEventNames, int(std::size(kLinkEventNames))},
};

// Flattens the class table into two lists that run class by class, heading first. Names are padded
// to equal columns and counts are not: with 19 rows there are 4 x 20 = 80 names, but 19 + 3 + 7 +
// 4 = 33 counts.
CSearchPacketTypePage::Trace PacketTypesOf(CSerialTrace& trace)
{
    CSearchPacketTypePage::Trace out;
    const SerialTraceInfo_T info = trace.GetTraceInfo();
    out.table.classes = int(std::size(kClasses));
    for (const ClassNames& c : kClasses)
        out.table.rows = std::max(out.table.rows, c.count);
    for (int c = 0; c < out.table.classes; ++c) {
        const ClassNames& names = kClasses[c];
        out.table.names.push_back(names.name);
        out.counts.push_back(serialfilter::ClassTotal(info.counters, c));
        for (int r = 0; r < out.table.rows; ++r) {
            // Rows past the end of a shorter class become empty names, which keeps every class the
            // same length in the flat name list.
            const std::string name = r < names.count ? names.types[r] : "";
            out.table.names.push_back(name);
            // A blank row adds a name but no count, so the two lists can't share an index. "Ack"
            // is name 22 (DLLP heading 20, blank row 21) but count 20, right after the DLLP total
            // at 19.
            if (name.empty())
                continue;
            const int counter = serialkind::CounterIndexOf(static_cast<std::uint16_t>(names.kindClass | r));
            // A kind without a counter still adds a 0. Leaving it out would shift each later count
            // onto the wrong name.
            out.counts.push_back(counter >= 0 && counter < int(info.counters.size())
                                     ? info.counters[std::size_t(counter)]
                                     : 0);
        }
    }
    if (const CModelDefinition* model = trace.GetModelDefinition())
        out.busName = model->GetBusName();
    return out;
}

// The active display of a serial trace view as the searches see it.
struct ActiveRows {
    std::int64_t rows = 0;
    std::int64_t markerRow[5] = {0, 0, 0, 0, 0};   // by marker slot (X 4, Y 3, Z 2)
    std::int64_t firstVisible = 0;
    std::int64_t lastVisible = 0;
    // Stays empty when the trace has not triggered, or when a grid display has no data source to
    // map the trigger packet to a row.
    std::optional<std::int64_t> triggerRow;
    std::uint32_t moveFlags = 1;
    // Empty in a default-constructed ActiveRows, so it may be called only when rows is above 0.
    // Once filled it holds a plain pointer to the view's control or data source and must not
    // outlive them.
    std::function<std::int64_t(std::int64_t row)> rowToPacket;
};

// Reads the same facts from whichever display is active, the packet control or the grid, so that
// the search code after it needs no view type. The result is a snapshot: scrolling or moving a
// marker later does not change it.
ActiveRows ActiveRowsOf(CSerialTraceView& view, CSerialTrace& trace)
{
    ActiveRows d;
    const SerialTraceInfo_T info = trace.GetTraceInfo();
    if (view.GetViewType() == CSerialTraceView::kPacketView) {
        CTracePacketCtrl* ctrl = view.GetPacketCtrl();
        d.rows = ctrl->GetRowCount();
        for (int slot = 0; slot < 5; ++slot)
            d.markerRow[slot] = ctrl->GetMarkerRow(slot);
        d.firstVisible = ctrl->Info()->firstRow;
        // The packet view gives only its first row here, so the visible range is that single row.
        d.lastVisible = d.firstVisible;
        if (info.triggered)
            d.triggerRow = ctrl->PacketIndexToRow(info.triggerIndex);
        d.moveFlags = static_cast<std::uint32_t>(ctrl->GetMarkerMoveFlags());
        d.rowToPacket = [ctrl](std::int64_t row) { return ctrl->RowToPacketIndex(row); };
        return d;
    }
    CSerialTraceGrid* grid = view.GetGrid();
    CSerialTraceDataSource* source = view.GetGridSource();
    d.rows = grid->GetNumberRows();
    for (int slot = 0; slot < 5; ++slot)
        d.markerRow[slot] = grid->Markers().Get(slot).line;
    d.firstVisible = grid->GetTopRow();
    // Keeps the range from running backwards: a top row of 0 with a bottom row of -1 gives 0 to 0.
    d.lastVisible = std::max<std::int64_t>(d.firstVisible, grid->GetBottomRow());
    if (info.triggered && source)
        d.triggerRow = source->PacketToRow(info.triggerIndex, false, view.GetViewType());
    d.moveFlags = static_cast<std::uint32_t>(grid->GetMarkerMoveFlags());
    // Without a data source the row number itself is taken as the packet index.
    d.rowToPacket = [source](std::int64_t row) { return source ? source->RowToPacketIndex(row) : row; };
    return d;
}

// The absolute packet of a display row (the trace's first packet added).
std::uint32_t PacketOf(const ActiveRows& d, std::int64_t row, const SerialTraceInfo_T& info)
{
    // An empty display starts at packet 0 without calling rowToPacket, and a negative answer from
    // the mapping is raised to 0. Row 7 mapping to packet 40 in a trace whose first saved packet
    // is 1000 gives 1040.
    const std::int64_t packet = d.rows > 0 ? std::max<std::int64_t>(0, d.rowToPacket(row)) : 0;
    return static_cast<std::uint32_t>(packet + info.firstSavedPacket);
}

// Combines the display's rows with the setup's choices. It never calls rowToPacket, so a default
// ActiveRows is acceptable here.
searchsheet::StartFacts StartFactsOf(const ActiveRows& d, const CSearchSetup& setup)
{
    searchsheet::StartFacts start;
    start.startFrom = setup.GetStartFrom();
    start.up = setup.GetSearchDirection() == 1;
    start.wrap = setup.GetWrapAround() != 0;
    start.rows = d.rows;
    // The display keeps X, Y and Z in slots 4, 3 and 2, while the start facts want them as 0, 1
    // and 2, hence 4 - marker.
    for (int marker = 0; marker < 3; ++marker)
        start.markerRow[marker] = d.markerRow[4 - marker];
    start.firstVisible = d.firstVisible;
    start.lastVisible = d.lastVisible;
    start.triggerRow = d.triggerRow;
    return start;
}

// Hands a search of a kind to the view's trace; the view expects its
// results. The block's start is the absolute packet.
void StartSerialSearch(CSerialTraceView& view, CSerialTrace& trace, int kind, int direction,
                       std::vector<std::uint8_t> block)
{
    // The start is read back out of the block, so the caller must have written the head first, and
    // it must be read before the block is moved into the request below.
    const std::uint32_t start = searchrequest::ReadWord(block, searchrequest::kOffStart);
    view.SetSearchPosition(kind, direction, start);
    // The view's search position and its role as the search view are set before the trace is asked
    // to search, so they are in place by the time results arrive.
    appbase::FrameServices().SetSearchTraceView(&view);
    CSerialTraceSearchRequest request;
    request.receiver = &view;
    request.kind = kind;
    request.request = std::move(block);
    trace.StartSearch(request);
}

// A search of the field page or the Packets page: the start row chosen by
// the setup's start-from, stepped, as a packet; the view's markers then
// decide the next start of a find.
void SheetSearch(CMainFrame& frame, CSerialTraceView* view, int kind, std::vector<std::uint8_t> block)
{
    CSerialTraceDoc* doc = DocOf(view);
    CSearchSetup* setup = frame.GetSearchSetup(view, false);
    // The document test comes first because it also covers a null view. The size test protects
    // WriteHead, which needs a complete head to write into.
    if (!doc || !setup || !view->AreDisplaysReady() || block.size() < CSearchSetup::kHeadSize)
        return;
    CSerialTrace& trace = doc->GetTrace();
    const ActiveRows display = ActiveRowsOf(*view, trace);
    const searchsheet::StartFacts start = StartFactsOf(display, *setup);
    // Only a find stops at the end of the trace, with a status text and no request. Other kinds go
    // on with the start position they have.
    if (kind == searchsheet::kKindFind && searchsheet::StartsAtTheEnd(start)) {
        appbase::FrameServices().SetStatusText(tracefind::EndOfTraceText(start.up), true);
        return;
    }
    const std::uint32_t packet =
        PacketOf(display, static_cast<std::int64_t>(searchsheet::StartPosition(start)), trace.GetTraceInfo());
    // Replaces the start, wrap and direction in the block, whatever the page put there, with those
    // worked out from the current display.
    searchrequest::WriteHead(block, packet, start.wrap, start.up);
    StartSerialSearch(*view, trace, kind, setup->GetSearchDirection(), std::move(block));
    // Done after the start has been used, so the change affects the next find only. Other kinds of
    // search leave the start-from setting alone.
    if (kind == searchsheet::kKindFind)
        setup->SetStartFrom(searchsheet::StartFromAfterFind(setup->GetStartFrom(), display.moveFlags));
}

// The field page's search: the checked patterns' block.
void FieldPageSearch(CMainFrame& frame, CSerialTraceView* view, int kind, const std::vector<bool>& checkedRows)
{
    CSerialTraceDoc* doc = DocOf(view);
    if (!doc)
        return;
    // Reset is handled before the setup is fetched, so results can be cleared even when the view
    // has no search setup. It zeroes the search position, cancels the running search and then
    // empties the found packets.
    if (kind == searchsheet::kKindReset) {
        view->SetSearchPosition(0, 0, 0);
        doc->GetTrace().CancelSearch();
        view->SetFoundPackets(nullptr, 0);
        return;
    }
    CSearchSetup* setup = frame.GetSearchSetup(view, false);
    if (!setup)
        return;
    // An empty display is enough here because only the plan's error and block are used.
    // SheetSearch works out the real start from the live display and writes it into the block's
    // head.
    searchsheet::StartFacts facts = StartFactsOf(ActiveRows{}, *setup);
    searchplan::Plan plan = searchplan::PlanPageSearch(*setup, kind, checkedRows, facts, {});
    if (!plan.error.empty()) {
        uikit::MessageBox(plan.error, "Search", uikit::MB_OK | uikit::MB_ICONINFORMATION, &frame);
        return;
    }
    SheetSearch(frame, view, kind, std::move(plan.block));
}

} // namespace

namespace serialsheet {

// The callbacks hold the frame by reference and the view as a plain pointer, so neither may be
// gone when the sheet calls them. They fetch the setup anew on each call instead of keeping a
// pointer to it.
CSearchSheetHost SheetHost(CMainFrame& frame, CSerialTraceView* view)
{
    CSearchSheetHost host;
    // The sheet needs a setup to edit, so this one may be created. The searches themselves pass
    // false and use only one that exists.
    host.setup = [&frame, view] { return frame.GetSearchSetup(view, true); };
    host.linkTrace = true;
    host.waveform = [] { return false; };
    host.search = [&frame, view](int kind, const std::vector<bool>& rows) { FieldPageSearch(frame, view, kind, rows); };
    host.setups = [&frame] { return &frame.SearchSetups(); };
    return host;
}

void BindPacketPage(CMainFrame& frame, CSearchPropSheet& sheet, CSerialTraceView* view)
{
    CSearchPacketTypePage* page = sheet.PacketPage()->TypePage();
    // Drops every earlier receiver of this signal. Without it, binding the page again would leave
    // the old view connected, and one click would start two searches.
    QObject::disconnect(page, &CSearchPacketTypePage::searchRequested, nullptr, nullptr);
    CSerialTraceDoc* doc = DocOf(view);
    CSearchSetup* setup = doc ? frame.GetSearchSetup(view, true) : nullptr;
    if (!doc || !setup) {
        // With no serial document or no setup the page is emptied and stays disconnected, so it
        // can't search the view it showed before.
        page->SetTrace(nullptr, nullptr);
        return;
    }
    const CSearchPacketTypePage::Trace trace = PacketTypesOf(doc->GetTrace());
    page->SetTrace(&trace, setup);
    ApplyPacketDisplayOptions(frame, sheet, view);
    // The sheet is the context object, so Qt removes the connection when the sheet is destroyed.
    QObject::connect(page, &CSearchPacketTypePage::searchRequested, &sheet,
                     [&frame, view](int kind, const std::vector<std::uint8_t>& block) {
                         SheetSearch(frame, view, kind, block);
                     });
}

void ApplyPacketDisplayOptions(CMainFrame& frame, CSearchPropSheet& sheet, CSerialTraceView* view)
{
    CSearchSetup* setup = DocOf(view) ? frame.GetSearchSetup(view, true) : nullptr;
    if (!setup)
        return;
    // The field page's packet editor shows the packets as the setup window does.
    setupui::PacketDisplayOptions read = frame.GetPacketOptions(setup->GetModelDefinition());
    CSearchPacketCtrl::DisplayOptions options;
    options.eventFont = read.eventFont;
    options.fieldTooltips = read.fieldTooltips;
    // The lists are moved out of the local copy, which is not read again afterwards.
    options.colourLists = std::move(read.colourLists);
    options.textColours = std::move(read.textColours);
    options.backColours = std::move(read.backColours);
    sheet.FieldPage()->SetPacketDisplayOptions(options);
}

} // namespace serialsheet

// Finds the setup by the trace's bus type and run mode, so traces that agree in both ask for the
// same one. Returns null without a serial document or a model definition, and may do so when
// create is false and no setup exists yet.
CSearchSetup* CMainFrame::GetSearchSetup(CSerialTraceView* view, bool create)
{
    CSerialTraceDoc* doc = DocOf(view);
    if (!doc)
        return nullptr;
    CSerialTrace& trace = doc->GetTrace();
    const CModelDefinition* model = trace.GetModelDefinition();
    if (!model)
        return nullptr;
    std::uint32_t mode = 0, sequencer = 0, events = 0;
    const CSetup* traceSetup = trace.GetRunInfo(mode, sequencer, events);
    std::vector<CFieldDefinitionArray> lists;
    // The list for a packet type sits at index type - 1. A type without columns still adds an
    // empty list, since skipping it would shift the types that follow.
    for (std::uint32_t type = 1; type <= 20; ++type) {
        CFieldDefinitionArray fields;
        if (const CTraceColumnSet* set = trace.GetPacketFields(CSerialTraceView::kPacketView, type))
            for (std::size_t i = 0; i < set->GetCount(); ++i)
                fields.push_back(set->GetAt(i)->GetDefinition());
        lists.push_back(std::move(fields));
    }
    std::vector<std::string> names;
    // Without a trace setup the loop does not run and the list of input names stays empty.
    for (int i = 0; traceSetup && i < CSearchSetupList::kSerialExtInputs; ++i)
        names.push_back(traceSetup->GetExternalInputName(i));
    HwInfo_T hw{};
    GetHwInfo(hw);
    // The capabilities are set before the lookup, so a setup created by it is made with the
    // current hardware's flags in place.
    searchSetups_.SetCapabilities(hw.capabilityFlags);
    return searchSetups_.GetSearchSetup(model->GetBusType(), static_cast<int>(mode), false, true, create, lists,
                                        names);
}

// Next and Previous Match take one of two routes. With the sheet open, its active page runs the
// search; otherwise the stored setup is planned from the active marker and sent to the trace
// directly.
void CMainFrame::SearchSerialTrace(CSerialTraceView* view, bool backward)
{
    CSerialTraceDoc* doc = DocOf(view);
    if (!doc || !view->AreDisplaysReady())
        return;
    // An open search sheet searches from its active page.
    if (searchSheet_) {
        // The direction is set before Search on either page, so the search runs the way the
        // command asked and not the way the page was last set.
        if (searchSheet_->GetActivePage() == searchSheet_->PacketPage()) {
            searchSheet_->PacketPage()->TypePage()->SetDirection(backward ? 1 : 0);
            searchSheet_->PacketPage()->TypePage()->Search(searchsheet::kKindFind, 0);
        } else {
            searchSheet_->FieldPage()->SetDirection(backward ? 1 : 0);
            searchSheet_->FieldPage()->Search(searchsheet::kKindFind);
        }
        return;
    }
    CSearchSetup* setup = GetSearchSetup(view, false);
    CSerialTrace& trace = doc->GetTrace();
    const ActiveRows display = ActiveRowsOf(*view, trace);
    searchplan::NextMatchFacts facts;
    facts.backward = backward;
    // One bit per marker: active marker 4 gives the mask 16.
    facts.markerMask = 1u << view->GetActiveMarker();
    for (int slot = 0; slot < 5; ++slot)
        facts.markerRows[slot] = display.markerRow[slot];
    facts.rows = display.rows;
    // Never the instrument: the hardware state stays empty.
    searchplan::Plan plan = searchplan::PlanNextMatch(setup, facts);
    if (!plan.error.empty()) {
        uikit::MessageBox(plan.error, "Search", uikit::MB_OK | uikit::MB_ICONINFORMATION, this);
        return;
    }
    if (setup->GetUsePatterns() == 0) {
        // A packet-type search: the head with the selection words.
        plan.block = searchrequest::BuildSelectionBlock(*setup);
    }
    // A block too short to hold a head ends the search without a message, before WriteHead would
    // write into it.
    if (plan.block.size() < CSearchSetup::kHeadSize)
        return;
    if (plan.atEnd) {
        SetStatusText(tracefind::EndOfTraceText(backward), true);
        return;
    }
    // The plan's position is a display row, while the trace searches by absolute packet, so it is
    // converted before the head is written.
    const std::uint32_t packet = PacketOf(display, plan.relativePosition, trace.GetTraceInfo());
    searchrequest::WriteHead(plan.block, packet, setup->GetWrapAround() != 0, backward);
    StartSerialSearch(*view, trace, searchsheet::kKindFind, backward ? 1 : 0, std::move(plan.block));
}

// Only one sheet is open at a time: a call while one exists does nothing, even for another view.
void CMainFrame::ShowSearchSheetForSerialTrace(CSerialTraceView* view)
{
    if (searchSheet_ || !view)
        return;
    searchSheetView_ = view;
    searchSheet_ = new CSearchPropSheet(serialsheet::SheetHost(*this, view), this);
    serialsheet::BindPacketPage(*this, *searchSheet_, view);
    connect(searchSheet_.data(), &CSearchPropSheet::Closed, this, [this] { OnSearchSheetClosed(); });
    // Qt emits destroyed from the QObject destructor, when the CSerialTraceView part is already
    // gone. The pointer passed on may then serve as an identity but not for calls into the view.
    connect(view, &QObject::destroyed, searchSheet_.data(), [this, view] { SearchViewClosed(view); });
    searchSheet_->show();
}
