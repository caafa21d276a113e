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
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstring>

namespace {

constexpr const char* kSerialOffsetText = "The trace file's packet table is not in file order";
// A trace of this many blocks or more is checked by two threads, in batches
// of kBatchBlocks.
constexpr std::uint32_t kTwoThreadBlocks = 64;
constexpr std::uint32_t kBatchBlocks = 32;
std::atomic<int> firstScreenWaitForTesting{0};
std::atomic<bool> noCheckInViewPauseForTesting{false};

} // namespace

void CSerialTraceCache::SetFirstScreenWaitForTesting(int ms)
{
    firstScreenWaitForTesting.store(ms);
}

void CSerialTraceCache::SetCheckInViewPauseForTesting(bool check)
{
    noCheckInViewPauseForTesting.store(!check);
}

bool CSerialTraceCache::OpenFile(const std::string& path)
{
    const int wait = firstScreenWaitForTesting.load();
    firstScreenWaitMs_ = wait > 0 ? wait : kFirstScreenWaitMs;
    checkInViewPause_ = !noCheckInViewPauseForTesting.load();
    viewPausing_.store(false);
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
    // A trace held for a window's first screen is checked while the view
    // pauses before its first reading (nothing reads the trace then), and
    // waits from that reading until the first screen is painted.
    // A long trace's blocks are checked a batch at a time while the views
    // are quiet, by this thread and a helper beside it, each taking the
    // batch's next block until none is left (blocks differ in size; the
    // check reads the file and changes nothing until its results are
    // kept, in block order).
    if (!fromFile_ || IsComplete())
        return true;
    std::uint32_t count = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        if (!reader_.IsOpen() || !blocks_)
            return true;
        count = layers_.GetBlockCount();
    }
    const auto holdEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(firstScreenWaitMs_);
    WaitWhileHeld(holdEnd);
    const bool two = count >= kTwoThreadBlocks && std::thread::hardware_concurrency() >= 2;
    const std::uint32_t batch = two ? kBatchBlocks : 1;
    std::vector<BlockCheckResult> results(batch);
    std::vector<std::uint8_t> infoBytes, linkBytes, helperInfos, helperLinks;
    // The helper lives for the whole check (a thread made per batch waited
    // for a core longer than its share took): it is handed each batch and
    // says when it took no more of its blocks.
    struct Helper {
        std::mutex lock;
        std::condition_variable wake, done;
        std::atomic<std::uint32_t> next{0};   // the batch's next block to check
        std::uint32_t to = 0, base = 0;
        std::uint64_t given = 0, finished = 0;
        bool quit = false;
        std::thread thread;
        ~Helper()
        {
            if (!thread.joinable())
                return;
            {
                std::lock_guard<std::mutex> guard(lock);
                quit = true;
            }
            wake.notify_one();
            thread.join();
        }
    } helper;
    if (two)
        helper.thread = std::thread([&] {
            std::unique_lock<std::mutex> guard(helper.lock);
            for (std::uint64_t seen = 0;;) {
                helper.wake.wait(guard, [&] { return helper.quit || helper.given != seen; });
                if (helper.quit)
                    return;
                seen = helper.given;
                const std::uint32_t to = helper.to, base = helper.base;
                guard.unlock();
                for (std::uint32_t k = helper.next.fetch_add(1); k < to; k = helper.next.fetch_add(1))
                    MeasureFileBlock(k, helperInfos, helperLinks, results[k - base]);
                guard.lock();
                helper.finished = seen;
                helper.done.notify_one();
            }
        });
    // (while a view reads, or did within kHelperQuiet, the check goes a
    // block at a time without the helper: a paint shares the cores with
    // one thread of the check, as with a short trace)
    const auto viewsQuiet = [this] {
        using Clock = std::chrono::steady_clock;
        constexpr auto kHelperQuiet = std::chrono::milliseconds(5);
        const Clock::time_point last{Clock::duration(lastViewRead_.load())};
        return viewsWaiting_.load() == 0 && Clock::now() - last >= kHelperQuiet;
    };
    for (std::uint32_t b = 0, end = 0; b < count; b = end) {
        // (a check begun in a view's pause stops for its first screen)
        WaitWhileHeld(holdEnd);
        YieldToViews();
        if (IsStopRequested())
            return true;
        const bool helped = two && viewsQuiet();
        end = std::min(count, b + (helped ? batch : 1));
        if (helped) {
            {
                std::lock_guard<std::mutex> guard(helper.lock);
                helper.next.store(b);
                helper.to = end;
                helper.base = b;
                ++helper.given;
            }
            helper.wake.notify_one();
            for (std::uint32_t k = helper.next.fetch_add(1); k < end; k = helper.next.fetch_add(1))
                MeasureFileBlock(k, infoBytes, linkBytes, results[k - b]);
            std::unique_lock<std::mutex> guard(helper.lock);
            helper.done.wait(guard, [&] { return helper.finished == helper.given; });
        } else {
            for (std::uint32_t k = b; k < end; ++k)
                MeasureFileBlock(k, infoBytes, linkBytes, results[k - b]);
        }
        std::uint64_t packets = 0;
        for (std::uint32_t k = b; k < end; ++k) {
            if (!KeepFileBlock(k, results[k - b]))
                return false;
            packets += layers_.GetBlockEnd(k) - layers_.GetBlockFirst(k);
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

void CSerialTraceCache::MeasureFileBlock(std::uint32_t block, std::vector<std::uint8_t>& infoBytes,
                                         std::vector<std::uint8_t>& linkBytes, BlockCheckResult& result)
{
    // The block's entries with the one before it (its offset is the first
    // the block's must not go below) and a few after it (the layers' check
    // reads the link groups that end past the block there, not through the
    // views' page cache), all in one read of each table.
    constexpr std::uint32_t kAfter = 256;
    result = BlockCheckResult{};
    const std::uint32_t n = reader_.GetPacketCount();
    const std::uint32_t first = layers_.GetBlockFirst(block);
    const std::uint32_t end = layers_.GetBlockEnd(block);
    const std::uint32_t from = first ? first - 1 : 0;   // the packet before the block
    const std::uint32_t to = end + std::min(kAfter, n - std::min(end, n));
    if (to > from && !reader_.ReadRecordBytes(from, to - from, infoBytes, linkBytes)) {
        result.fault = BlockCheckResult::Fault::Read;
        return;
    }
    const std::uint32_t held = to > from ? to - from : 0;
    const std::uint8_t* infos = infoBytes.data();
    for (std::uint32_t k = 1; k < held; ++k) {
        if (serialfile::LoadU32(infos + std::size_t(k) * _SerialTracePacketInfo::kSize + 2) <
            serialfile::LoadU32(infos + std::size_t(k - 1) * _SerialTracePacketInfo::kSize + 2)) {
            result.fault = BlockCheckResult::Fault::Order;
            return;
        }
    }
    const std::uint32_t skip = first - from;
    const std::uint32_t records = held > skip ? held - skip : 0;
    if (!layers_.MeasureBlock(block, records ? infos + std::size_t(skip) * _SerialTracePacketInfo::kSize : nullptr,
                              records ? linkBytes.data() + std::size_t(skip) * _SerialFilter_T::kSize : nullptr,
                              records, result.check, result.error))
        result.fault = BlockCheckResult::Fault::Records;
}

bool CSerialTraceCache::KeepFileBlock(std::uint32_t block, const BlockCheckResult& result)
{
    switch (result.fault) {
    case BlockCheckResult::Fault::Read:
        return Refuse(reader_.GetPages() && !reader_.GetPages()->GetErrorText().empty()
                          ? reader_.GetPages()->GetErrorText()
                          : std::string(serialfile::kTruncatedText));
    case BlockCheckResult::Fault::Order:
        return Refuse(kSerialOffsetText);
    case BlockCheckResult::Fault::Records:
        return Refuse(result.error.empty() ? std::string(serialfile::kTruncatedText) : result.error);
    case BlockCheckResult::Fault::None:
        break;
    }
    layers_.KeepCheck(block, result.check);
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    blocks_->MarkRequested(block);
    blocks_->MarkCached(block);
    return true;
}

void CSerialTraceCache::YieldToViews()
{
    // A view reading a screenful of lines goes first: the build waits while
    // a view waits for the packet lock or read within the last kViewQuiet,
    // for kViewTurn at most per block or batch (a view that never stops
    // reading still lets the build go on), so a view shares the cores with
    // one block or batch at most (the check holds no lock while it reads
    // and measures, only while it keeps a block's result).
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

bool CSerialTraceCache::IsHeldNow() const
{
    return holdBuild_.load() && !(checkInViewPause_ && viewPausing_.load());
}

void CSerialTraceCache::WaitWhileHeld(std::chrono::steady_clock::time_point until)
{
    using Clock = std::chrono::steady_clock;
    while (IsHeldNow() && !IsStopRequested() && blocks_->GetWantedBlock() < 0) {
        if (Clock::now() >= until) {
            holdBuild_.store(false);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
