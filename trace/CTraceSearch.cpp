#include "trace/CTraceSearch.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "model/FieldTypes.h"
#include "trace/CQBTrace.h"
#include "trace/CTraceCache.h"
#include "trace/CTraceColumnSet.h"
#include "trace/CTraceField.h"
#include "trace/CTraceFile.h"
#include "trace/TraceMessages.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> g_lastSearchPercent{-1};

// Records read at once while walking the trace.
constexpr std::uint32_t kSearchWindowRecords = 1024;
// Samples between two progress checks.
constexpr std::uint64_t kSearchProgressStep = 4096;
// Records between two looks at the abort flag (a window's worth).
constexpr std::uint32_t kSearchAbortStep = kSearchWindowRecords;

} // namespace

// A window of records read in one go from this trace's file, so that the
// walk in either direction reads each record once.
class CTraceSearchWindow {
public:
    CTraceSearchWindow(CTraceFile* file, const CTraceFileHeader& header)
        : file_(file), headerSize_(header.GetHeaderSize()), recordSize_(header.GetRecordSize()),
          count_(header.GetSampleCount())
    {
    }

    // Record index (from the first saved line), or null when it cannot be read.
    const std::uint8_t* Get(std::uint32_t index, std::string& error)
    {
        if (index >= count_ || !file_)
            return nullptr;
        if (!loaded_ || index < first_ || index >= first_ + n_) {
            first_ = index / kSearchWindowRecords * kSearchWindowRecords;
            n_ = std::min(kSearchWindowRecords, count_ - first_);
            bytes_.resize(static_cast<std::size_t>(n_ * recordSize_));
            loaded_ = file_->ReadAt(headerSize_ + first_ * recordSize_, bytes_.data(), bytes_.size());
            if (!loaded_) {
                error = file_->GetErrorText().empty() ? std::string(tracefile::kTruncatedText)
                                                      : file_->GetErrorText();
                return nullptr;
            }
        }
        return bytes_.data() + (index - first_) * recordSize_;
    }

private:
    CTraceFile* file_;
    std::uint64_t headerSize_;
    std::uint64_t recordSize_;
    std::uint32_t count_;
    std::uint32_t first_ = 0;
    std::uint32_t n_ = 0;
    bool loaded_ = false;
    std::vector<std::uint8_t> bytes_;
};

std::size_t CTraceSearch::PatternBlockSize(const CModelDefinition* model, std::uint32_t patterns)
{
    if (!model)
        return kHeadSize;
    return kHeadSize + 4ull * static_cast<std::size_t>(model->GetSampleWordCount()) *
                           static_cast<std::size_t>(model->GetPatternPlaneCount()) * patterns;
}

CTraceSearch::CTraceSearch(CTraceCache& cache, const CTraceSearchRequest& request,
                           std::vector<CAddrMnemonic> mnemonics)
    : cache_(cache), kind_(request.kind), block_(request.patterns), other_(request.other), offset_(request.offset),
      mnemonics_(std::move(mnemonics))
{
    if (other_)
        otherMnemonics_ = other_->MnemonicCopies();
    else
        otherMnemonics_ = mnemonics_;
}

CTraceSearch::~CTraceSearch() = default;

std::uint32_t CTraceSearch::HeadWord(std::uint32_t offset) const
{
    return block_.size() >= offset + 4 ? tracefile::LoadU32(block_.data() + offset) : 0;
}

void CTraceSearch::Run()
{
    if (kind_ == kEdge)
        FindEdge();
    else if (kind_ >= kComparePrimary)
        Compare();
    else
        FindPatterns();
}

bool CTraceSearch::Begin()
{
    SetWrapIndex(kNoWrap);
    Results().clear();
    error_.clear();
    failed_ = false;
    progressCount_ = 0;
    header_ = cache_.GetHeaderCopy();
    file_ = cache_.GetFile();
    const CModelDefinition* model = cache_.GetModelDefinition();
    if (!file_ || !model) {
        failed_ = true;
        return false;
    }
    words_ = static_cast<std::uint32_t>(std::max(model->GetSampleWordCount(), 0));
    planes_ = static_cast<std::uint32_t>(std::max(model->GetPatternPlaneCount(), 0));
    patterns_ = HeadWord(kOffPatternCount);
    // A block shorter than its patterns say is refused rather than read beyond.
    const std::uint64_t patternBytes = 4ull * words_ * planes_;
    const bool blockOk = patternBytes != 0 && planes_ >= 4 && block_.size() >= kHeadSize &&
                         (block_.size() - kHeadSize) / patternBytes >= patterns_;
    if (!blockOk && kind_ < kComparePrimary) {
        failed_ = true;
        error_ = kBadPatternsText;
        return false;
    }
    // A plane covers at most the record (sample and time stamp).
    compareWords_ = std::min<std::uint64_t>(words_ / 2, header_.GetRecordSize() / 8);
    return true;
}

