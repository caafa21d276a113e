#include "trace/CTraceSave.h"

#include "model/CFieldDefinition.h"
#include "model/FieldTypes.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "trace/CQBTrace.h"
#include "trace/CTraceCache.h"
#include "trace/CTraceFile.h"
#include "trace/CTraceTextWriter.h"
#include "trace/CTraceTail.h"
#include "trace/TraceFileFormat.h"
#include "trace/TraceMessages.h"
#include "trace/TraceObjectSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

std::atomic<int> g_lastSavePercent{-1};

// The text right-aligned in width characters, appended to line.
void AppendRightAligned(std::string& line, const std::string& text, int width)
{
    if (width > 0 && text.size() < static_cast<std::size_t>(width))
        line.append(static_cast<std::size_t>(width) - text.size(), ' ');
    line += text;
}

// Entries of a table that overlap [first, last], shortened to it. Entries
// shortened at either end report it through clipped.
template <class Entry>
bool CutTableEntries(const CTraceTable<Entry>& table, std::uint32_t first, std::uint32_t last,
                     const CTraceJob& job, std::vector<Entry>& out, std::vector<bool>* clipped)
{
    constexpr std::uint32_t kChunk = 4096;
    std::vector<Entry> part;
    for (std::uint32_t at = 0; at < table.GetCount(); at += kChunk) {
        if (job.IsAborted())
            return false;
        part.clear();
        const std::uint32_t n = std::min(kChunk, table.GetCount() - at);
        if (!table.GetRange(at, n, part))
            return false;
        for (Entry e : part) {
            if (e.count == 0)
                continue;
            const std::uint64_t end = std::uint64_t(e.first) + e.count - 1;
            if (end < first || e.first > last)
                continue;
            const std::uint32_t from = std::max(e.first, first);
            const std::uint32_t to = static_cast<std::uint32_t>(std::min<std::uint64_t>(end, last));
            const bool cut = from != e.first || to != end;
            e.first = from;
            e.count = to - from + 1;
            out.push_back(e);
            if (clipped)
                clipped->push_back(cut);
        }
    }
    return true;
}

template <class Entry>
std::vector<std::uint8_t> TableBytes(const std::vector<Entry>& entries)
{
    std::vector<std::uint8_t> bytes(entries.size() * Entry::kSize);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].ToBytes(bytes.data() + i * Entry::kSize);
    return bytes;
}

} // namespace

CTraceSave::CTraceSave(CTraceCache& cache, const CTraceSaveRequest& request, std::vector<CAddrMnemonic> mnemonics)
    : cache_(cache), destination_(request.destination), sourcePath_(request.source), saveAs_(request.saveAs),
      first_(request.first), last_(request.last), binary_(request.binary), collapseMode_(request.collapseMode),
      groupMap_(request.groupMap), hasGroupMap_(request.hasGroupMap), mnemonics_(std::move(mnemonics))
{
}

CTraceSave::~CTraceSave()
{
    DropTemp();
}

void CTraceSave::SetFreeSpaceProbe(FreeSpaceProbe probe)
{
    tracesave::SetFreeSpaceProbe(std::move(probe));
}

void CTraceSave::SetStepProbe(StepProbe probe)
{
    tracesave::SetStepProbe(std::move(probe));
}

bool CTraceSave::IsSameFile(const std::string& a, const std::string& b)
{
    return traceobject::IsSameFile(a, b);
}

// ---- The run -------------------------------------------------------------------------

void CTraceSave::Run()
{
    error_.clear();
    bool ok = Prepare();
    if (ok) {
        if (!binary_)
            ok = ExportText();
        else if (!saveAs_)
            ok = SaveInPlace();
        else if (destination_ == sourcePath_ || IsSameFile(destination_, sourcePath_))
            ok = false;   // never written over itself (also by another name)
        else if (wholeTrace_)
            ok = CopyWhole();
        else
            ok = CopyPartial();
    }
    if (!claimed_) {
        if (!ClaimEnd()) {   // cancelled: the cancel has reported it
            DropTemp();
            return;
        }
        claimed_ = true;
        if (IsAborted()) {
            DropTemp();
            cache_.PostTraceMessage(WM_TRACE_SAVE_ABORTED);
            return;
        }
    }
    DropTemp();
    if (ok) {
        cache_.PostTraceMessage(WM_TRACE_SAVE_DONE, binary_ ? 1 : 0, 0,
                                saveAs_ ? std::make_unique<std::string>(destination_) : nullptr);
    } else {
        cache_.PostTraceMessage(WM_TRACE_SAVE_FAILED, 0, 1,   // 1: the save ran and failed
                                error_.empty() ? nullptr : std::make_unique<std::string>(error_));
    }
}

