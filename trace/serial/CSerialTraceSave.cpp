/*
 * Writes a trace out as a text export, in place over its own file, or as a new trace file with all
 * packets or a range. Run lets Prepare clip the range, build the new header and edit the boundary
 * block entries, then picks one save path. A new file gets packet data, packet tables, block
 * tables, tail and header in that order; for a range the packet table pass also produces the
 * counters and line sums that the later steps store. total_ and done_ share one unit, so the
 * writers add the shares Prepare counted for them.
 */
#include "trace/serial/CSerialTraceSave.h"

#include "platform/Archive.h"
#include "platform/Text.h"
#include "setup/analyzer/CSetup.h"
#include "trace/CTraceField.h"
#include "trace/CTraceFile.h"
#include "trace/TraceMessages.h"
#include "trace/TraceObjectSupport.h"
#include "trace/TraceSaveFiles.h"
#include "trace/serial/CSerialTraceCache.h"
#include "trace/serial/SerialTraceFormat.h"
#include "trace/serial/CSerialTraceExport.h"
#include "trace/serial/CSerialTraceFileReader.h"
#include "trace/serial/CSerialTraceLayers.h"
#include "trace/serial/CSerialTraceTail.h"
#include "trace/serial/SerialPacketCounts.h"
#include "trace/serial/SerialPacketKind.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// The last percent posted by any serial trace save.
std::atomic<int> g_lastSerialSavePercent{-1};

// Goes through ToBytes at a stride of kSize, so the file layout does not depend on the padding of
// the record in memory. Zero records give an empty vector.
template <class Record>
std::vector<std::uint8_t> RecordBytes(const Record* records, std::size_t n)
{
    std::vector<std::uint8_t> bytes(n * Record::kSize);
    for (std::size_t i = 0; i < n; ++i)
        records[i].ToBytes(bytes.data() + i * Record::kSize);
    return bytes;
}

} // namespace

CSerialTraceSave::CSerialTraceSave(CSerialTraceCache& cache, const CSerialTraceSaveRequest& request,
                                   std::vector<CAddrMnemonic> mnemonics)
    : cache_(cache), reader_(cache.GetSaveReader()), layers_(cache.GetSaveLayers()), request_(request),
      mnemonics_(std::move(mnemonics)), first_(request.first), last_(request.last)
{
}

CSerialTraceSave::~CSerialTraceSave() = default;

// ---- The run -----------------------------------------------------------------------------

void CSerialTraceSave::Run()
{
    error_.clear();
    // A save posts its own percents from the first: one that ended on this
    // percent before must not swallow it.
    g_lastSerialSavePercent.store(-1);
    sourcePath_ = cache_.GetPath();
    bool ok = Prepare();
    if (ok) {
        if (!request_.asFile)
            ok = CSerialTraceExport(*this).Run();
        else if (!request_.saveAs)
            ok = SaveInPlace();
        else if (request_.destination == sourcePath_ ||
                 traceobject::IsSameFile(request_.destination, sourcePath_))
            ok = false;   // never written over itself (also by another name)
        else if (whole_)
            ok = SaveWholeAs();
        else
            ok = SaveRangeAs();
    }
    // FinishNewFile claims the end before it commits, so a finished trace file arrives here with
    // claimed_ set and is reported even if an abort comes in afterwards. Whatever arrives
    // unclaimed, such as a save in place or a failed Prepare, has to win the claim first.
    if (!claimed_) {
        if (!ClaimEnd()) {   // cancelled: the cancel has reported it
            newFile_.Drop();
            return;
        }
        claimed_ = true;
        if (IsAborted()) {
            newFile_.Drop();
            cache_.PostTraceMessage(WM_TRACE_SAVE_ABORTED);
            return;
        }
    }
    newFile_.Drop();
    // A text export counts as a save under a new name, so its done message carries the
    // destination; a save in place sends none.
    const bool saveAs = request_.saveAs || !request_.asFile;
    if (ok) {
        cache_.PostTraceMessage(WM_TRACE_SAVE_DONE, request_.asFile ? kDoneTraceFile : kDoneText, 0,
                                saveAs ? std::make_unique<std::string>(request_.destination) : nullptr);
    } else {
        cache_.PostTraceMessage(WM_TRACE_SAVE_FAILED, 0, 1,   // 1: the save ran and failed
                                error_.empty() ? nullptr : std::make_unique<std::string>(error_));
    }
}

// Keeps the first text, so that later failures on the way out do not hide the cause. The constant
// false lets callers return the call directly or append it to a condition with ||.
bool CSerialTraceSave::Fail(std::string text)
{
    if (error_.empty())
        error_ = std::move(text);
    return false;
}

// delta is work under way that done_ does not hold yet, such as the bytes copied so far by
// CopyTraceFile. A negative percent means there is nothing to post.
void CSerialTraceSave::ReportProgress(std::uint64_t delta)
{
    tracesave::CallStepProbe(done_ + delta, total_);
    const int percent = PercentToPost(g_lastSerialSavePercent, done_ + delta, total_);
    if (percent >= 0)
        cache_.PostTraceMessage(WM_TRACE_SAVE_PROGRESS, static_cast<std::uintptr_t>(percent));
}

