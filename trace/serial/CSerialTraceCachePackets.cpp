// The serial trace cache's packets as the views, the searches and the layer
// builders read them, and the packet lock of a view's read.
#include "trace/serial/CSerialTraceCache.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "setup/analyzer/CSetup.h"
#include "trace/CTraceField.h"
#include "trace/CTraceFile.h"
#include "trace/CTracePageCache.h"
#include "trace/TraceCacheFiles.h"
#include "trace/TraceMessages.h"
#include "trace/serial/SerialPacketKind.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>

// Serves packets by their index in the saved trace: entries, links, record bytes, and the packet
// behind a layer line. Each read first asks whether the packet is available, which during an
// upload depends on its block having arrived. The const readers take no lock, while the others
// hold fileLock_ and call the const check through a const reference. Views' reads that meet a
// missing block name it to the worker through Prioritize.
std::uint32_t CSerialTraceCache::GetPacketCount() const
{
    return reader_.GetPacketCount();
}

bool CSerialTraceCache::IsPacketAvailable(std::uint32_t index) const
{
    if (!reader_.IsOpen() || index >= reader_.GetPacketCount())
        return false;
    // An opened file has all its packets from the start, even while the worker is still checking
    // it, so views need not wait for that check.
    if (fromFile_ || IsComplete())
        return true;
    // During an upload a packet is there once its block is (its Kind may be 0).
    const std::int64_t block = FindBlock(index + reader_.GetHeader().GetFirstSavedPacket());
    // Blocks are found by packet number, not index: with a first saved packet of 1000, index 10
    // asks for the block of packet 1010. A number in no block counts as not available.
    return block >= 0 && std::size_t(block) < arrived_.size() && arrived_[std::size_t(block)];
}

bool CSerialTraceCache::GetPacketInfo(std::uint32_t index, _SerialTracePacketInfo& info) const
{
    return IsPacketAvailable(index) && reader_.GetPacketInfo(index, info);
}

bool CSerialTraceCache::GetPacketLink(std::uint32_t index, _SerialFilter_T& link) const
{
    return IsPacketAvailable(index) && reader_.GetPacketLink(index, link);
}

bool CSerialTraceCache::GetPacketRange(std::uint32_t first, std::uint32_t count,
                                       std::vector<_SerialTracePacketInfo>& infos,
                                       std::vector<_SerialFilter_T>& links, bool walk) const
{
    // (during an upload, packet by packet: each one's block must be there)
    if (!(fromFile_ || IsComplete()))
        return ISerialPacketSource::GetPacketRange(first, count, infos, links, walk);
    return reader_.IsOpen() && reader_.GetPacketRange(first, count, infos, links, walk);
}

bool CSerialTraceCache::ReadPacketRecord(std::uint32_t index, std::vector<std::uint8_t>& record,
                                         std::string* error) const
{
    if (!IsPacketAvailable(index)) {
        // A packet that isn't there is no read error: the text is emptied so that one left by an
        // earlier call isn't shown for it.
        if (error)
            error->clear();
        return false;
    }
    return reader_.ReadPacketRecord(index, record, error);
}

// The overload for non-const callers. It takes the lock because arrived_ changes during an upload;
// a complete trace skips it.
bool CSerialTraceCache::IsPacketAvailable(std::uint32_t index)
{
    if (IsComplete())
        return true;
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    return static_cast<const CSerialTraceCache*>(this)->IsPacketAvailable(index);
}

std::int64_t CSerialTraceCache::FindLayerBlock(std::uint64_t line, int indexKind) const
{
    const std::uint32_t count = layers_.GetBlockCount();
    auto position = [&](std::uint32_t block) {
        switch (indexKind) {
        case kSplitLine: return layers_.GetSplitPosition(block);
        case kLinkLine: return layers_.GetLinkPosition(block);
        default: return layers_.GetDataPosition(block);
        }
    };
    // The last block whose first line is at or before the line.
    std::uint32_t lo = 0, hi = count;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (position(mid) <= line)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo == 0 ? -1 : std::int64_t(lo) - 1;
}

