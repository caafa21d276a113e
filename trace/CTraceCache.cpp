/*
 * Fills a trace from the instrument's replies or from an existing file, and serves its samples,
 * tables, header and columns to the readers. In a download the header reply attaches the cache
 * file to reader_ and sends the requests for the tables and the first blocks; after that each
 * block taken leads to the request for the next. A file opened from disk can be read at once, and
 * RunScan checks its tables afterwards. The file, header and tables in reader_ are guarded by
 * fileLock_, columns, bookmarks and run information by viewLock_; code that needs both takes
 * fileLock_ first, and keeping that order avoids a deadlock.
 */
#include "trace/CTraceCache.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "model/TimeTag.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "trace/TraceCacheFiles.h"
#include "trace/TraceMessages.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kBadTraceHeaderText = "The instrument's trace header is invalid";
constexpr const char* kHeaderTwiceText = "The instrument sent a second trace header";
constexpr const char* kNoHeaderText = "The instrument sent trace data before the trace header";
constexpr const char* kTableLengthText = "The instrument sent a trace table of a wrong length";
constexpr const char* kTableOrderText = "The instrument sent a trace table out of order";
constexpr const char* kTableTwiceText = "The instrument sent a trace table twice";
constexpr const char* kTableRefusedText = "The instrument sent a trace table the trace does not have";
constexpr const char* kBlockRefusedText = "The instrument sent samples that were not asked for";
constexpr const char* kBlockLengthText = "The instrument sent a sample block of a wrong length";

// Up to four bytes at a byte offset of a sample, little-endian (bytes past
// the sample read as zero).
std::uint32_t CacheSampleWord(const std::uint8_t* sample, std::uint32_t width, std::uint32_t byte)
{
    std::uint32_t value = 0;
    // With width 16 and byte 14 only two bytes are read, and bits 16 to 31 stay zero.
    for (std::uint32_t i = 0; i < 4 && byte + i < width; ++i)
        value |= static_cast<std::uint32_t>(sample[byte + i]) << (8 * i);
    return value;
}

// n and the entries of a table reply, once the length is exactly 4 + 8n.
bool CacheTableReply(const CMessage& message, std::uint32_t& n, const std::uint8_t*& entries)
{
    const std::uint8_t* payload = message.GetPayload();
    const std::uint64_t length = message.GetPayloadLength();
    if (!payload || length < 4)
        return false;
    n = tracefile::LoadU32(payload);
    // Computed in 64 bits: with n = 0x20000000 a 32-bit product would wrap to 0, and a bare 4-byte
    // reply would pass as a table of that size.
    if (length != 4 + 8ull * n)
        return false;
    entries = payload + 4;
    return true;
}

} // namespace

CTraceCache::CTraceCache() : CTraceCacheWorker("qb-trace-cache") {}

// The worker thread uses members of this class, which are gone by the time a base destructor runs,
// so it has to end here.
CTraceCache::~CTraceCache()
{
    Shutdown();
}

// Returns false so that a failed check can store its text and leave in one statement.
bool CTraceCache::Refuse(std::string text)
{
    SetErrorText(std::move(text));
    return false;
}

// Decides whether the two split tables exist; requests, refusals and the readiness test all depend
// on it.
bool CTraceCache::IsPcix() const
{
    return reader_.GetHeader().GetBusType() == tracefile::kTraceBusPcix;
}

// ---- Taking a trace --------------------------------------------------------------

bool CTraceCache::CreateTemporaryCache()
{
    return BeginDownload(tracefiles::kAnalyzerCachePrefix, tracefile::kHeaderSize);
}

bool CTraceCache::OpenFile(const std::string& path)
{
    if (!BeginLoad())
        return false;
    // The failing branches only leave this false, so FailLoad and the notifications run after both
    // locks have been released.
    bool ok = false;
    if (path.empty()) {
        SetErrorText(tracefile::kFileNameEmptyText);
    } else if (!plat::PathExists(path)) {
        SetErrorText(plat::Format(tracefile::kFileMissingFormat, path.c_str()));
    } else {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        std::lock_guard<std::recursive_mutex> view(viewLock_);
        if (!reader_.Open(path)) {
            SetErrorText(reader_.GetErrorText());
        } else if (!reader_.GetModel()) {
            reader_.Close();
        } else {
            model_ = reader_.GetModel();
            // Makes IsSampleAvailable answer true from now on, although the trace does not count
            // as complete until RunScan has checked the tables.
            samplesInFile_ = true;
            path_ = path;
            SetTemporary(false);
            const CTraceFileHeader& h = reader_.GetHeader();
            // The cast makes the whole sum 64 bits wide, so five large counts cannot wrap. With 10
            // header data and 5 idle entries the progress starts at 1 of 16.
            const std::uint64_t entries = std::uint64_t(h.GetHeaderDataCount()) + h.GetIdleFilterCount() +
                                          h.GetWaitFilterCount() + h.GetSplitRespFilterCount() +
                                          h.GetSplitComplFilterCount();
            SetProgress(1, entries + 1);   // the header, then the entries the worker checks
            ok = true;
        }
    }
    if (!ok)
        return FailLoad(1);
    UpdateProgress();
    // Posted before the scan is signalled, so the view hears of the trace before the worker can
    // report it as loaded.
    PostViewMessage(WM_TRACE_READY);
    SignalScan();
    return true;
}