// Asks for at least kMinFreeSpace, however small the new file is. An empty text from the check
// means there is enough room; any other text becomes the error.
bool CSerialTraceSave::CheckDiskSpace(std::uint64_t bytes)
{
    const std::uint64_t need = std::max(bytes, tracesave::kMinFreeSpace);
    std::string text = tracesave::CheckDiskSpace(request_.destination, need, need);
    return text.empty() || Fail(std::move(text));
}

// SaveRangeAs creates its trace file through this method too. A failure without a text returns
// false and leaves error_ as it was.
bool CSerialTraceSave::CreateTextFile(CTraceFile& file)
{
    std::string error;
    return newFile_.Create(request_.destination, file, error) || (!error.empty() && Fail(std::move(error)));
}

// The claim sits between close and commit: a cancel that wins before it leaves the destination
// uncommitted, and a later one no longer stops the commit. claimed_ keeps Run from claiming a
// second time, and a failed commit is still posted as a failure.
bool CSerialTraceSave::FinishNewFile(CTraceFile& file)
{
    std::string error;
    if (!CTraceSaveTarget::Close(file, error))
        return Fail(std::move(error));
    if (IsAborted() || !ClaimEnd())
        return false;
    claimed_ = true;
    return newFile_.Commit(error) || Fail(std::move(error));
}

// ---- Prepare -------------------------------------------------------------------------------

void CSerialTraceSave::CopyPacketFields()
{
    // View v and packet type t are stored at v * kPacketTypeCount + t; a pair without a set keeps
    // an empty one. Copying under the cache's lock gives the size sums and the tail the same
    // column sets later, without holding the lock.
    columns_.assign(std::size_t(serialfile::kViewTypeCount) * serialfile::kPacketTypeCount, CTraceColumnSet());
    cache_.Lock();
    for (std::uint32_t v = 0; v < serialfile::kViewTypeCount; ++v)
        for (std::uint32_t t = 0; t < serialfile::kPacketTypeCount; ++t)
            if (const CTraceColumnSet* set = cache_.GetPacketFields(v, t))
                columns_[v * serialfile::kPacketTypeCount + t] = *set;
    cache_.Unlock();
}

// Relies on LastPacket rising from block to block, so the first block that reaches the packet
// holds it. With LastPacket 99, 199 and 299, packet 100 gives block 1 and packet 300 gives -1.
std::int64_t CSerialTraceSave::FindBlock(std::uint32_t packet) const
{
    const auto& blocks = reader_.GetBlocks();
    for (std::size_t b = 0; b < blocks.size(); ++b)
        if (blocks[b].LastPacket >= packet)
            return static_cast<std::int64_t>(b);
    return -1;
}

