/*
 * Shows the packets of a serial trace in a grid, either as data rows or as lanes, and turns user
 * actions on it into changes of columns, markers, selection and decoding. The grid owns a set of
 * field columns for its displays; SetMode hands the set of the chosen display to the data source,
 * which then supplies the row and column counts and the cell texts. Changes to the columns
 * therefore go into the set first and reach the screen through SetMode or a refresh. Row moves
 * arrive in the notifications near the end, which carry markers along, update delta texts, start a
 * delayed details display and move synchronised or compared grids. The host interface receives
 * what concerns the window around the grid.
 */
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/SerialWorkerProgress.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "platform/SettingsStore.h"
#include "resources/ResourceIds.h"
#include "model/CAddrMnemonic.h"
#include "panes/ui/CInsertFieldColumnDlg.h"
#include "trace/CTraceColumnSet.h"
#include "trace/CTraceField.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/SerialMarkerTexts.h"
#include "trace/serial/SerialPacketDetails.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/ISerialTraceGridHost.h"
#include "trace/ui/CDecodingAndFormattingDlg.h"
#include "trace/ui/CLaneViewDecodingAndFormatting.h"
#include "trace/ui/CTraceOptionPropSheet.h"
#include "trace/ui/CTraceOptionTimeUnitsPropPg.h"
#include "resources/MenuResources.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/MdiFrame.h"
#include "uikit/HintMarkup.h"
#include "uikit/ModalDialog.h"

#include <QPointer>
#include <QApplication>
#include <QFontMetrics>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr const char* kSerialGridSettingsRoot = "Software\\TRELAX\\Quorbit5\\";
// Indexes of the three markers that can follow the current row; MoveMarkers maps them to their
// bits and buttons. The marker loops below run over five markers, 0 to 4.
constexpr int kZ = 2, kY = 3, kX = 4;

std::string SettingsKey() { return std::string(kSerialGridSettingsRoot) + CSerialTraceGrid::kSection; }

// Builds a 48-bit time stamp from the first six bytes of a packet record: four low bytes, then two
// high bytes, in the byte order of the host. With low 5 and high 1 the result is 4294967296 + 5 =
// 4294967301. The copies through memcpy keep the reads valid for a record at any alignment.
std::int64_t StampOf(const std::uint8_t* record)
{
    std::uint32_t low = 0;
    std::uint16_t high = 0;
    std::memcpy(&low, record, 4);
    std::memcpy(&high, record + 4, 2);
    return std::int64_t(low) | (std::int64_t(high) << 32);
}

} // namespace

CSerialTraceGrid::CSerialTraceGrid(ISerialTraceGridHost* host, QWidget* parent)
    : uikit::GridDragCtrl(parent), host_(host)
{
    // The settings come first because timeUnits_ is derived from the decode flags they load.
    // SetDecodeFlags keeps the two in step from then on.
    ReadSettings();
    timeUnits_ = (decodeFlags_ & serialgrid::kDecodeTimeUnits) != 0;
    detailsTimer_ = new QTimer(this);
    // A single shot that MoveMarkers restarts on further moves, so a quick run through many rows
    // builds the details once, for the row where it stops.
    detailsTimer_->setSingleShot(true);
    detailsTimer_->setInterval(kDetailsDelayMs);
    connect(detailsTimer_, &QTimer::timeout, this, [this] { ShowPacketDetails(); });
    SetCurrentCellMode(kCurrentFocus | kCurrentHighlightRow);
    OnSetup();
    RegisterCommands();
}

// Saves the decode flags and frees the fields of the column sets, which the grid owns. The
// distance of a set from the start of the array is the mode number that ClearColumnSet expects.
CSerialTraceGrid::~CSerialTraceGrid()
{
    WriteSettings();
    for (auto& set : columnSets_)
        ClearColumnSet(int(&set - columnSets_));
}

void CSerialTraceGrid::ReadSettings()
{
    decodeFlags_ = plat::SettingsStore::User().GetDword(SettingsKey(), kDecodeFlagsValue,
                                                        serialgrid::kDefaultGridDecodeFlags);
}

// The key is the same for all grids of this class, so when several are open the one destroyed last
// decides the flags that the next new grid starts with.
void CSerialTraceGrid::WriteSettings()
{
    plat::SettingsStore::User().SetDword(SettingsKey(), kDecodeFlagsValue, decodeFlags_);
}

// Starting values; ApplyDisplayOptions later replaces the first two. Hints stay switched on here,
// and the separate hint flags tested in RawHint decide which texts appear.
void CSerialTraceGrid::OnSetup()
{
    SetBallisticMode(3);
    SetVScrollMode(1);
    UseHints(true);
}

void CSerialTraceGrid::RegisterCommands()
{
    OnCommand(res::ID_EDIT_COPY, [this] { CopyToClipboard(); });
    OnCommand(res::ID_EDIT_DELETE, [this] { DeleteSelectedColumns(); });
    OnCommand(res::ID_TRACE_DELETE_FIELD, [this] { DeleteSelectedColumns(); });
    OnUpdate(res::ID_TRACE_DELETE_FIELD, [](uikit::CmdUI& ui) { ui.Enable(true); });
    OnUpdate(res::ID_EDIT_DELETE, [](uikit::CmdUI& ui) { ui.Enable(true); });
    OnCommand(res::ID_EDIT_SELECT_ALL, [this] { SelectAllCells(); });
    OnCommand(res::ID_TRACE_OPTIONS, [this] { OnTraceOptions(); });
    OnCommand(res::ID_TRACE_DECODING, [this] { OnDecodingAndFormatting(); });
    OnUpdate(res::ID_TRACE_DECODING, [](uikit::CmdUI& ui) { ui.Enable(true); });
    OnCommand(res::ID_EDIT_INSERT, [this] { InsertColumns(); });
    OnCommand(res::ID_TRACE_INSERT_FIELDS, [this] { InsertColumns(); });
    // These commands concern the window and not the grid, so they go to the host by number. The id
    // is captured by value because the loop variable is gone when the command runs.
    for (res::Id id : {res::ID_TRACE_BOOKMARKS, res::ID_TRACE_TOGGLE_BOOKMARK, res::ID_TRACE_CLEAR_BOOKMARKS,
                       res::ID_TRACE_NEXT_BOOKMARK, res::ID_TRACE_PREVIOUS_BOOKMARK, res::ID_TRACE_CUSTOMIZE})
        OnCommand(id, [this, id] {
            if (host_)
                host_->OnGridCommand(int(id));
        });
}