// Moves a complete trace from its present file to one that holds the same records at the same
// places. Each refusal before MoveTo leaves the trace untouched.
bool CTraceCache::AdoptSavedFile(const std::string& path)
{
    if (path.empty() || !IsComplete() || HasSaveJob() || HasSearchJob())
        return false;
    // A job that runs holds the main lock: the trace then stays where it is.
    std::unique_lock<std::mutex> main(mainLock_, std::try_to_lock);
    // Waiting for the lock would hold up the caller until the job ends.
    if (!main.owns_lock())
        return false;
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    if (!reader_.IsOpen())
        return false;
    // A second reader looks at the new file, so that a file that does not match never disturbs the
    // open trace. It is closed again before MoveTo goes to the same path.
    CTraceFileReader saved;
    if (!saved.Open(path))
        return false;
    // The sample area and the tables must lie where this trace has them.
    const CTraceFileHeader& now = reader_.GetHeader();
    const CTraceFileHeader& there = saved.GetHeader();
    // The header and tables in memory are kept, so their offsets must also be right in the new
    // file. A save of only part of the samples has another first or last saved line and is refused
    // here.
    if (there.GetBusType() != now.GetBusType() || there.GetSampleWidth() != now.GetSampleWidth() ||
        there.GetFirstSavedLine() != now.GetFirstSavedLine() || there.GetLastSavedLine() != now.GetLastSavedLine() ||
        there.GetTailOffset() != now.GetTailOffset() || there.GetHeaderDataOffset() != now.GetHeaderDataOffset() ||
        there.GetHeaderDataCount() != now.GetHeaderDataCount())
        return false;
    saved.Close();
    // What the user changed meanwhile stays: the header image and the tail in memory.
    if (!reader_.MoveTo(path))
        return false;
    // The old file is dropped only after MoveTo has succeeded; a failed move leaves the trace
    // where it was.
    const std::string cachePath = path_;
    RemoveTemporaryFile(cachePath);
    path_ = path;
    samplesInFile_ = true;
    SetTemporary(false);
    return true;
}

bool CTraceCache::RunScan()
{
    // A downloaded trace had its tables checked as the replies came in, so only an opened file
    // needs the scan.
    if (!samplesInFile_ || IsComplete())
        return true;
    std::string error;
    const bool ok = reader_.CheckTables(error, [this](std::uint64_t done, std::uint64_t total) {
        // False from this callback breaks off the check when the worker has to stop.
        if (IsStopRequested())
            return false;
        // The extra 1 on both sides is the header that OpenFile already counted: with 15 entries
        // the last step gives 16 of 16.
        SetProgress(done + 1, total + 1);
        UpdateProgress();
        return true;
    });
    if (!ok) {
        SetErrorText(error);
        return false;
    }
    // Brings the progress to its end even for a file without table entries.
    SetProgress(GetProgressTotal(), GetProgressTotal());
    UpdateProgress();
    // Set before the message goes out, so a receiver that asks IsComplete gets true.
    SetComplete();
    PostTraceMessage(WM_TRACE_LOADED);
    return true;
}

// ---- Replies ------------------------------------------------------------------------

bool CTraceCache::HandleReply(CMessage& message)
{
    // Any text found after a false result then belongs to this reply and not to an earlier one.
    ClearErrorText();
    // The cache file sits in cacheFile_ until the header reply moves it into reader_, so during a
    // download one of the two is there.
    if (!cacheFile_ && !reader_.IsOpen())
        return true;   // no download: the reply is only dropped
    bool ok = true;
    switch (message.GetCommand()) {
    case HOST_CMD_TRACE_301: ok = OnTraceHeader(message); break;
    case HOST_CMD_TRACE_302: ok = OnHeaderDataList(message); break;
    case HOST_CMD_TRACE_303: ok = OnFilter(message, kIdle); break;
    case HOST_CMD_TRACE_304: ok = OnFilter(message, kWait); break;
    case HOST_CMD_TRACE_309: ok = OnFilter(message, kSplitCompl); break;
    case HOST_CMD_TRACE_310: ok = OnFilter(message, kSplitResp); break;
    case HOST_CMD_TRACE_305: ok = OnSampleBlock(message); break;
    default: break;
    }
    // Tables and blocks may come in any order, so each accepted reply can be the one that makes
    // the trace ready to show. The header is written through the callback because its table counts
    // are filled in only as the replies arrive.
    return ok && ShowWhenReady(IsReadyToShow(), [this] { return WriteHeader(); });
}

