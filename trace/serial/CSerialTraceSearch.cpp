#include "trace/serial/CSerialTraceSearch.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "trace/serial/SerialTraceCompare.h"
#include "model/DecodeContext.h"
#include "model/FieldTypes.h"
#include "trace/CTraceColumnSet.h"
#include "trace/CTraceField.h"
#include "trace/TraceMessages.h"
#include "trace/serial/SerialOwnValueColumns.h"
#include "trace/serial/SerialPacketKind.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

std::atomic<int> g_lastSerialSearchPercent{-1};

// Packet table entries read at once while walking the trace.
constexpr std::uint32_t kInfoWindow = 4096;
// Records read at once by a pattern search: an aligned group of packets,
// or a smaller one where the group's records take more than kRecordBytes
// (a smaller group of the longest records stays below it).
constexpr std::uint32_t kRecordGroup = 4096;
constexpr std::uint32_t kSmallRecordGroup = 256;
constexpr std::size_t kRecordBytes = std::size_t(4) << 20;
// Flags of the packet view's columns that the compare reads.
constexpr std::uint32_t kOwnTextColumn = 0x40000;
constexpr std::uint32_t kPayloadColumn = 0x200000;
constexpr std::uint32_t kPacketViewType = 1;

// A window of packet table entries, read in aligned pieces so that a walk
// in either direction reads each entry once.
class PacketInfoWindow {
public:
    PacketInfoWindow(CSerialTraceCache& cache, std::uint32_t count) : cache_(cache), count_(count) {}

    // The entry of a packet index, or null (error set) when it cannot be read.
    const _SerialTracePacketInfo* Get(std::uint32_t index, std::string& error)
    {
        if (index >= count_)
            return nullptr;
        if (infos_.empty() || index < first_ || index >= first_ + infos_.size()) {
            first_ = index / kInfoWindow * kInfoWindow;
            infos_.clear();
            if (!cache_.GetPacketInfos(first_, std::min(kInfoWindow, count_ - first_), infos_, error)) {
                infos_.clear();
                if (error.empty())
                    error = serialfile::kTruncatedText;
                return nullptr;
            }
        }
        return &infos_[index - first_];
    }

private:
    CSerialTraceCache& cache_;
    std::uint32_t count_;
    std::uint32_t first_ = 0;
    std::vector<_SerialTracePacketInfo> infos_;
};

} // namespace

// One packet read for matching: the record in words (zeros after the
// record's own bytes), its packet table entry and its decoding context.
struct CSerialTraceSearch::PacketBuffer {
    std::vector<std::uint32_t> words;
    std::size_t dirty = 0;   // bytes from the start that may hold an earlier record
    std::uint32_t length = 0;
    _SerialTracePacketInfo info;
    DecodeContext context;

    explicit PacketBuffer(std::size_t bytes) : words((bytes + 3) / 4, 0) {}
    std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(words.data()); }
    std::size_t Size() const { return words.size() * 4; }
    SampleWords Record() const { return SampleWords(words.data(), (length + 3) / 4); }
    // After a read of length bytes: what an earlier record left behind goes.
    void Took(std::uint32_t bytes)
    {
        length = bytes;
        if (dirty > bytes)
            std::memset(Bytes() + bytes, 0, dirty - bytes);
        dirty = bytes;
    }
};

namespace {

// The packet table entries and records of an aligned group of packets,
// read at once past the page cache (one table read, one file read) and
// matched where they lie, outside the trace's locks. The job runs on the
// worker with the trace complete, as a save does, so it reads the file's
// reader as a save does. A group that cannot be read so (a damaged table
// entry or record range, a failed read) is left to the packet-by-packet
// reads, which tell what is wrong.
class PacketGroups {
    // Byte positions in a packet table entry (_SerialTracePacketInfo).
    static constexpr std::size_t kEntryKind = 0;
    static constexpr std::size_t kEntryOffset = 2;
    static_assert(_SerialTracePacketInfo::kSize == 10);

public:
    PacketGroups(const CSerialTraceFileReader& reader, std::uint32_t count) : reader_(reader), count_(count) {}