// Settles what will be written before the destination is touched: the clipped range, target_ as
// the new header, the progress total and, for a range, the boundary entries. A text export leaves
// early with its requested range unclipped.
bool CSerialTraceSave::Prepare()
{
    sourceFile_ = reader_.GetFile();
    if (!sourceFile_)
        return false;
    CopyPacketFields();
    source_ = cache_.GetHeader();
    target_ = source_;
    const std::uint32_t fs = source_.GetFirstSavedPacket();
    const std::uint32_t ls = source_.GetLastSavedPacket();
    if (!request_.asFile) {
        total_ = 0;   // the export sets it
        return true;
    }
    // With saved packets 100 to 499, a request for 0 to 1000 becomes the whole trace and 200 to
    // 1000 becomes the range 200 to 499. A request for 600 to 700 ends as 600 to 499, which the
    // last_ < first_ test of a Save As turns away.
    if (first_ <= fs && last_ >= ls) {
        first_ = fs;
        last_ = ls;
        whole_ = true;
    } else {
        first_ = std::max(first_, fs);
        last_ = std::min(last_, ls);
        whole_ = false;
    }
    std::uint64_t columns = 0;
    for (const CTraceColumnSet& set : columns_)
        columns += set.GetCount();
    // The tail is weighed as 92 plus 16 per column, the same sum WriteTail adds to done_; the two
    // must change together.
    total_ = std::uint64_t(source_.GetHeaderSize()) + 92 + 16 * columns;
    if (!request_.saveAs)
        return true;
    if (source_.GetPacketCount() == 0 || last_ < first_)
        return false;
    // Each packet takes 10 bytes in the packet table and 6 in the link table.
    total_ += 16ull * (std::uint64_t(last_) - first_ + 1);
    const auto& blocks = reader_.GetBlocks();
    if (whole_) {
        total_ += 44ull * source_.GetBlockTableSize() + source_.GetTraceDataSize();
        lastBlock_ = static_cast<std::int64_t>(blocks.size()) - 1;
        firstBlock_ = 0;
        return true;
    }
    // A range: its boundary blocks, their lane ranges and line elements.
    firstBlock_ = FindBlock(first_);
    lastBlock_ = FindBlock(last_);
    const auto& lanes = reader_.GetLaneInfos();
    const auto& elements = reader_.GetLineElements();
    // The block, lane and line element tables run in parallel, so an index found in the blocks
    // must also fit the other two before it is used there.
    if (blocks.empty() || firstBlock_ < 0 || lastBlock_ < firstBlock_ ||
        std::size_t(lastBlock_) >= lanes.size() || std::size_t(lastBlock_) >= elements.size())
        return false;
    // These are copies to be edited; the reader's tables stay as they are. WriteBlockTables stores
    // them in place of the first and last block's entries and takes the blocks between unchanged.
    firstRecord_ = blocks[std::size_t(firstBlock_)];
    lastRecord_ = blocks[std::size_t(lastBlock_)];
    firstLane_ = lanes[std::size_t(firstBlock_)];
    lastLane_ = lanes[std::size_t(lastBlock_)];
    firstElement_ = elements[std::size_t(firstBlock_)];
    lastElement_ = elements[std::size_t(lastBlock_)];
    // The stored sums cover the full blocks. CountPacket adds them up again from zero with the
    // packets that stay in the range.
    for (_SerialTraceIndexAndTime* r : {&firstRecord_, &lastRecord_})
        r->SplitLines = r->LinkLines = r->DataLines = 0;
    lastRecord_.LastPacket = last_;
    // With a single block just firstRecord_ is written, so it must carry the cut at the end as
    // well.
    if (firstBlock_ == lastBlock_)
        firstRecord_.LastPacket = last_;

    // Lane lines (lines counted from the file's first lane line; the lane
    // infos count over the capture).
    const std::int64_t base = lanes.front().FirstLine;
    // Takes packet numbers, while the reader counts from the first saved packet. An unreadable
    // entry yields kind 0 and does not stop the search.
    auto kindOf = [this, fs](std::uint32_t packet) {
        _SerialTracePacketInfo info;
        return reader_.GetPacketInfo(packet - fs, info) ? info.Kind : std::uint16_t(0);
    };
    // Both directions share the lane lines, and the first packet of the other direction may begin
    // on an earlier line than first_ does. The smaller of the two lines opens the range.
    const int firstDirection = serialkind::KindDirection(kindOf(first_));
    std::int64_t firstLine = PacketToLine(4, first_, true);
    for (std::uint32_t p = first_ + 1; p < last_; ++p) {
        if (serialkind::KindDirection(kindOf(p)) != firstDirection) {
            firstLine = std::min(firstLine, PacketToLine(4, p, true));
            break;
        }
    }
    firstLane_.FirstPacket = first_;
    firstLane_.FirstLine = static_cast<std::uint32_t>(firstLine + base);
    std::int64_t endLine = PacketToLine(4, last_, false);
    const int lastDirection = serialkind::KindDirection(kindOf(last_));
    // The other direction is searched from the back, and the larger line closes the range. The
    // signed 64-bit counter can pass below a first_ of 0, where an unsigned one would wrap and the
    // loop would go on.
    for (std::int64_t p = std::int64_t(last_) - 1; p >= std::int64_t(first_); --p) {
        if (serialkind::KindDirection(kindOf(std::uint32_t(p))) != lastDirection) {
            endLine = std::max(endLine, PacketToLine(4, std::uint32_t(p), false));
            break;
        }
    }
    // With one block firstLane_ takes the end as well. Holding EndLine at or above the entry's own
    // FirstLine keeps that entry's unsigned line count from wrapping.
    _SerialTraceLaneInfo& endLane = firstBlock_ == lastBlock_ ? firstLane_ : lastLane_;
    endLane.EndPacket = last_ + 1;
    endLane.EndLine = static_cast<std::uint32_t>(std::max(endLine + base, std::int64_t(endLane.FirstLine)));
    const std::uint32_t laneLength = endLane.EndLine - firstLane_.FirstLine;
    if (firstBlock_ == lastBlock_) {
        firstElement_.Packet = -1;
    } else {
        lastRecord_.LaneLines = lastLane_.EndLine - lastLane_.FirstLine;
        lastElement_.Packet = -1;
    }
    // The lane view length comes from the lines found above. CountPacket works on the same
    // counters_ later, and WritePacketTables then moves them into the header.
    counters_[serialfile::kCounterLaneViewLength] = laneLength;
    firstRecord_.LaneLines = firstLane_.EndLine - firstLane_.FirstLine;

    const std::uint64_t b = std::uint64_t(lastBlock_ - firstBlock_ + 1);
    total_ += 44 * b;
    target_.SetBlockTableSize(static_cast<std::uint32_t>(b));

    // The packet data of the range.
    _SerialTracePacketInfo info;
    // Offsets in the packet table are not rewritten for a range. Storing the offset of first_ as
    // the new first saved packet offset keeps them valid: a packet at 1600 in a file whose first
    // offset is 1600 lies directly behind the header.
    if (!reader_.GetPacketInfo(first_ - fs, info))
        return Fail(serialfile::kTruncatedText);
    const std::uint32_t start = info.Offset;
    // The last saved packet has no successor to mark its end, so the end of the source's data is
    // used: a first offset of 1000 and 5000 bytes of data give 6000. Any other last packet ends
    // where the next one starts.
    std::uint32_t end = source_.GetTraceDataSize() + source_.GetFirstSavedPacketOffset();
    if (last_ != ls) {
        if (!reader_.GetPacketInfo(last_ + 1 - fs, info))
            return Fail(serialfile::kTruncatedText);
        end = info.Offset;
    }
    // Offsets that run backwards would wrap the unsigned size below.
    if (end < start)
        return Fail(serialfile::kPacketOffsetText);
    target_.SetTraceDataSize(end - start);
    total_ += end - start;
    target_.SetFirstSavedPacket(first_);
    target_.SetLastSavedPacket(last_);
    target_.SetFirstSavedPacketOffset(start);
    // Lane trigger positions count from the file's first lane line, so the lines cut off in front
    // are subtracted: a trigger at 500 with 120 lines cut lands at 380.
    target_.SetLaneTriggerPosition(source_.GetLaneTriggerPosition() -
                                   static_cast<std::int32_t>(firstLane_.FirstLine - base));
    return true;
}