// Takes the -1 of a failed block search and ignores it. Once the check has ended blocks_ is gone
// and nothing is asked for. A wanted block also ends the worker's wait in WaitWhileHeld.
void CSerialTraceCache::Prioritize(std::int64_t block)
{
    if (blocks_ && block >= 0 && !blocks_->IsCached(block))
        blocks_->SetWanted(block);
}

std::unique_lock<std::recursive_mutex> CSerialTraceCache::LockForView()
{
    // Counted before the lock is asked for, so YieldToViews sees a view that is still blocked.
    // After that the time stamp keeps the worker back for a short while, since a view tends to
    // read many lines in a row.
    viewsWaiting_.fetch_add(1);
    std::unique_lock<std::recursive_mutex> lock(fileLock_);
    viewsWaiting_.fetch_sub(1);
    lastViewRead_.store(std::chrono::steady_clock::now().time_since_epoch().count());
    return lock;
}

// False with an empty text means there is no packet to give, or not yet; false with a text means
// that the table or the file could not be read. The result is reset first but may be partly filled
// on failure, so use it only after true.
bool CSerialTraceCache::GetPacketData(std::uint32_t index, int indexKind, void* buffer, PacketData& out,
                                      std::string* error)
{
    out = PacketData{};
    std::string ignored;
    std::string& text = error ? *error : ignored;
    text.clear();
    if (!buffer || indexKind < kPacketIndex || indexKind > kDataLine)
        return false;
    const auto guard = LockForView();
    if (!reader_.IsOpen())
        return false;
    // The const reference picks the availability check that takes no lock, as the lock is already
    // held.
    const CSerialTraceCache& self = *this;
    std::uint32_t packet = index;
    if (indexKind != kPacketIndex) {
        // A line of a layer view: its packet (an empty line or one past the
        // layer has none; during an upload its block then goes next).
        std::int64_t mapped = -1;
        if (indexKind == kDataLine) {
            const auto& data = layers_.GetDataView();
            if (index < data.size() && data[index] != 0xFFFFFFFFu)
                mapped = data[index];
        } else {
            const auto& layer = indexKind == kSplitLine ? layers_.GetSplitLayer() : layers_.GetLinkLayer();
            if (index < layer.size() && layer[index].Packet >= 0) {
                mapped = layer[index].Packet;
                out.layer = layer[index].Layer;
            }
        }
        if (mapped < 0 || mapped >= std::int64_t(reader_.GetPacketCount())) {
            if (blocks_)
                Prioritize(FindLayerBlock(index, indexKind));
            return false;
        }
        packet = static_cast<std::uint32_t>(mapped);
    }
    if (packet >= reader_.GetPacketCount())
        return false;
    if (!self.IsPacketAvailable(packet)) {
        // Not uploaded yet: its block goes next.
        Prioritize(FindBlock(packet + reader_.GetHeader().GetFirstSavedPacket()));
        return false;
    }
    _SerialTracePacketInfo info;
    if (!reader_.GetPacketInfo(packet, info) || !reader_.GetPacketLink(packet, out.link)) {
        text = ReadErrorText();
        return false;
    }
    out.kind = info.Kind;
    out.idleTime = info.IdleTime;
    // A damaged table (offsets going back, outside the data, a record too
    // long for the callers' buffer) gives nothing.
    std::uint64_t position = 0;
    std::uint32_t size = 0;
    if (!reader_.GetPacketRecordRange(packet, position, size, &text)) {
        if (text.empty())
            text = serialfile::kTruncatedText;
        return false;
    }
    out.recordLength = size;
    // The division drops a remainder: 100 bytes give 800 / 10 - 8 = 72, and 101 bytes give 72 too.
    out.symbolCount = size * 8 / 10 - 8;
    if (!reader_.GetPages()->Read(position, buffer, size)) {
        text = ReadErrorText();
        return false;
    }
    return true;
}