// Binds the grid to a display and its data source, and is called again after fields were inserted
// or deleted to rebuild the layout. Without a source it just records the mode and the row height.
// The source gets trace, mode, columns, flags and widths before its Refresh, and the grid takes
// the row and column counts after it; counts read earlier would belong to the former setup.
void CSerialTraceGrid::SetMode(int mode, CSerialTraceDataSource* source)
{
    mode_ = mode;
    source_ = source;
    const QFontMetrics metrics(font());
    rowHeight_ = metrics.height() + 4;
    if (!source_)
        return;
    // Painting is held back until the counts, headings and joins agree with each other, since a
    // repaint in between could ask the source for cells of the old layout.
    setUpdatesEnabled(false);
    SetLockRowNum(0);
    SetLockColNum(0);
    SetUniformRowHeight(true);
    SetDefRowHeight(rowHeight_);
    source_->SetTraceGrid(this);
    // A source that already has a trace keeps it; the trace of the grid is just the fallback.
    if (trace_ && !source_->GetTrace())
        source_->SetTrace(trace_);
    source_->SetMode(mode);
    // The source gets the address of the set and not a copy, so the set has to outlive this
    // binding and the source must be refreshed after the set changes.
    source_->SetColumns(&ColumnSet(mode));
    source_->SetDecodeFlags(decodeFlags_);
    source_->SetColumnWidths([this](int col) { return GetColWidth(col); },
                             metrics.horizontalAdvance(QStringLiteral("0123456789")));
    source_->Refresh();
    SetDataSource(source_);
    SetNumberCols(source_->GetNumCols(), false);
    SetNumberRows(source_->GetNumRows(), false);
    const int headingRows = serialgrid::TopHeadingRows(mode);
    SetTH_NumberRows(headingRows);
    // Heading rows are numbered downwards from -1, so two of them are rows -1 and -2.
    for (int r = 0; r < headingRows; ++r)
        SetTH_RowHeight(-1 - r, rowHeight_);
    SetSH_NumberCols(1);
    ApplyFontMetrics();
    if (GetNumberCols() > 0)
        SetColWidth(0, 28);
    // Groups the upper heading row of the lane display into two wide cells. With a link width of 4
    // and 9 columns, columns 1 to 5 become one cell and columns 6 to 8 the other. The tests
    // against the column count skip a group that would reach past the last column.
    if (mode == serialgrid::kLaneDisplay) {
        const int width = source_->GetLinkWidth();
        if (width + 1 < GetNumberCols())
            JoinCells(1, -2, width + 1, -2);
        if (width + 2 < GetNumberCols())
            JoinCells(width + 2, -2, GetNumberCols() - 1, -2);
    }
    setUpdatesEnabled(true);
    RedrawAll();
}

// Brings the grid up to date after the source's data has grown or changed. The row count is set
// just when it differs, and the redraw follows in both cases because rows already shown may have
// new contents.
void CSerialTraceGrid::OnBlockCached()
{
    if (!source_)
        return;
    source_->Refresh();
    if (source_->GetNumRows() != GetNumberRows())
        SetNumberRows(source_->GetNumRows(), false);
    RedrawAll();
}

// Fits column widths from samples, since measuring all rows of a long trace would take too long.
// The samples are 50 rows at the start, 50 around the trigger and 50 at the end: with 5000 rows
// and the trigger in row 1000 they begin at rows 0, 975 and 4950. A negative trigger row means
// there is none, and up to 50 rows need no sample at the end.
void CSerialTraceGrid::FitColumnsToTrace(int firstCol, int lastCol)
{
    constexpr int kRows = 50;
    const std::int32_t rows = GetNumberRows();
    std::vector<RowRun> runs{{0, kRows}};
    const std::int64_t trigger = source_ ? source_->GetTriggerRow() : -1;
    if (trigger >= 0)
        runs.push_back({static_cast<std::int32_t>(std::max<std::int64_t>(0, trigger - kRows / 2)), kRows});
    if (rows > kRows)
        runs.push_back({rows - kRows, kRows});
    BestFit(firstCol, lastCol, runs);
    // The row heading may grow but not shrink: the fit can make it narrower than the width
    // ApplyFontMetrics gave it, and the larger of the two is put back.
    const int side = GetColWidth(-1);
    BestFit(-1, -1, runs);
    SetColWidth(-1, std::max(side, GetColWidth(-1)));
}

void CSerialTraceGrid::ApplyFontMetrics()
{
    const QFontMetrics metrics(font());
    rowHeight_ = metrics.height() + 4;
    SetDefRowHeight(rowHeight_);
    const int plus = metrics.horizontalAdvance(QLatin1Char('+'));
    SetTH_RowHeight(-1, rowHeight_);
    if (mode_ == serialgrid::kLaneDisplay)
        SetTH_RowHeight(-2, rowHeight_);
    // The row heading width is counted in widths of a plus sign, with 8 pixels added, so it scales
    // with the font.
    SetColWidth(-1, serialgrid::SideHeadingPlusWidths(mode_) * plus + 8);
}

void CSerialTraceGrid::ApplyDisplayOptions(bool swapOption, int ballisticMouse, bool ballisticKeys,
                                           int keysBeforeDoubling, bool tracking, bool headingHints, bool cellHints,
                                           bool bookmarkHints)
{
    swapOption_ = swapOption;
    (void)ballisticMouse;
    // The number of key repeats is held between 1 and 1000 while ballistic keys are on, because 0
    // is the value passed to switch the mode off.
    SetBallisticMode(ballisticKeys ? std::clamp(keysBeforeDoubling, 1, 1000) : 0);
    SetVScrollMode(tracking ? 1 : 0);
    headingHints_ = headingHints;
    cellHints_ = cellHints;
    bookmarkHints_ = bookmarkHints;
}

// ---- Columns ---------------------------------------------------------------------------

void CSerialTraceGrid::LoadColumnsFromTrace(int laneTemplate)
{
    if (!trace_)
        return;
    // The fields are copied while the trace is locked, and the grid owns the copies, so later
    // edits here leave the trace's own columns alone until StoreColumnsInTrace. The copies are
    // appended: columns already in a set stay in front of them. A negative lane template leaves
    // the lane set untouched.
    trace_->Lock();
    auto copy = [&](std::uint32_t view, std::uint32_t type, std::vector<CTraceField*>& into) {
        if (CTraceColumnSet* set = trace_->GetPacketFields(view, type))
            for (CTraceField* f : set->GetColumns())
                if (f)
                    into.push_back(new CTraceField(*f));
    };
    if (laneTemplate >= 0)
        copy(serialgrid::kLaneDisplay, std::uint32_t(laneTemplate), ColumnSet(serialgrid::kLaneDisplay));
    copy(serialgrid::kDataDisplay, 0, ColumnSet(serialgrid::kDataDisplay));
    trace_->Unlock();
}