// ---- Save in place ---------------------------------------------------------------------------

bool CSerialTraceSave::SaveInPlace()
{
    if (!(request_.destination == sourcePath_ || traceobject::IsSameFile(request_.destination, sourcePath_)))
        return false;
    if (IsAborted())
        return false;
    // The tail is built in memory first, so column sets or a setup that cannot be stored fail the
    // save before the file is changed.
    std::vector<std::uint8_t> tail;
    if (!BuildTail(tail))
        return false;
    std::string error;
    const bool ok = tracesave::WriteInPlace(
        *sourceFile_, target_.GetTailOffset(), tail, serialfile::kHeaderSize, [this](CTraceFile& f) { return target_.Write(&f); },
        [this] {
            done_ = total_ - target_.GetHeaderSize();
            ReportProgress();
        },
        error);
    // Pages over the rewritten parts are read anew.
    if (reader_.GetPages())
        reader_.GetPages()->Invalidate();
    // The pages are dropped before the result is looked at, because a failed write may already
    // have changed part of the file.
    if (!ok)
        return Fail(std::move(error));
    done_ = total_;
    ReportProgress();
    return true;
}

// ---- Save As of the whole trace ----------------------------------------------------------------

bool CSerialTraceSave::SaveWholeAs()
{
    if (!CheckDiskSpace(total_))
        return false;
    CTraceFile file;
    std::string error;
    // Header, packet data and tables move as they are; the tail is written anew.
    const std::uint64_t length = source_.GetTailOffset();
    // done_ stands still during the copy, so the copied bytes serve as the delta, held at total_.
    if (!tracesave::CopyTraceFile(*sourceFile_, sourcePath_, length, request_.destination, newFile_, file, *this,
                                  [this](std::uint64_t copied) { ReportProgress(std::min(copied, total_)); }, error))
        return error.empty() ? false : Fail(std::move(error));
    // The tables came along with the copy but are not counted yet; the two table writers below
    // write them again and add their own shares.
    done_ = std::uint64_t(source_.GetHeaderSize()) + source_.GetTraceDataSize();
    bool ok = !IsAborted() && WritePacketTables(file);
    if (ok)
        ReportProgress();
    ok = ok && !IsAborted() && WriteBlockTables(file);
    if (ok)
        ReportProgress();
    ok = ok && !IsAborted() && WriteTail(file);
    if (ok)
        ReportProgress();
    ok = ok && !IsAborted() && target_.Write(&file);
    if (!ok)
        return false;
    done_ = total_;
    ReportProgress();
    return FinishNewFile(file);
}

// ---- Save As of a range ----------------------------------------------------------------------

bool CSerialTraceSave::SaveRangeAs()
{
    if (!CheckDiskSpace(total_) || request_.destination.empty())
        return false;
    CTraceFile file;
    if (!CreateTextFile(file) || IsAborted())
        return false;
    ReportProgress();
    const std::uint32_t view = target_.GetViewPosition();
    // A view position outside the range moves to the nearer end: for packets 200 to 499, 50
    // becomes 200 and 800 becomes 499.
    target_.SetViewPosition(view > first_ ? std::min(view, last_) : first_);
    bool ok = CopyPacketData(file);
    ok = ok && !IsAborted() && WritePacketTables(file);
    if (ok)
        ReportProgress();
    ok = ok && !IsAborted() && WriteBlockTables(file);
    if (ok)
        ReportProgress();
    ok = ok && !IsAborted() && WriteTail(file);
    if (ok)
        ReportProgress();
    // The header has to follow WritePacketTables, which puts the range's counters into target_.
    if (ok && !IsAborted() && !target_.Write(&file))
        return Fail(file.GetErrorText());
    if (!ok || IsAborted())
        return false;
    done_ = total_;
    ReportProgress();
    return FinishNewFile(file);
}

bool CSerialTraceSave::CopyPacketData(CTraceFile& destination)
{
    // Packet offsets are relative to the first saved packet offset, not to the file start. If the
    // source begins at 1000 and the range at 1600, the copy starts 600 bytes behind the source's
    // header.
    const std::uint64_t from = std::uint64_t(source_.GetHeaderSize()) + target_.GetFirstSavedPacketOffset() -
                               source_.GetFirstSavedPacketOffset();
    const std::uint64_t length = target_.GetTraceDataSize();
    const std::uint64_t to = target_.GetHeaderSize();
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, std::max<std::uint64_t>(length, 1))));
    for (std::uint64_t at = 0; at < length; at += buffer.size()) {
        if (IsAborted())
            return false;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length - at));
        if (!sourceFile_->ReadAt(from + at, buffer.data(), n))
            return Fail(sourceFile_->GetErrorText().empty() ? std::string(serialfile::kTruncatedText)
                                                             : sourceFile_->GetErrorText());
        if (!destination.WriteAt(to + at, buffer.data(), n))
            return Fail(destination.GetErrorText());
        done_ += n;
        ReportProgress();
    }
    return true;
}

