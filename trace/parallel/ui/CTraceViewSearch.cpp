// The searches of the parallel-bus trace view that it starts itself (edge
// and split-completion searches, the compare with a second trace), the
// trace count and printing a range of lines.

#include "trace/parallel/ui/CTraceView.h"

#include "appbase/FrameServices.h"
#include "comm/Message.h"
#include "model/CModelDefinition.h"
#include "platform/Text.h"
#include "trace/CQBTrace.h"
#include "trace/CTraceSearch.h"
#include "trace/TraceFileFormat.h"
#include "trace/parallel/TraceSearchLines.h"
#include "trace/parallel/ui/CTraceCountDlg.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "uikit/GridPrint.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/MessageBox.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr std::uint16_t kEdgeSearchCommand = 308;   // HOST_CMD_TRACE_EDGE_SEARCH
// CompareTrace sends a zeroed block of this size and fills in only the start, wrap and direction
// words.
constexpr std::size_t kCompareRequestSize = 69;
constexpr int kPrintMarginMm = 7;

// The function-local static is built on first use, so a maker can be registered from any static
// initialiser. It stays empty until SetEdgeSearchSetupMaker is called, and SearchEdge then returns
// without searching.
CTraceView::EdgeSetupMaker& EdgeMaker()
{
    static CTraceView::EdgeSetupMaker maker;
    return maker;
}

CTraceView::PrintDialogResponder& PrintResponder()
{
    static CTraceView::PrintDialogResponder responder;
    return responder;
}

// Writes nothing if the four bytes do not fit, and the caller gets no sign of it. In a 69-byte
// block the last usable offset is 65.
void PutWord(std::vector<std::uint8_t>& block, std::size_t offset, std::uint32_t value)
{
    if (block.size() >= offset + 4)
        tracefile::StoreU32(block.data() + offset, value);
}

// The lines (made relative to the first line) of a split table.
std::vector<std::int64_t> SplitLines(const CFilterTable& table, std::uint32_t firstLine)
{
    std::vector<FilterReply_T> entries;
    std::vector<std::int64_t> lines;
    // A failed read gives an empty list, the same as a table without entries.
    if (!table.GetRange(0, table.GetCount(), entries))
        return lines;
    // The subtraction runs in signed 64 bits, so an entry ahead of the first saved line turns
    // negative instead of wrapping. With a first line of 1000, entry 1200 becomes 200 and entry
    // 900 becomes -100.
    for (const FilterReply_T& e : entries)
        lines.push_back(static_cast<std::int64_t>(e.first) - firstLine);
    return lines;
}

} // namespace

void CTraceView::SetEdgeSearchSetupMaker(EdgeSetupMaker maker)
{
    EdgeMaker() = std::move(maker);
}

// Returns the responder it replaces, so a caller can put it back later. Setting an empty one
// brings the real print dialogs back.
CTraceView::PrintDialogResponder CTraceView::SetPrintDialogResponder(PrintDialogResponder responder)
{
    PrintDialogResponder old = std::move(PrintResponder());
    PrintResponder() = std::move(responder);
    return old;
}

// The marker slot depends on the grid's current marker mask, so the line is read anew for each
// search.
std::int64_t CTraceView::SearchMarkerLine() const
{
    return grid_->Markers().Get(TraceSearchMarkerSlot(grid_->GetMarkerMask())).line;
}