// Takes fileLock_ directly, not through LockForView, so these reads don't count as a view's and
// don't hold the worker back. A count of 0 succeeds and leaves the output alone.
bool CSerialTraceCache::GetPacketInfos(std::uint32_t index, std::uint32_t count,
                                       std::vector<_SerialTracePacketInfo>& out, std::string& error)
{
    error.clear();
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    if (!reader_.IsOpen())
        return false;
    const CSerialTraceCache& self = *this;
    if (count == 0)
        return true;
    // Compared by subtraction because the sum could wrap: index 5 with count 0xFFFFFFFF would add
    // up to 4 and pass.
    if (index >= reader_.GetPacketCount() || count > reader_.GetPacketCount() - index)
        return false;
    for (std::uint32_t i = 0; !IsComplete() && i < count; ++i)
        if (!self.IsPacketAvailable(index + i)) {
            // Not uploaded yet: its block goes next.
            Prioritize(FindBlock(index + i + reader_.GetHeader().GetFirstSavedPacket()));
            return false;
        }
    if (!reader_.GetPacketTable().GetRange(index, count, out)) {
        error = ReadErrorText();
        return false;
    }
    return true;
}

// Reads a run of records in one piece. Record k lies between ends[k - 1] (0 for the first) and
// ends[k]: lengths 20, 30 and 25 give ends 20, 50 and 75. The buffer may be longer than the last
// end, so go by ends, which is empty after a failure.
bool CSerialTraceCache::GetPacketRecords(std::uint32_t index, std::uint32_t count, std::size_t maxBytes,
                                         std::vector<std::uint8_t>& bytes, std::vector<std::uint32_t>& ends)
{
    ends.clear();
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    const std::uint32_t n = reader_.GetPacketCount();
    if (!reader_.IsOpen() || count == 0 || index >= n || count > n - index)
        return false;
    const CSerialTraceCache& self = *this;
    for (std::uint32_t i = 0; !IsComplete() && i < count; ++i)
        if (!self.IsPacketAvailable(index + i))
            return false;
    // The entries and the one after the last (its Offset ends the last record).
    const bool last = index + count == n;
    std::vector<_SerialTracePacketInfo> infos;
    infos.reserve(std::size_t(count) + 1);
    if (!reader_.GetPacketTable().GetRange(index, last ? count : count + 1, infos))
        return false;
    std::uint64_t first = 0, end = 0;
    ends.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint64_t position = 0;
        std::uint32_t length = 0;
        // The trace's last packet has no next entry, so it passes null for the next offset. Each
        // record must start where the one before it ended, or a single read could not cover the
        // run.
        if (!reader_.GetRecordRange(infos[k].Offset, k + 1 < infos.size() ? &infos[k + 1].Offset : nullptr, position,
                                    length) ||
            (k > 0 && position != end)) {
            ends.clear();
            return false;
        }
        if (k == 0)
            first = end = position;
        end += length;
        ends.push_back(static_cast<std::uint32_t>(end - first));
    }
    // A run over the caller's limit is refused whole before anything is read, never cut short; the
    // caller can ask again with fewer packets.
    if (end - first > maxBytes) {
        ends.clear();
        return false;
    }
    // Read past the page cache (which writes through, so the file is as
    // current): a walk over the whole trace keeps the views' pages; the
    // buffer only grows, what it held before is overwritten.
    if (bytes.size() < end - first)
        bytes.resize(static_cast<std::size_t>(end - first));
    if (!reader_.GetFile()->ReadAt(first, bytes.data(), static_cast<std::size_t>(end - first))) {
        ends.clear();
        return false;
    }
    return true;
}

// The page cache's own text goes first, as it tells what failed; the general text stands in when
// there is no cache or it has none.
std::string CSerialTraceCache::ReadErrorText() const
{
    const CTracePageCache* pages = reader_.GetPages();
    return pages && !pages->GetErrorText().empty() ? pages->GetErrorText() : std::string(serialfile::kTruncatedText);
}