bool CTraceCache::WriteHeader()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    CTraceFileHeader& header = reader_.GetHeader();
    if (!header.Write(reader_.GetFile())) {
        SetErrorText(header.GetErrorText());
        return false;
    }
    // The header was written straight to the file, so pages read earlier may hold its old bytes.
    if (CTracePageCache* pages = reader_.GetPages())
        pages->Invalidate();
    return true;
}

bool CTraceCache::OnTraceHeader(CMessage& message)
{
    // One header per download: an open reader, existing blocks or a complete trace shows that it
    // has been taken.
    if (samplesInFile_ || reader_.IsOpen() || blocks_ || IsComplete())
        return Refuse(kHeaderTwiceText);
    const std::uint8_t* payload = message.GetPayload();
    // A null payload is passed on with length 0.
    const TraceHeaderReply_T record = TraceHeaderReply_T::FromBytes(payload, payload ? message.GetPayloadLength() : 0);
    const std::optional<int> bus = tracefile::ModelBusType(record.busType);
    if (!bus)
        return false;
    if (record.sampleWidth != tracefile::kSampleWidth)
        return Refuse(kBadTraceHeaderText);
    // A trigger outside the trace would leave the first block unasked and the
    // download waiting for ever.
    if (record.samplingTriggered && record.traceLength != 0 && record.triggerPosition >= record.traceLength)
        return Refuse(kBadTraceHeaderText);
    CModelDefinition* model = model::GetModelDefinition(*bus);
    if (!model)
        return false;
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        std::lock_guard<std::recursive_mutex> view(viewLock_);
        CTraceFileHeader& header = reader_.GetHeader();
        header.Init(&record);
        model_ = model;
        CTraceTail& tail = reader_.GetTail();
        // The default columns depend on both the model and the sampling mode, which are known only
        // from this reply.
        tail.primary.ResetToDefaults(model, CTraceColumnSet::kPrimaryTable, static_cast<int>(record.samplingMode));
        tail.secondary.ResetToDefaults(model, CTraceColumnSet::kSecondaryTable,
                                       static_cast<int>(record.samplingMode));
        // The file changes owner here: cacheFile_ is empty afterwards, and reader_ being open is
        // what marks the running download.
        reader_.Attach(std::move(cacheFile_), model);
        if (!header.Write(reader_.GetFile()))
            return Refuse(header.GetErrorText());
    }
    // An empty trace is finished without a table or block request. Leaving here also keeps
    // traceLength - 1 below from wrapping.
    if (record.traceLength == 0) {
        SetComplete();
        PostTraceMessage(WM_TRACE_EMPTY);
        return true;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        // Table and block replies are refused as coming before the header while this is null, so
        // it is made before anything is asked for.
        blocks_ = std::make_unique<CTraceCachedInfo>(record.traceLength);
    }
    const auto busType = static_cast<std::uint8_t>(record.busType);
    // Only tables the trace can have are requested. These conditions must agree with IsTableKnown:
    // a table neither asked for nor counted as known would keep IsReadyToShow false for good.
    bool sent = SendDeviceMessage(HOST_CMD_TRACE_302, busType);
    if (sent && !record.idleSkipped)
        sent = SendDeviceMessage(HOST_CMD_TRACE_303, busType);
    if (sent && !record.waitStatesSkipped)
        sent = SendDeviceMessage(HOST_CMD_TRACE_304, busType);
    if (sent && record.busType == tracefile::kTraceBusPcix)
        sent = SendDeviceMessage(HOST_CMD_TRACE_310, busType) && SendDeviceMessage(HOST_CMD_TRACE_309, busType);
    if (!sent)
        return Refuse(kSendFailedText);

    // The download begins where the user is likely to look: at the trigger, or else at the end. An
    // untriggered trace of 1000 samples starts with the block that holds sample 999.
    const std::uint32_t start = record.samplingTriggered ? record.triggerPosition : record.traceLength - 1;
    const std::int64_t firstBlock = CTraceCachedInfo::BlockOf(start);
    std::uint32_t first = 0, last = 0;
    if (blocks_->GetBlockRange(firstBlock, first, last)) {
        // Marked before the search for more blocks, which would otherwise offer this one again.
        // OnSampleBlock also refuses a block that is not marked.
        blocks_->MarkRequested(firstBlock);
        std::vector<std::array<std::uint32_t, 2>> more;
        // Together with the first block at most kBlocksInFlight requests are open; a short trace
        // runs out of blocks earlier. Each reply then asks for one further block, which keeps the
        // number up.
        for (int i = 1; i < kBlocksInFlight; ++i) {
            std::uint32_t f = 0, l = 0;
            if (!blocks_->GetNextMissingBlock(f, l))
                break;
            blocks_->MarkRequested(CTraceCachedInfo::BlockOf(f));
            more.push_back({f, l});
        }
        std::uint8_t range[8];
        // The request names the first and the last sample, both inclusive.
        tracefile::StoreU32(range, first);
        tracefile::StoreU32(range + 4, last);
        const std::uint8_t replyBus = message.GetBusType();
        if (!SendDeviceMessage(HOST_CMD_TRACE_305, replyBus, sizeof range, range))
            return Refuse(kSendFailedText);
        for (const auto& r : more) {
            tracefile::StoreU32(range, r[0]);
            tracefile::StoreU32(range + 4, r[1]);
            if (!SendDeviceMessage(HOST_CMD_TRACE_305, replyBus, sizeof range, range))
                return Refuse(kSendFailedText);
        }
    }
    // The header counts as done, and the sample records are added to what is still to come. A
    // record is the sample plus 8 bytes for its time; the cast keeps the product in 64 bits.
    AddProgress(tracefile::kHeaderSize, std::uint64_t(record.sampleWidth + 8) * record.traceLength);
    UpdateProgress();
    return true;
}

