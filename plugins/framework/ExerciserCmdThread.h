#pragma once
// The exerciser's command thread: runs one host command at a time, handed
// over by the module, and can hold a dialogue with the host while it runs
// (show a page, wait for a key, go on). When a command ends it tells the
// module (MSG_EXERCISER_DONE), which sends the reply.
//
// Between commands the thread sleeps on an auto-reset gate, so a hand-over
// that comes before it has gone back to sleep is kept. Keys arrive in the
// thread's own queue. Each done report carries a copy of the reply as it
// stood, so the module never reads the buffer while the command goes on.

#include "plugins/framework/AbstractThread.h"
#include "plugins/framework/ExerciserTypes.h"
#include "plugins/framework/HostMessage.h"
#include "plugins/framework/InterruptServiceThread.h"
#include "plugins/framework/ThreadQueue.h"

#include "platform/Event.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace sim {

class CExerciserHW;
class CMsgThread;
class CPatternEngine;

class CExerciserCmdThread : public CAbstractThread, public IInterruptHandler {
public:
    // One report of a command (or part of one) for the module.
    struct Done {
        std::uint32_t result = 0;
        std::uint16_t code = 0;
        std::vector<std::uint8_t> reply;
    };

    CExerciserCmdThread(HostMessage* slot, CExerciserHW* hardware, plat::Event* taken, int variant,
                        CMsgThread* module);
    ~CExerciserCmdThread() override;

    const char* GetName() const override { return "ExerciserCmdThread"; }
    bool Create() override;
    int Run() final;
    void RequestStop() override;

    // The module hands a command over: wakes the thread (never lost).
    void Wake() { gate_.Set(); }

    virtual bool WaitKey(std::uint32_t* key);
    virtual bool InitHardware() = 0;
    virtual void ReadTargetSettings() {}
    virtual void ReadBarSettings() {}
    virtual void AbortCommandList() {}
    virtual void SetExercisedLines(std::uint32_t) {}
    virtual std::uint32_t GetExercisedLines() const { return 0; }
    // The simulator build puts the load data (535) into DMA channel 0's
    // staging area before the hand-over; a text refuses the request.
    virtual const char* StageLoadData(const HostMessage*) { return nullptr; }
    // Whether a command list holds DMA channel 0 (quit goes to the list).
    virtual bool CommandListBusy() const { return false; }

    void OnInterrupt(int) override {}

    void PostDone(std::uint32_t result);
    void PostDoneAs(std::uint32_t result, std::uint16_t code);
    // The oldest report not yet taken (the module takes one per done message).
    bool TakeDone(Done* out);

    void SetReply(const void* data, std::uint32_t length);
    void SetReplyText(const char* text);
    void ClearReply();
    std::uint8_t* GetReply() { return reply_.get(); }
    std::uint32_t ReplyLength() const { return replyLength_; }
    // A key's payload, copied in by the module while the command waits.
    void PutKeyPayload(const std::uint8_t* data, std::uint32_t length);
    // Posts a key into the thread's queue.
    bool PostKey(std::uint16_t key);

    CmdThreadState GetState() const;
    // Until the thread is Ready, or waits for a key when that will do;
    // false when timeoutMs passed first.
    bool WaitForState(bool keyWaitWillDo, int timeoutMs) const;
    void SetState(CmdThreadState state);
    // Busy becomes AbortRequested (the command ends at its next check); false when no command runs.
    bool RequestAbort();
    bool AbortRequested() const { return GetState() == CmdThreadState::AbortRequested; }
    std::uint16_t GetCurrentCommand() const { return currentCode_.load(); }
    std::uint16_t GetLastCommand() const { return lastCommand_.load(); }
    int Variant() const { return variant_; }
    CExerciserHW* Hardware() const { return hw_; }
    CPatternEngine* Patterns() const { return patterns_.get(); }

    // The host's choice whether compare mismatches wait for its key (one
    // value for the plug-in, 1 at load).
    static std::uint32_t UserInput() { return userInput_.load(); }
    static void SetUserInputFlag(std::uint32_t v) { userInput_.store(v); }

protected:
    // The derived command table; codes without a routine do nothing.
    virtual void RunCommand(const HostMessage& command) = 0;

    const HostMessage& Current() const { return current_; }
    std::uint32_t Word(std::uint32_t i) const { return PayloadWord(&current_, i); }
    std::uint64_t Word64(std::uint32_t i) const
    {
        return (static_cast<std::uint64_t>(Word(i + 1)) << 32) | Word(i);
    }
    // Ends a command whose request is shorter than its layout (result 10).
    bool NeedPayload(std::uint32_t bytes);
    void Fail(const char* text) { FailAs(text, current_.command); }
    void FailAs(const char* text, std::uint16_t code);
    // Reports the result with the reply and waits for the host's key. The
    // thread is WaitingForKey before the module sees the report, so the
    // module's own key after a mismatch (user input 0) is never missed.
    enum class Wait { Key, Aborted, Stopped };
    Wait ReportAndWait(std::uint32_t result, std::uint32_t* key);
    // Shows the reply (result 0) and waits for a key; false when the
    // command must end (the thread stops or the host asked to abort).
    bool ShowAndWait(std::uint32_t* key) { return ReportAndWait(0, key) == Wait::Key; }
    // The mismatch dialogue of the compares: counts the mismatch, reports
    // it (result 3) and waits; false when the command must end, with its
    // result in *end (0 aborted, 11 quit or stopped).
    bool ReportMismatch(std::uint64_t address, std::uint64_t read, std::uint64_t expected, std::uint32_t dataSize,
                        std::uint32_t* count, std::uint32_t* end);
    // The moves of a paged dialogue: next (525) and previous (526) by step,
    // go to (528) the key's address with mask applied; false for any other key.
    bool MovePage(std::uint32_t key, std::uint64_t* address, std::uint64_t step, std::uint64_t mask);
    // Ends a compare with its mismatch count as the reply.
    void EndWithCount(std::uint32_t count, std::uint32_t result);