// The way back from LoadColumnsFromTrace: the trace's columns of both displays are cleared and
// filled with fresh copies, so grid and trace share no field object. View type, current position
// and decode flags are stored as well, to be found again with the trace.
void CSerialTraceGrid::StoreColumnsInTrace()
{
    if (!trace_)
        return;
    const SerialTraceInfo_T info = trace_->GetTraceInfo();
    trace_->Lock();
    trace_->ClearPacketFields(serialgrid::kDataDisplay);
    trace_->ClearPacketFields(serialgrid::kLaneDisplay);
    std::uint32_t i = 0;
    for (CTraceField* f : ColumnSet(serialgrid::kDataDisplay))
        trace_->InsertPacketField(i++, new CTraceField(*f), serialgrid::kDataDisplay, 0);
    // Lane columns are kept per link width, so they go to the template that matches the width of
    // this trace.
    const int lane = serialgrid::LaneTemplateOfWidth(int(info.linkWidth));
    i = 0;
    if (lane >= 0)
        for (CTraceField* f : ColumnSet(serialgrid::kLaneDisplay))
            trace_->InsertPacketField(i++, new CTraceField(*f), serialgrid::kLaneDisplay, std::uint32_t(lane));
    trace_->Unlock();
    trace_->SetViewType(std::uint32_t(mode_));
    // The position is stored as a packet number of the whole capture: row to packet index, plus
    // the first saved packet. Index 10 in a trace saved from packet 500 on gives 510. Without a
    // current row the stored position stays as it was.
    if (source_ && GetCurrentRow() >= 0)
        trace_->SetViewPosition(std::uint32_t(source_->RowToPacketIndex(GetCurrentRow()) + info.firstSavedPacket));
    // The second argument names the bits to clear: those of the stored group that are off in the
    // grid. Bits outside that group are not cleared in the trace.
    trace_->SetDecodeFlags(decodeFlags_, serialgrid::kStoredDecodeBits & ~decodeFlags_);
}

// Puts a new field behind index "after" of the set; -1 puts it in front. The index counts fields,
// not grid columns. A value equal to the size is accepted and cut back: with 5 fields, after = 5
// would mean position 6 and becomes 5, the end. The set owns the new field. The caller has to
// rebuild the layout through SetMode.
bool CSerialTraceGrid::InsertFieldColumn(int mode, CFieldDefinition* definition, int after)
{
    auto& set = ColumnSet(mode);
    if (!definition || after < -1 || after > int(set.size()))
        return false;
    auto* field = new CTraceField;
    field->Init(definition, 0);
    set.insert(set.begin() + std::min<std::size_t>(std::size_t(after + 1), set.size()), field);
    return true;
}

// Deletes the field object together with its place in the set. The column is an index into the
// set, so callers in the data display subtract 1 from the grid column first.
bool CSerialTraceGrid::RemoveFieldColumn(int column, int mode)
{
    auto& set = ColumnSet(mode);
    if (column < 0 || std::size_t(column) >= set.size())
        return false;
    delete set[std::size_t(column)];
    set.erase(set.begin() + column);
    return true;
}

// The target index is the place of the field after the move, since it is taken out before it is
// put back. Moving index 0 to 2 in A, B, C, D gives B, C, A, D.
bool CSerialTraceGrid::MoveFieldColumn(int from, int to, int mode)
{
    auto& set = ColumnSet(mode);
    if (from < 0 || to < 0 || std::size_t(from) >= set.size() || std::size_t(to) >= set.size())
        return false;
    CTraceField* f = set[std::size_t(from)];
    set.erase(set.begin() + from);
    set.insert(set.begin() + to, f);
    return true;
}

void CSerialTraceGrid::ClearColumnSet(int mode)
{
    auto& set = ColumnSet(mode);
    for (CTraceField* f : set)
        delete f;
    set.clear();
}

// Lists the fields the model defines for the current display and the sampling mode of the trace.
// The result holds the model's own pointers, so it must not be used longer than the model exists
// or freed by the caller. Without a trace, a model or a matching table it is empty, and
// InsertColumns then does nothing.
std::vector<CFieldDefinition*> CSerialTraceGrid::GetAvailableFields() const
{
    CModelDefinition* model = trace_ ? trace_->GetModelDefinition() : nullptr;
    if (!model)
        return {};
    const SerialTraceInfo_T info = trace_->GetTraceInfo();
    const CFieldDefinitionArray* defs = model->GetFieldDefinitions(mode_, int(info.samplingMode), 0);
    return defs ? std::vector<CFieldDefinition*>(defs->begin(), defs->end()) : std::vector<CFieldDefinition*>{};
}

// Sets bits first and clears afterwards, so a bit named in both ends up off. From binary 0101,
// setting 0010 and clearing 0001 gives 0110. Passing a value and its complement replaces the whole
// word, which is how the lane dialog uses it.
void CSerialTraceGrid::SetDecodeFlags(std::uint32_t set, std::uint32_t clear)
{
    decodeFlags_ = (decodeFlags_ | set) & ~clear;
    timeUnits_ = (decodeFlags_ & serialgrid::kDecodeTimeUnits) != 0;
    if (source_)
        source_->SetDecodeFlags(decodeFlags_);
}

// Disabling the widget stops its input during a save; the flag makes wheelEvent pass the wheel on
// as well.
void CSerialTraceGrid::SetSaveInProgress(bool on)
{
    saveInProgress_ = on;
    setEnabled(!on);
}

// Both offsets count rows. Which one applies to a compared grid depends on the display that grid
// shows, not on the display of this one.
void CSerialTraceGrid::SetCompareDocument(void* document, std::int64_t dataOffset, std::int64_t laneOffset)
{
    compareDoc_ = document;
    compareDataOffset_ = dataOffset;
    compareLaneOffset_ = laneOffset;
}

// ---- Found list, markers, deltas ---------------------------------------------------------

void CSerialTraceGrid::SetFoundList(int direction, int split, const std::vector<std::uint32_t>& list,
                                    std::int64_t startPacket, bool hideListed, bool showListedOnly,
                                    bool highlightListed)
{
    (void)startPacket, (void)hideListed, (void)showListedOnly;   // the grid hides no rows
    found_.direction = direction;
    found_.split = split;
    found_.entries = list;
    found_.highlight = highlightListed;
    if (source_)
        source_->ForgetFoundRow();
    RedrawAll();
}

bool CSerialTraceGrid::IsRowFound(std::int64_t row) const
{
    if (!found_.highlight || found_.entries.empty())
        return false;
    // The row's packet is tested against the list, in both displays.
    const std::int64_t packet = source_ ? source_->RowToPacketIndex(row) : row;
    return serialgrid::IsRowFound(found_, packet);
}

std::int64_t CSerialTraceGrid::MarkerRow(int marker) const { return Markers().Get(marker).line; }

