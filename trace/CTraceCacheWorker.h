#pragma once
// The worker thread behind one trace, shared by both trace kinds: its wait
// table and loop, the queue of device replies, the save and search job
// slots with their cancelling, the load progress, the posting of
// notifications through the owner and the order in which it ends.
//
// Wait table: 0 stop event, 1 reply semaphore (at most 1024 waiting
// replies), 2 save event, 3 search event, 4 the scan event (work the trace
// does after a file was opened, such as checking its tables).
//
// Locks, always in this order: the main lock (reply handling, jobs,
// cancelling, the end), the file lock (block writes against sample reads),
// then the trace file's own lock. No lock is held while waiting.

#include "comm/BasicThread.h"
#include "comm/MessageQueue.h"
#include "trace/CTraceCachedInfo.h"
#include "trace/CTraceJob.h"
#include "trace/ITraceCacheOwner.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CTraceFile;

namespace plat {
class Event;
class Semaphore;
}

class CTraceCacheWorker : public CBasicThread {
public:
    static constexpr unsigned kMaxWaitingReplies = 1024;
    static constexpr const char* kCreateCacheFileText = "Unable to create temporary cache file for trace download";
    static constexpr const char* kAlreadyLoadedText = "The trace is already loaded";
    static constexpr const char* kSendFailedText = "The request could not be sent to the instrument";
    enum Slot : unsigned { kStopSlot = 0, kReplySlot = 1, kSaveSlot = 2, kSearchSlot = 3, kScanSlot = 4 };

    explicit CTraceCacheWorker(std::string threadName);
    ~CTraceCacheWorker() override;

    // Remembers the owner and starts the worker; false when it cannot start.
    bool Start(ITraceCacheOwner* owner);

    // Hands a reply to the worker; the queue owns it from then on (a reply
    // that cannot be queued is deleted). false when it was not queued.
    bool QueueReply(CMessage* message);

    // Job slots. A save or search started before the trace is complete waits
    // for it; one started on a trace whose load failed fails at once.
    // StartSave/StartSearch are false while a job of that kind exists.
    bool StartSave(std::unique_ptr<CTraceJob> job);
    void CancelSave();
    // receiver: who gets WM_TRACE_SEARCH_RESULT (in the result's tag).
    bool StartSearch(std::unique_ptr<CTraceJob> job, const void* receiver, int kind);
    void CancelSearch();
    bool HasSaveJob() const;
    bool HasSearchJob() const;
    bool IsSaving() const { return saving_.load() != 0; }
    int GetSearchKind() const;

    bool IsComplete() const { return complete_.load() != 0; }
    bool IsFailed() const { return failed_.load() != 0; }
    bool IsTemporary() const { return temporary_.load() != 0; }
    std::uint64_t GetTraceId() const { return traceId_; }
    // The last error of an operation of the calling (GUI) thread.
    std::string GetErrorText() const;

    // Ends the worker in order: stop, abort the jobs, wait for the thread,
    // then, under the main lock, report aborted jobs and an unfinished load
    // to the main window, drop the queued replies and release the trace.
    // Each derived destructor calls it first; later calls do nothing.
    // The owner may call it earlier, before its own members go.
    void Shutdown();

    // Notifications through the owner, dropped once the stop flag is set;
    // the jobs report through it too (a save's result clears the saving flag).
    void PostTraceMessage(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0,
                          std::unique_ptr<std::string> text = nullptr);

    // The last load percentage posted by any trace of the program.
    static int LastPostedLoadPercent();
    static void ResetLastPostedLoadPercentForTesting();

    // What a download has received (tests and the halt command).
    bool IsHeaderWritten() const { return headerWritten_.load(); }
    std::uint32_t GetCachedBlocks() const { return cachedBlocks_.load(); }

    // The reply handling without the worker (the fuzz targets drive it).
    bool HandleReplyForTesting(CMessage& message) { return HandleReply(message); }

protected:
    bool Init() override;
    int Run() override;

    // Handles one reply under the main lock; false fails the load with the
    // error text. The message stays the caller's.
    virtual bool HandleReply(CMessage& message) = 0;
    // Work after the scan event (under the main lock); false fails the load
    // with the error text and lParam 1.
    virtual bool RunScan() { return true; }
    // Frees what the trace holds (file, tables, block index) at its end;
    // called once the worker has ended, under the main lock.
    virtual void ReleaseTrace() {}


    void SignalScan();
    // Marks the load failed and posts WM_TRACE_LOAD_FAILED (with the error
    // text when withText), unless it had failed already.
    void FailOnce(std::intptr_t lParam, bool withText = true);
    void SetComplete() { complete_.store(1); }
    void SetTemporary(bool temporary) { temporary_.store(temporary ? 1 : 0); }
    // A download or a file open began: its end without completing is reported.
    void SetLoadStarted() { loadStarted_.store(1); }

