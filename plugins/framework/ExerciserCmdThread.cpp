/*
 * Runs the long exerciser commands, one at a time, on a thread that sleeps on a gate between them.
 * Run copies the module's slot, marks itself Busy, signals that the command is taken, and then
 * runs it. Reports are snapshots of the reply buffer, queued under the state lock together with a
 * message to the module. A command that needs the host queues its report, waits for a key and
 * finds the key's payload in the same reply buffer. The piecewise transfer helpers and the local
 * memory commands build on these steps, and long loops poll for an abort or a stop.
 */
#include "plugins/framework/ExerciserCmdThread.h"

#include "plugins/framework/DmaReg.h"
#include "plugins/framework/ExerciserHW.h"
#include "plugins/framework/MsgThread.h"
#include "plugins/framework/PatternEngine.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

namespace sim {

// Shared by all instances and set by SetUserInput. At 0 the module answers a verify error itself
// with the Next key.
std::atomic<std::uint32_t> CExerciserCmdThread::userInput_{1};

namespace {
} // namespace

CExerciserCmdThread::CExerciserCmdThread(HostMessage* slot, CExerciserHW* hardware, plat::Event* taken,
                                         int variant, CMsgThread* module)
    : slot_(slot), hw_(hardware), taken_(taken), variant_(variant), module_(module)
{
}

CExerciserCmdThread::~CExerciserCmdThread() = default;

// The thread must not be used if this fails: the routines use reply_ and patterns_ without testing
// them again.
bool CExerciserCmdThread::Create()
{
    if (!CAbstractThread::Create() || !hw_ || !slot_ || !taken_ || !module_)
        return false;
    reply_.reset(new (std::nothrow) std::uint8_t[kReplyBufferSize]());
    patterns_.reset(new (std::nothrow) CPatternEngine(hw_));
    return reply_ && patterns_;
}

void CExerciserCmdThread::RequestStop()
{
    // The flag is set before either wake-up, so a thread released from its gate or its key wait
    // already sees it. Both are needed because the thread may be sleeping in either place.
    stop_.store(true);
    keys_.Post(WM_QUIT, 0, 0);
    gate_.Set();
}

void CExerciserCmdThread::CopySlot()
{
    // The module wrote the slot before it woke this thread and waits for
    // the taken event before it touches the slot again.
    current_ = *slot_;
    // From here on the routines read only this copy, so the module may refill the slot as soon as
    // the taken event is signalled.
    currentPayload_.assign(slot_->payload, slot_->payload + (slot_->payload ? slot_->length : 0));
    current_.payload = currentPayload_.empty() ? nullptr : currentPayload_.data();
    current_.length = static_cast<std::uint32_t>(currentPayload_.size());
}

int CExerciserCmdThread::Run()
{
    for (;;) {
        gate_.Wait(-1);
        if (stop_.load())
            break;
        CopySlot();
        currentCode_.store(current_.command);
        // The last command from the moment it is taken: its replies may
        // reach the host before the routine has returned, and a key the
        // host sends then is answered under this command, not the one before.
        lastCommand_.store(current_.command);
        // Busy before the module sees the command taken: a hand-over that
        // follows at once must find the thread busy, not Ready.
        SetState(CmdThreadState::Busy);
        taken_->Set();
        RunCommand(current_);
        {
            // State and codes change under one lock. Setting Ready also discards an abort request
            // that came too late for this command, so it cannot reach the next one.
            std::lock_guard<std::mutex> lock(stateLock_);
            state_ = CmdThreadState::Ready;
            lastCommand_.store(current_.command);
            currentCode_.store(0);
        }
        stateChanged_.notify_all();
    }
    return 0;
}

// False means that the wait ended without a key, as on the quit message from RequestStop.
bool CExerciserCmdThread::WaitKey(std::uint32_t* key)
{
    ThreadMsg m;
    if (!keys_.Get(&m) || m.message != MSG_EXERCISER_DONE)
        return false;
    *key = static_cast<std::uint32_t>(m.wParam);
    return true;
}

bool CExerciserCmdThread::PostKey(std::uint16_t key) { return keys_.Post(MSG_EXERCISER_DONE, key, 0); }

void CExerciserCmdThread::PostDone(std::uint32_t result) { PostDoneAs(result, current_.command); }

// The code may differ from the command being run; the module uses it to route the reply.
void CExerciserCmdThread::PostDoneAs(std::uint32_t result, std::uint16_t code)
{
    std::lock_guard<std::mutex> lock(stateLock_);
    QueueDoneLocked(result, code);
}

// The caller must hold stateLock_. The reply is copied, so the buffer can be reused at once, for
// instance by the payload of the key that answers this report.
void CExerciserCmdThread::QueueDoneLocked(std::uint32_t result, std::uint16_t code)
{
    Done d;
    d.result = result;
    d.code = code;
    d.reply.assign(reply_.get(), reply_.get() + replyLength_);
    done_.push_back(std::move(d));
    // Entry and message must stay paired. If the post fails, the entry just added is removed
    // again; otherwise the next message would deliver this stale report. The lock keeps the new
    // entry last until then.
    if (!module_->PostThread(MSG_EXERCISER_DONE, result, code))
        done_.pop_back();
}

bool CExerciserCmdThread::TakeDone(Done* out)
{
    std::lock_guard<std::mutex> lock(stateLock_);
    if (done_.empty())
        return false;
    *out = std::move(done_.front());
    done_.pop_front();
    return true;
}

// Longer data is cut to the buffer size. The move copes with a source that lies inside the reply
// buffer itself.
void CExerciserCmdThread::SetReply(const void* data, std::uint32_t length)
{
    if (length > kReplyBufferSize)
        length = kReplyBufferSize;
    if (length && data)
        std::memmove(reply_.get(), data, length);
    replyLength_ = length;
}

void CExerciserCmdThread::SetReplyText(const char* text)
{
    SetReply(text, static_cast<std::uint32_t>(std::strlen(text) + 1));
}

void CExerciserCmdThread::ClearReply() { replyLength_ = 0; }

// Called by the module while the command waits for a key. It overwrites the reply buffer, so
// replyLength_ is the length of the key's payload once WaitKey returns.
void CExerciserCmdThread::PutKeyPayload(const std::uint8_t* data, std::uint32_t length)
{
    SetReply(data, length);
}

CmdThreadState CExerciserCmdThread::GetState() const
{
    std::lock_guard<std::mutex> lock(stateLock_);
    return state_;
}

// Returns false if the wanted state is not reached in time. A state that already fits returns at
// once.
bool CExerciserCmdThread::WaitForState(bool keyWaitWillDo, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(stateLock_);
    return stateChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return state_ == CmdThreadState::Ready || (keyWaitWillDo && state_ == CmdThreadState::WaitingForKey);
    });
}