// Gives the distance between two rows, or "-" when a row is negative or there is no source to ask.
// The lane display measures from the symbol time of the row, the data display from the packet's
// time stamp.
std::string CSerialTraceGrid::GetDeltaText(std::int64_t rowA, std::int64_t rowB, int units)
{
    if (rowA < 0 || rowB < 0 || !source_)
        return "-";
    const bool lane = mode_ == serialgrid::kLaneDisplay;
    const std::int64_t a = lane ? source_->GetRowSymbolTime(rowA) : source_->GetRowTimeStamp(rowA);
    const std::int64_t b = lane ? source_->GetRowSymbolTime(rowB) : source_->GetRowTimeStamp(rowB);
    return serialgrid::DeltaText(rowA, rowB, a, b, units, source_->GetInfo().samplingPeriod);
}

void CSerialTraceGrid::WriteDeltaTexts()
{
    if (!host_)
        return;
    WriteDeltaTexts(GetCurrentRow());
}

// Fills the host's four delta fields from the five marker rows and the given row. The row is a
// parameter because MoveMarkers runs before the grid has moved, when GetCurrentRow would still
// give the old one.
void CSerialTraceGrid::WriteDeltaTexts(std::int64_t row)
{
    if (!host_ || !source_)
        return;
    std::array<std::int64_t, 5> markers{};
    for (int i = 0; i < 5; ++i)
        markers[std::size_t(i)] = MarkerRow(i);
    const bool lane = mode_ == serialgrid::kLaneDisplay;
    const std::array<std::string, 4> texts = serialmarkers::DeltaTexts(
        markers, row,
        [&](std::int64_t r) { return lane ? source_->GetRowSymbolTime(r) : source_->GetRowTimeStamp(r); },
        timeUnits_ ? 1 : 0, source_->GetInfo().samplingPeriod);
    for (int i = 0; i < 4; ++i)
        host_->SetDeltaText(i, texts[std::size_t(i)]);
}

// Runs for each row move the grid asks about, before it happens. It may make a marker active,
// takes the following markers along, then writes the deltas and starts the delayed details. The
// markers have to move before the deltas are written, or the texts would show distances from their
// old rows.
void CSerialTraceGrid::MoveMarkers(std::int64_t oldRow, std::int64_t newRow)
{
    // The latch lets this choice happen once until OnLClicked opens it again, so further moves
    // while it is closed do not change the active marker. The nearest marker becomes active just
    // when it lies exactly on the new row.
    if (!markerLatch_ && newRow >= 0) {
        markerLatch_ = true;
        serialgrid::MarkerRows rows;
        for (int i = 0; i < 5; ++i) {
            rows.row[i] = MarkerRow(i);
            rows.level[i] = Markers().Get(i).order;
        }
        const int nearest = serialgrid::NearestMarker(rows, newRow);
        if (nearest >= 0 && rows.row[nearest] == newRow && host_)
            host_->SetActiveMarker(serialgrid::ActiveOfMarker(nearest));
    }
    if (markerMoveFlags_ != 0 && newRow >= 0) {
        const struct {
            int bit, marker, button;
        } follow[] = {{4, kZ, 2}, {2, kY, 1}, {1, kX, 0}};
        // Each set bit of markerMoveFlags_ takes one marker along. A value of 5 (4 + 1) moves
        // markers 2 and 4 and leaves marker 3 in place.
        for (const auto& f : follow)
            if (markerMoveFlags_ & f.bit) {
                SetMarker(f.marker, std::int32_t(newRow));
                if (host_)
                    host_->SetMarkerButtonTooltip(f.button, newRow);
            }
    }
    // The deltas of the new row.
    WriteDeltaTexts(newRow);
    // Details and time line are updated when the row really changes while a marker follows.
    // Starting a running timer begins its delay anew, and detailsRow_ already holds the latest row
    // when it fires.
    if (oldRow != newRow && markerMoveFlags_ != 0) {
        detailsRow_ = newRow;
        detailsTimer_->start();
        UpdateTimeLineMarkers();
    }
}

// Shows pending details at once instead of waiting for the delay. The result tells whether any
// were pending.
bool CSerialTraceGrid::FireDetailsTimer()
{
    if (!detailsTimer_->isActive())
        return false;
    detailsTimer_->stop();
    ShowPacketDetails();
    return true;
}

bool CSerialTraceGrid::IsDetailsTimerPending() const { return detailsTimer_->isActive(); }

// Builds the details of detailsRow_ and gives them to the host. The conditions are tested here and
// not when the timer starts, because the view may have lost its active state or been hidden during
// the delay. If the packet's details cannot be built, the host keeps what it shows.
void CSerialTraceGrid::ShowPacketDetails()
{
    detailsTimer_->stop();
    if (detailsRow_ < 0 || !host_ || !host_->IsActiveView() || !isVisible() || !source_ || !trace_)
        return;
    serialdetails::PacketDetails details;
    const int flags = serialdetails::DetailsFlags(decodeFlags_, host_->IsHeaderDataDecoded(), false);
    if (!serialdetails::BuildPacketDetails(*trace_, source_->RowToPacketIndex(detailsRow_), flags, details))
        return;
    host_->ShowPacketDetails(details.html, details.address, details.payload, details.payloadDwords,
                             details.firstByteEnables, details.lastByteEnables);
}

// Sends the five marker times to the time line, measured from a base taken from the start of the
// trace. If packet 0 cannot be read there is no base, and the time line keeps its former markers.
void CSerialTraceGrid::UpdateTimeLineMarkers()
{
    if (!host_ || !host_->IsActiveView() || !isVisible() || !source_ || !trace_)
        return;
    // The record size is rounded up to whole 32-bit words and one word is added: 10 bytes would
    // give 3 + 1 = 4 words.
    constexpr std::size_t kWords = (serialfile::kMaxPacketRecord + 3) / 4 + 1;
    std::vector<std::uint32_t> buffer(kWords, 0);
    CSerialTraceCache::PacketData data;
    if (!trace_->GetPacketData(0, CSerialTraceCache::kPacketIndex, buffer.data(), data))
        return;
    // This must be read before the markers are worked out, because the lookup below loads other
    // packets into the same buffer.
    const std::int64_t firstTime = StampOf(reinterpret_cast<const std::uint8_t*>(buffer.data()));
    // Symbol times apply when the lane display is shown and the host's time mode is 0; otherwise
    // packet stamps are used. Base and marker times follow the same choice, so they can be
    // subtracted from each other.
    const bool symbols = mode_ == serialgrid::kLaneDisplay && host_->GetTimeLineTimeMode() == 0;
    const std::int64_t base = symbols ? source_->GetRowSymbolTime(0) : firstTime;
    std::array<std::int64_t, 5> rows{};
    std::array<int, 5> levels{};
    for (int i = 0; i < 5; ++i) {
        rows[std::size_t(i)] = MarkerRow(i);
        levels[std::size_t(i)] = Markers().Get(i).order;
    }
    // The lookup returns false for a marker without a packet or with one that cannot be read,
    // which tells the marker builder that there is no time for it.
    const serialmarkers::TimeLineMarkers markers = serialmarkers::MakeTimeLineMarkers(
        rows, levels, markerMoveFlags_, base, [&](std::int64_t row, std::int64_t& time) {
            if (symbols) {
                time = source_->GetRowSymbolTime(row);
                return true;
            }
            const std::int64_t packet = source_->RowToPacketIndex(row);
            CSerialTraceCache::PacketData d;
            if (packet < 0 ||
                !trace_->GetPacketData(std::uint32_t(packet), CSerialTraceCache::kPacketIndex, buffer.data(), d))
                return false;
            time = StampOf(reinterpret_cast<const std::uint8_t*>(buffer.data()));
            return true;
        });
    host_->SetPacketTimeMarkers(markers.times.data(), markers.levels.data(), markers.active);
}

