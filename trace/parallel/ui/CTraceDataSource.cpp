/*
 * Turns trace records into the texts, colours and drawing flags of grid cells. GetCell picks the
 * list or the waveform layout; a field cell then goes through LoadLine, which decodes a whole
 * record into one of two text buffers, and takes its text from the buffer that current_ names.
 * With a compare trace set, the same pass decodes the partner line, and ApplyBackground colours
 * the cell from the result. The trace information, headings, mnemonics and label widths are shared
 * state that RefreshColumns fills, so it has to run after the grid, trace, view or clock row
 * changes and before cells are asked for.
 */
#include "trace/parallel/ui/CTraceDataSource.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "platform/Text.h"
#include "trace/CQBTrace.h"
#include "trace/parallel/TraceCellTexts.h"
#include "trace/parallel/TraceRuler.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "uikit/GridBitmaps.h"
#include "uikit/GridCell.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstring>

namespace {

QString QStr(const std::string& s)
{
    return QString::fromStdString(s);
}

constexpr std::uint32_t kTraceCellLeftEdge = uikit::GridCell::kGridOwn;

} // namespace

CTraceDataSource::CTraceDataSource()
{
    // The order must match the Colour enum, since Colour() indexes this array directly: entry 0 is
    // kGroupText, entry 11 kMarkedEqualBack.
    colours_ = {QColor(0, 0, 160),   QColor(0, 0, 0),       QColor(192, 0, 0),     QColor(0, 128, 0),
                QColor(0, 0, 128),   QColor(0, 96, 0),      QColor(240, 240, 240), QColor(255, 255, 160),
                QColor(208, 255, 208), QColor(255, 208, 208), QColor(255, 192, 128), QColor(192, 255, 128)};
}

CTraceDataSource::~CTraceDataSource() = default;

// Keeps a copy of the font, so the caller's object may go away afterwards. Null drops the copy,
// and waveform field cells are then painted without a font of their own.
void CTraceDataSource::SetFont(const QFont* font)
{
    if (font)
        font_ = *font;
    else
        font_.reset();
}

// Without a grid the source behaves as in list view.
bool CTraceDataSource::Waveform() const
{
    return grid_ && grid_->IsWaveformView();
}

// The grid keeps one field set per view, 0 for the list and 1 for the waveform. Null without a
// grid, so callers test the result before indexing.
const CTraceFieldSet* CTraceDataSource::Fields() const
{
    if (!grid_)
        return nullptr;
    return &grid_->FieldSet(Waveform() ? 1 : 0);
}

std::int64_t CTraceDataSource::TriggerLine() const
{
    return info_[CTraceInfo::kTriggerPosition];
}

// Builds everything the cells look up by index. Without a trace the previous trace information
// stays in use and field names are shown unexpanded.
int CTraceDataSource::RefreshColumns()
{
    if (trace_)
        trace_->GetTraceInfo(info_);
    // This count bounds ReadRecord, LoadLine and GetCell until the next refresh, even though the
    // cells re-read info_ in between.
    lineCount_ = info_[CTraceInfo::kSampleCount];
    headings_.clear();
    const CTraceFieldSet* fields = Fields();
    const std::size_t n = fields ? fields->GetCount() : 0;
    // The leading headings stand for the fixed rows, or for column 0 of the list, so that a
    // heading's index equals its grid row or column. With a clock row, field 0 has heading 2; in
    // the list it has heading 1.
    if (Waveform()) {
        headings_.push_back(QString());
        if (clockRow_)
            headings_.push_back(QString());
    } else {
        headings_.push_back(QStringLiteral("Sample"));
    }
    // External inputs show the names the setup gives them.
    for (std::size_t i = 0; i < n; ++i)
        headings_.push_back(QStr(trace_ ? trace_->ExpandExtFieldName(fields->GetAt(i)->GetName())
                                        : fields->GetAt(i)->GetName()));
    // Includes the leading headings, so this is the grid's row or column count and not the number
    // of fields in the set.
    fieldCount_ = static_cast<int>(headings_.size());
    if (trace_) {
        // The entries are copied by value, since DecodeInto hands the formatter a pointer to this
        // array; null entries are skipped.
        mnemonics_.clear();
        for (const auto& m : trace_->GetAddrMnemonics())
            if (m)
                mnemonics_.push_back(*m);
    }
    // Called for its side effect: it takes the table, if that has not happened yet, and sets the
    // first and last group lines while info_ is fresh.
    GroupTable();
    lastGroup_ = {};
    InvalidateLine();
    const QFontMetrics metrics(grid_ ? grid_->font() : QFont());
    const std::int64_t trigger = TriggerLine();
    const int w1 = metrics.horizontalAdvance(QString::number(-trigger));
    const int w2 = metrics.horizontalAdvance(QString::number(lineCount_ - trigger - 1));
    lineLabelWidth_ = std::max(w1, w2) + 5;
    timeLabelWidth_ = metrics.horizontalAdvance(QStringLiteral("-9999.999")) + 5;
    return 1;
}

