/*
 * Runs one worker thread per trace that sleeps on a table of handles and turns each signal into
 * work: a queued device reply, a file scan, a save or a search. Callers put a reply or a job in
 * its place and then signal; the work runs on the worker under the main lock. A job that comes
 * before the load is complete is parked by a waiting flag and signalled again later, or failed if
 * the load failed. Outcomes go to the owner as notes. Shutdown joins the worker before it drops
 * jobs, replies and the trace.
 */
#include "trace/CTraceCacheWorker.h"

#include "comm/Message.h"
#include "platform/Event.h"
#include "platform/Log.h"
#include "trace/CTraceFile.h"
#include "trace/TraceMessages.h"

#include <exception>

namespace {

// Shared by all traces of the process. It starts at -1, which no load can reach, so that even a
// first 0 percent is posted.
std::atomic<int> g_lastLoadPercent{-1};
std::atomic<std::uint64_t> g_nextTraceId{1};

std::unique_ptr<std::string> CopyOrNone(const std::string& text)
{
    return text.empty() ? nullptr : std::make_unique<std::string>(text);
}

// Said when a job waits for a trace whose load failed: it will never be complete.
constexpr const char* kIncompleteTraceText = "The trace is incomplete: loading it failed";

} // namespace

CTraceCacheWorker::CTraceCacheWorker(std::string threadName)
    : CBasicThread(std::move(threadName)), traceId_(g_nextTraceId.fetch_add(1))
{
}

// When this runs, the derived part is already destroyed and virtual calls such as ReleaseTrace no
// longer reach it. A derived class must therefore call Shutdown in its own destructor; the call
// here then returns at once.
CTraceCacheWorker::~CTraceCacheWorker()
{
    Shutdown();
}

bool CTraceCacheWorker::Start(ITraceCacheOwner* owner)
{
    // Set before the thread starts, so the worker finds its owner from the first message on.
    owner_ = owner;
    return CBasicThread::Start(this);
}

bool CTraceCacheWorker::Init()
{
    // The semaphore counts the queued replies: QueueReply releases it once per push and the worker
    // pops one reply per wake-up. Without it no reply could be handled, so Init fails, whereas a
    // missing event costs only its own job kind.
    try {
        replySemaphore_ = plat::Semaphore::Create(0, kMaxWaitingReplies);
    } catch (const std::exception& e) {
        plat::LogF(plat::LogLevel::Error, "trace cache: no reply semaphore: %s", e.what());
        return false;
    }
    if (!SetHandle(kReplySlot, replySemaphore_))
        return false;
    // An event that cannot be made leaves its slot out; what it starts then fails.
    auto makeEvent = [this](std::shared_ptr<plat::Event>& event, unsigned slot) {
        try {
            event = plat::Event::Create(false, false);
            SetHandle(slot, event);
        } catch (const std::exception& e) {
            plat::LogF(plat::LogLevel::Error, "trace cache: no event for slot %u: %s", slot, e.what());
            event.reset();
        }
    };
    makeEvent(saveEvent_, kSaveSlot);
    makeEvent(searchEvent_, kSearchSlot);
    makeEvent(scanEvent_, kScanSlot);
    return true;
}

int CTraceCacheWorker::Run()
{
    while (!IsStopRequested()) {
        // Checked before every wait, because the reply or scan just handled may have completed the
        // load or failed it, and no other signal would wake the worker for a parked job.
        RunWaitingJobs();
        const int signalled = WaitTable(plat::kInfinite);
        if (IsStopRequested())
            return 0;
        switch (signalled) {
        case kStopSlot:
            return 0;
        case kReplySlot:
            HandleQueuedReply();
            break;
        case kSaveSlot:
            RunSaveJob();
            break;
        case kSearchSlot:
            RunSearchJob();
            break;
        case kScanSlot: {
            std::lock_guard<std::mutex> guard(mainLock_);
            // A scan that gives up because the trace is closing is not a failure. The 1 marks the
            // load of an opened file, against 0 for a download.
            if (!RunScan() && !IsStopRequested()) {
                FailOnce(1);
            }
            break;
        }
        case plat::kWaitFailed:
            plat::Log(plat::LogLevel::Error, "trace cache: waiting failed; the worker ends");
            return 1;
        default:
            break;
        }
    }
    return 0;
}