    // Whether the packet's group is read (reading it when it is not yet).
    bool Holds(std::uint32_t index)
    {
        return (index >= first_ && index - first_ < ends_.size()) || Load(index, kRecordGroup, failedGroup_) ||
               Load(index, kSmallRecordGroup, failedSmallGroup_);
    }
    // The group read: its first packet and its size.
    std::uint32_t First() const { return first_; }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(ends_.size()); }
    // Of a packet of the group read.
    std::uint16_t Kind(std::uint32_t index) const { return kinds_[index - first_]; }
    // Its record in the group's bytes (the next record follows it).
    const std::uint8_t* Record(std::uint32_t index, std::uint32_t& length) const
    {
        const std::uint32_t k = index - first_;
        const std::uint32_t start = k == 0 ? 0 : ends_[k - 1];
        length = ends_[k] - start;
        return bytes_.data() + start;
    }

private:
    // The Kind and Offset of entry k of the group's table bytes, read where
    // they lie (a whole entry returned by value, 4,096 times a group, cost
    // as much as the rest of the walk).
    std::uint16_t EntryKind(std::uint32_t k) const
    {
        return tracefile::LoadU16(table_.data() + std::size_t(k) * _SerialTracePacketInfo::kSize + kEntryKind);
    }
    std::uint32_t EntryOffset(std::uint32_t k) const
    {
        return tracefile::LoadU32(table_.data() + std::size_t(k) * _SerialTracePacketInfo::kSize + kEntryOffset);
    }

    // The group of `size` packets holding the index, when its records take
    // at most kRecordBytes; failed keeps the first packet of the last group
    // that could not be read, not to try it again.
    bool Load(std::uint32_t index, std::uint32_t size, std::int64_t& failed)
    {
        const std::uint32_t first = index / size * size;
        const std::uint32_t n = std::min(size, count_ - first);
        // The entries and the one after the last (its Offset ends the last
        // record; the trace's last record ends with the data).
        const std::uint32_t entries = first + n == count_ ? n : n + 1;
        const CSerialPacketTable& table = reader_.GetPacketTable();
        CTraceFile* file = reader_.GetFile();
        ends_.clear();
        auto fail = [&] {
            failed = first;
            ends_.clear();
            return false;
        };
        if (failed == first || !file || first > table.GetCount() || entries > table.GetCount() - first)
            return fail();
        table_.resize(std::size_t(entries) * _SerialTracePacketInfo::kSize);
        if (!file->ReadAt(table.GetOffset() + std::uint64_t(first) * _SerialTracePacketInfo::kSize, table_.data(),
                          table_.size()))
            return fail();
        // The reader's checks of a record's range, for the group's first
        // and last record; those between lie end to end from the first, so
        // the length of each (what the reader checks of it besides its
        // ends) tells whether the reader would take it.
        auto range = [&](std::uint32_t k, std::uint64_t& position, std::uint32_t& length) {
            const std::uint32_t next = k + 1 < entries ? EntryOffset(k + 1) : 0;
            return reader_.GetRecordRange(EntryOffset(k), k + 1 < entries ? &next : nullptr, position, length);
        };
        std::uint64_t start = 0, lastStart = 0;
        std::uint32_t firstLength = 0, lastLength = 0;
        if (!range(0, start, firstLength) || !range(n - 1, lastStart, lastLength))
            return fail();
        const std::uint64_t end = lastStart + lastLength;
        if (end - start > kRecordBytes)
            return fail();
        ends_.resize(n);
        kinds_.resize(n);
        std::uint32_t offset = EntryOffset(0);
        const std::uint32_t base = offset;
        kinds_[0] = EntryKind(0);
        for (std::uint32_t k = 1; k < n; ++k) {
            kinds_[k] = EntryKind(k);
            const std::uint32_t next = EntryOffset(k);
            if (next < offset || next - offset < serialfile::kPacketRecordHead ||
                next - offset > serialfile::kMaxPacketRecord)
                return fail();
            offset = next;
            ends_[k - 1] = offset - base;
        }
        ends_[n - 1] = static_cast<std::uint32_t>(end - start);
        // The buffer only grows; what it held before is overwritten.
        if (bytes_.size() < end - start)
            bytes_.resize(static_cast<std::size_t>(end - start));
        if (!file->ReadAt(start, bytes_.data(), static_cast<std::size_t>(end - start)))
            return fail();
        first_ = first;
        return true;
    }