bool CTraceCache::OnHeaderDataList(CMessage& message)
{
    // A complete trace has had its header too, even with blocks_ null, as after an empty one.
    if (!blocks_ && !IsComplete())
        return Refuse(kNoHeaderText);
    if (received_[kHeaderData])
        return Refuse(kTableTwiceText);
    std::uint32_t n = 0;
    const std::uint8_t* entries = nullptr;
    if (!CacheTableReply(message, n, entries))
        return Refuse(kTableLengthText);
    const std::uint32_t traceLength = reader_.GetHeader().GetTraceLength();
    // The reply gives only a start and a value for each entry, while the file also stores how many
    // samples it covers. That count is the distance to the next start: with 100 samples and starts
    // 0, 40 and 90 the counts are 40, 50 and 10.
    std::vector<std::uint8_t> table(std::size_t(n) * HeaderDataReply_T::kSize);
    for (std::uint32_t i = 0; i < n; ++i) {
        HeaderDataReply_T e;
        e.first = tracefile::LoadU32(entries + 8 * i);
        e.value = tracefile::LoadU32(entries + 8 * i + 4);
        // Together with the strictly rising starts this makes each count at least 1 and keeps the
        // subtractions from wrapping.
        if (e.first >= traceLength)
            return Refuse(kTableOrderText);
        if (i + 1 < n) {
            const std::uint32_t next = tracefile::LoadU32(entries + 8 * (i + 1));
            if (next <= e.first)
                return Refuse(kTableOrderText);
            e.count = next - e.first;
        } else {
            e.count = traceLength - e.first;
        }
        e.ToBytes(table.data() + std::size_t(i) * HeaderDataReply_T::kSize);
    }
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        // The count and the bytes change under one lock, because the offsets of the later tables
        // are worked out from this count.
        reader_.GetHeader().SetHeaderDataCount(n);
        pendingTables_[kHeaderData] = std::move(table);
        received_[kHeaderData] = true;
    }
    // The size of a table is not known before it arrives, so it is added to the total and to the
    // part done at once.
    AddProgress(8ull * n, 8ull * n);
    return FlushTables();
}

bool CTraceCache::OnFilter(CMessage& message, Table table)
{
    if (!blocks_ && !IsComplete())
        return Refuse(kNoHeaderText);
    const CTraceFileHeader& header = reader_.GetHeader();
    // FlushTables treats such a table as settled without waiting for it and may have written later
    // ones already; taking entries now would shift their places.
    if ((table == kIdle && header.GetIdleSkipped()) || (table == kWait && header.GetWaitStatesSkipped()) ||
        ((table == kSplitResp || table == kSplitCompl) && !IsPcix()))
        return Refuse(kTableRefusedText);
    if (received_[table])
        return Refuse(kTableTwiceText);
    std::uint32_t n = 0;
    const std::uint8_t* entries = nullptr;
    if (!CacheTableReply(message, n, entries))
        return Refuse(kTableLengthText);
    // Starts must rise strictly, so equal neighbours are refused too. A table of none or one entry
    // passes without a comparison.
    for (std::uint32_t i = 1; i < n; ++i)
        if (tracefile::LoadU32(entries + 8 * i) <= tracefile::LoadU32(entries + 8 * (i - 1)))
            return Refuse(kTableOrderText);
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        CTraceFileHeader& h = reader_.GetHeader();
        switch (table) {
        case kIdle: h.SetIdleFilterCount(n); break;
        case kWait: h.SetWaitFilterCount(n); break;
        case kSplitResp: h.SetSplitRespFilterCount(n); break;
        case kSplitCompl: h.SetSplitComplFilterCount(n); break;
        default: break;
        }
        // Filter entries go into the file just as they came, 8 bytes each, unlike the header data.
        pendingTables_[table].assign(entries, entries + 8ull * n);
        received_[table] = true;
    }
    AddProgress(8ull * n, 8ull * n);
    return FlushTables();
}