// The packet's start time (its time stamp less its symbol times) and Kind.
bool CSerialTraceSave::StartTime(std::uint32_t index, std::uint64_t& time, std::uint16_t& kind)
{
    std::vector<std::uint8_t> record;
    std::string error;
    _SerialTracePacketInfo info;
    if (!reader_.GetPacketInfo(index, info) || !reader_.ReadPacketRecord(index, record, &error))
        return Fail(error.empty() ? std::string(serialfile::kTruncatedText) : error);
    // The time stamp is 48 bits wide: the low 32 bits come from the record's first four bytes, the
    // high 16 from the next two.
    const std::uint64_t stamp = serialfile::LoadU32(record.data()) |
                                std::uint64_t(serialfile::LoadU16(record.data() + 4)) << 32;
    // Ten bits make a symbol, and eight symbols are left out: a 40-byte record has 320 bits or 32
    // symbols, of which 24 count. On a link of width 4 they take 6 symbol times; 25 would take 7,
    // as the division rounds up. The width is held at 1 or more because it divides.
    const std::uint32_t symbols = static_cast<std::uint32_t>(record.size() * 8 / 10 - 8);
    const std::uint32_t width = std::max<std::uint32_t>(1, source_.GetLinkWidth() & 0xFF);
    time = stamp - (symbols + width - 1) / width;
    kind = info.Kind;
    return true;
}

// Writes the packet table and the link table. The whole trace goes out with its entries unchanged.
// For a range the relations are adjusted first, and the same pass fills the counters and the
// boundary line sums, so it has to run before WriteBlockTables, BuildTail and the header write.
bool CSerialTraceSave::WritePacketTables(CTraceFile& destination)
{
    const std::uint32_t fs = source_.GetFirstSavedPacket();
    const std::uint64_t n = std::uint64_t(last_) - first_ + 1;
    const std::uint64_t sourceRange = std::uint64_t(source_.GetLastSavedPacket()) - fs + 1;
    if (n == 0 || n > sourceRange)
        return false;
    const CSerialPacketTable& packets = reader_.GetPacketTable();
    const auto& links = reader_.GetLinkTable();
    if (n > packets.GetCount() || n > links.GetCount())
        return true;
    std::uint32_t subSetup = 0, sequencer = 0, events = 0;
    cache_.Lock();
    if (CSetup* setup = cache_.GetRunInfo(subSetup, sequencer, events))
        storeQualified_ = setup->IsSequencerStoreQualified(static_cast<int>(subSetup), static_cast<int>(sequencer));
    cache_.Unlock();
    // CountPacket moves this cursor forward and not back, so it starts at 0 and the packets must
    // come in rising order.
    blockCursor_ = 0;
    const std::uint32_t count = static_cast<std::uint32_t>(n);
    std::vector<_SerialTracePacketInfo> infos;
    if (!packets.GetRange(first_ - fs, count, infos))
        return Fail(serialfile::kTruncatedText);
    // Behind the packet data lie the packet table, block records, link table, lane ranges and line
    // elements. With 1000 packets and 2 blocks they start 0, 10000, 10056, 16056 and 16088 bytes
    // after the data. WriteBlockTables works out its positions from the same sizes.
    const std::uint64_t infoAt = std::uint64_t(target_.GetHeaderSize()) + target_.GetTraceDataSize();
    const std::uint64_t linkAt = infoAt + 28ull * target_.GetBlockTableSize() + 10 * n;
    // infos is captured by reference, so the range path, which calls this after its edits, writes
    // the changed idle times.
    auto writeInfos = [&] {
        const auto bytes = RecordBytes(infos.data(), infos.size());
        return destination.WriteAt(infoAt, bytes.data(), bytes.size()) || Fail(destination.GetErrorText());
    };
    std::vector<_SerialFilter_T> records;
    if (!links.GetRange(first_ - fs, count, records))
        return Fail(serialfile::kTruncatedText);
    if (n >= packets.GetCount()) {
        // The whole trace: the tables as they are, the counters as copied.
        if (n != links.GetCount() || !writeInfos())
            return false;
        done_ += 10 * n;
        ReportProgress();
        const auto bytes = RecordBytes(records.data(), records.size());
        if (!destination.WriteAt(linkAt, bytes.data(), bytes.size()))
            return Fail(destination.GetErrorText());
        done_ += 6 * n;
        ReportProgress();
        return true;
    }
    // A range: the first packet of each direction gets its idle time
    // relative to the other direction's first packet, the earlier one 0;
    // link and split relations reaching out of the range are cut.
    std::uint64_t firstStart = 0;
    std::uint16_t firstKind = 0;
    if (!StartTime(first_ - fs, firstStart, firstKind))
        return false;
    infos[0].IdleTime = 0;
    bool otherSeen = false;
    // If the range holds one direction alone, the search ends without a match and just the first
    // packet's idle time has changed.
    for (std::uint32_t a = 1; a < count && !otherSeen; ++a) {
        if (serialkind::KindDirection(infos[a].Kind) == serialkind::KindDirection(firstKind))
            continue;
        otherSeen = true;
        std::uint64_t start = 0;
        std::uint16_t kind = 0;
        if (!StartTime(first_ - fs + a, start, kind))
            return false;
        // If the first packet starts at 500 and the other direction at 530, the other gets 30 and
        // the first keeps 0. If the other starts at 480, it gets 0 and the first gets 20.
        if (start >= firstStart) {
            infos[a].IdleTime = static_cast<std::uint32_t>(start - firstStart);
        } else {
            infos[a].IdleTime = 0;
            infos[0].IdleTime = static_cast<std::uint32_t>(firstStart - start);
        }
    }
    for (std::uint32_t a = 0; a < count; ++a) {
        _SerialFilter_T& link = records[a];
        const std::uint16_t kind = infos[a].Kind;
        const std::uint32_t distance = link.LinkDistance & _SerialFilter_T::kDistanceMask;
        // A TLP's link points forward, a DLLP's backward. In a range of 100 packets a TLP at 95
        // with distance 7 would reach 102 and is cut, as is a DLLP at 3 with distance 5. The test
        // uses the masked distance, but a cut clears the whole field.
        if ((serialkind::IsTlp(kind) && std::uint64_t(a) + distance >= n) ||
            (serialkind::IsDllp(kind) && distance > a))
            link.LinkDistance = 0;
        if (std::uint64_t(a) + link.SplitForward >= n)
            link.SplitForward = 0;
        if (link.SplitBackward > a)
            link.SplitBackward = 0;
        // Counting after the cuts makes the line counts agree with the relations that are written.
        CountPacket(first_ - fs + a, kind, link);
        if (IsAborted())
            return false;
        if ((a & 0xFFF) == 0xFFF)
            ReportProgress();
    }
    // The counters must be in target_ before AllTlpsOf examines it below.
    for (std::uint32_t i = 0; i < serialfile::kCounterCount; ++i)
        target_.SetCounter(i, counters_[i]);
    // Data-view lines of the other TLPs count when the new counters list all TLPs.
    if (CSerialTraceLayers::AllTlpsOf(target_)) {
        firstRecord_.DataLines += firstDataOther_;
        lastRecord_.DataLines += lastDataOther_;
    }
    if (!writeInfos())
        return false;
    done_ += 10 * n;
    ReportProgress();
    const auto bytes = RecordBytes(records.data(), records.size());
    if (!destination.WriteAt(linkAt, bytes.data(), bytes.size()))
        return Fail(destination.GetErrorText());
    done_ += 6 * n;
    ReportProgress();
    return true;
}