void CTraceSearch::Count()
{
    ++progressCount_;
    if (progressCount_ % kSearchProgressStep == 0)
        UpdateProgress();
}

void CTraceSearch::UpdateProgress()
{
    const int percent = PercentToPost(g_lastSearchPercent, progressCount_, progressTotal_);
    if (percent >= 0)
        cache_.PostTraceMessage(WM_TRACE_SEARCH_PROGRESS, static_cast<std::uintptr_t>(percent));
}

void CTraceSearch::PostEnd(std::uint32_t message)
{
    if (!IsAborted() && !failed_)
        UpdateProgress();
    PostSearchEnd(cache_, message, failed_, error_, Results().size());
}

void CTraceSearch::CompilePatterns()
{
    compiled_.assign(patterns_, {});
    const std::uint64_t planeBytes = 4ull * words_;
    for (std::uint32_t p = 0; p < patterns_; ++p) {
        const std::uint8_t* base = block_.data() + kHeadSize + p * planeBytes * planes_;
        CompiledPattern& out = compiled_[p];
        for (std::uint64_t k = 0; k < compareWords_ && !out.never; ++k) {
            CompiledWord w;
            w.word = static_cast<std::uint32_t>(k);
            w.mask = tracefile::LoadU64(base + 8 * k);
            w.low = tracefile::LoadU64(base + planeBytes + 8 * k);
            // The first two words compare a range (or one value) and may be
            // negated; the others compare one value.
            w.ranged = k < 2;
            if (w.ranged) {
                w.high = tracefile::LoadU64(base + 2 * planeBytes + 8 * k);
                w.negate = tracefile::LoadU64(base + 3 * planeBytes + 8 * k) != 0;
            }
            if (w.mask == 0) {
                // (0 lies in a range only when the range starts at 0)
                const bool hit = w.low == 0;
                if (hit == w.negate)
                    out.never = true;
                continue;
            }
            out.words.push_back(w);
        }
    }
}

bool CTraceSearch::Matches(const std::uint8_t* record, std::uint32_t pattern) const
{
    const CompiledPattern& compiled = compiled_[pattern];
    if (compiled.never)
        return false;
    for (const CompiledWord& w : compiled.words) {
        const std::uint64_t x = tracefile::LoadU64(record + 8ull * w.word) & w.mask;
        if (!w.ranged) {
            if (x != w.low)
                return false;
            continue;
        }
        const bool hit = w.high > w.low ? (x >= w.low && x <= w.high) : x == w.low;
        if (hit == w.negate)
            return false;
    }
    return true;
}

// ---- Patterns -----------------------------------------------------------------------------

bool CTraceSearch::FindPatterns()
{
    const bool findNext = kind_ == kFindNext;
    const std::uint32_t message = findNext ? WM_TRACE_SEARCH_RESULT : WM_TRACE_SEARCH_DONE;
    if (!Begin()) {
        PostEnd(message);
        return false;
    }
    const std::uint32_t count = header_.GetSampleCount();
    const std::uint32_t firstSaved = header_.GetFirstSavedLine();
    const bool wrap = HeadWord(kOffWrap) != 0;
    const bool backward = HeadWord(kOffDirection) != 0;
    if (count == 0) {
        PostEnd(message);
        return true;
    }
    const std::int64_t start =
        std::clamp<std::int64_t>(std::int64_t(HeadWord(kOffStart)) - firstSaved, 0, std::int64_t(count) - 1);
    progressTotal_ = wrap ? count : (backward ? start + 1 : count - start);
    CompilePatterns();
    CTraceSearchWindow window(file_, header_);
    std::vector<std::uint32_t>& results = Results();
    // Visits [from, to] in the walk's direction; false once the search ends.
    auto visit = [&](std::int64_t from, std::int64_t to) {
        const std::int64_t step = backward ? -1 : 1;
        std::uint32_t sinceCheck = 0;
        for (std::int64_t i = from; backward ? i >= to : i <= to; i += step) {
            if (sinceCheck-- == 0) {
                if (IsAborted())
                    return false;
                sinceCheck = kSearchAbortStep - 1;
            }
            const std::uint8_t* record = window.Get(static_cast<std::uint32_t>(i), error_);
            if (!record) {
                failed_ = true;
                return false;
            }
            for (std::uint32_t p = 0; p < patterns_; ++p) {
                if (Matches(record, p)) {
                    results.push_back(static_cast<std::uint32_t>(i));
                    if (findNext)
                        return false;
                    break;
                }
            }
            Count();
        }
        return true;
    };
    const std::int64_t end = backward ? 0 : std::int64_t(count) - 1;
    bool going = visit(start, end);
    if (going && wrap && (!findNext || results.empty())) {
        SetWrapIndex(static_cast<std::uint32_t>(results.size()));
        if (backward) {
            if (start + 1 <= std::int64_t(count) - 1)
                going = visit(std::int64_t(count) - 1, start + 1);
        } else if (start >= 1) {
            going = visit(0, start - 1);
        }
    }
    PostEnd(message);
    return !failed_ && !IsAborted();
}