// Known means that the table has arrived or is certain not to come. Header data is never left out,
// so for it only arrival counts.
bool CTraceCache::IsTableKnown(Table table) const
{
    if (received_[table])
        return true;
    const CTraceFileHeader& header = reader_.GetHeader();
    switch (table) {
    case kIdle: return header.GetIdleSkipped() != 0;
    case kWait: return header.GetWaitStatesSkipped() != 0;
    case kSplitResp:
    case kSplitCompl: return !IsPcix();
    default: return false;
    }
}

bool CTraceCache::FlushTables()
{
    // A table's place depends on the counts of the tables before it in the
    // file: it is written once all of those are known.
    static constexpr Table kFileOrder[] = {kHeaderData, kIdle, kWait, kSplitResp, kSplitCompl};
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    const CTraceFileHeader& header = reader_.GetHeader();
    bool all = true;
    for (Table t : kFileOrder) {
        if (written_[t])
            continue;
        // Stops at the first gap. If the idle filter comes before the header data, its bytes wait
        // in pendingTables_, and the call made for the header data writes both.
        if (!IsTableKnown(t)) {
            all = false;
            break;
        }
        std::vector<std::uint8_t>& bytes = pendingTables_[t];
        // An empty or absent table has nothing to write but is still marked as written, which
        // IsReadyToShow asks of all tables.
        if (!bytes.empty()) {
            std::uint64_t offset = 0;
            switch (t) {
            case kHeaderData: offset = header.GetHeaderDataOffset(); break;
            case kIdle: offset = header.GetIdleFilterOffset(); break;
            case kWait: offset = header.GetWaitFilterOffset(); break;
            case kSplitResp: offset = header.GetSplitRespFilterOffset(); break;
            case kSplitCompl: offset = header.GetSplitComplFilterOffset(); break;
            default: break;
            }
            CTracePageCache* pages = reader_.GetPages();
            if (!pages || !pages->Write(offset, bytes.data(), bytes.size()))
                return Refuse(pages ? pages->GetErrorText() : std::string());
        }
        bytes.clear();
        // Asks for the memory back, since clear alone keeps the capacity.
        bytes.shrink_to_fit();
        written_[t] = true;
    }
    // Left until the last table is in place, because only then are all counts and offsets final.
    if (all)
        reader_.RebuildTables();
    return true;
}

// The trace can be shown long before it is complete: settled tables and a single cached block are
// enough.
bool CTraceCache::IsReadyToShow() const
{
    for (int t = 0; t < kTableCount; ++t)
        if (!IsTableKnown(static_cast<Table>(t)) || !written_[t])
            return false;
    return cachedBlocks_.load() > 0;
}

bool CTraceCache::OnSampleBlock(CMessage& message)
{
    // Held to the end, since WriteSamples takes no lock of its own.
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    if (!blocks_)
        return Refuse(IsComplete() ? kBlockRefusedText : kNoHeaderText);
    const std::uint8_t* payload = message.GetPayload();
    const std::uint64_t length = message.GetPayloadLength();
    // The reply opens with 16 bytes: the block's time stamp in 8, then the first and last sample
    // number in 4 each. The samples follow.
    if (!payload || length < 16)
        return Refuse(kBlockLengthText);
    const std::uint64_t stamp = tracefile::LoadU64(payload);
    const std::uint32_t first = tracefile::LoadU32(payload + 8);
    const std::uint32_t last = tracefile::LoadU32(payload + 12);
    // Only the whole range of a block that waits for its reply is taken.
    const std::int64_t block = CTraceCachedInfo::BlockOf(first);
    std::uint32_t blockFirst = 0, blockLast = 0;
    // The IsCached test turns away a repeated reply, which would otherwise be written and counted
    // a second time.
    if (first > last || !blocks_->GetCutBlockRange(block, blockFirst, blockLast) || first != blockFirst ||
        last != blockLast || !blocks_->IsRequested(block) || blocks_->IsCached(block))
        return Refuse(kBlockRefusedText);
    const std::uint32_t width = reader_.GetHeader().GetSampleWidth();
    // Samples 0 to 255 with a width of 16 need a payload of 16 + 256 * 16 = 4112 bytes, no more
    // and no less.
    const std::uint64_t count = std::uint64_t(last) - first + 1;
    if (length != 16 + count * width)
        return Refuse(kBlockLengthText);
    if (!WriteSamples(payload + 16, first, last, stamp))
        return false;
    const std::uint8_t replyBus = message.GetBusType();
    // The callback sends the request for a further block. Refuse runs only if sending fails, and
    // then supplies both the error text and the false result.
    return OnBlockCached(block, count * (width + 8), [this, replyBus](std::uint32_t next, std::uint32_t nextLast) {
        std::uint8_t range[8];
        tracefile::StoreU32(range, next);
        tracefile::StoreU32(range + 4, nextLast);
        return SendDeviceMessage(HOST_CMD_TRACE_305, replyBus, sizeof range, range) || Refuse(kSendFailedText);
    });
}

