// The main frame's trace search: its search setups for the trace views and
// the Next and Previous Match commands of a parallel-bus trace view (the
// serial trace views' in MainFrameSerialSearch.cpp).

#include "app/ui/MainFrame.h"
#include "app/ui/SerialSearchSheet.h"

#include "comm/Message.h"
#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "model/CSearchField.h"
#include "search/CSearchSetup.h"
#include "search/TraceSearchPlan.h"
#include "trace/TraceFindFeedback.h"
#include "search/ui/CSearchGrid.h"
#include "search/ui/CSearchPacketCtrl.h"
#include "search/ui/CSearchPropSheet.h"
#include "setup/ui/CEventGrid.h"
#include "setup/ui/CInsertEventDlg.h"
#include "setup/ui/CMnemonicConditionsDlg.h"
#include "setup/ui/CPayloadDlg.h"
#include "setup/ui/CRenameEventDlg.h"
#include "setup/ui/EventNameCommands.h"
#include "setup/analyzer/CSetup.h"
#include "trace/CQBTrace.h"
#include "trace/CTraceColumnSet.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "trace/parallel/ui/CTraceDataSource.h"
#include "trace/parallel/ui/CTraceView.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "uikit/MessageBox.h"

#include <QMdiArea>

namespace {

// Plans and starts searches in a trace view, from the search sheet's callbacks or from the match
// commands. Both routes collect facts about the setup, markers, trace and hardware, let searchplan
// turn them into a plan, and then act on it: a message box, a status text, a device message or a
// CTraceSearchRequest. The sheet reaches its view through host callbacks that hold the view's raw
// pointer, so it is rebound when another trace view becomes active and unbound when its view is
// destroyed. The dialog functions here become reachable once RegisterSearchCommands has installed
// them as hooks on the search grid and the packet editor.
constexpr res::Id kNextMatch = 34037;
constexpr res::Id kPreviousMatch = 34038;
constexpr res::Id kSearchPatterns = 34035;

// Gives null both for a null view and for a document of another type. A non-null result therefore
// also proves the view non-null, which callers rely on when they dereference it after testing just
// the document.
CTraceDoc* DocOf(CTraceView* view)
{
    return view ? dynamic_cast<CTraceDoc*>(view->GetDocument()) : nullptr;
}

searchrequest::InstrumentState HardwareOf(const CMainFrame& frame, CQBTrace& trace)
{
    // Value-initialised, so a field that GetHwInfo leaves untouched reads as zero.
    HwInfo_T hw{};
    frame.GetHwInfo(hw);
    return {hw.productType, hw.clockPeriodPs, static_cast<std::uint32_t>(trace.GetCacheState()), hw.capabilityFlags};
}

// Runs a sheet search of a kind on a trace view, or resets its search.
void SheetSearch(CMainFrame& frame, CTraceView* view, int kind, const std::vector<bool>& checkedRows)
{
    CTraceDoc* doc = DocOf(view);
    if (!doc || !view->IsInitialised())
        return;
    CQBTrace& trace = doc->GetTrace();
    // Reset is handled before the setup lookup, so it works without a setup. The search is
    // cancelled before the empty result list is applied.
    if (kind == searchsheet::kKindReset) {
        view->SetSearchParameters(0, 0, 0);
        trace.CancelSearch();
        view->ApplySearchResults({}, -1);
        return;
    }
    // A search doesn't create a setup; with none for this view there is nothing to look for and
    // the call ends quietly.
    CSearchSetup* setup = frame.GetSearchSetup(view, false);
    if (!setup)
        return;
    CTraceInfo info;
    trace.GetTraceInfo(info);
    CTraceGrid* grid = view->GetGrid();
    searchsheet::StartFacts start;
    start.startFrom = setup->GetStartFrom();
    // Direction 1 is up, towards the start of the trace, the same coding SearchTrace uses for
    // backward.
    start.up = setup->GetSearchDirection() == 1;
    start.wrap = setup->GetWrapAround() != 0;
    start.rows = view->GetDataSource().LineCount();
    // X, Y and Z are the grid's marker slots 4, 3 and 2.
    for (int marker = 0; marker < 3; ++marker)
        start.markerRow[marker] = grid->Markers().Get(4 - marker).line;
    start.firstVisible = view->GetFirstVisibleLine();
    start.lastVisible = view->GetLastVisibleLine();
    const std::int64_t trigger = view->GetDataSource().TriggerLine();
    // A negative trigger line is not passed on; triggerRow then keeps its StartFacts default.
    if (trigger >= 0)
        start.triggerRow = trigger;
    start.first = info[CTraceInfo::kFirstSavedLine];
    // The plan is made before the setup's start-from is changed further down, so this search uses
    // the start the user chose and the change takes effect with the next one.
    searchplan::Plan plan = searchplan::PlanPageSearch(*setup, kind, checkedRows, start, HardwareOf(frame, trace));
    if (!plan.error.empty()) {
        uikit::MessageBox(plan.error, "Search", uikit::MB_OK | uikit::MB_ICONINFORMATION, &frame);
        return;
    }
    // Tested before atEnd, so the end-of-trace text appears just for a plan that has patterns to
    // search with.
    if (plan.block.empty())
        return;
    if (plan.atEnd) {
        appbase::FrameServices().SetStatusText(tracefind::EndOfTraceText(start.up), true);
        return;
    }
    // Stored before either kind of search is started, so the view already holds the kind,
    // direction and relative position when results come in. The early returns above leave the
    // view's previous parameters in place.
    view->SetSearchParameters(kind, setup->GetSearchDirection(), plan.relativePosition);
    appbase::FrameServices().SetSearchTraceView(view);
    // After a find the start follows the markers that move to the found line.
    if (kind == searchsheet::kKindFind)
        setup->SetStartFrom(searchsheet::StartFromAfterFind(setup->GetStartFrom(),
                                                            static_cast<std::uint32_t>(grid->GetMarkerMask())));
    // The plan decides who searches: either the instrument gets the pattern block as the data of a
    // device message, or the trace object searches with the same block.
    if (plan.instrument) {
        auto* message = new CMessage(static_cast<std::uint16_t>(plan.command), 0,
                                     static_cast<std::uint32_t>(plan.block.size()), plan.block.data());
        frame.SendDeviceMessage(&message);
        return;
    }
    CTraceSearchRequest request;
    request.receiver = view;
    request.kind = kind;
    // The block is moved out, so plan.block must not be read after this.
    request.patterns = std::move(plan.block);
    trace.StartSearch(request);
}

// The search grid's insert and rename dialogs: the analyzer setup's.
bool RunSearchInsertEventDialog(QWidget* parent, std::string& name, int& insertAfter)
{
    // name and insertAfter are both input and output. They preset the dialog and are written back
    // on OK only, so a cancel leaves the caller's values as they were.
    CInsertEventDlg dialog(CInsertEventDlg::kParallelTemplate, parent);
    dialog.Init(QStringLiteral("Insert Event"), false, insertAfter, 0, false);
    dialog.name = name;
    if (dialog.DoModal() != uikit::IDOK)
        return false;
    insertAfter = dialog.insertPosition;
    name = dialog.name;
    return true;
}

bool RunSearchPacketInsertEventDialog(QWidget* parent, int currentRow, int& lastPosition, int& lastClass,
                                      const std::function<bool(const std::string&, int, bool)>& insert)
{
    return setupui::InsertPacketEvent(parent, currentRow, lastPosition, lastClass, insert).changed;
}

// The packet editor's ellipsis cells: the analyzer setup's conditions and
// payload dialogs.
bool RunSearchEllipsisDialog(QWidget* parent, CSearchField& field)
{
    std::vector<std::string> choices;
    field.GetChoiceList(choices, false);
    // A field without a definition gets no dialog and counts as unchanged.
    const CFieldDefinition* definition = field.GetFieldDefinition(0);
    if (!definition)
        return false;
    // The choice list picks the dialog: a field without named choices is edited as raw payload
    // words with masks, one with choices through the conditions dialog.
    if (choices.empty()) {
        CPayloadDlg dialog(parent);
        field.GetWidePattern(dialog.values, dialog.masks);
        dialog.fieldName = field.GetName();
        // Counts whole 32-bit words: a 128-bit field gives 4.
        dialog.dwordCount = definition->GetBitCount() / 32;
        if (dialog.DoModal() != uikit::IDOK)
            return false;
        field.SetWidePattern(dialog.values, dialog.masks);
        return true;
    }
    std::uint64_t value = 0, mask = 0, high = 0;
    int negate = 0, range = 0, option = 0, compare = 0;
    // Reads the complete pattern although the dialog edits just the value, so that SetPattern
    // below can write mask, high, negate, range, option and compare back unchanged.
    field.GetPattern(value, mask, high, negate, range, option, &compare);
    CMnemonicConditionsDlg dialog(parent);
    dialog.fieldName = field.GetName();
    dialog.conditions = choices;
    // The low word goes first: 0x0000000500000003 becomes {3, 5}.
    dialog.conditionWord = {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
    if (dialog.DoModal() != uikit::IDOK)
        return false;
    // Joins the words again, {3, 5} giving 0x0000000500000003. The cast must come before the
    // shift, as shifting a 32-bit value by 32 is undefined.
    value = dialog.conditionWord[0] | (std::uint64_t(dialog.conditionWord[1]) << 32);
    field.SetPattern(value, mask, high, negate, range, option, compare);
    return true;
}

// Serves both the search grid and the packet editor; name changes only when the dialog is
// confirmed.
bool RunSearchRenameEventDialog(QWidget* parent, std::string& name)
{
    CRenameEventDlg dialog(parent);
    dialog.SetCaption(QStringLiteral("Rename Event"));
    dialog.name = name;
    if (dialog.DoModal() != uikit::IDOK)
        return false;
    name = dialog.name;
    return true;
}

// The insert-fields dialog of the analyzer setup's event grid serves the
// search grid too.
bool RunSearchInsertFieldsDialog(QWidget* parent, const CFieldDefinitionArray& all, const CFieldDefinitionArray& shown,
                                 int& insertMode, int& hideInserted, CFieldDefinitionArray& chosen)
{
    // The hook is fetched at call time, so it may be installed on CEventGrid after
    // RegisterSearchCommands has run. Without one the result is false, the same as no change.
    CEventGrid::InsertFieldsDialog dialog = CEventGrid::GetInsertFieldsDialog();
    return dialog && dialog(parent, all, shown, insertMode, hideInserted, chosen);
}

bool RunSearchFieldPropertiesDialog(QWidget* parent, setup::FieldPropertiesChoice& choice)
{
    CEventGrid::FieldPropertiesDialog dialog = CEventGrid::GetFieldPropertiesDialog();
    return dialog && dialog(parent, choice);
}

// The callbacks capture the view's raw pointer, so a host must not be used once its view is gone;
// SearchViewClosed unbinds the sheet for that reason. The setup callback asks for creation, but
// can still yield null when the trace has no model definition.
CSearchSheetHost SheetHost(CMainFrame& frame, CTraceView* view)
{
    CSearchSheetHost host;
    host.setup = [&frame, view] { return frame.GetSearchSetup(view, true); };
    host.waveform = [view] { return view->GetGrid()->IsWaveformView(); };
    host.search = [&frame, view](int kind, const std::vector<bool>& rows) { SheetSearch(frame, view, kind, rows); };
    host.setups = [&frame] { return &frame.SearchSetups(); };
    return host;
}

} // namespace

// One sheet serves all trace views: while it is open a further call does nothing, and
// SearchViewActivated moves it to another view.
void CMainFrame::ShowSearchSheet(CTraceView* view)
{
    if (searchSheet_ || !view)
        return;
    searchSheetView_ = view;
    searchSheet_ = new CSearchPropSheet(SheetHost(*this, view), this);
    connect(searchSheet_.data(), &CSearchPropSheet::Closed, this, [this] { OnSearchSheetClosed(); });
    // The sheet is the connection's context, so the connection ends with the sheet. When destroyed
    // is emitted the derived view is already destructed, so the handler may compare the pointer
    // but not call through it.
    connect(view, &QObject::destroyed, searchSheet_.data(), [this, view] { SearchViewClosed(view); });
    searchSheet_->show();
}

CSearchPropSheet* CMainFrame::GetSearchSheet() const
{
    return searchSheet_.data();
}

// Clearing searchSheet_ lets ShowSearchSheet open a new sheet and makes SearchTrace plan from the
// stored setup again instead of driving the sheet's page.
void CMainFrame::OnSearchSheetClosed()
{
    searchSheet_ = nullptr;
    searchSheetView_ = nullptr;
}

void CMainFrame::SearchViewActivated(uikit::View* view)
{
    auto* traceView = dynamic_cast<CTraceView*>(view);
    auto* serialView = dynamic_cast<CSerialTraceView*>(view);
    // Activating a window that is not a trace view, or having no active view, leaves the sheet
    // bound to its last view.
    if (!searchSheet_ || (!traceView && !serialView) || view == searchSheetView_)
        return;
    searchSheetView_ = view;
    if (traceView) {
        searchSheet_->Rebind(SheetHost(*this, traceView));
        // Null detaches the packet page from any serial view it was bound to before.
        serialsheet::BindPacketPage(*this, *searchSheet_, nullptr);
    } else {
        searchSheet_->Rebind(serialsheet::SheetHost(*this, serialView));
        serialsheet::BindPacketPage(*this, *searchSheet_, serialView);
    }
    // Earlier connections stay in place. Going from view A to B and back connects A twice; on its
    // destruction the first call clears searchSheetView_ and the second finds no match and
    // returns.
    connect(view, &QObject::destroyed, searchSheet_.data(), [this, view] { SearchViewClosed(view); });
}

// The sheet stays open without a view. As searchSheetView_ is then null, the next trace view to be
// activated differs from it and is bound.
void CMainFrame::SearchViewClosed(uikit::View* view)
{
    if (!searchSheet_ || view != searchSheetView_)
        return;
    searchSheetView_ = nullptr;
    searchSheet_->Unbind();
    serialsheet::BindPacketPage(*this, *searchSheet_, nullptr);
}

void CMainFrame::RegisterSearchCommands()
{
    CSearchGrid::SetInsertEventDialog(&RunSearchInsertEventDialog);
    CSearchGrid::SetRenameEventDialog(&RunSearchRenameEventDialog);
    CSearchGrid::SetInsertFieldsDialog(&RunSearchInsertFieldsDialog);
    CSearchGrid::SetFieldPropertiesDialog(&RunSearchFieldPropertiesDialog);
    // The packet editor's: the analyzer setup's packet forms.
    CSearchPacketCtrl::SetInsertEventDialog(&RunSearchPacketInsertEventDialog);
    CSearchPacketCtrl::SetRenameEventDialog(&RunSearchRenameEventDialog);
    CSearchPacketCtrl::SetInsertFieldsDialog(&RunSearchInsertFieldsDialog);
    CSearchPacketCtrl::SetFieldPropertiesDialog(&RunSearchFieldPropertiesDialog);
    CSearchPacketCtrl::SetEllipsisDialog(&RunSearchEllipsisDialog);
    // The active view is looked up on each call rather than captured, so the commands follow the
    // window that is active when they run.
    const auto activeView = [this] { return dynamic_cast<CTraceView*>(ActiveView()); };
    const auto activeSerialView = [this] { return dynamic_cast<CSerialTraceView*>(ActiveView()); };
    OnCommand(kSearchPatterns, [this, activeView, activeSerialView] {
        if (CSerialTraceView* serial = activeSerialView())
            ShowSearchSheetForSerialTrace(serial);
        else
            ShowSearchSheet(activeView());
    });
    OnUpdate(kSearchPatterns, [activeView, activeSerialView](uikit::CmdUI& ui) {
        ui.Enable(activeView() != nullptr || activeSerialView() != nullptr, "no trace window is active");
    });
    connect(MdiArea(), &QMdiArea::subWindowActivated, this, [this] { SearchViewActivated(ActiveView()); });
    // The init-capture of backward is needed because a structured binding cannot be captured by
    // plain name before C++20.
    for (const auto& [id, backward] : {std::pair{kNextMatch, false}, std::pair{kPreviousMatch, true}}) {
        OnCommand(id, [this, activeView, activeSerialView, backward = backward] {
            if (CSerialTraceView* serial = activeSerialView())
                SearchSerialTrace(serial, backward);
            else
                SearchTrace(activeView(), backward);
        });
        OnUpdate(id, [activeView, activeSerialView](uikit::CmdUI& ui) {
            CTraceView* view = activeView();
            CSerialTraceView* serial = activeSerialView();
            // Matches the IsInitialised test in SearchTrace, so the command is not offered for a
            // parallel view where it would return at once.
            ui.Enable((view && view->IsInitialised()) || (serial && serial->AreDisplaysReady()),
                      "no trace window is active");
        });
    }
}

// Looks up the setup by the trace's bus type, run mode and waveform or listing display, so one
// view can get different setups as these change. The result is null without a parallel trace
// document or a model definition.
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
    // The waveform display takes the secondary fields, the listing the primary ones; a missing set
    // leaves the field list empty.
    if (const CTraceColumnSet* set = waveform ? trace.GetSecondaryFields() : trace.GetPrimaryFields())
        for (std::size_t i = 0; i < set->GetCount(); ++i)
            fields.push_back(set->GetAt(i)->GetDefinition());
    std::vector<std::string> names;
    // Without a trace setup the loop ends at once and names stays empty.
    for (int i = 0; traceSetup && i < CSearchSetupList::kParallelExtInputs; ++i)
        names.push_back(traceSetup->GetExternalInputName(i));
    HwInfo_T hw{};
    GetHwInfo(hw);
    // The list is shared by all views, so the current hardware capabilities are set before each
    // lookup.
    searchSetups_.SetCapabilities(hw.capabilityFlags);
    return searchSetups_.GetSearchSetup(model->GetBusType(), static_cast<int>(mode), waveform, false, create,
                                        {fields}, names);
}

void CMainFrame::SearchTrace(CTraceView* view, bool backward)
{
    CTraceDoc* doc = DocOf(view);
    if (!doc || !view->IsInitialised())
        return;
    // An open search sheet searches from its page, in the asked direction.
    if (searchSheet_) {
        // The direction must be set first, because the page's search then runs with it.
        searchSheet_->FieldPage()->SetDirection(backward ? 1 : 0);
        searchSheet_->FieldPage()->Search(searchsheet::kKindFind);
        return;
    }
    // Unlike in SheetSearch, a missing setup doesn't end the command here; PlanNextMatch receives
    // the null pointer.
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
    // All five marker slots are passed in slot order, whereas the sheet search takes slots 4, 3
    // and 2 as X, Y and Z.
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
    if (plan.atEnd) {
        SetStatusText(tracefind::EndOfTraceText(backward), true);
        return;
    }
    // The setup's start-from is not touched on this path, as the plan's start facts are the
    // markers and not that setting.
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