// ---- Selection and copy ------------------------------------------------------------------

std::vector<serialgrid::SelectionBlock> CSerialTraceGrid::SelectionBlocks() const
{
    // blocks_ is the grid's own record of what was selected through row headings or Select All.
    // When it is empty the current cell counts as a block of one cell, so copying works without a
    // selection; without a current cell the list is empty.
    if (!blocks_.empty())
        return blocks_;
    if (GetCurrentCol() >= 0 && GetCurrentRow() >= 0)
        return {{GetCurrentCol(), GetCurrentCol(), GetCurrentRow(), GetCurrentRow()}};
    return {};
}

std::vector<int> CSerialTraceGrid::GetSelectedColumnList() { return serialgrid::SelectedColumns(SelectionBlocks()); }

int CSerialTraceGrid::GetSelectionKind()
{
    return serialgrid::SelectionType(SelectionBlocks(), GetNumberCols(), GetNumberRows());
}

// One probe shared by all grids, created at first use. SelectionText calls it just when a progress
// counter is given, which is the case for large copies, so it has to be fit to run on the worker.
std::function<void(std::int64_t)>& CSerialTraceGrid::CopyRowProbe()
{
    static std::function<void(std::int64_t)> probe;
    return probe;
}

void CSerialTraceGrid::SetCopyRowProbe(std::function<void(std::int64_t row)> probe) { CopyRowProbe() = std::move(probe); }

// Writes the blocks one after another, with a tab between cells and a line end after each row. A
// row that cannot be read keeps its place with empty cells: columns 1 to 3 give two tabs and the
// line end, so the rows below stay aligned. The stop flag is looked at before each row; when it is
// set the result is false and the text is incomplete.
bool CSerialTraceGrid::SelectionText(CSerialTraceDataSource& source,
                                     const std::vector<serialgrid::SelectionBlock>& blocks, std::string* text,
                                     const std::atomic<bool>* stop, std::atomic<std::int64_t>* done)
{
    text->clear();
    for (const serialgrid::SelectionBlock& b : blocks) {
        for (std::int64_t row = b.row1; row <= b.row2; ++row) {
            if (stop && stop->load())
                return false;
            const bool readable = source.LoadLine(row);
            for (int col = b.col1; col <= b.col2; ++col) {
                if (col > b.col1)
                    *text += '\t';
                if (readable && col >= 0 && std::size_t(col) < source.GetLine().size())
                    *text += source.GetLine()[std::size_t(col)];
            }
            *text += '\n';
            if (done) {
                ++*done;
                if (CopyRowProbe())
                    CopyRowProbe()(row);
            }
        }
    }
    return true;
}

// Collects the selected text and the names of the selected fields. A selection with more rows than
// the screen shows goes to the worker: with rows 100 to 139 visible the limit is 40, so 41 rows
// take that way. A cancelled copy returns empty data and leaves plainText as it was, which
// CopyToClipboard recognises.
serialgrid::CopyData CSerialTraceGrid::MakeCopyData(std::string* plainText)
{
    const auto blocks = SelectionBlocks();
    std::int64_t rows = 0;
    for (const auto& b : blocks)
        rows += b.row2 - b.row1 + 1;
    std::string text;
    const std::int64_t screen = std::max<std::int64_t>(1, GetBottomRow() - GetTopRow() + 1);
    serialgrid::CopyData data;
    if (rows > screen && source_) {
        if (!CopyLargeSelection(&text, &data))
            return {};
    } else if (source_) {
        SelectionText(*source_, blocks, &text, nullptr, nullptr);
    }
    std::vector<std::string> names;
    const auto& set = ColumnSet(mode_);
    for (int col : serialgrid::SelectedColumns(blocks)) {
        // The set index equals the grid column in the lane display and is one less in the data
        // display, where column 0 has no field. Column 0 gives no name in either display.
        const int index = mode_ == serialgrid::kLaneDisplay ? col : col - 1;
        if (col > 0 && index >= 0 && std::size_t(index) < set.size())
            names.push_back(set[std::size_t(index)]->GetName());
    }
    if (plainText)
        *plainText = text;
    return serialgrid::MakeCopyData(GetSelectionKind(), std::string(), names, text);
}

bool CSerialTraceGrid::CopyLargeSelection(std::string* plainText, serialgrid::CopyData* data)
{
    (void)data;
    // A second data source with this one's settings: the GUI thread's
    // cached line stays as it is, and the worker reads the trace alone.
    CSerialTraceDataSource copy;
    copy.SetTrace(trace_ ? trace_ : source_->GetTrace());
    copy.SetMode(mode_);
    // The copy works on the same column set as the grid, so the set must not change until the
    // worker has finished.
    copy.SetColumns(&ColumnSet(mode_));
    copy.SetDecodeFlags(decodeFlags_);
    copy.Refresh();
    const auto blocks = SelectionBlocks();
    std::int64_t total = 0;
    for (const auto& b : blocks)
        total += b.row2 - b.row1 + 1;
    // The total and the progress counter both count rows. The lambda refers to locals of this
    // method, so the worker has to be done with them before the call returns.
    return serialprogress::RunWithProgress(
        this, QStringLiteral("Copying the selection..."), total,
        [&](const std::atomic<bool>& stop, std::atomic<std::int64_t>& done) {
            return SelectionText(copy, blocks, plainText, &stop, &done);
        });
}

void CSerialTraceGrid::CopyToClipboard()
{
    std::string plain;
    const serialgrid::CopyData data = MakeCopyData(&plain);
    if (plain.empty() && data.format.empty())
        return;   // nothing copied (a cancelled copy): the clipboard keeps what it had
    auto* mime = new QMimeData;
    uikit::SetPlainText(*mime, plain);
    // The private format is added beside the plain text, which other programs can still paste. If
    // its name yields no format, the plain text goes out alone.
    if (!data.format.empty())
        if (const auto f = uikit::ClipFormatFromName(data.format))
            uikit::SetPrivateText(*mime, *f, data.data);
    uikit::PutOnClipboard(mime);
}

