// The serial trace cache's lane view and layer lines as the views read them.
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

// Answers the views' questions about lane lines, data rows and layer lines from the reader's
// tables and the layers. The public lookups hold the packet lock through LockForView, which also
// marks the read so that the worker gives way. LaneParams takes no lock itself; GetLaneLine calls
// it with the lock held, so the header values and the lane table belong to the same state of the
// file.
SerialLaneParams CSerialTraceCache::LaneParams() const
{
    const CSerialTraceFileHeader& h = reader_.GetHeader();
    SerialLaneParams params;
    params.majorVersion = h.GetMajorVersion();
    params.linkWidth = h.GetLinkWidth();
    params.firstSaved = h.GetFirstSavedPacket();
    params.lastSaved = h.GetLastSavedPacket();
    // Without packets there is no trigger: -1, which the signed 64-bit type keeps apart from any
    // real position.
    params.triggerPacket = h.GetPacketCount() ? std::int64_t(h.GetTriggerPosition()) : -1;
    const auto& lanes = reader_.GetLaneInfos();
    params.firstLineOfFile = lanes.empty() ? 0 : lanes.front().FirstLine;
    return params;
}

SerialLaneLine_T CSerialTraceCache::GetLaneLine(std::int64_t line)
{
    const auto guard = LockForView();
    if (!reader_.IsOpen())
        return SerialLaneLine_T{};
    // The lane view reads packets through this cache and hands back the block it wants next, which
    // Prioritize passes to the worker.
    return laneView_.GetLaneLine(line, *this, LaneParams(), reader_.GetLaneInfos(), reader_.GetLineElements(),
                                 [this](std::uint32_t block) { Prioritize(block); });
}

std::uint32_t CSerialTraceCache::GetDataRowCount()
{
    const auto guard = LockForView();
    const std::uint64_t size = layers_.GetDataView().size();
    // A view of more rows than 32 bits can count is reported as 0xFFFFFFFF rows instead of
    // wrapping to a small number.
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
}

std::int64_t CSerialTraceCache::GetDataRowPacket(std::uint32_t row)
{
    const auto guard = LockForView();
    const auto& data = layers_.GetDataView();
    // An entry of 0xFFFFFFFF is a row without a packet; it gives -1, as does a row past the end.
    if (row >= data.size() || data[row] == 0xFFFFFFFFu)
        return -1;
    return data[row];
}

std::uint64_t CSerialTraceCache::GetLayerLineCount(int indexKind)
{
    const auto guard = LockForView();
    if (indexKind == kSplitLine)
        return layers_.GetSplitLayer().size();
    if (indexKind == kLinkLine)
        return layers_.GetLinkLayer().size();
    return 0;
}

bool CSerialTraceCache::CopyLayerLines(int indexKind, std::uint64_t first, std::uint64_t count,
                                       std::vector<_SerialRemap_T>& out)
{
    // Other kinds must be refused here: CopyLines gets only a split-or-not flag, so a data line
    // would be copied as a link line.
    if (indexKind != kSplitLine && indexKind != kLinkLine)
        return false;
    const auto guard = LockForView();
    return layers_.CopyLines(indexKind == kSplitLine, first, count, out);
}

std::int64_t CSerialTraceCache::FindLaneBlock(std::uint32_t packetNumber, _SerialTraceLaneInfo& info)
{
    const auto guard = LockForView();
    const auto& lanes = reader_.GetLaneInfos();
    // The first block whose last packet (EndPacket - 1) is at or above the packet.
    std::size_t low = 0, high = lanes.size();
    // EndPacket must ascend for this halving. With ends 100, 200 and 300, packet 100 is not below
    // the first end, so the search settles on block 1; packet 99 gives block 0.
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (std::uint64_t(lanes[mid].EndPacket) <= packetNumber)
            low = mid + 1;
        else
            high = mid;
    }
    // A packet past the last block gives -1 and leaves info as the caller passed it.
    if (low >= lanes.size())
        return -1;
    info = lanes[low];
    return static_cast<std::int64_t>(low);
}

std::int64_t CSerialTraceCache::GetFirstLaneLine()
{
    const auto guard = LockForView();
    const auto& lanes = reader_.GetLaneInfos();
    return lanes.empty() ? 0 : lanes.front().FirstLine;
}
