/*
 * Runs a module's message loop on its own thread and keeps count of the host messages it has sent.
 * Post counts a message in pending_ and gives it to the dispatcher; the receiving module's
 * Post(const MsgEnvelope*) queues it, its Run handles it in OnMessage, and Release on the sender
 * frees it and lowers pending_. When the loop ends, Drain closes the queue, hands back what still
 * waits there, waits for pending_ to reach 0 and only then detaches, because messages come back
 * through the dispatcher.
 */
#include "plugins/framework/MsgThread.h"

#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"

#include <chrono>

namespace sim {

CMsgThread::CMsgThread(IMsgDispatcher* dispatcher, int moduleId)
    : dispatcher_(dispatcher), moduleId_(moduleId)
{
}

CMsgThread::~CMsgThread()
{
    // Covers a module that was attached but whose Run never reached Drain. After Drain attached_
    // is already false, so a failing second detach is not traced.
    DetachFromDispatcher();
}

bool CMsgThread::Create()
{
    // Run and HandBack use dispatcher_ without a check, so a module without one must count as not
    // created.
    return CAbstractThread::Create() && dispatcher_ != nullptr;
}

bool CMsgThread::AttachToDispatcher()
{
    std::lock_guard<std::mutex> lock(ThreadLock());
    if (!dispatcher_)
        return false;
    attached_.store(dispatcher_->Observer()->Attach(moduleId_, this));
    return attached_.load();
}

void CMsgThread::DetachFromDispatcher()
{
    std::lock_guard<std::mutex> lock(ThreadLock());
    if (!dispatcher_)
        return;
    const bool detached = dispatcher_->Observer()->Detach(this);
    if (!detached && attached_.load())
        Trace("Interface 0x%X failed to detach from dispatcher\n",
              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)));
    attached_.store(false);
}

bool CMsgThread::Start()
{
    {
        // Cleared before the thread exists, so that a second start does not take the ready_ of an
        // earlier run for its own.
        std::lock_guard<std::mutex> lock(readyLock_);
        ready_ = false;
    }
    if (!CAbstractThread::Start())
        return false;
    std::unique_lock<std::mutex> lock(readyLock_);
    // The condition also covers a thread that set ready_ before this wait began.
    readyCv_.wait(lock, [this] { return ready_; });
    return true;
}

bool CMsgThread::GetMsg(ThreadMsg* m, bool* have)
{
    *have = true;
    return queue_.Get(m);
}

int CMsgThread::Run()
{
    Trace("Entering CMsgThread::Run for thread %s (0x%X)\n", GetName(), ThreadId());
    {
        // Set before OnInit, so a long initialization does not hold up the caller of Start.
        std::lock_guard<std::mutex> lock(readyLock_);
        ready_ = true;
    }
    readyCv_.notify_all();

    if (!OnInit()) {
        Trace("CMsgThread::Run initialization failed\n");
        // The module leaves at once, but it still hands back what was sent
        // to it, so that no sender waits for ever for its messages.
        Drain();
        return 0;
    }

    for (;;) {
        ThreadMsg msg;
        bool have = false;
        const bool more = GetMsg(&msg, &have);
        if (!more)
            break;
        // GetMsg can return without a message (have false) and still ask for the loop to go on;
        // only a false result ends it.
        if (!have)
            continue;
        if (msg.message == WM_APP_MODULE_MESSAGE) {
            const int sender = static_cast<int>((msg.wParam >> 16) & 0xFFFF);
            HostMessage* sent = reinterpret_cast<HostMessage*>(msg.lParam);
            // Accept may answer with another pointer for use here, but Release gets the pointer
            // that was posted, since the sender compares it with awaited_ and frees it.
            HostMessage* m = dispatcher_->Accept(sender, sent);
            if (m) {
                OnMessage(m);
                if (!dispatcher_->Release(sender, sent))
                    FreeHostMessage(sent);   // the sender left meanwhile
            } else {
                // The sender is gone: nobody else will free it.
                FreeHostMessage(sent);
            }
        } else if (!OnWindowsMessage(msg)) {
            break;
        }
    }
    Trace("Leaving CMsgThread::Run for thread 0x%X (%s) (%d)\n", ThreadId(), GetName(), moduleId_);
    // Drain comes before OnExit, so in OnExit no message waits in the queue and none of this
    // module's own is still out. After a failed OnInit, OnExit is not called.
    Drain();
    OnExit();
    return 0;
}

void CMsgThread::Drain()
{
    // First refuse new messages and hand back those still waiting, so that
    // two modules that end together never wait for each other.
    queue_.Close();
    ThreadMsg msg;
    while (queue_.TakePosted(&msg)) {
        // Plain thread messages carry no HostMessage to hand back and are dropped.
        if (msg.message != WM_APP_MODULE_MESSAGE)
            continue;
        Trace("Thread %s: Module data released\n", GetName());
        HandBack(msg);
    }
    {
        std::unique_lock<std::mutex> lock(pendingLock_);
        while (pending_.load() > 0) {
            Trace("Thread %s: %d msgs to be processed...\n", GetName(), pending_.load());
            // The time limit makes the loop look at pending_ again every 200 ms, even when no
            // wake-up came.
            pendingCv_.wait_for(lock, std::chrono::milliseconds(200));
        }
    }
    DetachFromDispatcher();
}

void CMsgThread::HandBack(const ThreadMsg& msg)
{
    const int sender = static_cast<int>((msg.wParam >> 16) & 0xFFFF);
    HostMessage* sent = reinterpret_cast<HostMessage*>(msg.lParam);
    // The message is freed here only when the sender can no longer be reached; otherwise its own
    // Release has done it.
    if (!dispatcher_->Accept(sender, sent) || !dispatcher_->Release(sender, sent))
        FreeHostMessage(sent);
}