// Turns the instrument's samples into file records: each sample is copied, flagged if it lies in
// an overflow range and followed by its absolute time in 8 bytes. The caller holds fileLock_ and
// has checked the length.
bool CTraceCache::WriteSamples(const std::uint8_t* samples, std::uint32_t first, std::uint32_t last,
                               std::uint64_t blockStamp)
{
    if (!model_)
        return false;
    const CTraceFileHeader& header = reader_.GetHeader();
    const std::uint32_t width = header.GetSampleWidth();
    // Both values serve as bit numbers within the sample, split into byte and shift: 20 means byte
    // 2, shift 4. A negative value means that the model has no such bits.
    const int tb = model_.load()->GetStatusBytePosition();
    const int ob = model_.load()->GetStatusByteMask();
    const std::int32_t before = header.GetOverflowBefore();
    const std::int32_t after = header.GetOverflowAfter();
    const std::uint32_t period = header.GetClockPeriod();
    const std::uint64_t recordSize = std::uint64_t(width) + 8;
    std::vector<std::uint8_t> records((std::uint64_t(last) - first + 1) * recordSize);
    std::uint64_t t = blockStamp;
    std::uint8_t* out = records.data();
    // The counter is 64 bits wide so that the loop also ends when last is the highest 32-bit
    // number.
    for (std::uint64_t u = first; u <= last; ++u, samples += width, out += recordSize) {
        std::memcpy(out, samples, width);
        // Tags are steps from the sample before, and sample 0 has none before it. With a stamp of
        // 1000 and decoded steps 5 and 7, a later block gets the times 1005 and 1012, while a
        // block starting at sample 0 gets 1000 and 1007.
        if (u != 0 && tb >= 0) {
            const std::uint32_t word = CacheSampleWord(samples, width, static_cast<std::uint32_t>(tb) / 8) >> (tb % 8);
            t += DecodeTimeTag(static_cast<std::uint16_t>(word), period);
        }
        // A negative limit means no overflow on that side. With before = 10 and after = 500,
        // samples 0 to 10 and all from 500 on are flagged. The flag is set in the copy, so the
        // message stays as received.
        if (ob >= 0 && static_cast<std::uint32_t>(ob) / 8 < width &&
            ((before >= 0 && u <= static_cast<std::uint64_t>(before)) ||
             (after >= 0 && u >= static_cast<std::uint64_t>(after))))
            out[ob / 8] |= static_cast<std::uint8_t>(1u << (ob % 8));
        tracefile::StoreU64(out + width, t);
        // Leaving here writes nothing, because the block goes to the file in one piece after the
        // loop.
        if (IsStopRequested())
            return false;
    }
    CTracePageCache* pages = reader_.GetPages();
    if (!pages || !pages->Write(header.GetRecordOffset(first), records.data(), records.size()))
        return Refuse(pages ? pages->GetErrorText() : std::string());
    return true;
}

// ---- Reading --------------------------------------------------------------------------

bool CTraceCache::IsSampleAvailable(std::uint32_t index)
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    // True for any index, even one past the end, which is why ReadSample tests the range itself.
    // That method calls this one with fileLock_ already held, which the recursive mutex allows.
    if (IsComplete() || samplesInFile_)
        return true;
    return blocks_ && blocks_->IsCached(CTraceCachedInfo::BlockOf(index));
}

bool CTraceCache::ReadSample(std::uint32_t index, void* buffer)
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    if (!reader_.IsOpen())
        return false;
    if (IsSampleAvailable(index))
        return index < reader_.GetHeader().GetSampleCount() && reader_.ReadRecord(index, buffer);
    // Records which block a reader is waiting for; an index past the end of the trace leaves no
    // mark.
    if (blocks_ && index < blocks_->GetSampleCount())
        blocks_->SetWanted(CTraceCachedInfo::BlockOf(index));
    return false;
}

CModelDefinition* CTraceCache::GetModelDefinition() const
{
    return model_;
}

CTraceInfo CTraceCache::GetTraceInfo()
{
    CTraceInfo info;
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    if (!reader_.IsOpen())
        return info;
    const CTraceFileHeader& h = reader_.GetHeader();
    const std::uint32_t first = h.GetFirstSavedLine();
    info.words = {h.GetMainVersion(),
                  h.GetSubVersion(),
                  h.GetBusType(),
                  h.GetSampleWidth(),
                  h.GetSampleCount(),
                  first,
                  h.GetTriggerPosition() - first,
                  h.GetClockPeriod(),
                  h.GetSamplingMode(),
                  h.GetSamplingTriggered(),
                  h.GetWaitStatesSkipped(),
                  h.GetIdleSkipped(),
                  h.GetTargetRetrySkipped(),
                  h.GetParityErrorSkipped(),
                  h.GetCheckerErrorSkipped(),
                  h.GetDecodeFlags(),
                  h.GetZoomFactor(),
                  h.GetViewPosition() - first,
                  h.GetViewType()};
    return info;
}