void CExerciserCmdThread::SetState(CmdThreadState state)
{
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        state_ = state;
    }
    stateChanged_.notify_all();
}

// Only a Busy thread accepts the request. An idle thread, one waiting for a key or one already
// asked to abort returns false, and the caller has to deal with that. The running command notices
// the new state at its next poll or report.
bool CExerciserCmdThread::RequestAbort()
{
    std::lock_guard<std::mutex> lock(stateLock_);
    if (state_ != CmdThreadState::Busy)
        return false;
    state_ = CmdThreadState::AbortRequested;
    return true;
}

bool CExerciserCmdThread::NeedPayload(std::uint32_t bytes)
{
    if (current_.length >= bytes)
        return true;
    Fail(kTextRequestTooShort);
    return false;
}

void CExerciserCmdThread::FailAs(const char* text, std::uint16_t code)
{
    SetReplyText(text);
    PostDoneAs(10, code);
}

// Queues a report and sleeps until the host answers. If an abort was requested, the report is
// still queued but there is no wait, since no key is expected any more.
CExerciserCmdThread::Wait CExerciserCmdThread::ReportAndWait(std::uint32_t result, std::uint32_t* key)
{
    {
        // The waiting state is set before the report is queued, and under the same lock. Otherwise
        // a fast answer could find the thread still Busy and be turned away.
        std::lock_guard<std::mutex> lock(stateLock_);
        const bool aborted = state_ == CmdThreadState::AbortRequested;
        if (!aborted)
            state_ = CmdThreadState::WaitingForKey;
        QueueDoneLocked(result, current_.command);
        if (aborted)
            return Wait::Aborted;
    }
    stateChanged_.notify_all();
    const bool got = WaitKey(key);
    // No abort request is lost by this, because RequestAbort refuses while the thread waits for a
    // key.
    SetState(CmdThreadState::Busy);
    return got && !stop_.load() ? Wait::Key : Wait::Stopped;
}