bool CTraceSave::Fail(std::string text)
{
    if (error_.empty())
        error_ = std::move(text);
    return false;
}

bool CTraceSave::Prepare()
{
    sourceFile_ = cache_.GetFile();
    sourcePath_ = cache_.GetPath();
    if (!sourceFile_ || !cache_.CopyFields(primary_, secondary_))
        return false;
    source_ = cache_.GetHeaderCopy();
    destinationHeader_ = source_;
    const std::uint32_t firstSaved = source_.GetFirstSavedLine();
    const std::uint32_t lastSaved = source_.GetLastSavedLine();
    if (source_.GetSampleCount() == 0 || (first_ <= firstSaved && last_ >= lastSaved)) {
        first_ = firstSaved;
        last_ = lastSaved;
        wholeTrace_ = true;
    } else {
        // A range reaching over an end is cut to the trace.
        first_ = std::max(first_, firstSaved);
        last_ = std::min(last_, lastSaved);
        if (first_ > last_)
            return Fail("The range to save lies outside the trace");
    }
    const std::uint64_t records = wholeTrace_ ? source_.GetSampleCount() : std::uint64_t(last_) - first_ + 1;
    const std::uint64_t recordSize = source_.GetRecordSize();
    const std::uint64_t columns = 16 * (primary_.GetCount() + secondary_.GetCount()) + 92;
    if (!binary_) {
        total_ = records * recordSize;
    } else if (!saveAs_) {
        total_ = source_.GetHeaderSize() + columns;
    } else {
        total_ = records * recordSize + source_.GetHeaderSize() + 12ull * source_.GetHeaderDataCount() +
                 8ull * (std::uint64_t(source_.GetIdleFilterCount()) + source_.GetWaitFilterCount() +
                         source_.GetSplitRespFilterCount() + source_.GetSplitComplFilterCount()) +
                 columns;
    }
    done_ = 0;
    return true;
}

void CTraceSave::UpdateProgress(std::uint64_t extra)
{
    tracesave::CallStepProbe(done_ + extra, total_);
    const int percent = PercentToPost(g_lastSavePercent, done_ + extra, total_);
    if (percent >= 0)
        cache_.PostTraceMessage(WM_TRACE_SAVE_PROGRESS, static_cast<std::uintptr_t>(percent));
}

bool CTraceSave::CheckDiskSpace(std::uint64_t estimate)
{
    // More than the estimate, and never less than 5120 bytes.
    std::string text = tracesave::CheckDiskSpace(destination_, std::max(estimate, kMinFreeSpace - 1), estimate);
    return text.empty() || Fail(std::move(text));
}

// ---- Writing a new file ----------------------------------------------------------------

bool CTraceSave::CreateNewFile(CTraceFile& file)
{
    std::string error;
    return target_.Create(destination_, file, error) || (!error.empty() && Fail(std::move(error)));
}

bool CTraceSave::FinishNewFile(CTraceFile& file)
{
    std::string error;
    if (!CTraceSaveTarget::Close(file, error))
        return Fail(std::move(error));
    if (IsAborted() || !ClaimEnd())
        return false;
    claimed_ = true;
    // The folder is synced after the rename, so a finished save survives a crash.
    return target_.Commit(error) || Fail(std::move(error));
}

void CTraceSave::DropTemp()
{
    target_.Drop();
}