    const CSerialTraceFileReader& reader_;
    std::uint32_t count_;
    std::uint32_t first_ = 0;
    std::int64_t failedGroup_ = -1;
    std::int64_t failedSmallGroup_ = -1;
    std::vector<std::uint8_t> table_;   // the group's packet table entries
    std::vector<std::uint16_t> kinds_;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint32_t> ends_;   // (empty: no group read)
};

// The patterns whose type word takes a packet's Kind word (bit j for
// pattern j), each Kind word worked out the first time it comes.
class PatternsByKind {
public:
    explicit PatternsByKind(const serialsearch::Request& request) : request_(request), known_(0x10000, 0) {}

    std::uint32_t Get(std::uint16_t kind)
    {
        std::uint16_t& entry = known_[kind];
        if (entry == 0) {
            entry = kKnown;
            for (std::uint32_t j = 0; j < request_.patternCount; ++j)
                if (serialsearch::PatternKindMatches(request_.typeWords[j], kind))
                    entry |= static_cast<std::uint16_t>(1u << j);
        }
        return entry & ~kKnown;
    }

private:
    static constexpr std::uint16_t kKnown = 0x8000;
    const serialsearch::Request& request_;
    std::vector<std::uint16_t> known_;
};

} // namespace

CSerialTraceSearch::CSerialTraceSearch(CSerialTrace& trace, const CSerialTraceSearchRequest& request)
    : cache_(trace.GetCache()), kind_(request.kind), bytes_(request.request), other_(request.other),
      offset_(request.offset)
{
    for (const auto& m : trace.GetAddrMnemonics())
        if (m)
            mnemonics_.push_back(*m);
    if (other_) {
        for (const auto& m : other_->GetAddrMnemonics())
            if (m)
                otherMnemonics_.push_back(*m);
    } else {
        otherMnemonics_ = mnemonics_;
    }
}

CSerialTraceSearch::~CSerialTraceSearch() = default;

void CSerialTraceSearch::Run()
{
    if (kind_ >= kCompare)
        Compare();
    else
        Search();
}

bool CSerialTraceSearch::Begin()
{
    SetWrapIndex(kNoWrap);
    Results().clear();
    error_.clear();
    failed_ = false;
    progressCount_ = 0;
    progressTotal_ = 0;
    nextProgressCheck_ = 0;
    const CModelDefinition* model = cache_.GetModelDefinition();
    const std::uint32_t words = model ? static_cast<std::uint32_t>(std::max(model->GetSampleWordCount(), 0)) : 0;
    const std::uint32_t planes = model ? static_cast<std::uint32_t>(std::max(model->GetPatternPlaneCount(), 0)) : 0;
    if (!serialsearch::ParseRequest(bytes_.data(), bytes_.size(), words, planes, request_, error_)) {
        failed_ = true;
        return false;
    }
    ranges_ = serialsearch::MakeKindRanges(request_.codeMasks);
    return true;
}

std::uint64_t CSerialTraceSearch::PacketsUntilProgress() const
{
    return nextProgressCheck_ > progressCount_ ? nextProgressCheck_ - progressCount_ : 1;
}

void CSerialTraceSearch::CountProgress(std::uint64_t packets)
{
    progressCount_ += packets;
    // Checked about a thousand times a pass (each packet of a short one).
    if (progressCount_ >= nextProgressCheck_) {
        ReportProgress();
        nextProgressCheck_ = progressCount_ + std::max<std::uint64_t>(1, progressTotal_ / 1000);
    }
}

void CSerialTraceSearch::ReportProgress()
{
    const int percent = PercentToPost(g_lastSerialSearchPercent, progressCount_, progressTotal_);
    if (percent >= 0)
        cache_.PostTraceMessage(WM_TRACE_SEARCH_PROGRESS, static_cast<std::uintptr_t>(percent));
}

void CSerialTraceSearch::PostEnd(std::uint32_t message)
{
    if (!IsAborted() && !failed_)
        ReportProgress();
    PostSearchEnd(cache_, message, failed_, error_, Results().size());
}