// A different trace drops the group table and the limits derived from it; setting the same trace
// again keeps them. The line count, headings and cached line still belong to the old trace until
// RefreshColumns runs.
void CTraceDataSource::SetTrace(CQBTrace* trace)
{
    if (trace != trace_) {
        groups_.reset();
        lastGroup_ = {};
        firstGroupLine_ = kNoLine;
        lastGroupLine_ = -1;
    }
    trace_ = trace;
}

// Takes the table on first use and keeps it until SetTrace gets another trace. It needs info_ to
// be filled already, as the first saved line is subtracted from the group positions. With no
// usable table the limits stay at kNoLine and -1, a range that contains no line.
const CHeaderDataTable& CTraceDataSource::GroupTable()
{
    if (!groups_) {
        groups_.emplace(trace_ ? trace_->GetHeaderDataList() : CHeaderDataTable{});
        const std::uint32_t first = info_[CTraceInfo::kFirstSavedLine];
        HeaderDataReply_T front, back;
        if (groups_->IsEmpty() || !groups_->GetAt(0, front) || !groups_->GetAt(groups_->GetCount() - 1, back)) {
            // An unreadable table counts as none, as when it is empty.
            groups_.emplace();
        } else {
            firstGroupLine_ = std::int64_t(front.first) - first;
            lastGroupLine_ = std::int64_t(back.first) - first;
        }
    }
    return *groups_;
}

// Passes on the table's own start numbers, without subtracting the first saved line as FindGroup's
// search does. Reading in pieces bounds the memory: 10000 groups are read as 4096, 4096 and 1808.
// Groups visited before a failed piece are not taken back.
void CTraceDataSource::ForEachGroupRun(const TraceRunVisitor& visit)
{
    const CHeaderDataTable& table = GroupTable();
    constexpr std::uint32_t kPiece = 4096;
    std::vector<HeaderDataReply_T> piece;
    piece.reserve(std::min(kPiece, table.GetCount()));
    for (std::uint32_t done = 0; done < table.GetCount();) {
        const std::uint32_t take = std::min(kPiece, table.GetCount() - done);
        piece.clear();
        if (!table.GetRange(done, take, piece))
            return;
        for (const HeaderDataReply_T& g : piece)
            visit({g.first, g.count});
        done += take;
    }
}

std::uint32_t CTraceDataSource::GetGroupCount()
{
    return GroupTable().GetCount();
}

