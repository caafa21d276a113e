// The download steps both trace kinds take alike: its start, the header
// written once the trace can be shown, the bookkeeping of an arrived block
// and the next request, and the cache file's end.
#include "trace/CTraceCacheWorker.h"

#include "comm/DeviceCommands.h"
#include "trace/CTraceFile.h"
#include "trace/TraceCacheFiles.h"
#include "trace/TraceMessages.h"

#include <unistd.h>

bool CTraceCacheWorker::BeginLoad()
{
    ClearErrorText();
    if (opened_) {
        SetErrorText(kAlreadyLoadedText);
        return false;
    }
    opened_ = true;
    SetLoadStarted();
    return true;
}

bool CTraceCacheWorker::FailLoad(std::intptr_t lParam)
{
    FailOnce(lParam);
    return false;
}

bool CTraceCacheWorker::BeginDownload(const char* cachePrefix, std::uint64_t headerSize)
{
    if (!BeginLoad())
        return false;
    bool ok = false;
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        std::string path;
        if (auto file = tracefiles::OpenNewCacheFile(cachePrefix, path)) {
            cacheFile_ = std::move(file);
            path_ = path;
            SetTemporary(true);
            // The header counts from the start; its reply adds it to the done part.
            SetProgress(0, headerSize);
            ok = true;
        }
    }
    if (!ok) {
        SetErrorText(kCreateCacheFileText);
    } else if (!SendDeviceMessage(HOST_CMD_TRACE_301, 0)) {
        SetErrorText(kSendFailedText);
        ok = false;
    }
    return ok || FailLoad(0);
}

bool CTraceCacheWorker::ShowWhenReady(bool ready, const std::function<bool()>& writeHeader,
                                      const std::function<std::uintptr_t()>& readyParam)
{
    if (IsStopRequested() || headerWritten_ || !ready)
        return true;
    if (!writeHeader())
        return false;
    headerWritten_ = true;
    PostViewMessage(WM_TRACE_READY, readyParam ? readyParam() : 0);
    if (IsComplete())
        PostTraceMessage(WM_TRACE_LOADED);
    return true;
}

bool CTraceCacheWorker::OnBlockCached(std::int64_t block, std::uint64_t bytes,
                                      const std::function<bool(std::uint32_t first, std::uint32_t last)>& request)
{
    if (blocks_->IsWanted(block))
        PostViewMessage(WM_TRACE_BLOCK_CACHED);
    blocks_->MarkCached(block);
    cachedBlocks_.store(blocks_->GetCachedCount());
    AddProgress(bytes, 0);
    UpdateProgress();

    std::uint32_t first = 0, last = 0;
    if (blocks_->GetNextMissingBlock(first, last)) {
        blocks_->MarkRequested(CTraceCachedInfo::BlockOf(first));
        return request(first, last);
    }
    if (blocks_->IsComplete()) {
        SetComplete();
        if (headerWritten_)
            PostTraceMessage(WM_TRACE_LOADED);
        blocks_.reset();
    }
    return true;
}

void CTraceCacheWorker::RemoveTemporaryFile(const std::string& path)
{
    // A trace that was never saved leaves nothing behind.
    if (IsTemporary() && !path.empty())
        ::unlink(path.c_str());
}