void CTraceCacheWorker::HandleQueuedReply()
{
    CMessage* message = nullptr;
    // The semaphore counted a reply that the queue does not hold, so a part of the load is lost
    // and the load fails, without a text.
    if (!replies_.Pop(message)) {
        FailOnce(0, false);
        return;
    }
    std::unique_ptr<CMessage> owned(message);
    std::lock_guard<std::mutex> guard(mainLock_);
    // A reply given up because the trace is closing is no failure of the load.
    if (!HandleReply(*owned) && !IsStopRequested()) {
        FailOnce(0);
    }
}

// Releases at most one parked job per pass, the save before the search. With both parked, the
// first pass signals the save and leaves searchWaiting_ set; the next pass of the loop signals the
// search.
void CTraceCacheWorker::RunWaitingJobs()
{
    if (!IsComplete()) {
        if (IsFailed())
            FailWaitingJobs();
        return;
    }
    bool signalSave = false;
    bool signalSearch = false;
    {
        std::lock_guard<std::mutex> guard(jobLock_);
        if (saveWaiting_) {
            saveWaiting_ = false;
            signalSave = true;
        } else if (searchWaiting_) {
            searchWaiting_ = false;
            signalSearch = true;
        }
    }
    // If the event cannot be set, the job must go, or its slot would stay taken and StartSave
    // would refuse every later save.
    if (signalSave && !(saveEvent_ && saveEvent_->Set())) {
        {
            std::lock_guard<std::mutex> guard(jobLock_);
            saveJob_.reset();
        }
        saving_.store(0);
        PostTraceMessage(WM_TRACE_SAVE_FAILED);
    }
    if (signalSearch && !(searchEvent_ && searchEvent_->Set())) {
        {
            std::lock_guard<std::mutex> guard(jobLock_);
            searchJob_.reset();
        }
        PostTraceMessage(WM_TRACE_SEARCH_FAILED);
    }
}

// Takes only parked jobs. One whose event is still pending is parked first by RunSaveJob or
// RunSearchJob and fails on the next pass. The messages are posted after the job lock is released,
// because PostTraceMessage takes that same non-recursive lock for a save's end.
void CTraceCacheWorker::FailWaitingJobs()
{
    std::unique_ptr<CTraceJob> save;
    std::unique_ptr<CTraceJob> search;
    {
        std::lock_guard<std::mutex> guard(jobLock_);
        if (saveWaiting_) {
            saveWaiting_ = false;
            save = std::move(saveJob_);
            saving_.store(0);
        }
        if (searchWaiting_) {
            searchWaiting_ = false;
            search = std::move(searchJob_);
        }
    }
    if (save)
        PostTraceMessage(WM_TRACE_SAVE_FAILED, 0, 0, std::make_unique<std::string>(kIncompleteTraceText));
    if (search)
        PostTraceMessage(WM_TRACE_SEARCH_FAILED, 0, 0, std::make_unique<std::string>(kIncompleteTraceText));
}

// Holds the main lock for the whole save, so replies wait and CancelSave can wait for the end by
// taking that lock. The end message is held back until the slot is free, so a receiver that
// answers it with a new save is not refused.
void CTraceCacheWorker::RunSaveJob()
{
    std::lock_guard<std::mutex> guard(mainLock_);
    if (!IsComplete()) {
        std::lock_guard<std::mutex> slot(jobLock_);
        // The save may have been cancelled since its signal; an empty slot must not be marked as
        // waiting.
        if (saveJob_)
            saveWaiting_ = true;
        return;
    }
    CTraceJob* job = nullptr;
    {
        std::lock_guard<std::mutex> slot(jobLock_);
        // The job lock is not kept during Run, so that CancelSave can get in to abort. The pointer
        // stays valid because CancelSave and Shutdown drop the job only under the main lock.
        job = saveJob_.get();
    }
    if (job) {
        {
            std::lock_guard<std::mutex> slot(jobLock_);
            // Lets PostTraceMessage hold back only an end posted by this run; the abort message of
            // a CancelSave on another thread goes out at once.
            saveRunner_ = std::this_thread::get_id();
            holdSaveEnd_ = true;
        }
        job->Run();
    } else {
        saving_.store(0);
        PostTraceMessage(WM_TRACE_SAVE_FAILED);
    }
    std::unique_ptr<CTraceNote> end;
    {
        std::lock_guard<std::mutex> slot(jobLock_);
        saveJob_.reset();
        holdSaveEnd_ = false;
        saveRunner_ = {};
        end = std::move(heldSaveEnd_);
    }
    if (end && owner_ && !IsStopRequested())
        owner_->PostTraceMessage(std::move(*end));
}