// True means go on comparing. On false, *end holds the result to finish with: 0 after an abort, 11
// after Quit or a stop. The count includes this mismatch in each case.
bool CExerciserCmdThread::ReportMismatch(std::uint64_t address, std::uint64_t read, std::uint64_t expected,
                                         std::uint32_t dataSize, std::uint32_t* count, std::uint32_t* end)
{
    ++*count;
    MismatchReport report;
    report.address = address;
    report.dataSize = dataSize;
    report.read = read;
    report.expected = expected;
    SetReply(&report, sizeof(report));
    std::uint32_t key = 0;
    switch (ReportAndWait(kExrVerifyError, &key)) {
    case Wait::Aborted:
        *end = 0;
        return false;
    case Wait::Stopped:
        *end = 11;
        return false;
    case Wait::Key:
        break;
    }
    if (key == kKeyQuit) {
        *end = 11;
        return false;
    }
    return true;
}

// False means that the key does not move the page, which includes a go-to with fewer than 8
// payload bytes. The mask applies to the go-to address only; steps up and down wrap as 64-bit
// arithmetic.
bool CExerciserCmdThread::MovePage(std::uint32_t key, std::uint64_t* address, std::uint64_t step, std::uint64_t mask)
{
    if (key == kKeyNext) {
        *address += step;
    } else if (key == kKeyPrevious) {
        *address -= step;
    } else if (key == kKeyGoTo && replyLength_ >= 8) {
        std::uint64_t to = 0;
        std::memcpy(&to, reply_.get(), 8);
        *address = to & mask;
    } else {
        return false;
    }
    return true;
}

void CExerciserCmdThread::EndWithCount(std::uint32_t count, std::uint32_t result)
{
    SetReply(&count, 4);
    PostDone(result);
}

// Cuts a range into pieces and calls step for each. place gives the staging address and the room
// there; the piece is the smaller of that room and what is left. A nonzero result from step ends
// the walk and is returned.
std::uint32_t CExerciserCmdThread::WalkRange(std::uint64_t start, std::uint64_t length, const PiecePlace& place,
                                             const PieceStep& step)
{
    std::uint64_t address = start, left = length;
    while (left > 0) {
        if (AbortRequested() || Stopping())
            return kWalkAborted;
        std::uint32_t staging = 0;
        const std::uint32_t room = place(address, &staging);
        std::uint32_t piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, room));
        if (piece == 0) {
            Fail(kTextStaging);
            return kWalkEnded;
        }
        // The step may shorten the piece through the pointer, and the walk then advances by the
        // shorter length. It must not leave 0, or the walk would stay where it is.
        if (const std::uint32_t r = step(address, staging, &piece))
            return r;
        address += piece;
        left -= piece;
    }
    return 0;
}

// kWalkEnded means that a final report has already been sent, so a second one must not follow. An
// abort is reported to the host as result 0.
void CExerciserCmdThread::EndWalk(std::uint32_t result)
{
    if (result == kWalkEnded)
        return;
    ClearReply();
    PostDone(result == kWalkAborted ? 0 : result);
}

void CExerciserCmdThread::EndCompare(std::uint32_t count, std::uint32_t result)
{
    if (result != kWalkEnded)
        EndWithCount(count, result == kWalkAborted ? 0 : result);
}

// The mask works because the memory size is a power of two. The piece is cut at the end of memory
// and the seed moves on, wrapping to 0: in 0x1000 bytes, seed 0xF00 with length 0x400 gives local
// 0xF00, length 0x100 and a new seed of 0.
std::uint32_t CExerciserCmdThread::LocalSide(std::uint32_t* localSeed, std::uint32_t* length)
{
    const std::uint32_t size = hw_->LocalMemorySize();
    const std::uint32_t local = *localSeed & (size - 1);
    *length = std::min(*length, size - local);
    *localSeed = (local + *length) & (size - 1);
    return local;
}

bool CExerciserCmdThread::Generate(std::uint32_t local, std::uint32_t length)
{
    return patterns_->SetRange(local, length) && patterns_->Fill();
}

std::uint32_t CExerciserCmdThread::GeneratePiece(std::uint32_t staging, std::uint32_t length)
{
    if (Generate(staging, length))
        return 0;
    Fail(kTextPattern);
    return kWalkEnded;
}