// Counts one packet of a range and, if it lies in a boundary block, adds its lines to that block's
// sums. The blocks between keep their stored sums. index counts from the source's first saved
// packet while LastPacket is a packet number, hence the conversion.
void CSerialTraceSave::CountPacket(std::uint32_t index, std::uint16_t kind, const _SerialFilter_T& link)
{
    const auto& blocks = reader_.GetBlocks();
    const std::uint32_t number = index + source_.GetFirstSavedPacket();
    while (blockCursor_ + 1 < blocks.size() && blocks[blockCursor_].LastPacket < number)
        ++blockCursor_;
    const bool inFirst = std::int64_t(blockCursor_) == firstBlock_;
    const bool inLast = std::int64_t(blockCursor_) == lastBlock_;
    const SerialPacketLines lines = CountSerialPacket(kind, link, counters_);
    auto add = [&lines](_SerialTraceIndexAndTime& r, std::uint32_t& other) {
        r.LinkLines += lines.link;
        r.SplitLines += static_cast<std::uint32_t>(lines.split);   // wraps as the block sums do
        r.DataLines += lines.data;
        // Kept apart because the finished counters decide whether these lines belong to the data
        // view.
        other += lines.otherTlp;
    };
    if (inFirst)
        add(firstRecord_, firstDataOther_);
    // With a single block both tests hold, and the packet goes to firstRecord_ alone, the one
    // record written then.
    if (inLast && lastBlock_ != firstBlock_)
        add(lastRecord_, lastDataOther_);
}