bool CTraceSave::BuildTail(const CTraceFileHeader& header, std::vector<std::uint8_t>& bytes)
{
    CTraceTail tail;
    tail.primary = primary_;
    tail.secondary = secondary_;
    std::uint32_t v1 = 0;
    std::uint32_t v2 = 0;
    std::uint32_t v3 = 1;
    {
        // The setup is copied under the view lock, which guards the tail.
        std::lock_guard<std::recursive_mutex> view(cache_.ViewMutex());
        if (CSetup* setup = cache_.GetRunInfo(v1, v2, v3))
            tail.setup = *setup;
    }
    tail.runValue1 = v1;
    tail.runValue2 = v2;
    tail.runValue3 = v3;
    tail.mnemonics = mnemonics_;
    std::vector<std::uint32_t> marks;
    std::map<std::uint32_t, std::string> texts;
    cache_.GetBookmarks(marks, texts);
    // Stored absolute: relative to the source, moved to the destination's first line.
    const std::uint32_t shift = source_.GetFirstSavedLine() - header.GetFirstSavedLine();
    for (std::uint32_t mark : marks)
        tail.bookmarks.push_back(mark + shift);
    for (const auto& [mark, text] : texts)
        tail.bookmarkTexts[mark + shift] = text;
    cache_.GetHardwareInfo(tail.hardwareInfo1, tail.hardwareInfo2);
    plat::MemoryStream stream;
    plat::Archive ar(stream, plat::Archive::Mode::Store);
    try {
        tail.Serialize(ar, header);
    } catch (const plat::ArchiveError& e) {
        return Fail(e.what());
    }
    bytes = stream.TakeBytes();
    return true;
}

bool CTraceSave::WriteTail(CTraceFile& file, const CTraceFileHeader& header)
{
    std::vector<std::uint8_t> tail;
    if (IsAborted() || !BuildTail(header, tail))
        return false;
    const std::uint64_t at = header.GetTailOffset();
    if (!file.WriteAt(at, tail.data(), tail.size()) || !file.SetLength(at + tail.size()))
        return Fail(file.GetErrorText());
    AddDone(16 * (primary_.GetCount() + secondary_.GetCount()) + 92);
    UpdateProgress();
    return true;
}

// ---- Save in place --------------------------------------------------------------------------

bool CTraceSave::SaveInPlace()
{
    if (!(destination_ == sourcePath_ || IsSameFile(destination_, sourcePath_)))
        return false;
    if (IsAborted())
        return false;
    // Everything is prepared before the first byte goes out; a step that
    // fails leaves the file as it was (tracesave::WriteInPlace).
    std::vector<std::uint8_t> tail;
    if (!BuildTail(destinationHeader_, tail))
        return false;
    const bool ok = WriteInPlace(*sourceFile_, tail);
    // Pages of the header and the tail are read anew (the cache's lock comes before the file's).
    cache_.InvalidatePages();
    if (!ok)
        return false;
    UpdateProgress();
    return true;
}

bool CTraceSave::WriteInPlace(CTraceFile& file, const std::vector<std::uint8_t>& tail)
{
    std::string error;
    const bool ok = tracesave::WriteInPlace(
        file, destinationHeader_.GetTailOffset(), tail, tracefile::kHeaderSize,
        [this](CTraceFile& f) { return destinationHeader_.Write(&f); },
        [this] { AddDone(16 * (primary_.GetCount() + secondary_.GetCount()) + 92); }, error);
    if (!ok)
        return Fail(std::move(error));
    AddDone(destinationHeader_.GetHeaderSize());
    return true;
}

// ---- Whole copy ----------------------------------------------------------------------------

bool CTraceSave::CopyWhole()
{
    if (!CheckDiskSpace(total_))
        return false;
    // Header, records and tables move as they are; header and tail follow.
    const std::uint64_t bytes = source_.GetTailOffset();
    CTraceFile file;
    std::string error;
    if (!tracesave::CopyTraceFile(*sourceFile_, sourcePath_, bytes, destination_, target_, file, *this,
                                  [this](std::uint64_t copied) { UpdateProgress(copied); }, error))
        return error.empty() ? false : Fail(std::move(error));
    done_ = std::uint64_t(source_.GetSampleCount()) * source_.GetRecordSize();
    if (IsAborted())
        return false;
    if (!destinationHeader_.Write(&file))
        return Fail(file.GetErrorText());
    AddDone(destinationHeader_.GetHeaderSize());
    // The tables came with the copy, at the same offsets.
    AddDone(12ull * source_.GetHeaderDataCount() +
            8ull * (std::uint64_t(source_.GetIdleFilterCount()) + source_.GetWaitFilterCount() +
                    source_.GetSplitRespFilterCount() + source_.GetSplitComplFilterCount()));
    UpdateProgress();
    if (!WriteTail(file, destinationHeader_))
        return false;
    return FinishNewFile(file);
}