void CTraceCacheWorker::RunSearchJob()
{
    std::lock_guard<std::mutex> guard(mainLock_);
    if (!IsComplete()) {
        std::lock_guard<std::mutex> slot(jobLock_);
        if (searchJob_)
            searchWaiting_ = true;
        return;
    }
    CTraceJob* job = nullptr;
    const void* receiver = nullptr;
    {
        std::lock_guard<std::mutex> slot(jobLock_);
        job = searchJob_.get();
        // Read under the same lock as the job, since StartSearch sets both together.
        receiver = searchReceiver_;
    }
    if (job) {
        job->Run();
        // An aborted search sends its result list only when its kind does.
        if (!IsStopRequested() && (!job->IsAborted() || job->PostsResultsWhenAborted())) {
            auto results = std::make_shared<CTraceSearchResults>();
            results->traceId = traceId_;
            results->receiver = receiver;
            results->results = std::move(job->Results());   // the job goes next
            // The wrap index always travels as the last entry, so a search with three results
            // sends four entries. The receiver has to split it off.
            results->results.push_back(job->GetWrapIndex());
            if (owner_) {
                CTraceNote note;
                note.message = WM_TRACE_SEARCH_RESULT;
                note.data = MakeTraceMessageData(std::move(results));
                owner_->PostTraceMessage(std::move(note));
            }
        }
    } else {
        PostTraceMessage(WM_TRACE_SEARCH_FAILED);
    }
    std::lock_guard<std::mutex> slot(jobLock_);
    searchJob_.reset();
}

// Takes over the message in every case: it is deleted when the queue refuses it and otherwise
// belongs to the queue, even if false is returned. The caller must not touch it afterwards.
bool CTraceCacheWorker::QueueReply(CMessage* message)
{
    if (!message)
        return false;
    if (!replies_.Push(message)) {
        delete message;
        return false;
    }
    if (!replySemaphore_ || !replySemaphore_->Release()) {
        // More replies wait than the worker counts: the load cannot go on.
        plat::Log(plat::LogLevel::Error, "trace cache: too many replies waiting");
        FailOnce(0, false);
        return false;
    }
    return true;
}

// One save at a time: a null job or a taken slot gives false and the new job is destroyed. True
// means only that the worker was signalled; on an incomplete trace the save is parked.
bool CTraceCacheWorker::StartSave(std::unique_ptr<CTraceJob> job)
{
    if (!job)
        return false;
    {
        std::lock_guard<std::mutex> guard(jobLock_);
        if (saveJob_)
            return false;
        saveJob_ = std::move(job);
    }
    // Saving from before the worker can see the job: a job that ends at once
    // clears it after this, never before (the flag would stay set).
    saving_.store(1);
    const bool signalled = saveEvent_ && saveEvent_->Set();
    if (!signalled) {
        saving_.store(0);
        std::lock_guard<std::mutex> guard(jobLock_);
        saveJob_.reset();
    }
    return signalled;
}