// Returns the local address that holds the piece's data, or kWalkEnded once the failure has been
// reported. Only the local memory pattern can shorten *length; generated data is written to the
// staging area instead.
std::uint32_t CExerciserCmdThread::PieceData(std::uint32_t kind, std::uint32_t staging, std::uint32_t* length,
                                             std::uint32_t* localSeed)
{
    if (kind == kPatternLocalMemory)
        return LocalSide(localSeed, length);
    return GeneratePiece(staging, *length) == 0 ? staging : kWalkEnded;
}

std::uint32_t CExerciserCmdThread::CheckPiece(std::uint64_t address, std::uint32_t local, std::uint32_t length,
                                              std::uint32_t dataSize, std::uint32_t* count)
{
    if (!patterns_->SetRange(local, length)) {
        Fail(kTextPattern);
        return kWalkEnded;
    }
    std::uint64_t read = 0, expected = 0;
    std::uint32_t offset = 0;
    // Each failed Check delivers one mismatch, and the next call looks for further ones, so the
    // loop ends when the range has no more or the host quits.
    while (!patterns_->Check(&read, &expected, &offset)) {
        // Rounded down to the data item that contains the byte: address 0x1000, offset 6 and size
        // 4 report 0x1004.
        const std::uint64_t at = (address + offset) & ~static_cast<std::uint64_t>(dataSize - 1);
        std::uint32_t end = 0;
        // An abort arrives as 0, which to the caller would mean that the piece passed, so it is
        // translated.
        if (!ReportMismatch(at, read, expected, dataSize, count, &end))
            return end == 0 ? kWalkAborted : end;
    }
    return 0;
}

// Generates a piece, writes it once, then reads it back and compares it in parts of at most part
// bytes; 0 reads it back whole. A length of 1000 with part 400 gives reads of 400, 400 and 200.
std::uint32_t CExerciserCmdThread::TestPiece(std::uint64_t address, std::uint32_t written, std::uint32_t readBack,
                                             std::uint32_t length, std::uint32_t part, std::uint32_t dataSize,
                                             const PieceTransfer& transfer, std::uint32_t* count)
{
    if (GeneratePiece(written, length) != 0)
        return kWalkEnded;
    if (const std::uint32_t r = transfer(address, written, length, false))
        return r;
    // The read-back area starts out with the written data, so a transfer that moves no bytes still
    // compares equal.
    hw_->Copy(readBack, written, length);
    for (std::uint32_t done = 0; done < length;) {
        if (AbortRequested() || Stopping())
            return kWalkAborted;
        const std::uint32_t n = part == 0 ? length - done : std::min(part, length - done);
        if (const std::uint32_t r = transfer(address + done, readBack + done, n, true))
            return r;
        if (!patterns_->SetCompare(readBack + done, written + done, dataSize, n)) {
            Fail(kTextPattern);
            return kWalkEnded;
        }
        std::uint64_t a = 0, b = 0;
        std::uint32_t offset = 0;
        while (!patterns_->Compare(&a, &b, &offset)) {
            std::uint32_t end = 0;
            if (!ReportMismatch(address + done + offset, a, b, dataSize, count, &end))
                return end == 0 ? kWalkAborted : end;
        }
        done += n;
    }
    return 0;
}

bool CExerciserCmdThread::LocalMemoryPresent() const { return hw_->HasMemory(); }

namespace {

std::uint32_t AlignDown(std::uint32_t address, std::uint32_t size)
{
    // Other sizes, 1 included, leave the address as it is; the mask is valid only for powers of
    // two.
    return (size == 2 || size == 4 || size == 8) ? address & ~(size - 1) : address;
}

} // namespace

// On false the failure has already been reported, so the caller must return without another
// report.
bool CExerciserCmdThread::LocalRequest(std::uint32_t payloadBytes, std::uint32_t sizeWord, std::uint32_t* size)
{
    if (!NeedPayload(payloadBytes))
        return false;
    *size = Word(sizeWord);
    if (!CPatternEngine::ValidDataSize(*size)) {
        Fail(kTextDataSize);
        return false;
    }
    if (!LocalMemoryPresent()) {
        Fail("ERROR: Local memory is not allocated!");
        return false;
    }
    return true;
}