// ---- Partial copy --------------------------------------------------------------------------

bool CTraceSave::CopyPartial()
{
    if (!CheckDiskSpace(total_) || destination_.empty())
        return false;
    CTraceFile file;
    if (!CreateNewFile(file) || IsAborted())
        return false;
    UpdateProgress();
    CTraceFileHeader& h = destinationHeader_;
    h.SetFirstSavedLine(first_);
    h.SetLastSavedLine(last_);
    h.SetViewPosition(std::clamp(h.GetViewPosition(), first_, last_));
    const std::uint64_t recordSize = source_.GetRecordSize();
    const std::uint64_t headerSize = source_.GetHeaderSize();
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kCopyChunkRecords * recordSize));
    for (std::uint64_t s = first_; s <= last_; s += kCopyChunkRecords) {
        if (IsAborted())
            return false;
        const std::uint64_t n = std::min<std::uint64_t>(kCopyChunkRecords, std::uint64_t(last_) - s + 1);
        const std::uint64_t from = (s - source_.GetFirstSavedLine()) * recordSize + headerSize;
        if (!sourceFile_->ReadAt(from, buffer.data(), n * recordSize))
            return Fail(sourceFile_->GetErrorText().empty() ? std::string(tracefile::kTruncatedText)
                                                             : sourceFile_->GetErrorText());
        if (!file.WriteAt((s - first_) * recordSize + headerSize, buffer.data(), n * recordSize))
            return Fail(file.GetErrorText());
        AddDone(n * recordSize);
        UpdateProgress();
    }
    if (!WriteTables(file))
        return false;
    if (!WriteTail(file, h))
        return false;
    if (!h.Write(&file))
        return Fail(file.GetErrorText());
    done_ = total_;
    UpdateProgress();
    return FinishNewFile(file);
}

bool CTraceSave::WriteTables(CTraceFile& file)
{
    CTraceFileHeader& h = destinationHeader_;
    auto readFailed = [this]() { return Fail(sourceFile_->GetErrorText()); };
    // The header data list: a group shortened at either end loses its value.
    {
        std::vector<HeaderDataReply_T> entries;
        std::vector<bool> clipped;
        if (!CutTableEntries(cache_.GetHeaderDataList(), first_, last_, *this, entries, &clipped))
            return IsAborted() ? false : readFailed();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (clipped[i])
                entries[i].value = kClippedGroupValue;
        const auto bytes = TableBytes(entries);
        if (!bytes.empty() && !file.WriteAt(h.GetHeaderDataOffset(), bytes.data(), bytes.size()))
            return Fail(file.GetErrorText());
        h.SetHeaderDataCount(static_cast<std::uint32_t>(entries.size()));
        AddDone(bytes.size());
        UpdateProgress();
    }
    const bool pcix = source_.GetBusType() == tracefile::kTraceBusPcix;
    struct FilterStep {
        CFilterTable table;
        std::uint64_t (CTraceFileHeader::*offset)() const;
        void (CTraceFileHeader::*setCount)(std::uint32_t);
        bool wanted;
    };
    const FilterStep steps[] = {
        {cache_.GetIdleFilter(), &CTraceFileHeader::GetIdleFilterOffset, &CTraceFileHeader::SetIdleFilterCount, true},
        {cache_.GetWaitFilter(), &CTraceFileHeader::GetWaitFilterOffset, &CTraceFileHeader::SetWaitFilterCount, true},
        {cache_.GetSplitRespFilter(), &CTraceFileHeader::GetSplitRespFilterOffset,
         &CTraceFileHeader::SetSplitRespFilterCount, pcix},
        {cache_.GetSplitComplFilter(), &CTraceFileHeader::GetSplitComplFilterOffset,
         &CTraceFileHeader::SetSplitComplFilterCount, pcix},
    };
    for (const FilterStep& step : steps) {
        std::vector<FilterReply_T> entries;
        if (step.wanted && !CutTableEntries(step.table, first_, last_, *this, entries, nullptr))
            return IsAborted() ? false : readFailed();
        const auto bytes = TableBytes(entries);
        if (!bytes.empty() && !file.WriteAt((h.*step.offset)(), bytes.data(), bytes.size()))
            return Fail(file.GetErrorText());
        (h.*step.setCount)(static_cast<std::uint32_t>(entries.size()));
        AddDone(bytes.size());
        UpdateProgress();
    }
    return true;
}