// ---- Edges ----------------------------------------------------------------------------------

bool CTraceSearch::FindEdge()
{
    if (!Begin()) {
        PostEnd(WM_TRACE_EDGE_RESULT);
        return false;
    }
    const std::uint32_t count = header_.GetSampleCount();
    const std::uint32_t firstSaved = header_.GetFirstSavedLine();
    const bool wrap = HeadWord(kOffWrap) != 0;
    const bool backward = HeadWord(kOffDirection) != 0;
    const std::int64_t start = std::int64_t(HeadWord(kOffStart)) - firstSaved;
    if (count == 0 || start < 0 || start >= count || (backward && start == 0) || patterns_ == 0) {
        PostEnd(WM_TRACE_EDGE_RESULT);
        return true;
    }
    progressTotal_ = wrap ? count : (backward ? start : count - start - 1);
    // The sample without its time stamp, masked by the first pattern's mask.
    const std::uint32_t sampleWords = std::min<std::uint32_t>(words_ >= 2 ? words_ - 2 : 0,
                                                              header_.GetSampleWidth() / 4);
    const std::uint8_t* mask = block_.data() + kHeadSize;
    auto masked = [&](const std::uint8_t* record, std::uint32_t k) {
        return tracefile::LoadU32(record + 4 * k) & tracefile::LoadU32(mask + 4 * k);
    };
    CTraceSearchWindow window(file_, header_);
    const std::int64_t refIndex = backward ? start - 1 : start;
    const std::uint8_t* refRecord = window.Get(static_cast<std::uint32_t>(refIndex), error_);
    if (!refRecord) {
        failed_ = true;
        PostEnd(WM_TRACE_EDGE_RESULT);
        return false;
    }
    std::vector<std::uint32_t> reference(sampleWords);
    for (std::uint32_t k = 0; k < sampleWords; ++k)
        reference[k] = masked(refRecord, k);
    const std::int64_t step = backward ? -1 : 1;
    for (std::int64_t i = backward ? start - 1 : start + 1; backward ? i >= 0 : i < count; i += step) {
        if (IsAborted())
            break;
        const std::uint8_t* record = window.Get(static_cast<std::uint32_t>(i), error_);
        if (!record) {
            failed_ = true;
            break;
        }
        bool differs = false;
        for (std::uint32_t k = 0; k < sampleWords && !differs; ++k)
            differs = masked(record, k) != reference[k];
        if (differs) {
            Results().push_back(static_cast<std::uint32_t>(backward ? i + 1 : i));
            break;
        }
        Count();
    }
    PostEnd(WM_TRACE_EDGE_RESULT);
    return !failed_ && !IsAborted();
}

// ---- Compare --------------------------------------------------------------------------------

bool CTraceSearch::ReadCompared(CTraceCache& cache, std::uint32_t index, std::uint8_t* buffer)
{
    // The other trace may still be loading: try again until it has the
    // sample, the search is cancelled, or that trace's load failed.
    const int read = ReadWhileLoading(cache, [&] { return cache.ReadSample(index, buffer); });
    if (read >= 0)
        return read > 0;
    failed_ = true;
    if (&cache == &cache_)
        error_ = tracefile::kTruncatedText;
    else
        error_ = cache.GetErrorText().empty() ? std::string(kOtherTraceFailedText) : cache.GetErrorText();
    return false;
}