CTracePageCache::Stats CTraceCache::GetPageStats()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    CTracePageCache* pages = reader_.GetPages();
    return pages ? pages->GetStats() : CTracePageCache::Stats{};
}

// A copy lets the caller read many fields without holding the lock while the download goes on.
CTraceFileHeader CTraceCache::GetHeaderCopy()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    return reader_.GetHeader();
}

// The lock covers only the lookup; the file stays the property of reader_ and the pointer must not
// be kept past its closing.
CTraceFile* CTraceCache::GetFile()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    return reader_.IsOpen() ? reader_.GetFile() : nullptr;
}

bool CTraceCache::CopyFields(CTraceColumnSet& primary, CTraceColumnSet& secondary)
{
    // Holding both locks over the two copies gives the caller a matching pair, even if a template
    // is being loaded meanwhile.
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    if (!reader_.IsOpen())
        return false;
    primary = reader_.GetTail().primary;
    secondary = reader_.GetTail().secondary;
    return true;
}

void CTraceCache::InvalidatePages()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    if (CTracePageCache* pages = reader_.GetPages())
        pages->Invalidate();
}

std::string CTraceCache::GetPath()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    // Returned by value, because AdoptSavedFile can change the path once the lock is gone.
    return path_;
}

CHeaderDataTable CTraceCache::GetHeaderDataList()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    return reader_.GetHeaderDataList();
}

CFilterTable CTraceCache::GetIdleFilter()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    return reader_.GetIdleFilter();
}

CFilterTable CTraceCache::GetWaitFilter()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    return reader_.GetWaitFilter();
}

CFilterTable CTraceCache::GetSplitRespFilter()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    return reader_.GetSplitRespFilter();
}

CFilterTable CTraceCache::GetSplitComplFilter()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    return reader_.GetSplitComplFilter();
}

// ---- Columns ------------------------------------------------------------------------

CTraceColumnSet* CTraceCache::GetFields(int set)
{
    // Takes no lock: ClearFields and InsertField call it with viewLock_ held. A number other than
    // 0 or 1 gives null, which they treat as nothing to do.
    CTraceTail& tail = reader_.GetTail();
    return set == 0 ? &tail.primary : set == 1 ? &tail.secondary : nullptr;
}

void CTraceCache::ClearFields(int set)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    if (CTraceColumnSet* columns = GetFields(set))
        columns->Clear();
}

bool CTraceCache::InsertField(std::uint32_t index, CTraceField* column, int set)
{
    // Owned before anything can fail, so an unknown set frees the column as well.
    std::unique_ptr<CTraceField> owned(column);
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    CTraceColumnSet* columns = GetFields(set);
    return columns && owned && columns->Insert(index, std::move(owned));
}

void CTraceCache::ResetFields()
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    CTraceTail& tail = reader_.GetTail();
    // The mode comes from the run information and not from the file header, so SetRunInfo has to
    // come first if the defaults are to fit a new mode. SerializeTemplate compares with the same
    // value.
    const int mode = static_cast<int>(tail.runValue1);
    tail.primary.ResetToDefaults(model_, CTraceColumnSet::kPrimaryTable, mode);
    tail.secondary.ResetToDefaults(model_, CTraceColumnSet::kSecondaryTable, mode);
}

int CTraceCache::SerializeTemplate(plat::Archive& ar)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    CTraceTail& tail = reader_.GetTail();
    if (ar.IsStoring()) {
        // Version and mode come first, so that loading can refuse a template before it reads any
        // column. Primary before secondary must stay the same on both sides.
        ar << std::uint32_t(3) << tail.runValue1;
        tail.primary.Serialize(ar);
        tail.secondary.Serialize(ar);
        return 0;
    }
    std::uint32_t version = 0, mode = 0;
    ar >> version;
    if (version < 1 || version > 3)
        return -1;
    ar >> mode;
    if (mode != tail.runValue1)
        return -2;
    // Loaded into locals, because a cut archive throws in the middle; the trace's own columns are
    // replaced only after both sets were read and bound to the model.
    CTraceColumnSet primary, secondary;
    primary.Serialize(ar);
    secondary.Serialize(ar);
    primary.Bind(model_, CTraceColumnSet::kPrimaryTable, static_cast<int>(mode));
    secondary.Bind(model_, CTraceColumnSet::kSecondaryTable, static_cast<int>(mode));
    tail.primary = std::move(primary);
    tail.secondary = std::move(secondary);
    return 0;
}

// ---- Run information, view state, annotations -------------------------------------

CSetup* CTraceCache::GetRunInfo(std::uint32_t& value1, std::uint32_t& value2, std::uint32_t& value3)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    CTraceTail& tail = reader_.GetTail();
    value1 = tail.runValue1;
    value2 = tail.runValue2;
    value3 = tail.runValue3;
    return &tail.setup;
}