void CMsgThread::HandBackWaitingFrom(int sender)
{
    // The test must unpack wParam just as Post(const MsgEnvelope*) packs it. The messages are
    // first taken out and then handed back, and unlike in Drain the queue stays open for new ones.
    const std::vector<ThreadMsg> waiting = queue_.TakePostedIf([sender](const ThreadMsg& msg) {
        return msg.message == WM_APP_MODULE_MESSAGE && static_cast<int>((msg.wParam >> 16) & 0xFFFF) == sender;
    });
    for (const ThreadMsg& msg : waiting)
        HandBack(msg);
}

bool CMsgThread::PostThread(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    std::lock_guard<std::mutex> lock(ThreadLock());
    return queue_.Post(message, wParam, lParam);
}

bool CMsgThread::Post(int target, HostMessage* m)
{
    if (!m)
        return false;
    if (attached_.load()) {
        // Counted before posting, since the target may hand the message back before Post returns;
        // counting afterwards would let Release take pending_ below 0.
        pending_.fetch_add(1);
        MsgEnvelope e{target, moduleId_, m};
        if (dispatcher_->Post(&e))
            return true;
        pending_.fetch_sub(1);
        pendingCv_.notify_all();
    }
    // On failure the message is disposed of here, so the caller must not touch m after either
    // result.
    DisposeMessage(m);
    return false;
}

bool CMsgThread::PostCopy(const HostMessage* m, int target)
{
    HostMessage* copy = CopyHostMessage(m);
    return copy && Post(target, copy);
}

// True means that the copy came back, not that it was handled: a target that is ending hands it
// back unhandled. There is one awaited_ slot, so one such call at a time.
bool CMsgThread::SendCopySync(const HostMessage* m, int target)
{
    if (target == moduleId_)
        return false;   // the answer could never be handled while waiting for it
    HostMessage* copy = CopyHostMessage(m);
    if (!copy)
        return false;
    {
        std::lock_guard<std::mutex> lock(syncLock_);
        // Set before the post, because the copy may be released before this thread gets to the
        // wait.
        awaited_ = copy;
    }
    if (!Post(target, copy)) {
        std::lock_guard<std::mutex> lock(syncLock_);
        // Post has already freed the copy without going through Release, so nothing else would
        // clear awaited_.
        awaited_ = nullptr;
        return false;
    }
    std::unique_lock<std::mutex> lock(syncLock_);
    syncDone_.wait(lock, [this] { return awaited_ == nullptr; });
    return true;
}

bool CMsgThread::PostWords(int target, std::uint16_t command, const std::uint32_t* words, std::uint32_t count)
{
    HostMessage* m = NewHostMessage(command, count * 4);
    if (!m)
        return false;
    // Each word takes four bytes in little-endian order, whatever the host's own order: three
    // words from SendProgress make a payload of 12 bytes.
    for (std::uint32_t i = 0; i < count; ++i)
        qb::comm::WriteLe32(m->payload + i * 4, words[i]);
    return Post(target, m);
}

bool CMsgThread::WriteToHostNow(std::uint16_t command, const PayloadPart* parts, std::size_t count)
{
    // pending_ counts this module's messages not yet handed back: at 0 every
    // one posted before has been handled (a host message written).
    if (!attached_.load() || pending_.load() != 0)
        return false;
    // pending_ is not raised, as nothing comes back through Release for this message.
    return dispatcher_->WriteNow(moduleId_, command, parts, count);
}

bool CMsgThread::SendError(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t words[2] = {a, b};
    return PostWords(kModuleHostLink, HOST_CMD_ANALYZER_104, words, 2);
}

bool CMsgThread::SendProgress(std::uint32_t kind, std::uint32_t value, std::uint32_t total)
{
    const std::uint32_t words[3] = {kind, value, total};
    return PostWords(kModuleHostLink, HOST_CMD_PROGRESS, words, 3);
}

bool CMsgThread::Release(int sender, HostMessage* m)
{
    bool wasAwaited = false;
    {
        std::lock_guard<std::mutex> lock(syncLock_);
        // Compared before the message is freed, while its address cannot yet belong to a newer
        // message.
        if (m && m == awaited_) {
            awaited_ = nullptr;
            wasAwaited = true;
        }
    }
    // Freed before pending_ falls, so that once Drain sees 0, no message is left that could borrow
    // the module's memory.
    DisposeMessage(m);
    {
        // Under the lock, the count cannot change between Drain's test and its wait, which would
        // lose the wake-up.
        std::lock_guard<std::mutex> lock(pendingLock_);
        pending_.fetch_sub(1);
    }
    pendingCv_.notify_all();
    if (wasAwaited)
        syncDone_.notify_all();
    return true;
}

bool CMsgThread::Post(const MsgEnvelope* e)
{
    if (!e)
        return false;
    // Sender in the upper 16 bits, target in the lower: sender 3 to target 1 gives 0x00030001. Ids
    // are cut to 16 bits, so a sender of -1 would be read back as 65535.
    const std::uintptr_t w = (static_cast<std::uintptr_t>(e->sender & 0xFFFF) << 16) |
                             static_cast<std::uintptr_t>(e->target & 0xFFFF);
    return queue_.Post(WM_APP_MODULE_MESSAGE, w, reinterpret_cast<std::intptr_t>(e->message));
}

} // namespace sim