// Finds the group that contains the line, at any position within it; GetGroupInfo narrows this to
// the group's first line.
CTraceGroupHit CTraceDataSource::FindGroup(std::int64_t line)
{
    // The cells of one row ask for the same group: the last one found
    // answers without a search of the table.
    if (lastGroup_.found && line >= lastGroup_.firstLine && line < lastGroup_.firstLine + lastGroup_.count)
        return lastGroup_;
    const CHeaderDataTable& table = GroupTable();
    const CTraceGroupHit hit = FindTraceGroup(
        table.GetCount(), [&](std::uint32_t i, HeaderDataReply_T& e) { return table.GetAt(i, e); },
        info_[CTraceInfo::kFirstSavedLine], line);
    // Misses are not remembered, so the last real group stays available for the rows that follow;
    // a line outside it costs a search.
    if (hit.found)
        lastGroup_ = hit;
    return hit;
}

// Answers for the first line of a group and gives an empty hit for the lines inside it, so its
// found flag means "a group starts here".
CTraceGroupHit CTraceDataSource::GetGroupInfo(std::int64_t line)
{
    CTraceGroupHit hit = FindGroup(line);
    if (!hit.found || hit.firstLine != line)
        return {};
    return hit;
}

// Fails for a line outside the count taken at the last refresh, and without a trace.
bool CTraceDataSource::ReadRecord(std::int64_t line, std::vector<std::uint32_t>& words)
{
    if (!trace_ || line < 0 || line >= lineCount_)
        return false;
    const std::uint32_t width = info_[CTraceInfo::kSampleWidth];
    // Room for the sample and its 8-byte time stamp, rounded up to whole words: a width of 18
    // needs 26 bytes and gets 7 words, or 28 bytes. The zero fill keeps the padding defined.
    words.assign((width + 8 + 3) / 4, 0);
    return trace_->GetSample(static_cast<std::uint32_t>(line), words.data());
}

// Reads into a buffer of its own, so the record that DecodeInto holds in words_ is left alone.
std::optional<std::int64_t> CTraceDataSource::GetLineTime(std::int64_t line)
{
    std::vector<std::uint32_t> words;
    if (!ReadRecord(line, words))
        return std::nullopt;
    std::int64_t t = 0;
    // Copied bytewise because the stamp starts right after the sample, at an offset that need not
    // suit a 64-bit read.
    std::memcpy(&t, reinterpret_cast<const std::uint8_t*>(words.data()) + info_[CTraceInfo::kSampleWidth], 8);
    return t;
}

int CTraceDataSource::FormatFlags(const CTraceField& field, std::int64_t line) const
{
    const std::uint32_t decode = grid_ ? grid_->GetDecodeFlags() : 35;
    int flags = static_cast<int>(decode & 0x22);
    if ((decode & 0x1) && (field.GetFlags() & CTraceField::kFlagDecode))
        flags |= 0x1;
    if (info_[CTraceInfo::kSamplingMode] != 0)
        flags |= 0x4;
    if (line == 0)
        flags |= 0x8;
    return flags;
}

bool CTraceDataSource::DecodeInto(int buffer, std::int64_t line)
{
    // Reading comes before the buffers are cleared, so an unreadable record leaves the buffer's
    // old texts in place.
    if (!ReadRecord(line, words_))
        return false;
    const CTraceFieldSet* fields = Fields();
    std::vector<std::string>& texts = texts_[buffer];
    std::vector<std::string>& raw = raw_[buffer];
    texts.clear();
    raw.clear();
    // Empty entries for the fixed rows or the bookmark column make a text's index equal to its
    // grid row or column; FieldText and the cell methods rely on it.
    const std::size_t lead = Waveform() ? std::size_t(FixedRows()) : 1;
    texts.resize(lead);
    raw.resize(lead);
    // The whole record: the sample and the time stamp after it, which the
    // "AbsTime" column shows.
    const SampleWords sample(words_.data(), words_.size());
    for (std::size_t i = 0; fields && i < fields->GetCount(); ++i) {
        const CTraceField* f = fields->GetAt(i);
        std::string text, plain;
        // A field without a definition still adds an empty text, otherwise the fields after it
        // would move up one cell.
        if (CFieldDefinition* d = f->GetDefinition()) {
            const std::uint32_t period = info_[CTraceInfo::kClockPeriod];
            d->FormatValue(text, sample, FormatFlags(*f, line), period, &mnemonics_, nullptr, {});
            // Formatted a second time with no flags: WaveCell derives the signal shape from this
            // plain value, so the shape does not depend on the chosen display format.
            d->FormatValue(plain, sample, 0, period, &mnemonics_, nullptr, {});
        }
        texts.push_back(std::move(text));
        raw.push_back(std::move(plain));
    }
    // Has to follow the loop, because the comparison reads the finished texts.
    if (compare_)
        DecodeCompare(buffer, line, texts);
    return true;
}