// ---- Text export ----------------------------------------------------------------------------

std::string CTraceSave::FormatPlainCount(double d, std::uint32_t clockPeriod)
{
    if (clockPeriod == 0)
        return "0";
    const double count = d / (static_cast<double>(clockPeriod) / 1000.0);
    const double limited = std::fmax(std::fmin(count, 9.2e18), -9.2e18);
    return plat::Format("%lld", static_cast<long long>(limited));
}

std::string CTraceSave::FormatTimeDifference(double d)
{
    if (d > -999.95 && d < 99.95)
        return plat::Format("%.1fns", d);
    if (d > -999999.5 && d < 999999.5)
        return plat::Format("%.3fus", d / 1000.0);
    if (d > -999999500.0 && d < 999999500.0)
        return plat::Format("%.3fms", d / 1e6);
    if (d > -59999500000.0 && d < 59999500000.0)
        return plat::Format("%.3fs", d / 1e9);
    const char sign = d < 0 ? '-' : ' ';
    const double a = std::fabs(d);
    if (a < 3599999500000.0) {
        const int minutes = static_cast<int>((a + 500000.0) / 6e10);
        const double seconds = std::fmax(a / 1e9 - minutes * 60.0, 0.0);
        return plat::Format("%c%dm%06.3fs", sign, minutes, seconds);
    }
    const double q = (a + 5e7) / 3.6e12;
    const long long hours = static_cast<long long>(q);
    const int minutes = static_cast<int>((q - static_cast<double>(hours)) * 60.0);
    const double seconds = std::fmax(a / 1e9 - static_cast<double>(hours) * 3600.0 - minutes * 60.0, 0.0);
    return plat::Format("%c%lldh%02dm%04.1fs", sign, hours, minutes, seconds);
}

bool CTraceSave::TimeDifference(std::int64_t a, std::int64_t b, std::string& text)
{
    const std::int64_t base = std::int64_t(source_.GetTriggerPosition()) - source_.GetFirstSavedLine();
    const std::uint32_t width = source_.GetSampleWidth();
    std::vector<std::uint8_t> ra(source_.GetRecordSize());
    std::vector<std::uint8_t> rb(source_.GetRecordSize());
    if (a + base < 0 || b + base < 0 || !cache_.ReadSample(static_cast<std::uint32_t>(a + base), ra.data()) ||
        !cache_.ReadSample(static_cast<std::uint32_t>(b + base), rb.data()))
        return false;
    const std::int64_t ta = static_cast<std::int64_t>(tracefile::LoadU64(ra.data() + width));
    const std::int64_t tb = static_cast<std::int64_t>(tracefile::LoadU64(rb.data() + width));
    const double d = static_cast<double>(ta - tb) / 1000.0;
    text = (source_.GetDecodeFlags() & 2) ? FormatTimeDifference(d) : FormatPlainCount(d, source_.GetClockPeriod());
    return true;
}

bool CTraceSave::IsIncluded(std::uint32_t sample) const
{
    if (!hasGroupMap_)
        return true;
    const CHeaderDataTable& groups = headerData_;
    const std::int64_t index = groups.Find(sample);
    HeaderDataReply_T entry;
    if (index >= 0 && groups.GetAt(static_cast<std::uint32_t>(index), entry) && entry.first == sample)
        return true;
    const std::int64_t rel = std::int64_t(sample) - source_.GetFirstSavedLine();
    bool inside = false;
    auto it = groupMap_.lower_bound(rel > INT_MAX ? INT_MAX : static_cast<int>(rel));
    // The entry starting before the sample (a group's own head is not inside it).
    while (it != groupMap_.begin()) {
        --it;
        if (it->first < rel) {
            inside = rel < std::int64_t(it->first) + it->second;
            break;
        }
    }
    return collapseMode_ == 0 ? !inside : inside;
}