bool CSerialTraceSearch::ReadPacket(CSerialTraceCache& cache, std::uint32_t index, PacketBuffer& buffer, bool other,
                                    bool withInfo)
{
    // A trace still loading is read again until it has the packet; one
    // that is there or cannot get further fails the job with its text.
    std::string error;
    CSerialTraceCache::PacketData data;
    std::vector<_SerialTracePacketInfo> info;
    const int read = ReadWhileLoading(cache, [&] {
        info.clear();
        if (!cache.GetPacketData(index, CSerialTraceCache::kPacketIndex, buffer.Bytes(), data, &error)) {
            buffer.dirty = buffer.Size();
            return false;
        }
        return !withInfo || cache.GetPacketInfos(index, 1, info, error);
    });
    if (read > 0) {
        buffer.Took(data.recordLength);
        buffer.info.Kind = data.kind;
        if (withInfo)
            buffer.info = info.front();
        return true;
    }
    if (read < 0) {
        failed_ = true;
        if (other)
            error_ = !cache.GetErrorText().empty() ? cache.GetErrorText()
                     : !error.empty()              ? error
                                                   : std::string(kOtherTraceFailedText);
        else
            error_ = error.empty() ? std::string(serialfile::kTruncatedText) : error;
    }
    return false;
}

// ---- Search ---------------------------------------------------------------------------

