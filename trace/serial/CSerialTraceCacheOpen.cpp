// The serial trace cache's opening of a ".str" file: the file checked and
// read, then the layers built block by block on the worker, the view's
// block first, a held build waiting for the first screen.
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
            // Only the block positions here: the layers are sized and built
            // by the worker, block by block.
            layers_.PlaceBlocks(reader_.GetHeader(), reader_.GetBlocks());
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
    // An opened file: the layers are built block by block with the
    // upload's code (positions from the block table's line counts), the
    // view's block first, then forward to the end, then from the first
    // block up to the view's; a block a view asks for meanwhile goes next. Each block's packet table is checked first:
    // its offsets must not go back (a record's length is the next offset
    // minus its own). The packet lock is held for one block at a time, only
    // when its build moves other blocks too.
    if (!fromFile_ || IsComplete())
        return true;
    YieldToViews();
    CSerialTraceFileHeader header;
    std::vector<_SerialTraceIndexAndTime> blocks;
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        if (!reader_.IsOpen() || !blocks_)
            return true;
        header = reader_.GetHeader();
        blocks = reader_.GetBlocks();
    }
    // Sized off the packet lock: readers meanwhile find the layers empty.
    CSerialTraceLayers sized;
    sized.Reset(header, blocks);
    std::int64_t first = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        layers_ = std::move(sized);
        arrived_.assign(blocks.size(), 0);
        // (a view position outside the saved packets is clamped into them)
        const std::uint32_t view = std::clamp(header.GetViewPosition(), header.GetFirstSavedPacket(),
                                              std::max(header.GetFirstSavedPacket(), header.GetLastSavedPacket()));
        first = blocks.empty() ? -1 : std::max<std::int64_t>(FindBlock(view), 0);
    }
    // (a held build waits after the view's block, counted from there)
    std::chrono::steady_clock::time_point heldUntil{};
    std::int64_t lowest = 0;   // (the first block not built yet below the view's, once the build goes there)
    for (std::int64_t block = first; block >= 0;) {
        if (block != first && holdBuild_.load() && blocks_->GetWantedBlock() < 0) {
            WaitWhileHeld(heldUntil);
            if (IsStopRequested())
                return true;
            // A block a view asked for meanwhile goes first.
            std::lock_guard<std::recursive_mutex> guard(fileLock_);
            std::uint32_t f = 0, l = 0;
            block = blocks_->GetNextMissingBlock(f, l) ? CTraceCachedInfo::BlockOf(f) : -1;
            if (block < 0)
                break;
        }
        YieldToViews();
        if (IsStopRequested())
            return true;
        bool wanted = false;
        std::uint64_t packets = 0;
        {
            const auto b = static_cast<std::uint32_t>(block);
            {
                std::lock_guard<std::recursive_mutex> guard(fileLock_);
                blocks_->MarkRequested(block);
                arrived_[b] = 1;
            }
            // The block's check and build run beside the views' reads (the
            // file's packets do not change; the layers guard what readers
            // see) when the build places this block alone, so a paint never
            // waits for it; a build that moves other blocks too goes under
            // the packet lock, so no view sees them half moved.
            std::unique_lock<std::recursive_mutex> lock(fileLock_, std::defer_lock);
            if (!layers_.IsBuildOfItsOwn(b))
                lock.lock();
            if (!CheckBlockOffsets(b))
                return false;
            std::string error;
            // (the file's packets are all there: a block's lines that reach
            // into blocks not built yet are whole at once)
            if (!layers_.BuildBlock(*this, b, nullptr, error))
                return Refuse(error.empty() ? std::string(serialfile::kTruncatedText) : error);
            packets = layers_.GetBlockEnd(b) - layers_.GetBlockFirst(b);
            if (!lock.owns_lock())
                lock.lock();
            wanted = blocks_->IsWanted(block);
            blocks_->MarkCached(block);
            std::uint32_t f = 0, l = 0;
            const std::int64_t built = block;
            block = blocks_->GetNextMissingBlock(f, l) ? CTraceCachedInfo::BlockOf(f) : -1;
            // Below the view's block the build goes up from the first block
            // (unless a view wants one): each block's predecessor is then
            // built, so its place is final at once, where downward each
            // would be placed on a guess and again when its predecessor came.
            if (block >= 0 && block < built && blocks_->GetWantedBlock() != block) {
                while (lowest < built && blocks_->IsRequested(lowest))
                    ++lowest;
                if (lowest < built)
                    block = lowest;
            }
        }
        if (wanted)
            PostViewMessage(WM_TRACE_BLOCK_CACHED);
        if (heldUntil == std::chrono::steady_clock::time_point{})
            heldUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(firstScreenWaitMs_);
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

bool CSerialTraceCache::CheckBlockOffsets(std::uint32_t block)
{
    const std::uint32_t first = layers_.GetBlockFirst(block);
    const std::uint32_t end = layers_.GetBlockEnd(block);
    constexpr std::uint32_t kStep = 4096;
    std::vector<_SerialTracePacketInfo> infos;
    std::uint32_t previous = 0;
    const std::uint32_t from = first ? first - 1 : 0;   // the packet before the block
    for (std::uint32_t at = from; at < end; at += kStep) {
        const std::uint32_t count = std::min(kStep, end - at);
        infos.clear();   // (the range is appended)
        if (!reader_.GetPacketInfosPastPages(at, count, infos))
            return Refuse(reader_.GetPages() && !reader_.GetPages()->GetErrorText().empty()
                              ? reader_.GetPages()->GetErrorText()
                              : std::string(serialfile::kTruncatedText));
        for (std::uint32_t i = 0; i < count; ++i) {
            if (at + i > from && infos[i].Offset < previous)
                return Refuse(kSerialOffsetText);
            previous = infos[i].Offset;
        }
    }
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