bool CTraceSave::ExportText()
{
    if (destination_.empty() || IsAborted())
        return false;
    CTraceFile file;
    if (!CreateNewFile(file))
        return false;
    headerData_ = cache_.GetHeaderDataList();
    const std::vector<CTraceField*> columns = primary_.GetColumns();
    std::string line = plat::Format("%8s", "Sample");
    for (const CTraceField* c : columns) {
        line += ' ';
        AppendRightAligned(line, c->GetName(), c->GetDisplayWidth());
    }
    line += "\r\n";
    if (!CheckDiskSpace((std::uint64_t(last_) - first_ + 2) * line.size()))
        return false;
    CTraceTextWriter writer(file);
    std::string& out = writer.Text();
    out = line;

    const std::uint32_t decode = source_.GetDecodeFlags();
    const std::uint32_t firstSaved = source_.GetFirstSavedLine();
    const std::int64_t trigger = source_.GetTriggerPosition();
    const bool triggered = source_.GetSamplingTriggered() != 0;
    const std::uint32_t period = source_.GetClockPeriod();
    const int baseMode = ((decode & 2) ? kModeTime : 0) | (source_.GetSamplingMode() != 0 ? 0x4 : 0);
    const std::uint64_t recordSize = source_.GetRecordSize();
    const std::size_t words = static_cast<std::size_t>(recordSize / 4);
    std::vector<std::uint32_t> chunk(static_cast<std::size_t>(kExportChunkRecords * words));
    std::int64_t previous = std::int64_t(first_) - trigger;
    std::string text;
    for (std::uint64_t s = first_; s <= last_; s += kExportChunkRecords) {
        const std::uint64_t n = std::min<std::uint64_t>(kExportChunkRecords, std::uint64_t(last_) - s + 1);
        if (!sourceFile_->ReadAt((s - firstSaved) * recordSize + source_.GetHeaderSize(), chunk.data(),
                                 n * recordSize))
            return Fail(sourceFile_->GetErrorText().empty() ? std::string(tracefile::kTruncatedText)
                                                             : sourceFile_->GetErrorText());
        for (std::uint64_t k = 0; k < n; ++k) {
            if (IsAborted())
                return false;
            const std::uint64_t sample = s + k;
            if (!IsIncluded(static_cast<std::uint32_t>(sample)))
                continue;
            const std::int64_t number = std::int64_t(sample) - trigger;
            if (number == 0)
                out += plat::Format("%8s", triggered ? "TRIG:" : "HALT:");
            else
                out += plat::Format("%8lld", static_cast<long long>(number));
            const SampleWords record(chunk.data() + k * words, words);
            for (CTraceField* c : columns) {
                int mode = baseMode;
                if ((decode & 1) && (c->GetFlags() & CTraceField::kFlagDecode))
                    mode |= kModeDecode;
                if (sample == firstSaved)
                    mode |= kModePlaceholder;
                text.clear();
                CFieldDefinition* definition = c->GetDefinition();
                if (definition && (mode & kModeDecode) && number != 0 && previous != number - 1 &&
                    definition->GetName() == "RelTime") {
                    if (!TimeDifference(number, previous, text))
                        return Fail(sourceFile_->GetErrorText().empty() ? std::string(tracefile::kTruncatedText)
                                                                         : sourceFile_->GetErrorText());
                } else if (definition) {
                    definition->FormatValue(text, record, mode, period, &mnemonics_, nullptr, {});
                }
                out += ' ';
                AppendRightAligned(out, text, c->GetDisplayWidth());
            }
            out += "\r\n";
            previous = number;
        }
        if (!writer.Spill())
            return Fail(file.GetErrorText());
        AddDone(n * recordSize);
        UpdateProgress();
    }
    if (!writer.Flush())
        return Fail(file.GetErrorText());
    return FinishNewFile(file);
}