bool CTraceSearch::Compare()
{
    if (!Begin()) {
        PostEnd(WM_TRACE_COMPARE_RESULT);
        return false;
    }
    CTraceCache& other = other_ ? other_->GetCache() : cache_;
    if (other_ && !other_->IsValid()) {
        failed_ = true;
        error_ = kOtherTraceFailedText;
        PostEnd(WM_TRACE_COMPARE_RESULT);
        return false;
    }
    // The other trace's size is known once its header is there.
    while (!other.GetFile()) {
        if (IsAborted() || other.IsFailed() || other.IsComplete()) {
            if (!IsAborted()) {
                failed_ = true;
                error_ = other.GetErrorText().empty() ? std::string(kOtherTraceFailedText) : other.GetErrorText();
            }
            PostEnd(WM_TRACE_COMPARE_RESULT);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const CTraceFileHeader otherHeader = other.GetHeaderCopy();
    CTraceColumnSet primary;
    CTraceColumnSet secondary;
    if (!cache_.CopyFields(primary, secondary)) {
        failed_ = true;
        PostEnd(WM_TRACE_COMPARE_RESULT);
        return false;
    }
    const std::vector<CTraceField*> columns = (kind_ == kComparePrimary ? primary : secondary).GetColumns();
    const std::int64_t count = header_.GetSampleCount();
    const std::int64_t otherCount = otherHeader.GetSampleCount();
    // Indexes i of this trace with i + offset inside the other trace.
    const std::int64_t lo = std::max<std::int64_t>(0, -offset_);
    const std::int64_t hi = std::min<std::int64_t>(count - 1, otherCount - 1 - offset_);
    const bool wrap = HeadWord(kOffWrap) != 0;
    const bool backward = HeadWord(kOffDirection) != 0;
    const std::int64_t start = std::int64_t(HeadWord(kOffStart)) - header_.GetFirstSavedLine();
    if (lo > hi) {
        PostEnd(WM_TRACE_COMPARE_RESULT);
        return true;
    }
    const std::int64_t from = backward ? std::min(start - 1, hi) : std::max(start + 1, lo);
    const std::int64_t firstPass = backward ? std::max<std::int64_t>(from - lo + 1, 0)
                                            : std::max<std::int64_t>(hi - from + 1, 0);
    progressTotal_ = static_cast<std::uint64_t>(wrap ? hi - lo + 1 : firstPass);

    auto modeOf = [](const CTraceFileHeader& h, const CTraceField* c, std::int64_t index) {
        int mode = 0;
        if ((h.GetDecodeFlags() & 1) && (c->GetFlags() & CTraceField::kFlagDecode))
            mode |= kModeDecode;
        if (h.GetDecodeFlags() & 2)
            mode |= kModeTime;
        if (h.GetSamplingMode() != 0)
            mode |= 0x4;
        if (index == 0)
            mode |= kModePlaceholder;
        return mode;
    };
    std::vector<std::uint32_t> mine(static_cast<std::size_t>(header_.GetRecordSize() / 4));
    std::vector<std::uint32_t> theirs(static_cast<std::size_t>(otherHeader.GetRecordSize() / 4));
    std::string a;
    std::string b;
    // Compares [first, last] in the walk's direction; false once the compare ends.
    auto visit = [&](std::int64_t first, std::int64_t last) {
        const std::int64_t step = backward ? -1 : 1;
        for (std::int64_t i = first; backward ? i >= last : i <= last; i += step) {
            if (IsAborted())
                return false;
            const std::int64_t j = i + offset_;
            if (!ReadCompared(cache_, static_cast<std::uint32_t>(i), reinterpret_cast<std::uint8_t*>(mine.data())) ||
                !ReadCompared(other, static_cast<std::uint32_t>(j), reinterpret_cast<std::uint8_t*>(theirs.data())))
                return false;
            for (CTraceField* c : columns) {
                CFieldDefinition* definition = c->GetDefinition();
                if (!definition)
                    continue;
                a.clear();
                b.clear();
                definition->FormatValue(a, SampleWords(mine), modeOf(header_, c, i), header_.GetClockPeriod(),
                                        &mnemonics_, nullptr, {});
                definition->FormatValue(b, SampleWords(theirs), modeOf(otherHeader, c, j),
                                        otherHeader.GetClockPeriod(), &otherMnemonics_, nullptr, {});
                if (a != b) {
                    Results().push_back(static_cast<std::uint32_t>(i));
                    return false;
                }
            }
            Count();
        }
        return true;
    };
    bool going = visit(from, backward ? lo : hi);
    if (going && wrap && Results().empty()) {
        SetWrapIndex(0);
        const std::int64_t stop = std::clamp(start, lo, hi);
        visit(backward ? hi : lo, stop);
    }
    PostEnd(WM_TRACE_COMPARE_RESULT);
    return !failed_ && !IsAborted();
}