// Aborts the save and reports it at once, then blocks until a running save has returned. It must
// not be called from within the job, as the worker holds the non-recursive main lock during Run.
void CTraceCacheWorker::CancelSave()
{
    bool claimed = false;
    {
        std::lock_guard<std::mutex> guard(jobLock_);
        if (!saveJob_)
            return;
        saveJob_->Abort();
        saveWaiting_ = false;
        claimed = saveJob_->ClaimEnd();
    }
    saving_.store(0);
    // A save that already posted its result is not reported again.
    if (claimed)
        PostTraceMessage(WM_TRACE_SAVE_ABORTED);
    // A running save notices its abort flag and returns; then it goes.
    std::lock_guard<std::mutex> guard(mainLock_);
    // Main lock before job lock, as in RunSaveJob. The first block gave up the job lock for this
    // reason; the reverse order could deadlock.
    std::lock_guard<std::mutex> slot(jobLock_);
    saveJob_.reset();
}

bool CTraceCacheWorker::StartSearch(std::unique_ptr<CTraceJob> job, const void* receiver, int kind)
{
    if (!job)
        return false;
    {
        std::lock_guard<std::mutex> guard(jobLock_);
        if (searchJob_)
            return false;
        // The receiver is only stored and handed back with the results; nothing here looks into
        // it.
        searchReceiver_ = receiver;
        searchKind_ = kind;
        searchJob_ = std::move(job);
    }
    if (!(searchEvent_ && searchEvent_->Set())) {
        std::lock_guard<std::mutex> guard(jobLock_);
        searchJob_.reset();
        return false;
    }
    return true;
}

// Only raises the abort flag and does not wait. The slot stays taken until the worker is done with
// the job, so a new search may still be refused right after this.
void CTraceCacheWorker::CancelSearch()
{
    std::lock_guard<std::mutex> guard(jobLock_);
    if (searchJob_)
        searchJob_->Abort();
}

// Keeps the kind of the last search after that search has ended.
int CTraceCacheWorker::GetSearchKind() const
{
    std::lock_guard<std::mutex> guard(jobLock_);
    return searchKind_;
}

bool CTraceCacheWorker::HasSaveJob() const
{
    std::lock_guard<std::mutex> guard(jobLock_);
    return saveJob_ != nullptr;
}

bool CTraceCacheWorker::HasSearchJob() const
{
    std::lock_guard<std::mutex> guard(jobLock_);
    return searchJob_ != nullptr;
}

void CTraceCacheWorker::Shutdown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    Stop();
    {
        std::lock_guard<std::mutex> guard(jobLock_);
        if (saveJob_)
            saveJob_->Abort();
        if (searchJob_)
            searchJob_->Abort();
    }
    // The worker ends before anything it uses goes away.
    StopAndWait();

    std::lock_guard<std::mutex> guard(mainLock_);
    std::unique_ptr<CTraceJob> save;
    std::unique_ptr<CTraceJob> search;
    {
        std::lock_guard<std::mutex> slot(jobLock_);
        save = std::move(saveJob_);
        search = std::move(searchJob_);
        saveWaiting_ = searchWaiting_ = false;
    }
    // PostTraceMessage drops everything once a stop is requested, so the last messages go to the
    // main window directly.
    auto postMain = [this](std::uint32_t message) {
        if (!owner_)
            return;
        CTraceNote note;
        note.message = message;
        owner_->PostToMainWindow(std::move(note));
    };
    if (save) {
        saving_.store(0);
        // Claimed by whoever reports the end first, so a save that CancelSave already reported is
        // not reported twice.
        if (save->ClaimEnd())
            postMain(WM_TRACE_SAVE_ABORTED);
    }
    if (search)
        postMain(WM_TRACE_SEARCH_ABORTED);
    replies_.Clear();
    replies_.Close();
    save.reset();
    search.reset();
    // Released after both jobs are destroyed, as they may still refer to the trace's file.
    ReleaseTrace();
    // Reports a load that was started but neither completed nor failed; the other two cases need
    // no abort message.
    if (loadStarted_.load() && !IsComplete() && !IsFailed())
        postMain(WM_TRACE_LOAD_ABORTED);
}

void CTraceCacheWorker::SignalScan()
{
    if (!(scanEvent_ && scanEvent_->Set())) {
        FailOnce(1);
    }
}