void CTraceDataSource::SetCompareTrace(CQBTrace* trace, std::int64_t offset)
{
    compare_ = trace;
    compareOffset_ = trace ? offset : 0;
    compareInfo_ = CTraceInfo();
    if (trace)
        trace->GetTraceInfo(compareInfo_);
    compareTexts_[0].clear();
    compareTexts_[1].clear();
    differs_[0] = differs_[1] = false;
    InvalidateLine();
}

void CTraceDataSource::DecodeCompare(int buffer, std::int64_t line, const std::vector<std::string>& texts)
{
    std::vector<std::string>& out = compareTexts_[buffer];
    out.clear();
    // Set before the early returns: a line whose partner is out of range or unreadable counts as
    // differing and leaves the compare texts empty, which ApplyBackground recognises.
    differs_[buffer] = true;
    const std::int64_t other = line + compareOffset_;
    const std::uint32_t width = compareInfo_[CTraceInfo::kSampleWidth];
    if (other < 0 || other >= std::int64_t(compareInfo_[CTraceInfo::kSampleCount]) || width == 0)
        return;
    compareWords_.assign((width + 8 + 3) / 4, 0);
    if (!compare_->GetSample(static_cast<std::uint32_t>(other), compareWords_.data()))
        return;
    // The other trace's record is decoded with this view's fields and this trace's mnemonics, but
    // with its own clock period. Text is compared with text, so a display flag that hides a
    // difference makes the cells equal.
    const CTraceFieldSet* fields = Fields();
    const std::size_t lead = Waveform() ? std::size_t(FixedRows()) : 1;
    out.resize(lead);
    const SampleWords sample(compareWords_.data(), compareWords_.size());
    bool differs = false;
    for (std::size_t i = 0; fields && i < fields->GetCount(); ++i) {
        const CTraceField* f = fields->GetAt(i);
        std::string text;
        if (CFieldDefinition* d = f->GetDefinition()) {
            // The flags of this trace's cells, line 0 being the compare trace's own.
            const int flags = (FormatFlags(*f, line) & ~0x8) | (other == 0 ? 0x8 : 0);
            d->FormatValue(text, sample, flags, compareInfo_[CTraceInfo::kClockPeriod], &mnemonics_, nullptr, {});
        }
        differs = differs || lead + i >= texts.size() || texts[lead + i] != text;
        out.push_back(std::move(text));
    }
    differs_[buffer] = differs;
}

// Makes the line current and its neighbour available in the other buffer: the line before in
// waveform view, the line after in list view. Because the two views fill the buffers differently,
// the cached line must be invalidated when the view changes.
bool CTraceDataSource::LoadLine(std::int64_t line)
{
    if (line == cachedLine_)
        return true;
    if (line < 0 || line >= lineCount_)
        return false;
    const std::int64_t previousCached = cachedLine_;
    if (Waveform()) {
        // Current buffer: the line; the other: the line before.
        if (previousCached != kNoLine && line == previousCached + 1) {
            current_ ^= 1;
        } else {
            if (!DecodeInto(1, line == 0 ? 0 : line - 1))
                return false;
            current_ = 0;
        }
        if (!DecodeInto(current_, line))
            return false;
    } else {
        // Current buffer: the line; the other: the next line.
        if (previousCached != kNoLine && line == previousCached + 1) {
            current_ ^= 1;
            const std::int64_t next = line + 1 < lineCount_ ? line + 1 : line;
            if (!DecodeInto(current_ ^ 1, next))
                return false;
        } else {
            // The last line has no successor and is paired with itself.
            const std::int64_t next = line + 1 < lineCount_ ? line + 1 : line;
            if (!DecodeInto(current_ ^ 1, next) || !DecodeInto(current_, line))
                return false;
        }
    }
    // An unreadable time counts as 0, which the time ruler then shows.
    cachedTime_ = GetLineTime(line).value_or(0);
    cachedLine_ = line;
    return true;
}