// Stores the three per-block tables at positions that follow from the packet count and the new
// header's block count. For a range, the edited first and last entries enclose unchanged copies of
// the blocks between.
bool CSerialTraceSave::WriteBlockTables(CTraceFile& destination)
{
    const std::uint64_t b = std::uint64_t(lastBlock_ - firstBlock_ + 1);
    const std::uint64_t n = std::uint64_t(last_) - first_ + 1;
    const std::uint64_t sourceRange = std::uint64_t(source_.GetLastSavedPacket()) - source_.GetFirstSavedPacket() + 1;
    const auto& blocks = reader_.GetBlocks();
    const auto& lanes = reader_.GetLaneInfos();
    const auto& elements = reader_.GetLineElements();
    if (lastBlock_ < firstBlock_ || b > blocks.size() || lanes.size() != blocks.size() ||
        elements.size() != blocks.size() || n == 0 || n > sourceRange)
        return false;
    const std::uint64_t base = std::uint64_t(target_.GetHeaderSize()) + target_.GetTraceDataSize();
    const std::uint64_t blockAt = base + 10 * n;
    const std::uint64_t laneAt = base + 16 * n + 28ull * target_.GetBlockTableSize();
    const std::uint64_t elementAt = laneAt + 16ull * target_.GetBlockTableSize();
    auto write = [&](std::uint64_t at, const std::vector<std::uint8_t>& bytes) {
        return bytes.empty() || destination.WriteAt(at, bytes.data(), bytes.size()) ||
               Fail(destination.GetErrorText());
    };
    if (n >= sourceRange) {
        if (b != blocks.size())
            return false;
        if (!write(blockAt, RecordBytes(blocks.data(), blocks.size())))
            return false;
        ReportProgress();
        if (!write(laneAt, RecordBytes(lanes.data(), lanes.size())) ||
            !write(elementAt, RecordBytes(elements.data(), elements.size())))
            return false;
        done_ += 44 * b;
        ReportProgress();
        return true;
    }
    if (!write(blockAt, RecordBytes(&firstRecord_, 1)) || !write(laneAt, RecordBytes(&firstLane_, 1)) ||
        !write(elementAt, RecordBytes(&firstElement_, 1)))
        return false;
    done_ += 44;
    ReportProgress();
    if (b == 1)
        return true;
    // For blocks 3 to 7, b is 5: blocks 4 to 6 are copied to entries 1 to 3 of each table, and
    // block 7 goes to entry 4 below. Their packet numbers and lane lines count over the capture,
    // so they need no shift.
    if (b > 2) {
        const std::size_t from = std::size_t(firstBlock_) + 1;
        const std::size_t count = std::size_t(b - 2);
        if (!write(blockAt + 28, RecordBytes(blocks.data() + from, count)) ||
            !write(laneAt + 16, RecordBytes(lanes.data() + from, count)) ||
            !write(elementAt + 24, RecordBytes(elements.data() + from, count)))
            return false;
        done_ += 44 * count;
        ReportProgress();
    }
    if (!write(blockAt + 28 * (b - 1), RecordBytes(&lastRecord_, 1)) ||
        !write(laneAt + 16 * (b - 1), RecordBytes(&lastLane_, 1)) ||
        !write(elementAt + 24 * (b - 1), RecordBytes(&lastElement_, 1)))
        return false;
    done_ += 44;
    ReportProgress();
    return true;
}

// ---- The tail ----------------------------------------------------------------------------------

bool CSerialTraceSave::BuildTail(std::vector<std::uint8_t>& bytes)
{
    // What the tail takes from the cache is copied under one lock, released before serializing
    // starts. target_ must be final by now, since both the bookmark shift and the serializer use
    // it.
    CSerialTraceTail tail;
    tail.columns = columns_;
    cache_.Lock();
    if (CSetup* setup = cache_.GetRunInfo(tail.runWord1, tail.runWord2, tail.runWord3))
        tail.setup = *setup;
    cache_.GetFileNames(tail.fileName1, tail.fileName2);
    // Bookmarks move from the source's numbering to the new file's; a range
    // keeps those of its packets.
    const std::int64_t shift = std::int64_t(source_.GetFirstSavedPacket()) - target_.GetFirstSavedPacket();
    const std::int64_t count = target_.GetPacketCount();
    for (std::uint32_t set = 0; set < serialfile::kBookmarkSets; ++set) {
        std::vector<std::uint32_t> list;
        std::map<std::uint32_t, std::string> texts;
        cache_.GetBookmarks(set, list, texts);
        for (std::uint32_t mark : list) {
            // If the source starts at packet 100 and the new file at 250, the shift is -150:
            // bookmark 160 becomes 10, and bookmark 120 falls before the range and is dropped. For
            // a whole trace the shift is 0.
            const std::int64_t moved = std::int64_t(mark) + shift;
            if (moved < 0 || moved >= count)
                continue;
            tail.bookmarks[set].push_back(static_cast<std::uint32_t>(moved));
            auto it = texts.find(mark);
            if (it != texts.end())
                tail.bookmarkComments[static_cast<std::uint32_t>(moved)] = it->second;
        }
    }
    cache_.Unlock();
    tail.mnemonics = mnemonics_;
    plat::MemoryStream stream;
    plat::Archive ar(stream, plat::Archive::Mode::Store);
    // An archive error becomes the save's error text, held to 255 characters.
    try {
        tail.Serialize(ar, target_);
    } catch (const plat::ArchiveError& e) {
        return Fail(std::string(e.what()).substr(0, 255));
    }
    bytes = stream.TakeBytes();
    return true;
}

bool CSerialTraceSave::WriteTail(CTraceFile& destination)
{
    std::vector<std::uint8_t> tail;
    if (IsAborted() || !BuildTail(tail))
        return false;
    const std::uint64_t at = target_.GetTailOffset();
    // Setting the length makes the file end directly behind the new tail.
    if (!destination.WriteAt(at, tail.data(), tail.size()) || !destination.SetLength(at + tail.size()))
        return Fail(destination.GetErrorText());
    std::uint64_t columns = 0;
    for (const CTraceColumnSet& set : columns_)
        columns += set.GetCount();
    done_ += 16 * columns + 92;
    return true;
}