// In all the search commands 0 means forward and 1 backward, and the same number travels on into
// the request's direction word.
void CTraceView::RegisterSearchCommands()
{
    const auto whenReady = [this](uikit::CmdUI& ui) { ui.Enable(ready_, "the trace is not ready"); };
    OnCommand(res::ID_TRACE_NEXT_EDGE, [this] { SearchEdge(0); });
    OnCommand(res::ID_TRACE_PREVIOUS_EDGE, [this] { SearchEdge(1); });
    OnCommand(res::ID_TRACE_NEXT_DIFFERENCE, [this] { CompareTrace(0, false); });
    OnCommand(res::ID_TRACE_PREVIOUS_DIFFERENCE, [this] { CompareTrace(1, false); });
    OnCommand(res::ID_TRACE_NEXT_SPLIT, [this] { SearchSplitCompletion(0); });
    OnCommand(res::ID_TRACE_PREVIOUS_SPLIT, [this] { SearchSplitCompletion(1); });
    OnCommand(res::ID_TRACE_COUNT, [this] { OnTraceCount(); });
    for (res::Id id : {res::ID_TRACE_NEXT_EDGE, res::ID_TRACE_PREVIOUS_EDGE, res::ID_TRACE_NEXT_DIFFERENCE,
                       res::ID_TRACE_PREVIOUS_DIFFERENCE, res::ID_TRACE_NEXT_SPLIT, res::ID_TRACE_PREVIOUS_SPLIT})
        CommandTarget::OnUpdate(id, whenReady);
    CommandTarget::OnUpdate(res::ID_TRACE_COUNT, [this](uikit::CmdUI& ui) {
        CTraceDoc* doc = TraceDocument();
        const CModelDefinition* model = doc ? doc->GetTrace().GetModelDefinition() : nullptr;
        // The reason text follows ready_ alone: once the trace is ready, only a missing model or
        // one without counting can still disable the command.
        ui.Enable(ready_ && model && model->SupportsTraceCounting(),
                  ready_ ? "the bus model does not count traces" : "the trace is not ready");
    });
    // Printing is offered (the range dialog comes first) unless a print runs.
    OnCommand(res::ID_FILE_PRINT, [this] { OnFilePrint(); });
    OnCommand(res::ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    for (res::Id id : {res::ID_FILE_PRINT, res::ID_FILE_PRINT_PREVIEW})
        CommandTarget::OnUpdate(id, [this](uikit::CmdUI& ui) { ui.Enable(!IsPrinting(), "a print is running"); });
}

// Builds one pattern request from the selected field and then takes one of two routes: a search
// job on the trace itself, or a message to the device. Both use the same head words and the same
// search parameters.
void CTraceView::SearchEdge(int direction)
{
    CTraceDoc* doc = TraceDocument();
    if (!doc || !ready_)
        return;
    CQBTrace& trace = doc->GetTrace();
    CTraceInfo info;
    trace.GetTraceInfo(info);
    const bool waveform = grid_->IsWaveformView();
    const std::uint32_t bus = info[CTraceInfo::kBusType];
    // In the waveform the fields are rows, below two heading rows for bus types 0 and 1 and one
    // otherwise; in the listing they are columns after one heading column. On bus type 1, waveform
    // row 5 is field 3, while listing column 5 is field 4.
    const int headerRows = waveform ? (bus == 0 || bus == 1 ? 2 : 1) : 1;
    const int selected = waveform ? static_cast<int>(grid_->GetCurrentRow()) : grid_->GetCurrentCol();
    // A selection inside the headings counts as no field. The check also keeps the subtraction for
    // the index below from going negative before its cast to an unsigned type.
    if (selected < headerRows) {
        uikit::MessageBox("No field selected!", "Edge Search Error", uikit::MB_OK | uikit::MB_ICONWARNING, this);
        return;
    }
    appbase::IFrameServices& services = appbase::FrameServices();
    services.SetSearchTraceView(this);
    std::uint32_t mode = 0, runValue2 = 0, runValue3 = 0;
    trace.GetRunInfo(mode, runValue2, runValue3);
    StoreLayout();
    const CTraceFieldSet& set = grid_->FieldSet(waveform ? 1 : 0);
    std::vector<CFieldDefinition*> fields;
    for (std::size_t i = 0; i < set.GetCount(); ++i)
        fields.push_back(set.GetAt(i)->GetDefinition());
    // The position on screen serves directly as index into the field set, so the set must keep the
    // order in which the grid shows its fields.
    const std::size_t index = static_cast<std::size_t>(selected - headerRows);
    const CTraceField* field = set.GetAt(index);
    if (!field || !EdgeMaker())
        return;
    std::unique_ptr<ITraceEdgeSearchSetup> setup = EdgeMaker()();
    if (!setup)
        return;
    const CModelDefinition* model = trace.GetModelDefinition();
    const appbase::IFrameServices::TraceSearchHardware hardware = services.GetTraceSearchHardware();
    // Without a model the setup is initialised with bus type 0.
    setup->Init(model ? model->GetBusType() : 0, static_cast<int>(mode), fields, waveform ? 1 : 0,
                hardware.setupValue);
    setup->SelectField(index, field->GetName());
    // The device route needs all three conditions; if one fails, the trace is searched by its own
    // job. The setup is told the choice because it builds the patterns for it.
    const bool instrument =
        hardware.searchLimit <= 1000000u && trace.GetCacheState() != 0 && hardware.searchValue >= 0;
    std::vector<std::uint8_t> request = setup->BuildSearchPatterns(instrument);
    // A block shorter than the head has no room for the words written next, and PutWord would skip
    // them silently.
    if (request.size() < CTraceSearch::kHeadSize)
        return;
    const std::uint32_t first = info[CTraceInfo::kFirstSavedLine];
    const std::uint32_t start = TraceEdgeSearchStart(SearchMarkerLine(), first, direction);
    PutWord(request, CTraceSearch::kOffStart, start);
    PutWord(request, CTraceSearch::kOffWrap, 0);
    PutWord(request, CTraceSearch::kOffDirection, static_cast<std::uint32_t>(direction));
    PutWord(request, CTraceSearch::kOffPatternCount, 1);
    // Set before either route starts its search, so the kind, direction and start line are already
    // in place when a result arrives.
    SetSearchParameters(5, direction, static_cast<std::int64_t>(start) - first);
    // The request is moved into the job here, so this branch has to return before the code below
    // uses it.
    if (!instrument) {
        CTraceSearchRequest r;
        r.receiver = this;
        r.kind = 5;
        r.patterns = std::move(request);
        trace.StartSearch(r);
        return;
    }
    // The selected field's value at the start line goes into the pattern.
    const int words = model ? model->GetPatternWordCount() : 0;
    // One plane is four bytes for each pattern word, and the request holds the mask plane followed
    // by the value plane after its head. With 3 words a plane has 12 bytes, so the head must be
    // followed by at least 24. A missing model or a count of zero or less skips this step.
    const std::size_t planeBytes = 4u * static_cast<std::size_t>(words > 0 ? words : 0);
    if (model && planeBytes > 0 && request.size() >= CTraceSearch::kHeadSize + 2 * planeBytes) {
        std::vector<std::uint8_t> sample(tracefile::kRecordSize + 64);
        // If the sample cannot be read, the value plane stays as the setup built it.
        if (trace.GetSample(start - first, sample.data())) {
            std::vector<std::uint8_t> bits(planeBytes);
            model->ReorderPatternBytes(sample, bits);
            std::uint8_t* mask = request.data() + CTraceSearch::kHeadSize;
            std::uint8_t* value = mask + planeBytes;
            // Bits outside the mask are cleared in the value: bits 0xB6 under mask 0x0F give 0x06.
            for (std::size_t b = 0; b < planeBytes; ++b)
                value[b] = static_cast<std::uint8_t>(bits[b] & mask[b]);
        }
    }
    auto* message = new CMessage(kEdgeSearchCommand, static_cast<std::uint8_t>(bus),
                                 static_cast<std::uint32_t>(request.size()), request.data());
    services.SendDeviceMessage(&message);
}

// Answers at once from the two split tables of the trace, without a search job. It starts from the
// grid's current line, not from the search marker as the edge search does.
void CTraceView::SearchSplitCompletion(int direction)
{
    CTraceDoc* doc = TraceDocument();
    if (!doc || !ready_)
        return;
    CQBTrace& trace = doc->GetTrace();
    CTraceInfo info;
    trace.GetTraceInfo(info);
    if (info[CTraceInfo::kBusType] != 1) {
        uikit::MessageBox("Split completion or split respons only exists in a PCI-X bus!", {}, uikit::MB_OK, this);
        return;
    }
    const std::uint32_t first = info[CTraceInfo::kFirstSavedLine];
    // Both tables are made relative to the first saved line, so that they count like the grid's
    // current line and the result can go straight to GoToLine.
    const std::optional<std::int64_t> found =
        FindTraceSplitCycle(SplitLines(trace.GetSplitComplFilter(), first), SplitLines(trace.GetSplitRespFilter(), first),
                            grid_->CurrentLine(), direction);
    if (!found) {
        uikit::MessageBox(direction == 0 ? "No next split completion or split respons!"
                                         : "No previous split completion or split respons!",
                          {}, uikit::MB_OK, this);
        return;
    }
    GoToLine(*found);
}

CTraceDoc* CTraceView::GetCompareDocument() const
{
    // The stored pointer counts only while the grid still names the same partner. It is compared
    // here but not dereferenced, so a mismatch simply reads as no compare.
    if (!compareDocument_ || grid_->GetComparePartner() != compareDocument_)
        return nullptr;
    return compareDocument_;
}

// Binds this view to another trace, or unbinds it when other is null; the sync values are then
// ignored and the offset keeps its last value.
void CTraceView::SynchronizeTo(int ownSync, std::int64_t ownLine, CTraceDoc* other, int otherSync,
                               std::int64_t otherLine)
{
    CTraceDoc* doc = TraceDocument();
    if (!doc)
        return;
    // Each trace gets its own reference line from its trigger position and sample count, since the
    // two may differ in both. The previous offset goes in as well.
    if (other) {
        CTraceInfo own, theirs;
        doc->GetTrace().GetTraceInfo(own);
        other->GetTrace().GetTraceInfo(theirs);
        const TraceCompareSync ownPoint{
            ownSync, ownLine, TraceReferenceLine(own[CTraceInfo::kTriggerPosition], own[CTraceInfo::kSampleCount])};
        const TraceCompareSync otherPoint{otherSync, otherLine,
                                          TraceReferenceLine(theirs[CTraceInfo::kTriggerPosition],
                                                             theirs[CTraceInfo::kSampleCount])};
        compareOffset_ = TraceCompareOffset(ownPoint, otherPoint, compareOffset_);
    }
    // View, grid and source each hold the partner and must change together: GetCompareDocument
    // checks the view against the grid, and the source gets the same offset as the grid.
    compareDocument_ = other;
    grid_->SetComparePartner(other, compareOffset_);
    source_.SetCompareTrace(other ? &other->GetTrace() : nullptr, compareOffset_);
    grid_->RedrawAll();
}

void CTraceView::CompareTrace(int direction, bool includeCurrent)
{
    CTraceDoc* doc = TraceDocument();
    CTraceDoc* other = GetCompareDocument();
    // Checked ahead of the ready state, so the user hears about a missing compare file even while
    // the trace is not ready.
    if (!other) {
        uikit::MessageBox("No trace compare file defined!", {}, uikit::MB_OK, this);
        return;
    }
    if (!doc || !ready_)
        return;
    StoreLayout();
    appbase::FrameServices().SetSearchTraceView(this);
    CQBTrace& trace = doc->GetTrace();
    CTraceInfo info;
    trace.GetTraceInfo(info);
    const std::uint32_t first = info[CTraceInfo::kFirstSavedLine];
    const std::uint32_t start =
        TraceCompareStart(SearchMarkerLine(), first, info[CTraceInfo::kSampleCount], direction, includeCurrent);
    // Everything not written below stays zero, as a compare has no patterns of its own.
    std::vector<std::uint8_t> request(kCompareRequestSize, 0);
    PutWord(request, CTraceSearch::kOffStart, start);
    // The wrap word is 1 here, whereas the edge search writes 0.
    PutWord(request, CTraceSearch::kOffWrap, 1);
    PutWord(request, CTraceSearch::kOffDirection, static_cast<std::uint32_t>(direction));
    // The kind tells the view apart: 7 for the waveform and 6 for the listing, next to 5 for an
    // edge search.
    const int kind = grid_->IsWaveformView() ? 7 : 6;
    SetSearchParameters(kind, direction, static_cast<std::int64_t>(start) - first);
    CTraceSearchRequest r;
    r.receiver = this;
    r.kind = kind;
    r.patterns = std::move(request);
    // Not owned: the compare is unbound (and its search cancelled) before
    // either trace window goes.
    r.other = std::shared_ptr<CQBTrace>(std::shared_ptr<CQBTrace>(), &other->GetTrace());
    r.offset = static_cast<std::int32_t>(compareOffset_);
    trace.StartSearch(r);
}

void CTraceView::OnTraceCount()
{
    CTraceDoc* doc = TraceDocument();
    // A non-null countDialog_ means the modal dialog is already open, so the command cannot start
    // a second one from within it.
    if (!doc || !ready_ || countDialog_)
        return;
    CTraceInfo info;
    doc->GetTrace().GetTraceInfo(info);
    // Signed, because lines before the trigger have negative numbers: with the trigger at 100 and
    // 1000 samples the range runs from -100 to 899.
    const std::int32_t trigger = static_cast<std::int32_t>(info[CTraceInfo::kTriggerPosition]);
    const std::int32_t lines = static_cast<std::int32_t>(info[CTraceInfo::kSampleCount]);
    {
        // The inner block destroys the dialog before the windows may be closed below.
        CTraceCountDlg dialog(&doc->GetTrace(), nullptr, window());
        dialog.from = -trigger;
        dialog.to = lines - trigger - 1;
        countDialog_ = &dialog;
        // The modal loop handles other events, which may delete this view. The guard turns null in
        // that case, and no member may be touched any more.
        const QPointer<CTraceView> self(this);
        dialog.DoModal();
        if (!self)
            return;   // the view went while the dialog ran
        countDialog_ = nullptr;
    }
    if (countCancelled_) {
        // Reset before the call, because this view may no longer exist when it returns.
        countCancelled_ = false;
        // The windows close (this view with them): nothing may follow.
        appbase::FrameServices().CloseTraceWindows();
    }
}

// Returns true if a count dialog was open. OnTraceCount then closes the trace windows once its
// dialog has ended, so the closing goes on there.
bool CTraceView::CancelCountDialog()
{
    if (!countDialog_)
        return false;
    countDialog_->CancelFromOutside();
    countCancelled_ = true;
    return true;
}

// Unlike CancelCountDialog this leaves countCancelled_ alone, so OnTraceCount ends without closing
// the trace windows.
void CTraceView::EndSearchDialogs()
{
    printJob_.reset();   // the pages read this view
    if (printDialog_)
        printDialog_->done(3);
    if (countDialog_)
        countDialog_->CancelFromOutside();
}

// Ends the compare from both sides. The order matters: search marks first, then the jobs of both
// traces, and only then are the partner's views unbound and the own pointer cleared.
void CTraceView::EndCompare()
{
    CTraceDoc* partner = GetCompareDocument();
    if (!partner)
        return;
    appbase::FrameServices().ClearSearchMarks();
    CTraceDoc* own = TraceDocument();
    // A compare job of either trace reads the other one: it ends first.
    for (CTraceDoc* doc : {own, partner}) {
        if (!doc)
            continue;
        CQBTrace& trace = doc->GetTrace();
        trace.CancelSearch();
        // The wait blocks the calling thread and polls every millisecond, for at most ten seconds
        // for each trace.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (trace.GetCache().HasSearchJob() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Only the partner's views that compare with this view's document are unbound; a view
    // comparing with another trace keeps its binding.
    for (uikit::View* view : partner->Views())
        if (auto* other = dynamic_cast<CTraceView*>(view); other && other != this && other->GetCompareDocument() == own)
            other->SynchronizeTo(0, 0, nullptr, 0, 0);
    // From here GetCompareDocument returns null, so a second call does nothing.
    compareDocument_ = nullptr;
}

// Runs the range dialog and, on OK only, stores the first and last line for PreparePrintPages. On
// false the lines of the previous print remain.
bool CTraceView::OnPreparePrinting()
{
    CTraceDoc* doc = TraceDocument();
    if (!doc)
        return false;
    CTraceInfo info;
    doc->GetTrace().GetTraceInfo(info);
    const std::uint32_t count = info[CTraceInfo::kSampleCount];
    const std::uint32_t trigger = info[CTraceInfo::kTriggerPosition];
    const CTraceSaveRangeDialogValues values = PrepareTraceSaveRange(printRange_, count, trigger);
    CSaveTraceLinesDlg dialog("Print Trace Lines", window());
    dialog.range = values.choice;
    dialog.from = values.from;
    dialog.to = values.to;
    dialog.lowest = values.lowest;
    dialog.highest = values.highest;
    // Points to a local object, so that EndSearchDialogs can end the dialog from outside; it must
    // be cleared as soon as DoModal has returned.
    printDialog_ = &dialog;
    const QPointer<CTraceView> self(this);
    const int result = dialog.DoModal();
    if (!self)
        return false;   // the view went while the dialog ran
    printDialog_ = nullptr;
    if (result != uikit::IDOK)
        return false;
    // A negative choice counts as choice 0. The visible lines go in too, read only after the
    // dialog has closed.
    const CTraceSavedLines lines = ApplyTraceSaveRange(
        printRange_, std::max(0, dialog.range), dialog.from, dialog.to, count, 0, trigger,
        static_cast<std::int32_t>(GetFirstVisibleLine()), static_cast<std::int32_t>(GetLastVisibleLine()));
    printFirst_ = lines.first;
    printLast_ = lines.last;
    return true;
}

bool CTraceView::IsPrinting() const
{
    return printJob_ && printJob_->IsRunning();
}

void CTraceView::PrintPage(QPainter& painter, const uikit::PrintSheet& sheet, int page)
{
    CTraceDoc* doc = TraceDocument();
    std::string title = doc ? doc->GetPathName() : std::string();
    // The document title stands in when there is no path.
    if (title.empty() && doc)
        title = doc->GetTitle();
    uikit::PrintPageFrame(painter, sheet, kPrintMarginMm, grid_->font(), QString::fromStdString(title),
                          QString::fromStdString(plat::Format("- %d -", page)));
    grid_->PrintPage(&painter, page);
}

// Sets up the grid for the stored line range and returns the page count, 0 if there is nothing to
// print. It must run before a job calls PrintPage.
int CTraceView::PreparePrintPages(QPrinter& printer)
{
    grid_->PrintSetOption(uikit::GridPrint::kFrame, 0);
    grid_->PrintSetOption(uikit::GridPrint::kTopHeading, 1);
    grid_->PrintSetOption(uikit::GridPrint::kSideHeading, 1);
    // Relies on the margin options having consecutive values from left to bottom.
    for (int option = uikit::GridPrint::kLeftMargin; option <= uikit::GridPrint::kBottomMargin; ++option)
        grid_->PrintSetOption(option, kPrintMarginMm);
    // The range is cut to the lines the grid has: -5 to 1200 with a last line of 999 prints 0 to
    // 999.
    const std::int64_t last = std::min<std::int64_t>(printLast_, grid_->LastLine());
    const std::int64_t firstLine = std::max<std::int64_t>(0, printFirst_);
    int pages = 0;
    // Lines are columns in the waveform and rows in the listing, so the arguments change places.
    // The field range starts at 1 in both.
    if (grid_->IsWaveformView())
        pages = grid_->PrintInit(&printer, static_cast<int>(firstLine), 1, static_cast<int>(last),
                                 grid_->GetNumberRows() - 1);
    else
        pages = grid_->PrintInit(&printer, 1, static_cast<std::int32_t>(firstLine), grid_->GetNumberCols() - 1,
                                 static_cast<std::int32_t>(last));
    if (pages > 0)
        printer.setFromTo(1, pages);
    return std::max(0, pages);
}

// Takes over the printer and returns once the job has started. On false no print is running.
bool CTraceView::BeginPrinting(std::unique_ptr<QPrinter> printer)
{
    if (IsPrinting() || !printer)
        return false;
    const int pages = PreparePrintPages(*printer);
    if (pages <= 0)
        return false;
    // The sheet and the output name are read now, because the printer is moved into the job below.
    const uikit::PrintSheet sheet = uikit::SheetOf(*printer);
    const QString output = printer->outputFileName();
    printJob_ = std::make_unique<uikit::PrintJob>(std::move(printer), pages, PageDrawer(sheet, pages), this);
    if (!uikit::PrintJob::StartOrSay(printJob_, output))
        return false;
    // Over: the job goes once its signal has returned.
    connect(printJob_.get(), &uikit::PrintJob::finished, this, [this] { printJob_.release()->deleteLater(); });
    // Needs printJob_ to be set, as the job is the context of the connection made there.
    EndPrintWithWindow();
    return true;
}

uikit::PrintJob::PageDrawer CTraceView::PageDrawer(const uikit::PrintSheet& sheet, int pages)
{
    // The result tells the job whether another page follows: with 3 pages it is true, true, then
    // false. The sheet is copied, but the view is captured by pointer, so the job must not draw
    // after the view has gone.
    return [this, sheet, pages](QPainter& painter, int page) {
        PrintPage(painter, sheet, page);
        return page < pages;
    };
}

// The job is the receiver of the connection, so deleting it also drops the connection, and the
// captured pointer is not used after that.
void CTraceView::EndPrintWithWindow()
{
    // The window closing ends the job before the view and its document go.
    if (uikit::MdiChildFrame* frame = uikit::MdiChildFrame::FrameOf(this))
        connect(frame, &uikit::MdiChildFrame::closing, printJob_.get(), [job = printJob_.get()] { job->Cancel(); });
}

// Prepares the pages as BeginPrinting does, but runs the job to its end within this call and hands
// out the recorded pages.
bool CTraceView::RecordPrintPages(QPrinter& printer, uikit::PrintJob::Recordings& recordings)
{
    const int pages = PreparePrintPages(printer);
    if (pages <= 0)
        return false;
    printJob_ = std::make_unique<uikit::PrintJob>(printer, pages, PageDrawer(uikit::SheetOf(printer), pages), this);
    EndPrintWithWindow();
    const QPointer<CTraceView> self(this);
    const bool complete = uikit::PrintJob::RunToEnd(printJob_.get());
    if (!self)
        return false;   // the view went meanwhile
    // The job may have been reset during the run, for instance by EndSearchDialogs. The recordings
    // have to be fetched before the reset below.
    if (complete && printJob_)
        recordings = printJob_->GetRecordings();
    printJob_.reset();
    return complete;
}

void CTraceView::OnFilePrint()
{
    if (IsPrinting() || !OnPreparePrinting())
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setFullPage(true);
    // A responder takes the place of the system dialog: it may set up the printer, and its result
    // decides whether printing starts.
    if (PrintDialogResponder& responder = PrintResponder()) {
        if (responder(*printer))
            BeginPrinting(std::move(printer));
        return;
    }
    const QPointer<CTraceView> self(this);
    QPrintDialog dialog(printer.get(), window());
    const int result = dialog.exec();
    // The view is checked first, since it may have gone while the dialog was open; the printer is
    // then simply freed.
    if (self && result == QDialog::Accepted)
        BeginPrinting(std::move(printer));
}

void CTraceView::OnFilePrintPreview()
{
    if (IsPrinting() || !OnPreparePrinting())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    // Tests see the preview's pages rendered without showing it.
    PrintDialogResponder& responder = PrintResponder();
    // The responder runs before the pages are drawn, because the printer's settings decide how the
    // lines are split into pages.
    if (responder && !responder(printer))
        return;
    // The pages are drawn first, with progress; the preview then shows them.
    uikit::PrintJob::Recordings pages;
    if (!RecordPrintPages(printer, pages))
        return;   // cancelled, or the view went
    if (responder) {
        uikit::PrintJob::Play(printer, pages);
        return;
    }
    // The preview can ask for painting several times, and each time the recordings are replayed
    // instead of drawing the grid again. They are captured by reference, which holds because exec
    // returns before they are destroyed.
    QPrintPreviewDialog preview(&printer, window());
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&pages](QPrinter* p) { uikit::PrintJob::Play(*p, pages); });
    preview.exec();
}
