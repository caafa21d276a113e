// The serial trace cache's opening of a ".str" file: the file checked and
// read, its layers placed when read, then the worker's check of every
// block, held until the first screen.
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

namespace {

constexpr const char* kSerialOffsetText = "The trace file's packet table is not in file order";
std::atomic<int> firstScreenWaitForTesting{0};

} // namespace

void CSerialTraceCache::SetFirstScreenWaitForTesting(int ms)
{
    firstScreenWaitForTesting.store(ms);
}

bool CSerialTraceCache::OpenFile(const std::string& path)
{
    const int wait = firstScreenWaitForTesting.load();
    firstScreenWaitMs_ = wait > 0 ? wait : kFirstScreenWaitMs;
    if (!BeginLoad())
        return false;
    std::uint32_t linkWidth = 0;
    bool ok = false;
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        std::lock_guard<std::recursive_mutex> view(viewLock_);
        CModelDefinition* model = model::GetModelDefinition(CModelDefinition::kBusPcie);
        if (!reader_.Open(path)) {
            SetErrorText(reader_.GetErrorText());
        } else if (!model) {
            // No PCI Express model: refused without a text.
            reader_.Close();
        } else {
            model_ = model;
            readOnlyFile_ = reader_.GetFile()->IsReadOnly();
            fromFile_ = true;
            path_ = path;
            SetTemporary(false);
            CSerialTraceTail& tail = reader_.GetTail();
            const int mode = static_cast<int>(reader_.GetHeader().GetSamplingMode());
            for (std::uint32_t v = 0; v < serialfile::kViewTypeCount; ++v)
                for (std::uint32_t t = 0; t < serialfile::kPacketTypeCount; ++t)
                    BindPacketColumns(tail.Columns(v, t), *model, v, mode, t);
            linkWidth = reader_.GetHeader().GetLinkWidth();
            // The layers sized from the header and placed from the block
            // table (time and memory by the blocks, not the packets): each
            // block's lines are made when a view first reads them.
            layers_.Reset(reader_.GetHeader(), reader_.GetBlocks());
            layers_.SetOnDemand(*this);
            laneView_.Reset();
            const std::uint64_t blocks = reader_.GetBlocks().size();
            blocks_ = std::make_unique<CTraceCachedInfo>(BlockIndexSize(blocks));
            const std::uint64_t read = serialfile::kHeaderSize + 68 * blocks;
            SetProgress(read, read + _SerialTracePacketInfo::kSize * std::uint64_t(reader_.GetPacketCount()));
            ok = true;
        }
    }
    if (!ok)
        return FailLoad(1);
    UpdateProgress();
    // (the view reads its first lines now: the build begins after them)
    lastViewRead_.store(std::chrono::steady_clock::now().time_since_epoch().count());
    PostViewMessage(WM_TRACE_READY, linkWidth);
    SignalScan();
    return true;
}

bool CSerialTraceCache::RunScan()
{
    // An opened file's layers are placed when read (from OpenFile on): the
    // worker's pass, after the first screen, only checks the file block by
    // block beside the views: each block's packet table (its offsets must
    // not go back: a record's length is the next offset minus its own),
    // its data view entries (a damaged table's may reach past its counts)
    // and how far its packets' links and split steps reach (the bound the
    // layers' quiet points take). The trace is complete at its end (the
    // commands that want a whole trace, such as Save, wait for it).
    if (!fromFile_ || IsComplete())
        return true;
    std::uint32_t count = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        if (!reader_.IsOpen() || !blocks_)
            return true;
        count = layers_.GetBlockCount();
    }
    WaitWhileHeld(std::chrono::steady_clock::now() + std::chrono::milliseconds(firstScreenWaitMs_));
    std::vector<_SerialTracePacketInfo> infos;
    std::vector<_SerialFilter_T> links;
    for (std::uint32_t b = 0; b < count; ++b) {
        YieldToViews();
        if (IsStopRequested())
            return true;
        // (one read of the block's table entries and link records for both)
        if (!CheckBlockOffsets(b, infos, links))
            return false;
        std::string error;
        if (!layers_.CheckBlock(b, infos, links, error))
            return Refuse(error.empty() ? std::string(serialfile::kTruncatedText) : error);
        std::uint64_t packets = 0;
        {
            std::lock_guard<std::recursive_mutex> guard(fileLock_);
            blocks_->MarkRequested(b);
            blocks_->MarkCached(b);
            packets = layers_.GetBlockEnd(b) - layers_.GetBlockFirst(b);
        }
        AddProgress(packets * _SerialTracePacketInfo::kSize, 0);
        UpdateProgress();
    }
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        blocks_.reset();
    }
    SetComplete();
    PostTraceMessage(WM_TRACE_LOADED);
    return true;
}

bool CSerialTraceCache::CheckBlockOffsets(std::uint32_t block, std::vector<_SerialTracePacketInfo>& infos,
                                          std::vector<_SerialFilter_T>& links)
{
    // The block's entries with the one before it (its offset is the first
    // the block's must not go below) and a few after it (the layers' check
    // reads the link groups that end past the block there, not through the
    // views' page cache); infos and links hold those from the block's first
    // on after.
    constexpr std::uint32_t kAfter = 256;
    const std::uint32_t first = layers_.GetBlockFirst(block);
    const std::uint32_t end = layers_.GetBlockEnd(block);
    const std::uint32_t from = first ? first - 1 : 0;   // the packet before the block
    const std::uint32_t to = end + std::min(kAfter, reader_.GetPacketCount() - std::min(end, reader_.GetPacketCount()));
    infos.clear();
    links.clear();
    std::vector<_SerialTracePacketInfo> before;
    const auto failed = [this] {
        return Refuse(reader_.GetPages() && !reader_.GetPages()->GetErrorText().empty()
                          ? reader_.GetPages()->GetErrorText()
                          : std::string(serialfile::kTruncatedText));
    };
    if ((from < first && !reader_.GetPacketInfosPastPages(from, 1, before)) ||
        (to > first && (!reader_.GetPacketRange(first, to - first, infos, links, true) ||
                        infos.size() != to - first || links.size() != to - first)))
        return failed();
    if (!before.empty() && !infos.empty() && infos[0].Offset < before[0].Offset)
        return Refuse(kSerialOffsetText);
    for (std::size_t i = 1; i < infos.size(); ++i)
        if (infos[i].Offset < infos[i - 1].Offset)
            return Refuse(kSerialOffsetText);
    return true;
}

void CSerialTraceCache::YieldToViews()
{
    // A view reading a screenful of lines goes first: the build waits while
    // a view waits for the packet lock or read within the last kViewQuiet,
    // for kViewTurn at most per block (a view that never stops reading
    // still lets the build go on), so a view waits for one block at most.
    using Clock = std::chrono::steady_clock;
    constexpr auto kViewQuiet = std::chrono::microseconds(200);
    constexpr auto kViewTurn = std::chrono::milliseconds(1);
    const auto until = Clock::now() + kViewTurn;
    for (auto now = Clock::now(); now < until && !IsStopRequested(); now = Clock::now()) {
        const Clock::time_point last{Clock::duration(lastViewRead_.load())};
        if (viewsWaiting_.load() == 0 && now - last >= kViewQuiet)
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

void CSerialTraceCache::WaitWhileHeld(std::chrono::steady_clock::time_point until)
{
    using Clock = std::chrono::steady_clock;
    while (holdBuild_.load() && !IsStopRequested() && blocks_->GetWantedBlock() < 0) {
        if (Clock::now() >= until) {
            holdBuild_.store(false);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