// Takes a field index without the leading entries and adds them itself. LoadLine must have
// succeeded for the wanted line first, since the text comes from whatever is cached.
std::string CTraceDataSource::FieldText(std::size_t field) const
{
    const std::size_t lead = Waveform() ? std::size_t(FixedRows()) : 1;
    const auto& t = texts_[current_];
    return lead + field < t.size() ? t[lead + field] : std::string();
}

// In list view the rows are trace lines, and asking for their number also forgets the cached line,
// so the next cell is decoded afresh. GetNumCols does the same for the waveform view.
std::int32_t CTraceDataSource::GetNumRows()
{
    if (Waveform())
        return fieldCount_;
    InvalidateLine();
    return static_cast<std::int32_t>(lineCount_);
}

int CTraceDataSource::GetNumCols()
{
    if (!Waveform())
        return fieldCount_;
    InvalidateLine();
    return static_cast<int>(lineCount_);
}

// Relies on LoadLine having made this line current, since the compare state is read from the
// current buffer. The slot counts the leading entries, as the text buffers do.
void CTraceDataSource::ApplyBackground(std::int64_t line, bool oddRow, std::size_t slot, uikit::GridCell* cell)
{
    const bool marked = grid_ && grid_->IsMarkedLine(line);
    // Once one field of a line differs, its fields are coloured one by one as equal or differing.
    // A line that matches entirely falls through to the ordinary mark and stripe colours.
    if (compare_ && differs_[current_]) {
        const std::vector<std::string>& other = compareTexts_[current_];
        if (slot < other.size()) {
            // The field's text as decoded (a steady waveform cell shows none).
            const std::vector<std::string>& own = texts_[current_];
            const bool equal = slot < own.size() && own[slot] == other[slot];
            if (marked)
                cell->SetBackColor(Colour(equal ? kMarkedEqualBack : kMarkedDiffersBack));
            else
                cell->SetBackColor(Colour(equal ? kEqualBack : kDiffersBack));
            return;
        }
        // No compare text exists for this field, as on a line without a partner: the text turns
        // grey and the background follows the ordinary rules below.
        cell->SetTextColor(QColor(0xC0, 0xC0, 0xC0));
    }
    // A mark takes precedence over the striping of odd rows.
    if (marked)
        cell->SetBackColor(Colour(kMarkedBack));
    else if (gridLines_ && oddRow)
        cell->SetBackColor(Colour(kAlternateBack));
}

// The two views are transposed: a line is a row in the list and a column in the waveform. Just the
// upper bounds are tested, because negative indexes are the heading cells, which the two cell
// methods handle first.
int CTraceDataSource::GetCell(int col, std::int32_t row, uikit::GridCell* cell)
{
    if (!grid_ || !trace_)
        return -1;
    const bool wave = Waveform();
    const std::int64_t lines = lineCount_;
    const std::int64_t line = wave ? col : row;
    const int field = wave ? row : col;
    if (line >= lines || field >= fieldCount_)
        return -1;
    if (wave)
        WaveCell(col, row, cell);
    else
        ListCell(col, row, cell);
    return 0;
}