void CExerciserCmdThread::LocalModify()
{
    std::uint32_t size = 0;
    if (!LocalRequest(8, 1, &size))
        return;
    const std::uint32_t mask = hw_->LocalMemorySize() - 1;
    std::uint32_t address = AlignDown(Word(0), size);
    for (;;) {
        // Only the masked copy is used for access. Stepping below 0 therefore wraps to the end: in
        // 0x1000 bytes, 0 minus 4 becomes 0xFFC.
        const std::uint32_t item = address & mask;
        std::uint8_t* r = reply_.get();
        const std::uint32_t head[3] = {item, size, size};
        std::memcpy(r, head, 12);
        std::memset(r + 12, 0, size);
        hw_->Read(r + 12, item, size);
        replyLength_ = 12 + size;
        std::uint32_t key = 0;
        if (!ShowAndWait(&key) || key == kKeyQuit)
            break;
        // After the wait, reply_ holds the key's payload and no longer the item shown, so write
        // and go-to check its length first. Other keys just show the item again.
        if (key == kKeyPrevious)
            address -= size;
        else if (key == kKeyNext)
            address += size;
        else if (key == kKeyWrite && replyLength_ >= size)
            hw_->Write(item, reply_.get(), size);
        else if (key == kKeyGoTo && replyLength_ >= 4)
            std::memcpy(&address, reply_.get(), 4);
    }
    replyLength_ = 0;
    PostDone(11);
}

void CExerciserCmdThread::LocalDisplay()
{
    std::uint32_t size = 0;
    if (!LocalRequest(8, 1, &size))
        return;
    const std::uint32_t local = hw_->LocalMemorySize();
    std::uint32_t address = AlignDown(Word(0), size);
    for (;;) {
        const std::uint32_t page = AlignDown(address & (local - 1), size);
        std::uint8_t* r = reply_.get();
        const std::uint32_t head[3] = {page, size, 256};
        std::memcpy(r, head, 12);
        // A page past the end of local memory goes on at address 0.
        const std::uint32_t first = local - page < 256 ? local - page : 256;
        hw_->Read(r + 12, page, first);
        if (first < 256)
            hw_->Read(r + 12 + first, 0, 256 - first);
        // 12 header bytes and 256 data bytes.
        replyLength_ = 268;
        std::uint32_t key = 0;
        if (!ShowAndWait(&key) || key == kKeyQuit)
            break;
        if (key == kKeyPrevious)
            address -= 256;
        else if (key == kKeyNext)
            address += 256;
        else if (key == kKeyGoTo && replyLength_ >= 4)
            std::memcpy(&address, reply_.get(), 4);
    }
    replyLength_ = 0;
    PostDone(11);
}

void CExerciserCmdThread::LocalFill()
{
    std::uint32_t size = 0;
    if (!LocalRequest(24, 2, &size))
        return;
    const std::uint32_t local = hw_->LocalMemorySize();
    const std::uint32_t start = AlignDown(Word(0), size);
    const std::uint32_t end = AlignDown(Word(1), size);
    if (end < start || start >= local)
        return Fail(kTextOutsideMemory);
    // The end address names the last item, not the byte after it: 0 to 0xC with size 4 fills 16
    // bytes.
    std::uint32_t length = end - start + size;
    // The fill stops at the end of local memory.
    if (static_cast<std::uint64_t>(end) + size > local)
        length = local - start;
    const std::uint32_t address = start & (local - 1);
    std::uint32_t result = 0;
    if (!patterns_->SetPattern(Word(3), Word(4), Word(5), size) || !patterns_->SetRange(address, length) ||
        !patterns_->Fill()) {
        SetReplyText("ERROR: Not able to fill local memory!");
        result = 10;
    }
    PostDone(result);
}

void CExerciserCmdThread::LocalCopy()
{
    if (!NeedPayload(12))
        return;
    if (!LocalMemoryPresent())
        return Fail("ERROR: Local memory is not allocated!");
    const std::uint32_t source = Word(0), destination = Word(1), length = Word(2);
    // Both ranges are checked before anything is copied, so a refused request leaves memory
    // unchanged.
    if (!CExerciserHW::InRange(source, length) || !CExerciserHW::InRange(destination, length))
        return Fail(kTextOutsideMemory);
    if (source != destination)
        hw_->Copy(destination, source, length);
    PostDone(0);
}

void CExerciserCmdThread::SetUserInput()
{
    if (!NeedPayload(4))
        return;
    const std::uint32_t flag = Word(0);
    if (flag > 1)
        return Fail("ERROR: Wrong input parameter!");
    // Takes effect with the next verify error that the module sends, and the accepted flag is
    // echoed in the reply.
    userInput_.store(flag);
    SetReply(&flag, 4);
    PostDone(0);
}

} // namespace sim