    // WM_TRACE_LOAD_FAILED with a copy of the error text (none when empty).
    void PostLoadFailed(std::intptr_t lParam);
    // WM_TRACE_READY / WM_TRACE_BLOCK_CACHED: tagged with this trace.
    void PostViewMessage(std::uint32_t message, std::uintptr_t wParam = 0);
    bool SendDeviceMessage(std::uint16_t command, std::uint8_t busType, std::uint16_t length = 0,
                           const void* payload = nullptr);

    // Progress in bytes; UpdateProgress posts WM_TRACE_LOAD_PROGRESS when
    // the whole percentage changed (program-wide), never above 100.
    void AddProgress(std::uint64_t done, std::uint64_t total);
    void SetProgressTotal(std::uint64_t total) { progressTotal_ = total; }
    void SetProgress(std::uint64_t done, std::uint64_t total)
    {
        progressDone_ = done;
        progressTotal_ = total;
    }
    std::uint64_t GetProgressDone() const { return progressDone_; }
    std::uint64_t GetProgressTotal() const { return progressTotal_; }
    void UpdateProgress();

    void SetErrorText(std::string text);
    void ClearErrorText() { SetErrorText({}); }

    // ---- Downloads of both trace kinds (CTraceCacheWorkerDownload.cpp) ----
    // A download or a file open begins: clears the error text; false with
    // kAlreadyLoadedText when one began before.
    bool BeginLoad();
    // Makes the cache file (named with the prefix; progress 0 of the
    // header's size) and asks for the trace header (301). False with the
    // error text, WM_TRACE_LOAD_FAILED posted (lParam 0; not when a load
    // began before).
    bool BeginDownload(const char* cachePrefix, std::uint64_t headerSize);
    // The load failed: WM_TRACE_LOAD_FAILED with lParam; false.
    bool FailLoad(std::intptr_t lParam);
    // After a reply was taken: once the trace can be shown (ready), the
    // header goes into the cache file (writeHeader; false fails the reply),
    // then WM_TRACE_READY (wParam readyParam(), 0 without it) and, when the
    // trace is complete already, WM_TRACE_LOADED.
    bool ShowWhenReady(bool ready, const std::function<bool()>& writeHeader,
                       const std::function<std::uintptr_t()>& readyParam = nullptr);
    // A block's reply is in the cache file (bytes of progress): the view
    // waiting for it hears WM_TRACE_BLOCK_CACHED, the next missing block is
    // marked requested and asked for (request: its first and last sample
    // or packet of the block index; false fails the reply), or, with every
    // block there, the trace is complete (WM_TRACE_LOADED once the header
    // is written) and the block index goes.
    bool OnBlockCached(std::int64_t block, std::uint64_t bytes,
                       const std::function<bool(std::uint32_t first, std::uint32_t last)>& request);
    // At the end: the cache file of a trace never saved goes.
    void RemoveTemporaryFile(const std::string& path);

    std::mutex mainLock_;
    std::recursive_mutex fileLock_;

    // A download's state (under the file lock but the atomics).
    std::unique_ptr<CTraceFile> cacheFile_;   // the cache file until the trace header came
    std::string path_;                        // the file's path (the cache file while temporary)
    bool opened_ = false;                     // a download or a file open began (GUI thread)
    std::unique_ptr<CTraceCachedInfo> blocks_;   // the block index while blocks are missing
    std::atomic<bool> headerWritten_{false};
    std::atomic<std::uint32_t> cachedBlocks_{0};

private:
    void RunWaitingJobs();
    void RunSaveJob();
    void RunSearchJob();
    void FailWaitingJobs();
    void HandleQueuedReply();

    ITraceCacheOwner* owner_ = nullptr;
    const std::uint64_t traceId_;
    CMessageQueue replies_{CMessageQueue::kDefaultCapacity};
    std::shared_ptr<plat::Semaphore> replySemaphore_;
    std::shared_ptr<plat::Event> saveEvent_;
    std::shared_ptr<plat::Event> searchEvent_;
    std::shared_ptr<plat::Event> scanEvent_;

    std::atomic<int> failed_{0};
    std::atomic<int> complete_{0};
    std::atomic<int> temporary_{0};
    std::atomic<int> saving_{0};
    std::atomic<int> loadStarted_{0};
    bool shutDown_ = false;

    mutable std::mutex jobLock_;   // the two slots and their waiting flags
    std::unique_ptr<CTraceJob> saveJob_;
    std::unique_ptr<CTraceJob> searchJob_;
    bool saveWaiting_ = false;
    bool searchWaiting_ = false;
    // The end a running save job posts is held until its slot is empty, so
    // that whoever takes the end can start the next save at once.
    std::thread::id saveRunner_;
    bool holdSaveEnd_ = false;
    std::unique_ptr<CTraceNote> heldSaveEnd_;
    const void* searchReceiver_ = nullptr;
    int searchKind_ = 0;

    mutable std::mutex errorLock_;
    std::string errorText_;
    std::uint64_t progressDone_ = 0;
    std::uint64_t progressTotal_ = 0;
};