    // The walks of the bus exercisers' pattern commands (fill, compare,
    // test, cycles): a range taken piece by piece through the staging
    // area. A walk ends with 0, a transfer's result, or one of these.
    static constexpr std::uint32_t kWalkAborted = 0xFFFFFFFEu; // the host quit (or the thread stops)
    static constexpr std::uint32_t kWalkEnded = 0xFFFFFFFFu;   // a step ended the command itself
    // The staging place of a piece at a bus address, and the bytes that fit there.
    using PiecePlace = std::function<std::uint32_t(std::uint64_t address, std::uint32_t* staging)>;
    // One piece's work (it may shorten the piece): 0 goes on, anything else ends the walk.
    using PieceStep = std::function<std::uint32_t(std::uint64_t address, std::uint32_t staging, std::uint32_t* length)>;
    // One bus transfer of a piece, to (read false) or from the bus.
    using PieceTransfer =
        std::function<std::uint32_t(std::uint64_t address, std::uint32_t local, std::uint32_t length, bool read)>;
    // Walks length bytes from start; the host's quit is looked at before each piece.
    std::uint32_t WalkRange(std::uint64_t start, std::uint64_t length, const PiecePlace& place, const PieceStep& step);
    // Ends a walking command with an empty reply (0 when the host quit); nothing when a step ended it.
    void EndWalk(std::uint32_t result);
    // Ends a walking compare or test with its mismatch count.
    void EndCompare(std::uint32_t count, std::uint32_t result);
    // The local-memory side of a piece from *localSeed on: the piece ends
    // at the end of local memory, and the seed moves on past it (wrapping).
    std::uint32_t LocalSide(std::uint32_t* localSeed, std::uint32_t* length);
    // Generates the current pattern over a range of local memory; false when it cannot.
    bool Generate(std::uint32_t local, std::uint32_t length);
    // The current pattern generated at staging: 0, or kWalkEnded when it
    // could not be (the command has failed).
    std::uint32_t GeneratePiece(std::uint32_t staging, std::uint32_t length);
    // The data of a written piece: local memory for pattern kind 5, else the
    // current pattern generated at staging. Its local address, or kWalkEnded
    // when the pattern could not be generated (the command has failed).
    std::uint32_t PieceData(std::uint32_t kind, std::uint32_t staging, std::uint32_t* length, std::uint32_t* localSeed);
    // Checks a piece in local memory against the current pattern, each
    // mismatch through the dialogue (at the bus address of its unit).
    std::uint32_t CheckPiece(std::uint64_t address, std::uint32_t local, std::uint32_t length, std::uint32_t dataSize,
                             std::uint32_t* count);
    // The test of a piece: the current pattern generated at written and
    // written to the bus, read back in parts of at most part bytes into
    // readBack (the simulated target answers with what was written to
    // it), each part compared with what was written.
    std::uint32_t TestPiece(std::uint64_t address, std::uint32_t written, std::uint32_t readBack, std::uint32_t length,
                            std::uint32_t part, std::uint32_t dataSize, const PieceTransfer& transfer,
                            std::uint32_t* count);
    bool Stopping() const { return stop_.load(); }

    // The request of a local-memory command: long enough, a data size of
    // 1, 2, 4 or 8 in word sizeWord, local memory there; else it ends (10).
    bool LocalRequest(std::uint32_t payloadBytes, std::uint32_t sizeWord, std::uint32_t* size);
    // The local-memory commands of every exerciser.
    void LocalModify();
    void LocalDisplay();
    void LocalFill();
    void LocalCopy();
    void SetUserInput();
    // Whether local memory is there (the host exerciser's is until the host locks it).
    virtual bool LocalMemoryPresent() const;

    std::mutex& StateLock() const { return stateLock_; }

private:
    void CopySlot();
    void QueueDoneLocked(std::uint32_t result, std::uint16_t code);

    HostMessage* slot_;
    CExerciserHW* hw_;
    plat::Event* taken_;
    int variant_;
    CMsgThread* module_;

    HostMessage current_{};
    std::vector<std::uint8_t> currentPayload_;
    std::unique_ptr<CPatternEngine> patterns_;
    std::unique_ptr<std::uint8_t[]> reply_;
    std::uint32_t replyLength_ = 0;

    mutable std::mutex stateLock_;
    CmdThreadState state_ = CmdThreadState::Ready;
    mutable std::condition_variable stateChanged_;
    std::deque<Done> done_;
    std::atomic<std::uint16_t> currentCode_{0};
    std::atomic<std::uint16_t> lastCommand_{0};

    plat::Event gate_{false, false};
    CThreadQueue keys_;
    std::atomic<bool> stop_{false};

    static std::atomic<std::uint32_t> userInput_;
};

} // namespace sim