bool CSerialTraceSearch::Search()
{
    const bool findNext = kind_ == kFindNext;
    const std::uint32_t message = findNext ? WM_TRACE_SEARCH_RESULT : WM_TRACE_SEARCH_DONE;
    if (!Begin()) {
        PostEnd(message);
        return false;
    }
    const CSerialTraceFileHeader header = cache_.GetHeader();
    const CModelDefinition* model = cache_.GetModelDefinition();
    const std::uint32_t count = header.GetPacketCount();
    if (count == 0) {
        PostEnd(message);
        return true;
    }
    const std::int64_t start = std::clamp<std::int64_t>(
        std::int64_t(request_.start) - header.GetFirstSavedPacket(), 0, std::int64_t(count) - 1);
    const bool backward = request_.backward;
    progressTotal_ = request_.wrap ? count : (backward ? start + 1 : count - start);

    PacketInfoWindow infos(cache_, count);
    PacketGroups groups(cache_.GetSaveReader(), count);
    PacketBuffer packet(std::max<std::size_t>(serialfile::kMaxPacketRecord + 16, 4ull * request_.words));
    packet.context.LinkWidth = static_cast<std::uint8_t>(header.GetLinkWidth());
    packet.context.TimeZero = static_cast<std::int64_t>(header.GetTriggerTimeTicks());
    packet.context.ScramblerKind = header.GetScramblingType();
    // Room for every packet of the walk and the wrap index the worker adds:
    // pages that no result reaches stay untouched, and the list never moves.
    std::vector<std::uint32_t>& results = Results();
    results.reserve(findNext ? 2 : progressTotal_ + 1);

    // Patterns of header bits alone are matched over the record where it
    // lies; the others over the packet buffer (zeros after the record).
    PatternsByKind kinds(request_);
    std::vector<serialsearch::HeaderCompare> compares(request_.patternCount);
    std::uint32_t shaped = 0;   // bit j: pattern j reads the packet's shape
    for (std::uint32_t j = 0; j < request_.patternCount; ++j) {
        if (serialsearch::PatternUsesShape(request_.typeWords[j]))
            shaped |= 1u << j;
        else
            compares[j] = serialsearch::MakeHeaderCompare(request_, j);
    }

    // One packet; false once the pass ends (a match of find next, a
    // failure, the abort).
    auto visitOne = [&](std::uint32_t i) {
        // A pattern search reads its packets a group at a time; the kind
        // search and a group that cannot be read so, entry by entry.
        const bool grouped = request_.patternCount != 0 && groups.Holds(i);
        std::uint16_t kind = 0;
        if (grouped) {
            kind = groups.Kind(i);
        } else if (const _SerialTracePacketInfo* info = infos.Get(i, error_)) {
            kind = info->Kind;
        } else {
            failed_ = true;
            return false;
        }
        bool matched = false;
        if (request_.patternCount == 0) {
            matched = serialsearch::KindSelected(request_, ranges_, kind);
        } else if (std::uint32_t candidates = kinds.Get(kind); candidates != 0) {
            if (IsAborted())
                return false;
            // The record: in its group's bytes, else read alone into the
            // packet buffer; the buffer gets it too for a pattern that
            // decodes the packet.
            std::uint32_t length = 0;
            const std::uint8_t* record = grouped ? groups.Record(i, length) : nullptr;
            bool buffered = false, decoded = false;
            auto toBuffer = [&] {
                if (record && length <= packet.Size()) {
                    std::memcpy(packet.Bytes(), record, length);
                    packet.Took(length);
                } else if (!ReadPacket(cache_, i, packet, false, false)) {
                    return false;
                }
                packet.info.Kind = kind;
                record = packet.Bytes();
                length = packet.length;
                buffered = true;
                return true;
            };
            for (; candidates != 0 && !matched; candidates &= candidates - 1) {
                const std::uint32_t j = static_cast<std::uint32_t>(std::countr_zero(candidates));
                if (!record && !toBuffer())
                    return false;
                if (!(shaped >> j & 1u)) {
                    matched = serialsearch::HeaderCompareMatches(compares[j], record, length);
                    continue;
                }
                // The packet is decoded only for a compare that asks about its payload.
                if (!buffered && !toBuffer())
                    return false;
                if (!decoded) {
                    model->InitDecodeContext(packet.context, packet.Record());
                    decoded = true;
                }
                const serialsearch::PacketShape shape{packet.context.HeaderEndBit, packet.context.PayloadBits};
                matched = serialsearch::PatternMatches(request_, j, packet.Bytes(), packet.Size(), shape);
            }
        }
        if (matched)
            results.push_back(i);
        CountProgress();
        return !(matched && findNext);
    };
    const std::int64_t step = backward ? -1 : 1;
    // A run of packets of the group read, matched where they lie: from i in
    // the walk's direction up to `to`, the group's end or the next progress
    // report, stopping before a packet that a pattern decodes (visitOne
    // takes that one). The packets it went past, or -1 once the search
    // ends (a match of find next).
    std::vector<std::uint32_t> found(kRecordGroup);   // a run's matches in the walk's order
    auto run = [&](std::int64_t i, std::int64_t to) -> std::int64_t {
        const std::int64_t first = groups.First();
        const std::int64_t last = first + std::int64_t(groups.Size()) - 1;
        const std::int64_t end = backward ? std::max(to, first) : std::min(to, last);
        const std::uint64_t n = std::min<std::uint64_t>((backward ? i - end : end - i) + 1, PacketsUntilProgress());
        std::uint32_t* out = found.data();
        std::uint64_t went = n;
        bool ended = false;
        for (std::uint64_t k = 0; k < n; ++k, i += step) {
            const std::uint32_t index = static_cast<std::uint32_t>(i);
            std::uint32_t candidates = kinds.Get(groups.Kind(index));
            if (candidates == 0)
                continue;
            if (candidates & shaped) {
                went = k;
                break;
            }
            std::uint32_t length = 0;
            const std::uint8_t* record = groups.Record(index, length);
            bool matched = false;
            for (; candidates != 0 && !matched; candidates &= candidates - 1)
                matched = serialsearch::HeaderCompareMatches(compares[std::size_t(std::countr_zero(candidates))],
                                                             record, length);
            if (matched) {
                *out++ = index;
                if (findNext) {
                    went = k + 1;
                    ended = true;
                    break;
                }
            }
        }
        results.insert(results.end(), found.data(), out);
        if (went > 0)
            CountProgress(went);
        return ended ? -1 : std::int64_t(went);
    };
    // Visits [from, to] in the walk's direction; false once the search ends.
    auto visit = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t i = from; backward ? i >= to : i <= to;) {
            if (IsAborted())
                return false;
            if (request_.patternCount != 0 && groups.Holds(static_cast<std::uint32_t>(i))) {
                const std::int64_t went = run(i, to);
                if (went < 0)
                    return false;
                if (went > 0) {
                    i += step * went;
                    continue;
                }
            }
            if (!visitOne(static_cast<std::uint32_t>(i)))
                return false;
            i += step;
        }
        return true;
    };
    const bool going = visit(start, backward ? 0 : std::int64_t(count) - 1);
    if (going && request_.wrap && (!findNext || results.empty())) {
        SetWrapIndex(static_cast<std::uint32_t>(results.size()));
        if (backward) {
            if (start < std::int64_t(count) - 1)
                visit(std::int64_t(count) - 1, start + 1);
        } else if (start > 0) {
            visit(0, start - 1);
        }
    }
    PostEnd(message);
    return !failed_ && !IsAborted();
}