void CSerialTraceGrid::SelectAllCells()
{
    SetMultiSelectMode(true);
    ClearSelections();
    if (GetNumberCols() > 0 && GetNumberRows() > 0) {
        SelectRange(0, 0, GetNumberCols() - 1, GetNumberRows() - 1);
        // The selection is recorded a second time because copying and deleting read blocks_ and
        // not the grid's own selection. The order differs: a block is first column, last column,
        // first row, last row, while SelectRange takes column and row in pairs.
        blocks_ = {{0, GetNumberCols() - 1, 0, GetNumberRows() - 1}};
    }
    RedrawAll();
}

void CSerialTraceGrid::DeleteSelectedColumns()
{
    SetMultiSelectMode(false);
    const std::vector<int> cols = GetSelectedColumnList();
    bool changed = false;
    // The list is walked from its end so that a deletion does not shift the indexes still to come.
    // For columns 2 and 4 of the data display, index 3 goes first and then index 1; the other way
    // round, index 3 would by then be a different field. Column 0 is skipped.
    for (auto it = cols.rbegin(); it != cols.rend(); ++it) {
        const int index = mode_ == serialgrid::kLaneDisplay ? *it : *it - 1;
        if (*it > 0 && RemoveFieldColumn(index, mode_))
            changed = true;
    }
    blocks_.clear();
    if (changed) {
        if (source_)
            SetMode(mode_, source_);
        if (host_)
            host_->SetModified();
    }
}

// Lets the user choose fields and places them at the current column. The layout is rebuilt before
// the widths are fitted, since the new columns do not exist in the grid until SetMode has taken
// the new counts.
void CSerialTraceGrid::InsertColumns()
{
    const std::vector<CFieldDefinition*> available = GetAvailableFields();
    if (!trace_ || available.empty())
        return;
    auto& set = ColumnSet(mode_);
    const CFieldDefinitionArray all(available.begin(), available.end());
    CFieldDefinitionArray shown;
    for (const CTraceField* f : set)
        if (f && f->GetDefinition())
            shown.push_back(f->GetDefinition());
    CSerialTrace* trace = trace_;
    CInsertFieldColumnDlg dialog(
        this, panes::FieldNameSource::SetupInterface,
        [trace](const std::string& name) { return trace->ExpandExtFieldName(name); }, all, shown, insertMode_,
        hideInserted_);
    // After a cancel the columns, the layout and the modified state stay as they are.
    if (uikit::RunModal(dialog) != QDialog::Accepted)
        return;
    const CFieldDefinitionArray chosen = dialog.GetSelectedFields();   // the last chosen first
    if (chosen.empty())
        return;
    // The grid's column 0 is the data display's row heading column; the
    // lane display's columns are its fields.
    const int shift = mode_ == serialgrid::kLaneDisplay ? 0 : 1;
    const int current = std::max(GetCurrentCol(), 1);
    // Turns the grid column into an index of the set, one further when insertMode_ is 1. In the
    // data display with column 3 current, that is 3 - 1 + 1 = 3, behind the current field;
    // otherwise it is 2, in front of it. The clamp covers an empty set, where column 1 would give
    // index 1.
    int at = current - shift + (insertMode_ == 1 ? 1 : 0);
    at = std::clamp(at, 0, int(set.size()));
    int inserted = 0;
    // All fields go in at the same index, each pushing the earlier ones to the right. Since the
    // last chosen comes first, choosing A, B, C inserts C, B, A and leaves A, B, C on the screen.
    for (CFieldDefinition* definition : chosen)
        if (InsertFieldColumn(mode_, definition, at - 1))
            ++inserted;
    if (!inserted)
        return;
    blocks_.clear();
    if (source_)
        SetMode(mode_, source_);
    const int first = at + shift;
    FitColumnsToTrace(first, std::min(first + inserted - 1, GetNumberCols() - 1));
    RedrawAll();
    setFocus();
    if (host_)
        host_->SetModified();
}

// Switches the unit in which times are shown. A cancel, a negative answer or the unit already in
// use ends it without marking the document modified.
void CSerialTraceGrid::OnTraceOptions()
{
    const int before = timeUnits_ ? 1 : 0;
    int time = before;
    if (!CTraceOptionPropSheet::AskTimeUnits(*this, CTraceOptionTimeUnitsPropPg::kSerialPage, time) || time < 0 ||
        time == before)
        return;
    if (time == 1)
        SetDecodeFlags(serialgrid::kDecodeTimeUnits, 0);
    else
        SetDecodeFlags(0, serialgrid::kDecodeTimeUnits);
    WriteDeltaTexts();
    // Time texts change their length with the unit, so the columns are fitted again; column 0
    // holds no field and is left out.
    if (GetNumberCols() > 1)
        FitColumnsToTrace(1, GetNumberCols() - 1);
    RedrawAll();
    if (host_) {
        host_->SetModified();
        host_->OnGridDecodeFlagsChanged(decodeFlags_);
    }
}