void CTraceCache::SetRunInfo(const CSetup* setup, std::uint32_t value1, std::uint32_t value2, std::uint32_t value3)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    CTraceTail& tail = reader_.GetTail();
    // GetRunInfo hands out this very setup, so a caller may pass it back, and then there is
    // nothing to copy. A null setup keeps the old one, while the three values are replaced in any
    // case.
    if (setup && setup != &tail.setup)
        tail.setup = *setup;
    tail.runValue1 = value1;
    tail.runValue2 = value2;
    tail.runValue3 = value3;
}

bool CTraceCache::GetHardwareInfo(std::string& text1, std::string& text2)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    text1 = reader_.GetTail().hardwareInfo1;
    text2 = reader_.GetTail().hardwareInfo2;
    return true;
}

void CTraceCache::SetHardwareInfo(const std::string& text1, const std::string& text2)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    reader_.GetTail().hardwareInfo1 = text1;
    reader_.GetTail().hardwareInfo2 = text2;
}

void CTraceCache::SetHeaderTime(std::uint32_t offset, const TraceSystemTime& time)
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    reader_.GetHeader().SetTime(offset, time);
}

void CTraceCache::SetHeaderStamp(std::uint32_t offset, const std::uint8_t stamp[tracefile::kStampSize])
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    reader_.GetHeader().SetStamp(offset, stamp);
}

void CTraceCache::SetDecodeFlags(std::uint32_t set, std::uint32_t clear)
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    CTraceFileHeader& h = reader_.GetHeader();
    // Setting comes before clearing, so a bit named in both ends up clear: flags 0101 with set
    // 0010 and clear 0011 become 0100.
    h.SetDecodeFlags((h.GetDecodeFlags() | set) & ~clear);
}

void CTraceCache::SetZoomFactor(std::uint32_t zoom)
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    reader_.GetHeader().SetZoomFactor(zoom);
}

void CTraceCache::SetViewType(std::uint32_t type)
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    reader_.GetHeader().SetViewType(type);
}

void CTraceCache::SetViewPosition(std::uint32_t relative)
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    CTraceFileHeader& h = reader_.GetHeader();
    h.SetViewPosition(h.GetFirstSavedLine() + relative);
}

std::vector<CAddrMnemonic> CTraceCache::GetFileMnemonics()
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    return reader_.GetTail().mnemonics;
}

void CTraceCache::GetBookmarks(std::vector<std::uint32_t>& list, std::map<std::uint32_t, std::string>& texts)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    list = reader_.GetTail().bookmarks;
    texts = reader_.GetTail().bookmarkTexts;
}

void CTraceCache::SetBookmarks(const std::vector<std::uint32_t>& list,
                               const std::map<std::uint32_t, std::string>& texts)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    CTraceTail& tail = reader_.GetTail();
    // The list is taken as it is; it should be in ascending order, because ToggleBookmark looks
    // for the insertion point by binary search.
    tail.bookmarks = list;
    tail.bookmarkTexts.clear();
    // Only texts that belong to a bookmark in the list are kept.
    for (std::uint32_t sample : list)
        if (auto it = texts.find(sample); it != texts.end())
            tail.bookmarkTexts[sample] = it->second;
}

// The result is the new state: true when the bookmark now exists, false when it was removed
// together with its text.
bool CTraceCache::ToggleBookmark(std::uint32_t sample, const std::string* text)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    CTraceTail& tail = reader_.GetTail();
    auto it = std::find(tail.bookmarks.begin(), tail.bookmarks.end(), sample);
    if (it != tail.bookmarks.end()) {
        tail.bookmarks.erase(it);
        tail.bookmarkTexts.erase(sample);
        return false;
    }
    // Keeps the list ascending: 12 added to 5 and 20 goes between them. The sample is known to be
    // absent here, so no duplicate can arise.
    tail.bookmarks.insert(std::upper_bound(tail.bookmarks.begin(), tail.bookmarks.end(), sample), sample);
    if (text)
        tail.bookmarkTexts[sample] = *text;
    return true;
}

void CTraceCache::ClearBookmarks()
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    reader_.GetTail().bookmarks.clear();
    reader_.GetTail().bookmarkTexts.clear();
}

// ---- The end -------------------------------------------------------------------------

void CTraceCache::ReleaseTrace()
{
    // Both locks are held throughout, so a reader sees the trace either whole or gone.
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    blocks_.reset();
    model_ = nullptr;
    const std::string path = path_;
    reader_.GetTail().primary.Clear();
    reader_.GetTail().secondary.Clear();
    reader_.Close();
    // Still holds the file if the download ended before its header reply.
    cacheFile_.reset();
    for (auto& bytes : pendingTables_)
        bytes.clear();
    // Comes last, after both possible holders have let go of the file, since Windows normally does
    // not delete a file that is still open.
    RemoveTemporaryFile(path);
}