// ---- View lines ----------------------------------------------------------------------------

std::int64_t CSerialTraceSave::PacketToLine(int viewType, std::uint32_t packet, bool first)
{
    // Finds the line where a packet starts (first) or ends in the given view. Data and lane lines
    // count from 0, lines of the other views from the first saved packet. The view is a parameter
    // because Prepare needs lane lines whichever view the source header names.
    const std::uint32_t fs = source_.GetFirstSavedPacket();
    if (viewType == 3) {
        const auto& data = layers_.GetDataView();
        const std::int64_t count = static_cast<std::int64_t>(data.size());
        if (count < 2)
            return 0;
        const std::int64_t index = std::int64_t(packet) - fs;
        for (std::int64_t i = 0; i <= count - 2; ++i)
            if (data[std::size_t(i)] != 0xFFFFFFFFu && std::int64_t(data[std::size_t(i)]) >= index)
                return i;
        return count - 1;
    }
    if (viewType == 4) {
        const auto& lanes = reader_.GetLaneInfos();
        if (lanes.empty())
            return 0;
        std::size_t k = 0;
        // EndPacket is one past the packets of a lane range, so a packet equal to it belongs to
        // the next range. The loop stays on the last range, where the EndPacket test below can
        // still hold.
        while (k + 1 < lanes.size() && lanes[k].EndPacket <= packet)
            ++k;
        const _SerialTraceLaneInfo& lane = lanes[k];
        const std::int64_t base = lanes.front().FirstLine;
        if (!first && packet == lane.EndPacket)
            return std::int64_t(lane.EndLine) - base;
        // A packet's end is taken as the line where the following packet appears. Without a match
        // the range's end line is returned.
        const std::int32_t wanted = static_cast<std::int32_t>(first ? packet : packet + 1);
        for (std::int64_t x = lane.FirstLine; x < std::int64_t(lane.EndLine); ++x) {
            const SerialLaneLine_T l = cache_.GetLaneLine(x - base);
            if (l.Packet0 == wanted || l.Packet1 == wanted)
                return x - base;
        }
        return std::int64_t(lane.EndLine) - base;
    }
    const int layerType = source_.GetLayerType();
    if (layerType != 1 && layerType != 2)
        return packet;
    const auto& layer = layerType == 1 ? layers_.GetSplitLayer() : layers_.GetLinkLayer();
    const std::int64_t index = std::int64_t(packet) - fs;
    if (index < 0 || index >= std::int64_t(layer.size()))
        return packet;
    // The search starts at the packet's own index, so rows before it are not looked at. With rows
    // 0, 1, -1, 2, 2, 3, index 2 is found at row 3, or at row 4 when its last row is wanted.
    std::int64_t i = index;
    while (i < std::int64_t(layer.size()) && layer[std::size_t(i)].Packet != index)
        ++i;
    if (i >= std::int64_t(layer.size()))
        return packet;
    if (!first)
        while (i + 1 < std::int64_t(layer.size()) && layer[std::size_t(i + 1)].Packet == index)
            ++i;
    return i + fs;
}

// Goes back from a line to a packet number in the view the source header names. The data view and
// the layers give -1 for a row without a packet or past their end.
std::int64_t CSerialTraceSave::LineToPacket(std::int64_t line)
{
    const std::int64_t fs = source_.GetFirstSavedPacket();
    const int viewType = source_.GetViewType();
    if (viewType == 3) {
        const auto& data = layers_.GetDataView();
        if (data.size() == 0 || line < 0)
            return line + fs;
        if (line >= std::int64_t(data.size()) || data[std::size_t(line)] == 0xFFFFFFFFu)
            return -1;
        return std::int64_t(data[std::size_t(line)]) + fs;
    }
    if (viewType == 4) {
        const SerialLaneLine_T l = cache_.GetLaneLine(line);
        // The first slot wins when both hold a packet; if it is negative, the second is returned
        // as it is, which may be negative too.
        return l.Packet0 >= 0 ? l.Packet0 : l.Packet1;
    }
    const int layerType = source_.GetLayerType();
    if (layerType != 1 && layerType != 2)
        return line;
    const auto& layer = layerType == 1 ? layers_.GetSplitLayer() : layers_.GetLinkLayer();
    const std::int64_t i = line - fs;
    if (i < 0 || i >= std::int64_t(layer.size()) || layer[std::size_t(i)].Packet < 0)
        return -1;
    return layer[std::size_t(i)].Packet + fs;
}

std::int64_t CSerialTraceSave::GetTriggerLine()
{
    const int viewType = source_.GetViewType();
    if (viewType == 3) {
        // The data view search is linear, so its result is kept. A negative value means not
        // searched yet, and PacketToLine returns 0 or more for this view.
        if (triggerLine_ < 0)
            triggerLine_ = PacketToLine(3, source_.GetTriggerPosition(), true);
        return triggerLine_;
    }
    if (viewType == 4)
        return source_.GetLaneTriggerPosition();
    return source_.GetTriggerPosition();
}