// Runs the decoding dialog that belongs to the display. The lane dialog works on the flag word as
// a whole; the data dialog changes the name and mnemonic bits of the grid and the decode bit of
// the current field.
void CSerialTraceGrid::OnDecodingAndFormatting()
{
    const std::uint32_t before = decodeFlags_;
    bool changed = false;
    // The dialogs sit over the main window and the grid is checked after
    // their run: the trace window may close meanwhile.
    const QPointer<CSerialTraceGrid> self(this);
    if (mode_ == serialgrid::kLaneDisplay) {
        CLaneViewDecodingAndFormatting dlg(window());
        dlg.TakeFlags(before);
        if (dlg.DoModal() != 1 || !self)
            return;
        const std::uint32_t flags = dlg.ApplyToFlags(before);
        // Flags and complement together replace the whole word with the dialog's result, so bits
        // the dialog turned off are cleared too.
        SetDecodeFlags(flags, ~flags);
        changed = flags != before;
    } else {
        // The current column's field (at least column 1).
        const int col = std::max(GetCurrentCol(), 1);
        std::vector<CTraceField*>& set = ColumnSet(mode_);
        CTraceField* field = std::size_t(col - 1) < set.size() ? set[std::size_t(col - 1)] : nullptr;
        CDecodingAndFormattingDlg dlg(window());
        dlg.global = (before & serialgrid::kDecodeNames) ? 1 : 0;
        dlg.mnemonics = (before & serialgrid::kDecodeMnemonics) ? 1 : 0;
        if (field) {
            dlg.field = (field->GetFlags() & CTraceField::kFlagDecode) ? 1 : 0;
            dlg.fieldName = QString::fromStdString(field->GetName());
        }
        if (dlg.DoModal() != 1 || !self)
            return;
        // Both sides are reduced to true or false before the comparison, because the dialog holds
        // 0 or 1 while the flag word gives the value of the masked bit.
        const bool decodingChanged = (dlg.global != 0) != ((before & serialgrid::kDecodeNames) != 0);
        const bool mnemonicsChanged = (dlg.mnemonics != 0) != ((before & serialgrid::kDecodeMnemonics) != 0);
        bool fieldChanged = false;
        if (field) {
            const std::uint32_t flags = dlg.field ? field->GetFlags() | CTraceField::kFlagDecode
                                                  : field->GetFlags() & ~CTraceField::kFlagDecode;
            fieldChanged = flags != field->GetFlags();
            field->SetFlags(flags);
        }
        // Each of the two choices lands either in the bits to set or in the bits to clear, so the
        // remaining decode flags, such as the time units, keep their state.
        SetDecodeFlags((dlg.global ? serialgrid::kDecodeNames : 0) | (dlg.mnemonics ? serialgrid::kDecodeMnemonics : 0),
                       (dlg.global ? 0 : serialgrid::kDecodeNames) | (dlg.mnemonics ? 0 : serialgrid::kDecodeMnemonics));
        // The names setting can change texts in all columns, so all are fitted; a change of the
        // mnemonics or of the single field refits just the current column.
        if (decodingChanged && GetNumberCols() > 1)
            FitColumnsToTrace(1, GetNumberCols() - 1);
        else if (fieldChanged || mnemonicsChanged)
            FitColumnsToTrace(col, col);
        changed = decodingChanged || mnemonicsChanged || fieldChanged;
    }
    // The line the source has cached was made with the old settings. Changing the flags of a field
    // does not pass through SetDecodeFlags, so the line is dropped explicitly before the redraw.
    if (source_)
        source_->InvalidateLine();
    if (changed && host_)
        host_->SetModified();
    RedrawAll();
}

// ---- Notifications -----------------------------------------------------------------------

int CSerialTraceGrid::OnCanMove(int oldCol, std::int32_t oldRow, int newCol, std::int32_t newRow)
{
    (void)oldCol, (void)newCol;
    // The grid asks here before it moves, and the answer 1 permits any move. The question is used
    // because old and new row are both known at this point.
    MoveMarkers(oldRow, newRow);
    return 1;
}

void CSerialTraceGrid::OnColChange(int oldCol, int newCol)
{
    (void)oldCol, (void)newCol;
    RedrawAll();
}

// Takes the other synchronised views and the compared grids along to the new row. inRowChange_
// stops a nested call while this one is still moving others, and syncSuppressed_ keeps a moved
// grid from answering with a move of its own; without them two grids could push each other on.
void CSerialTraceGrid::OnRowChange(std::int32_t oldRow, std::int32_t newRow)
{
    (void)oldRow;
    if (syncSuppressed_ || inRowChange_ || newRow < 0 || !source_)
        return;
    inRowChange_ = true;
    if (host_ && host_->IsSynchronising())
        host_->MoveOtherViews(this, source_->RowToPacketIndex(newRow), true);
    if (host_)
        for (CSerialTraceGrid* other : host_->GetCompareGrids()) {
            if (!other || !other->source_)
                continue;
            const bool data = other->GetMode() == serialgrid::kDataDisplay;
            compareOffset_ = data ? compareDataOffset_ : compareLaneOffset_;
            // With equal displays the offset is added to the row; otherwise the row goes through
            // its packet to a row of the other grid and the offset is added there.
            std::int64_t target = other->GetMode() == mode_
                                      ? newRow + compareOffset_
                                      : other->source_->PacketToRow(source_->RowToPacketIndex(newRow), false) +
                                            compareOffset_;
            // Row 100 with an offset of 5 asks for 105; a grid of 80 rows gets 79 instead. For an
            // empty grid the target is 0.
            target = std::clamp<std::int64_t>(target, 0, std::max<std::int64_t>(0, other->GetNumberRows() - 1));
            other->SetSyncSuppressed(true);
            other->GotoRow(std::int32_t(target));
            other->SetSyncSuppressed(false);
        }
    inRowChange_ = false;
}

// The counterpart of OnRowChange for scrolling: the false argument tells the host that the top row
// moved and not the current one. While a row change is being passed on this does nothing, so the
// scrolling it causes is not sent out a second time.
void CSerialTraceGrid::OnTopRowChange(std::int32_t oldRow, std::int32_t newRow)
{
    (void)oldRow;
    if (syncSuppressed_ || inRowChange_ || newRow < 0 || !source_)
        return;
    if (host_ && host_->IsSynchronising())
        host_->MoveOtherViews(this, source_->RowToPacketIndex(newRow), false);
    if (host_)
        for (CSerialTraceGrid* other : host_->GetCompareGrids()) {
            if (!other)
                continue;
            const std::int64_t offset =
                other->GetMode() == serialgrid::kDataDisplay ? compareDataOffset_ : compareLaneOffset_;
            const std::int64_t target =
                std::clamp<std::int64_t>(newRow + offset, 0, std::max<std::int64_t>(0, other->GetNumberRows() - 1));
            other->SetSyncSuppressed(true);
            other->SetTopRow(std::int32_t(target));
            other->SetSyncSuppressed(false);
        }
}

void CSerialTraceGrid::OnLClicked(int col, std::int32_t row, int updn, const QRect&, const QPoint&, int)
{
    (void)col;
    // When the click ends on the row MoveMarkers last recorded, the time line is brought up to
    // date with the marker positions reached.
    if (markerLatch_ && !updn && row == detailsRow_)
        UpdateTimeLineMarkers();
    markerLatch_ = updn != 0;
    // A click into the cells ends a row selection. With blocks_ empty, copying falls back to the
    // current cell.
    SetMultiSelectMode(false);
    blocks_.clear();
}

void CSerialTraceGrid::OnDClicked(int col, std::int32_t row, const QRect&, const QPoint&, int processed)
{
    if (!processed && (col == 0 || row == 0) && host_)
        host_->OnGridCommand(int(res::ID_TRACE_TOGGLE_BOOKMARK));
}

void CSerialTraceGrid::OnTH_LClicked(int col, std::int32_t, int updn, const QRect&, const QPoint&, int)
{
    if (updn && col >= 0)
        GotoCol(col);
}

void CSerialTraceGrid::OnTH_DClicked(int col, std::int32_t, const QRect&, const QPoint&, int)
{
    if (col == 0 && host_)
        host_->OnGridCommand(int(res::ID_TRACE_BOOKMARKS));
    else if (col > 0)
        InsertColumns();
}

