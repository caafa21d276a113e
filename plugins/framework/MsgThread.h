#pragma once
// A module: a thread with its own message queue, attached to the dispatcher
// under its module id. Host messages arrive as WM_APP_MODULE_MESSAGE; the
// sender owns each message and frees it when the receiver hands it back.

#include "plugins/framework/AbstractThread.h"
#include "plugins/framework/MsgInterfaces.h"
#include "plugins/framework/ThreadQueue.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace sim {

class CMsgThread : public CAbstractThread, public IMsgHandler {
public:
    CMsgThread(IMsgDispatcher* dispatcher, int moduleId);
    ~CMsgThread() override;

    int Run() override;
    // Base creation; a module's own Create then calls AttachToDispatcher.
    bool Create() override;
    // Returns once the thread runs its loop (before OnInit has finished).
    bool Start() override;

    virtual bool OnInit() { return true; }
    virtual bool OnExit() { return true; }
    virtual bool GetMsg(ThreadMsg* m, bool* have);
    // Returns whether the loop goes on.
    virtual bool OnWindowsMessage(const ThreadMsg& m) { return m.message != WM_QUIT; }
    virtual bool OnMessage(HostMessage* m) { return true; }

    // Plain thread message (WM_QUIT, private messages).
    bool PostThread(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // Sends m (owned from here on) to a module; the message is freed when it
    // comes back, or at once when it cannot be posted (result false).
    bool Post(int target, HostMessage* m);
    // Posts a copy of m; the caller keeps m.
    bool PostCopy(const HostMessage* m, int target);
    // Posts a copy and waits until the target has handed it back.
    bool SendCopySync(const HostMessage* m, int target);
    // HOST_CMD_ANALYZER_104 {a, b} and HOST_CMD_PROGRESS {kind, value, total} to the host.
    bool SendError(std::uint32_t a, std::uint32_t b);
    bool SendProgress(std::uint32_t kind, std::uint32_t value, std::uint32_t total);
    // A new message with the given words as payload, to a module.
    bool PostWords(int target, std::uint16_t command, const std::uint32_t* words, std::uint32_t count);
    // A message to the host written at once on this thread from where its
    // payload parts lie (no copy, no hand-over to the host link's thread),
    // when nothing this module posted is still on its way, so the host sees
    // this module's messages in the order they were sent. false when it was
    // not taken: the caller posts it instead.
    bool WriteToHostNow(std::uint16_t command, const PayloadPart* parts, std::size_t count);

    // IMsgHandler
    HostMessage* Accept(int sender, HostMessage* m) override { return m; }
    bool Release(int sender, HostMessage* m) override;
    bool Post(const MsgEnvelope* e) override;

    int ModuleIdValue() const { return moduleId_; }
    // The thread has been asked to end (its WM_QUIT waits): long work on
    // it, such as a start-up, can stop early.
    bool QuitPosted() const { return queue_.QuitPosted(); }
    int PendingCount() const { return pending_.load(); }
    bool IsAttached() const { return attached_.load(); }
    IMsgDispatcher* Dispatcher() const { return dispatcher_; }

protected:
    // Frees a message of this module that came back or could not be posted;
    // a module whose replies borrow its own memory detaches it here first.
    virtual void DisposeMessage(HostMessage* m) { FreeHostMessage(m); }
    bool AttachToDispatcher();
    void DetachFromDispatcher();
    CThreadQueue& Queue() { return queue_; }
    // Hands back, unhandled, the module messages from the given sender that wait
    // in this thread's queue: a module this thread is stopping waits for them.
    void HandBackWaitingFrom(int sender);

private:
    void HandBack(const ThreadMsg& msg);
    void Drain();

    IMsgDispatcher* dispatcher_;
    int moduleId_;
    std::atomic<int> pending_{0};
    std::atomic<bool> attached_{false};
    CThreadQueue queue_;

    std::mutex syncLock_;
    std::condition_variable syncDone_;
    HostMessage* awaited_ = nullptr;

    std::mutex readyLock_;
    std::condition_variable readyCv_;
    bool ready_ = false;

    std::mutex pendingLock_;
    std::condition_variable pendingCv_;
};

} // namespace sim