// ---- Compare ---------------------------------------------------------------------------

bool CSerialTraceSearch::Compare()
{
    constexpr std::uint32_t message = WM_TRACE_COMPARE_RESULT;
    if (!Begin()) {
        PostEnd(message);
        return false;
    }
    auto fail = [&](std::string text) {
        failed_ = true;
        error_ = std::move(text);
        PostEnd(message);
        return false;
    };
    if (other_ && !other_->IsValid())
        return fail(kOtherTraceFailedText);
    CSerialTraceCache& other = other_ ? other_->GetCache() : cache_;
    CModelDefinition* model = cache_.GetModelDefinition();
    // The second trace's size is known once its header came.
    while (other.GetHeader().GetLinkWidth() == 0 && !other.IsComplete()) {
        if (IsAborted()) {
            PostEnd(message);
            return false;
        }
        if (other.IsFailed() || other.IsStopRequested())
            return fail(other.GetErrorText().empty() ? std::string(kOtherTraceFailedText) : other.GetErrorText());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const CSerialTraceFileHeader header = cache_.GetHeader();
    const CSerialTraceFileHeader otherHeader = other.GetHeader();
    // This trace's packet view columns, by packet type.
    std::vector<CTraceColumnSet> columns(serialfile::kPacketTypeCount);
    cache_.Lock();
    for (std::uint32_t t = 0; t < serialfile::kPacketTypeCount; ++t)
        if (const CTraceColumnSet* set = cache_.GetPacketFields(kPacketViewType, t))
            columns[t] = *set;
    cache_.Unlock();

    const std::int64_t count = header.GetPacketCount();
    const std::int64_t otherCount = otherHeader.GetPacketCount();
    // Indexes i of this trace whose counterpart i + offset is in the other.
    const std::int64_t lo = std::max<std::int64_t>(0, -offset_);
    const std::int64_t hi = std::min<std::int64_t>(count - 1, otherCount - 1 - offset_);
    if (lo > hi) {
        PostEnd(message);
        return true;
    }
    const bool backward = request_.backward;
    const std::int64_t start = std::int64_t(request_.start) - header.GetFirstSavedPacket();
    const std::int64_t from =
        backward ? std::min(start <= 0 ? std::int64_t(0) : start - 1, hi) : std::max(start + 1, lo);
    const std::int64_t firstPass = backward ? std::max<std::int64_t>(from - lo + 1, 0)
                                            : std::max<std::int64_t>(hi - from + 1, 0);
    progressTotal_ = static_cast<std::uint64_t>(request_.wrap ? hi - lo + 1 : firstPass);

    const std::size_t bufferBytes = serialfile::kMaxPacketRecord + 16;
    PacketBuffer mine(bufferBytes), theirs(bufferBytes), minePrevious(bufferBytes), theirsPrevious(bufferBytes);
    auto setUp = [](PacketBuffer& b, const CSerialTraceFileHeader& h) {
        b.context.LinkWidth = static_cast<std::uint8_t>(h.GetLinkWidth());
        b.context.TimeZero = static_cast<std::int64_t>(h.GetTriggerTimeTicks());
        b.context.ScramblerKind = h.GetScramblingType();
    };
    setUp(mine, header);
    setUp(theirs, otherHeader);
    std::string a;
    std::string b;

    // The text of one column for one packet of one trace.
    auto text = [&](std::string& out, const CTraceField& column, CFieldDefinition& definition, PacketBuffer& packet,
                    const CSerialTraceFileHeader& h, std::int64_t index, const CAddrMnemonicArray& mnemonics,
                    PacketBuffer* previous) {
        const std::uint32_t decode = h.GetDecodeFlags();
        const int bitRule = (column.GetFlags() & CTraceField::kFlagDecode) ? int(decode & kModeDecode) : 0;
        const int first = index == 0 ? int(kModePlaceholder) : 0;
        const std::string& name = definition.GetName();
        const bool own = (definition.GetFlags() & kOwnTextColumn) != 0;
        out.clear();
        if (own && name == "  Dir  ") {
            out = (packet.info.Kind & serialkind::kDirectionBit) ? "1" : "0";
        } else if (own && serialcolumns::FormatOwnValue(out, definition, packet.info.IdleTime, packet.context, decode,
                                                        (column.GetFlags() & CTraceField::kFlagDecode) != 0, index == 0,
                                                        h.GetSamplingPeriod(), &mnemonics)) {
        } else {
            const SampleWords related = previous && index > 0 ? previous->Record() : SampleWords{};
            definition.FormatValue(out, packet.Record(), int(decode & 0x22) | bitRule | first, h.GetSamplingPeriod(),
                                   &mnemonics, &packet.context, related);
        }
    };
    // One pair; false once the pass ends (a difference, a failure, the abort).
    auto compareOne = [&](std::int64_t i) {
        const std::int64_t j = i + offset_;
        if (!ReadPacket(cache_, static_cast<std::uint32_t>(i), mine, false) ||
            !ReadPacket(other, static_cast<std::uint32_t>(j), theirs, true))
            return false;
        model->InitDecodeContext(mine.context, mine.Record());
        model->InitDecodeContext(theirs.context, theirs.Record());
        bool differs = serialkind::KindClass(mine.info.Kind) != serialkind::KindClass(theirs.info.Kind);
        const int type = model->ClassifyPacket(1, 0, 1, mine.Record(), int(mine.context.PacketLength), nullptr);
        const std::vector<CTraceField*> set =
            type >= 0 && type < int(columns.size()) ? columns[std::size_t(type)].GetColumns() : std::vector<CTraceField*>{};
        bool previousRead = false;
        for (std::size_t c = 0; c < set.size() && !differs; ++c) {
            CFieldDefinition* definition = set[c]->GetDefinition();
            if (!definition)
                continue;
            const std::string& name = definition->GetName();
            if ((definition->GetFlags() & kOwnTextColumn) && name == "Packet")
                continue;
            const bool relative = name == "RelTime";
            if (relative && !previousRead) {
                if ((i > 0 && !ReadPacket(cache_, static_cast<std::uint32_t>(i - 1), minePrevious, false)) ||
                    (j > 0 && !ReadPacket(other, static_cast<std::uint32_t>(j - 1), theirsPrevious, true)))
                    return false;
                previousRead = true;
            }
            text(a, *set[c], *definition, mine, header, i, mnemonics_, relative ? &minePrevious : nullptr);
            text(b, *set[c], *definition, theirs, otherHeader, j, otherMnemonics_,
                 relative ? &theirsPrevious : nullptr);
            if (definition->GetFlags() & kPayloadColumn) {
                if (serialcompare::PayloadsDiffer(*model, mine.context, mine.Record(), &mnemonics_, theirs.context,
                                                  theirs.Record(), &otherMnemonics_))
                    a.clear();
            }
            differs = a != b;
        }
        if (differs)
            Results().push_back(static_cast<std::uint32_t>(i));
        CountProgress();
        return !differs;
    };
    // Compares [first, last] in the walk's direction; false once the compare ends.
    auto visit = [&](std::int64_t first, std::int64_t last) {
        const std::int64_t step = backward ? -1 : 1;
        for (std::int64_t i = first; backward ? i >= last : i <= last; i += step)
            if (IsAborted() || !compareOne(i))
                return false;
        return true;
    };
    const bool going = firstPass == 0 || visit(from, backward ? lo : hi);
    if (going && request_.wrap && Results().empty()) {
        SetWrapIndex(0);
        if (backward) {
            const std::int64_t stop = std::max(from + 1, lo);
            if (stop <= hi)
                visit(hi, stop);
        } else {
            const std::int64_t stop = std::min(from - 1, hi);
            if (stop >= lo)
                visit(lo, stop);
        }
    }
    PostEnd(message);
    return !failed_ && !IsAborted();
}