void CSerialTraceGrid::OnSH_LClicked(int col, std::int32_t row, int updn, const QRect&, const QPoint&, int)
{
    if (!updn || row < 0)
        return;
    // The current row is read before GotoRow changes it, because it is the starting point of a
    // Shift selection. With row 10 current, a Shift click on row 4 selects rows 4 to 10; row 4 is
    // then current and the next Shift click starts from there.
    const std::int32_t anchor = GetCurrentRow();
    GotoRow(row);
    if (col == -1) {
        SetMultiSelectMode(true);
        const int last = GetNumberCols() - 1;
        const auto mods = QApplication::keyboardModifiers();
        // Ctrl adds a row to the blocks already chosen, while the other branch replaces them. Grid
        // selection and blocks_ are changed together, so a copy takes the rows that are
        // highlighted.
        if (mods & Qt::ControlModifier) {
            SelectRange(0, row, last, row);
            blocks_.push_back({0, last, row, row});
        } else {
            const std::int32_t from = (mods & Qt::ShiftModifier) && anchor >= 0 ? anchor : row;
            ClearSelections();
            SelectRange(0, std::min(from, row), last, std::max(from, row));
            blocks_ = {{0, last, std::min(from, row), std::max(from, row)}};
        }
        RedrawAll();
    } else if (col == -2) {
        SetMultiSelectMode(false);
        blocks_.clear();
    }
}

void CSerialTraceGrid::OnKeyDown(int* key, int processed)
{
    (void)processed;
    if (key && *key == Qt::Key_Escape && trace_)
        trace_->CancelSearch();
}

// Chooses the hint by position: negative rows and columns are headings, and an empty text means no
// hint. With bookmark hints on, column 0 is settled first, so its cells show nothing even when
// cell hints are on.
std::string CSerialTraceGrid::RawHint(int col, std::int32_t row)
{
    if (col == 0 && bookmarkHints_) {
        if (row < 0)
            return "Edits or navigates bookmarks";
        return {};
    }
    if (cellHints_ && source_ && row >= 0) {
        // The row heading of the lane display shows the hint of the row's cell 0.
        if (mode_ == serialgrid::kLaneDisplay && col == -1)
            return source_->GetCellHint(0, row);
        if (col > 0 && row < GetNumberRows())
            return source_->GetCellHint(col, row);
    }
    if (headingHints_ && mode_ != serialgrid::kLaneDisplay && row < 0 && col > 0) {
        const auto& set = ColumnSet(mode_);
        if (std::size_t(col - 1) < set.size() && set[std::size_t(col - 1)]->GetDefinition()) {
            // Fields carry two descriptions; a trace with a major version below 2 gets the one
            // with index 1, and without a source index 0 is used.
            const bool old = source_ && source_->GetInfo().majorVersion < 2;
            return set[std::size_t(col - 1)]->GetDefinition()->GetDescription(old ? 1 : 0);
        }
    }
    return {};
}

// Returns 1 when a hint was written and 0 when there is none, in which case the text stays
// untouched. Both heading variants below lead here, since RawHint tells headings from cells by the
// sign of row and column.
int CSerialTraceGrid::OnHint(int col, std::int32_t row, int, QString* text)
{
    const std::string hint = RawHint(col, row);
    if (hint.empty() || !text)
        return 0;
    *text = uikit::TranslateHintMarkup(QString::fromStdString(hint));
    return 1;
}

int CSerialTraceGrid::OnTH_Hint(int col, std::int32_t row, int section, QString* text)
{
    return OnHint(col, row, section, text);
}

int CSerialTraceGrid::OnSH_Hint(int col, std::int32_t row, int section, QString* text)
{
    return OnHint(col, row, section, text);
}

int CSerialTraceGrid::OnCanColSwap(int fromCol, int toCol)
{
    return swapOption_ && serialgrid::CanStartColumnSwap(fromCol) && serialgrid::CanSwapColumns(mode_, toCol) ? 1 : 0;
}

// Moves the field in the set to match the dragged column. In the data display, dragging column 3
// to column 1 moves field 2 to index 0. A target without a field, such as column 0 there, makes
// the move fail, and just the redraw remains.
void CSerialTraceGrid::OnColSwapped(int fromCol, int toCol)
{
    const int shift = mode_ == serialgrid::kLaneDisplay ? 0 : 1;
    // The grid's own column order is reset to the identity because the set now holds the order;
    // with both in effect the move would show twice.
    for (int c = 0; c < GetNumberCols(); ++c)
        SetColTranslation(c, c);
    if (MoveFieldColumn(fromCol - shift, toCol - shift, mode_)) {
        if (source_)
            source_->Refresh();
        if (host_)
            host_->SetModified();
    }
    RedrawAll();
}

void CSerialTraceGrid::wheelEvent(QWheelEvent* event)
{
    if (saveInProgress_) {
        event->ignore();
        return;
    }
    uikit::GridDragCtrl::wheelEvent(event);
}

void CSerialTraceGrid::mousePressEvent(QMouseEvent* event) { uikit::GridDragCtrl::mousePressEvent(event); }
void CSerialTraceGrid::mouseReleaseEvent(QMouseEvent* event) { uikit::GridDragCtrl::mouseReleaseEvent(event); }
void CSerialTraceGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // Where the menu was asked for: a cell, a row heading, a column heading
    // (which becomes the current column) or the corner; from the keyboard,
    // the current cell.
    menuOrigin_ = 0;
    int col = -3;
    std::int32_t row = -3;
    // A nonzero result of the lookup leaves the origin at 0, the same as a cell. The values set
    // below are 1 for a row heading, 2 for a column heading and 3 for the corner, which has to be
    // tested first because both its numbers are negative.
    if (event->reason() == QContextMenuEvent::Mouse && GetCellFromPoint(event->pos().x(), event->pos().y(), &col, &row) == 0) {
        if (col < 0 && row < 0)
            menuOrigin_ = 3;
        else if (row < 0) {
            menuOrigin_ = 2;
            if (col >= 0)
                GotoCol(col);
        } else if (col < 0)
            menuOrigin_ = 1;
    }
    ShowContextMenu(event->globalPos());
    event->accept();
}

// Opens the popup for the current display, entry 3 of the menu resource for lanes and entry 2 for
// data, and returns without waiting for a choice. The menu therefore has to live on after this
// call. The result is null when the top window is not the MDI frame or the resource has too few
// entries.
QMenu* CSerialTraceGrid::ShowContextMenu(const QPoint& globalPos)
{
    auto* frame = dynamic_cast<uikit::MdiFrame*>(window());
    const auto popups = res::ContextMenu(res::IDR_TRACE_CONTEXT_MENU);
    const std::size_t index = mode_ == serialgrid::kLaneDisplay ? 3 : 2;
    if (!frame || popups.size() <= index)
        return nullptr;
    QMenu* menu = frame->CreateContextMenu(popups[index].children, this, contextMenu_,
                                           QString::fromUtf8(popups[index].text.data(), int(popups[index].text.size())));
    menu->popup(globalPos);
    return menu;
}