// Posting a save's end also clears the saving flag, even when the message itself is dropped
// because of a stop or a missing owner. Callers must not hold the job lock when they post such an
// end.
void CTraceCacheWorker::PostTraceMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                         std::unique_ptr<std::string> text)
{
    if (message == WM_TRACE_SAVE_DONE || message == WM_TRACE_SAVE_FAILED || message == WM_TRACE_SAVE_ABORTED)
        saving_.store(0);
    if (message == 0 || IsStopRequested() || !owner_)
        return;
    CTraceNote note;
    note.message = message;
    note.wParam = wParam;
    note.lParam = lParam;
    note.text = std::move(text);
    if (message == WM_TRACE_SAVE_DONE || message == WM_TRACE_SAVE_FAILED || message == WM_TRACE_SAVE_ABORTED) {
        std::lock_guard<std::mutex> slot(jobLock_);
        if (holdSaveEnd_ && saveRunner_ == std::this_thread::get_id()) {
            heldSaveEnd_ = std::make_unique<CTraceNote>(std::move(note));
            return;
        }
    }
    owner_->PostTraceMessage(std::move(note));
}

// The atomic exchange lets exactly one caller through. If three replies fail after a lost link,
// the first posts and the other two return. Without text, lParam is not passed on.
void CTraceCacheWorker::FailOnce(std::intptr_t lParam, bool withText)
{
    // The first failure of a load is told; the replies still on their way
    // when the link went fail too and add nothing.
    if (failed_.exchange(1) != 0)
        return;
    if (withText)
        PostLoadFailed(lParam);
    else
        PostTraceMessage(WM_TRACE_LOAD_FAILED);
}

void CTraceCacheWorker::PostLoadFailed(std::intptr_t lParam)
{
    PostTraceMessage(WM_TRACE_LOAD_FAILED, 0, lParam, CopyOrNone(GetErrorText()));
}

void CTraceCacheWorker::PostViewMessage(std::uint32_t message, std::uintptr_t wParam)
{
    if (IsStopRequested() || !owner_)
        return;
    // The tag carries the trace id, so a receiver can tell which trace the message belongs to.
    auto tag = std::make_shared<CTraceMessageTag>();
    tag->traceId = traceId_;
    CTraceNote note;
    note.message = message;
    note.wParam = wParam;
    note.data = MakeTraceMessageData(std::move(tag));
    owner_->PostTraceMessage(std::move(note));
}

bool CTraceCacheWorker::SendDeviceMessage(std::uint16_t command, std::uint8_t busType, std::uint16_t length,
                                          const void* payload)
{
    if (IsStopRequested() || !owner_)
        return false;
    return owner_->SendDeviceMessage(command, busType, length, payload);
}

void CTraceCacheWorker::AddProgress(std::uint64_t done, std::uint64_t total)
{
    progressDone_ += done;
    progressTotal_ += total;
}

void CTraceCacheWorker::UpdateProgress()
{
    int percent = 0;
    // The fraction is cut off, not rounded: 2 of 3 gives 66. While the total is still 0, the
    // percentage stays 0.
    if (progressTotal_ != 0)
        percent = static_cast<int>(static_cast<float>(progressDone_) / static_cast<float>(progressTotal_) * 100.0f);
    if (percent > 100 || IsStopRequested())
        return;
    // Posts only on a change, so many small blocks within one percent cost one message. As the
    // value is shared, a second loading trace that reaches the percentage posted last stays silent
    // too.
    if (g_lastLoadPercent.exchange(percent) == percent)
        return;
    PostTraceMessage(WM_TRACE_LOAD_PROGRESS, static_cast<std::uintptr_t>(percent));
}

int CTraceCacheWorker::LastPostedLoadPercent()
{
    return g_lastLoadPercent.load();
}

void CTraceCacheWorker::ResetLastPostedLoadPercentForTesting()
{
    g_lastLoadPercent.store(-1);
}

std::string CTraceCacheWorker::GetErrorText() const
{
    // Returns a copy made under the lock, as the text may be replaced on another thread meanwhile.
    std::lock_guard<std::mutex> guard(errorLock_);
    return errorText_;
}

void CTraceCacheWorker::SetErrorText(std::string text)
{
    std::lock_guard<std::mutex> guard(errorLock_);
    errorText_ = std::move(text);
}