// The heading row is settled first, then the line number, group button and bookmark columns; what
// remains are field cells, where column 1 is field 0.
void CTraceDataSource::ListCell(int col, std::int32_t row, uikit::GridCell* cell)
{
    const std::int64_t trigger = TriggerLine();
    const bool triggered = info_[CTraceInfo::kSamplingTriggered] != 0;
    std::uint32_t drawFlags = kDrawListCell;
    if (row < 0 || col < 0)
        cell->SetCellType(waveType_);
    if (row < 0) {
        if (col == -1) {
            cell->SetText(headings_.empty() ? QString() : headings_[0]);
            cell->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else if (col == 0) {
            cell->SetBitmap(uikit::GridBitmap(uikit::kBitmapBookmark));
        } else if (col > 0 && col < int(headings_.size())) {
            cell->SetText(headings_[col]);
            if (col == grid_->GetCurrentCol())
                drawFlags |= kDrawUnderline;
        }
        cell->SetCellTypeEx(drawFlags);
        return;
    }
    const CTraceGroupHit group = FindGroup(row);
    const bool groupStart = group.found && group.firstLine == row;
    // False on the last line, so the end of the trace is not taken for a hidden part.
    const bool nextHidden = row + 1 < lineCount_ && !grid_->IsLineShown(row + 1);
    if (col == -1) {
        cell->SetText(QStr(TraceLineNumberText(row, trigger, triggered)));
        cell->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cell->SetBorder(0x8000);
        if (group.found) {
            const bool nextStarts = row + 1 < lineCount_ && GetGroupInfo(row + 1).found;
            drawFlags |= TraceLineNumberGroupFlags(groupStart, group.count, nextHidden, nextStarts,
                                                   row + 1 >= lineCount_);
        }
        cell->SetCellTypeEx(drawFlags);
        return;
    }
    if (col == -2) {
        bool clearText = false;
        if (groupStart) {
            cell->SetText(grid_->IsGroupExpanded(row) ? QStringLiteral("-") : QStringLiteral("+"));
            drawFlags |= TraceGroupButtonFlags(row, true, group.count, firstGroupLine_, lastGroupLine_, &clearText);
            // The button flags may ask for no text on this cell, so the sign set above is taken
            // back.
            if (clearText)
                cell->SetText(QString());
        } else {
            drawFlags |= TraceGroupButtonFlags(row, false, 0, firstGroupLine_, lastGroupLine_, nullptr);
        }
        cell->SetAlignment(Qt::AlignCenter);
        cell->SetBorder(0x4000);
        cell->SetCellTypeEx(drawFlags);
        return;
    }
    if (col == 0) {
        cell->SetCellTypeEx(drawFlags);
        return;
    }
    // The first row's cells re-read the trace information, which keeps the trigger and sampling
    // values current without a full refresh.
    if (row == 0 && trace_)
        trace_->GetTraceInfo(info_);
    if (!LoadLine(row))
        return;
    const CTraceFieldSet* fields = Fields();
    const CTraceField* f = fields ? fields->GetAt(std::size_t(col - 1)) : nullptr;
    std::string text = texts_[current_].size() > std::size_t(col) ? texts_[current_][col] : std::string();
    cell->SetTextColor(groupStart ? Colour(kGroupText) : Colour(kNormalText));
    const QString& heading = headings_[col];
    if (heading == QLatin1String("RelTime") && f && grid_->IsLineShown(row) && row > 0 &&
        !grid_->IsLineShown(row - 1)) {
        const std::int64_t from = grid_->FindPreviousShownLine(row);
        if (from >= 0 && (grid_->GetDecodeFlags() & 0x1) && (f->GetFlags() & CTraceField::kFlagDecode))
            text = grid_->FormatTimeDelta(row, from, (grid_->GetDecodeFlags() & 0x2) ? kTraceDeltaTime
                                                                                      : kTraceDeltaNumber);
    }
    if (heading == QLatin1String("PCHKtrg") && text.find("Trig") != std::string::npos)
        cell->SetTextColor(Colour(kTriggerText));
    // The first line of a group whose next line is hidden stands for the whole group, so its
    // fields may show a summary. Groups of one line have nothing to sum up.
    if (grid_->IsLineShown(row) && nextHidden && groupStart && group.count > 1 && f) {
        const bool open = grid_->IsGroupExpanded(row);
        std::string dataName0, dataName1;
        if (CModelDefinition* model = trace_->GetModelDefinition()) {
            model->GetListedFieldName(dataName0, int(info_[CTraceInfo::kSamplingMode]), 0);
            model->GetListedFieldName(dataName1, int(info_[CTraceInfo::kSamplingMode]), 1);
        }
        const std::string name = f->GetName();
        // The two data names stay empty without a model, so the test for an empty name keeps an
        // unnamed field from matching them.
        const bool dataField = !name.empty() && (name == dataName0 || name == dataName1);
        const bool keeps = f->GetDefinition() && (f->GetDefinition()->GetFlags() & 0x8);
        std::string summary;
        if (TraceClosedGroupText(summary, text, dataField, open, keeps, info_[CTraceInfo::kSamplingMode],
                                 group.size))
            text = summary;
    }
    cell->SetText(QStr(text));
    ApplyBackground(row, (row & 1) != 0, std::size_t(col), cell);
    cell->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cell->SetCellTypeEx(drawFlags);
}

// Headings at the side come first, then the ruler, the bookmark and clock rows, and last the field
// cells. The values column shows the grid's current line, whatever columns are being painted.
void CTraceDataSource::WaveCell(int col, std::int32_t row, uikit::GridCell* cell)
{
    const std::int64_t trigger = TriggerLine();
    const bool triggered = info_[CTraceInfo::kSamplingTriggered] != 0;
    const int fixed = FixedRows();
    std::uint32_t drawFlags = kDrawWaveCell;
    cell->SetCellType(waveType_);
    if (!clockRow_)
        cell->SetPropertyFlags(cell->GetPropertyFlags() | kTraceCellLeftEdge);
    const std::int64_t current = grid_->GetCurrentCol() < 0 ? 0 : grid_->GetCurrentCol();
    const CTraceFieldSet* fields = Fields();
    // The drawing flags are gathered along the way and stored here, so every return from this
    // method has to go through it.
    auto finish = [&] { cell->SetCellTypeEx(drawFlags); };
    // The corner above the values column; the name column's heading keeps
    // its own text, so the corner text shows once.
    if (row < 0 && col == -1) {
        cell->SetText(QStr(plat::Format("Field\\Value (%s->)", timeRuler_ ? "us" : "samples")));
        return finish();
    }
    if (col == -1) {
        if (row == 0) {
            const auto* text = grid_->Bookmarks().Text(static_cast<std::int32_t>(current));
            cell->SetText(text && *text ? QStr(**text) : QString());
            cell->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        } else if (clockRow_ && row == 1) {
            cell->SetText(QStr(TraceLineNumberText(current, trigger, triggered)));
            cell->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else if (LoadLine(current)) {
            // Field rows start below the fixed rows: with a clock row, grid row 2 is field 0.
            const std::size_t index = std::size_t(row - fixed);
            const CTraceField* f = fields ? fields->GetAt(index) : nullptr;
            const std::string text = FieldText(index);
            cell->SetText(QStr(text));
            cell->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
            QColor colour = f && f->IsSingleBit() ? Colour(kSignalText) : Colour(kBusText);
            if (f && f->GetName() == "PCHKtrg" && text.find("Trig") != std::string::npos)
                colour = Colour(kTriggerText);
            cell->SetTextColor(colour);
        }
        return finish();
    }
    if (col == -2) {
        if (row == 0) {
            cell->SetText(QStringLiteral("Bookmark"));
            cell->SetBitmap(uikit::GridBitmap(uikit::kBitmapBookmark));
        } else if (clockRow_ && row == 1) {
            cell->SetText(QStringLiteral("Clock"));
        } else if (row >= 0 && row < int(headings_.size())) {
            cell->SetText(headings_[row]);
            if (row == grid_->GetCurrentRow())
                drawFlags |= kDrawUnderline;
        } else if (row < 0) {
            cell->SetText(headings_.empty() ? QString() : headings_[0]);
        }
        cell->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return finish();
    }
    if (row < 0) {
        // The ruler.
        const int width = timeRuler_ ? timeLabelWidth_ : lineLabelWidth_;
        // A column width of zero is raised to 1 before it goes into the label spacing.
        const int zoom = grid_->GetColWidth(col) > 0 ? grid_->GetColWidth(col) : 1;
        if (IsTraceRulerLabelled(col, trigger, width, zoom)) {
            drawFlags |= kDrawRulerLong;
            std::int64_t time = 0;
            // The ruler decodes the line for its time stamp and so shares the cached line with the
            // field cells; a line that cannot be loaded is labelled with time 0.
            if (timeRuler_ && LoadLine(col))
                time = cachedTime_;
            cell->SetText(QStr(TraceRulerText(timeRuler_, col, trigger, time, triggered)));
        } else {
            drawFlags |= kDrawRulerShort;
            cell->SetText(QString());
        }
        int align = Qt::AlignRight;
        // A label is centred while it is narrower than the column, for example 40 in a column of
        // 60; otherwise it is right-aligned.
        if (clockRow_)
            align = width < zoom ? Qt::AlignHCenter : Qt::AlignRight;
        else
            align = Qt::AlignRight;
        cell->SetAlignment(align | Qt::AlignVCenter);
        // 2: the label is centred on the line's left edge (no clock row, wide columns).
        cell->SetParam(!clockRow_ && zoom >= 21 ? 2 : 0);
        cell->SetBorder(0x4000);
        drawFlags |= kDrawNoClip;
        return finish();
    }
    if (row == 0) {
        if (gridLines_)
            drawFlags |= kDrawGridLine;
        return finish();
    }
    if (clockRow_ && row == 1) {
        drawFlags |= kDrawClock;
        cell->SetTextColor(Colour(kClock));
        if (gridLines_) {
            cell->SetBackColor(Colour(kAlternateBack));
            drawFlags |= kDrawGridLine;
        }
        return finish();
    }
    if (row == fixed && col == 0 && trace_)
        trace_->GetTraceInfo(info_);
    if (!LoadLine(col))
        return finish();
    const std::size_t index = std::size_t(row - fixed);
    const CTraceField* f = fields ? fields->GetAt(index) : nullptr;
    const std::string text = FieldText(index);
    const std::size_t slot = std::size_t(row);
    // In waveform view the other buffer holds the line before, so equal texts mean the signal did
    // not change here.
    const auto& other = texts_[current_ ^ 1];
    const bool unchanged = slot < other.size() && other[slot] == text;
    const std::string raw = slot < raw_[current_].size() ? raw_[current_][slot] : std::string();
    const bool single = f && f->IsSingleBit();
    drawFlags |= TraceSignalFlags(single, unchanged, raw);
    if (single) {
        cell->SetTextColor(Colour(kSignalText));
    } else {
        cell->SetTextColor(Colour(kBusText));
        // A bus value is written where it begins and left out while it lasts. Column 0 is the
        // exception: it is compared with itself and would otherwise stay blank.
        if (!unchanged || col == 0) {
            cell->SetText(QStr(text));
            cell->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    if (gridLines_)
        drawFlags |= kDrawGridLine;
    if (font_)
        cell->SetFont(*font_);
    // Stripes are counted from the first field row, so they look the same with and without a clock
    // row.
    ApplyBackground(col, ((row - fixed) & 1) != 0, slot, cell);
    finish();
}
