/*
 * Builds the simulated VME board and answers its host commands. Most commands go through
 * HandOver() to the command thread and come back as results in OnDone(), while DMA start, DMA stop
 * and the user port are served here directly. Interrupts enter at OnInterrupt(), which completes
 * DMA channels 1 and 2 at once and posts other bits as a message, so that EngineInterrupt()
 * advances engine 1 from the message loop. Create() must have succeeded before anything else is
 * used, because the handlers dereference the parts without testing them.
 */
#include "plugins/simulator/VmeExerciser.h"

#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace sim {

CVmeExerciser::CVmeExerciser(IMsgDispatcher* dispatcher, std::uint32_t busMode, int variant)
    : CExerciser(dispatcher, busMode, variant)
{
}

CVmeExerciser::~CVmeExerciser()
{
    DestroyParts();
    // The engines go before the DMA channels, because Create() gave them raw pointers to those
    // channels.
    engine1_.reset();
    engine2_.reset();
    dma1_.reset();
    dma2_.reset();
}

// The downcast holds because Create() stores a CVmeExerciserCmdThread in cmdThread_. Before that,
// an empty cmdThread_ gives null, which SendExerciserInfo() tests for.
CVmeExerciserCmdThread* CVmeExerciser::VmeCommandThread() const
{
    return static_cast<CVmeExerciserCmdThread*>(cmdThread_.get());
}

// The order follows the raw pointers handed on: bridge and hardware first, then the channels, then
// the command thread and the engines that use them. The first failure returns false and leaves the
// parts built so far to the destructor.
bool CVmeExerciser::Create()
{
    if (!CMsgThread::Create() || !AttachToDispatcher())
        return false;
    bridge_.reset(new (std::nothrow) CVmeBridge());
    hardware_.reset(new (std::nothrow) CExerciserPciHW());
    if (!bridge_ || !hardware_)
        return false;
    hardware_->SetConfigWord(3);
    if (!hardware_->Init())
        return false;
    dma1_.reset(new (std::nothrow) CDma(1, hardware_.get()));
    dma2_.reset(new (std::nothrow) CDma(2, hardware_.get()));
    if (!dma1_ || !dma2_ || !dma1_->Init(2) || !dma2_->Init(2))
        return false;
    taken_.Reset();
    cmdThread_.reset(new (std::nothrow) CVmeExerciserCmdThread(&slot_, hardware_.get(), &taken_, Variant(), this,
                                                               bridge_.get()));
    if (!cmdThread_ || !cmdThread_->Create())
        return false;
    engine1_.reset(new (std::nothrow) CVmeXferEngine(1, hardware_.get(), dma1_.get(), bridge_.get()));
    engine2_.reset(new (std::nothrow) CVmeXferEngine(2, hardware_.get(), dma2_.get(), bridge_.get()));
    return engine1_ && engine2_ && engine1_->Create() && engine2_->Create();
}

bool CVmeExerciser::OnInit()
{
    // The command thread is not running yet: the set-up runs here.
    if (!VmeCommandThread()->InitHardware())
        Trace("VME exerciser: the bridge set-up failed\n");
    // A failed set-up does not stop the module: the flag is still posted. InitHardware() stores it
    // only after InitBridge() succeeds, so otherwise the earlier value goes out.
    const std::uint32_t flag = VmeCommandThread()->BridgeFlag();
    PostWords(kModuleAnalyzer, HOST_CMD_TRACE_311, &flag, 1);
    PostWords(kModuleChecker, HOST_CMD_PCHK_409, &flag, 1);
    return true;
}

bool CVmeExerciser::StartCommandThread() { return cmdThread_ && cmdThread_->Start(); }

// False leaves the command to the caller, true means it is finished here. DMA start and stop do
// not pass through HandOver(), so a DMA can be stopped while the command thread is busy.
bool CVmeExerciser::OnBoardCommand(HostMessage* m)
{
    switch (m->command) {
    case HOST_CMD_CONFIG_SCAN:
    case 501: case 502: case 503: case 504: case 505: case 506: case 507: case 508: case 509:
    case 512: case 513: case 514: case 515: case 519: case 520: case 521: case 522:
    case 533: case 534: case 539: case 551: case 564: case 566: case 567:
        HandOver(m);
        return true;
    case 516:
        StartDma(m);
        return true;
    case 517:
        StopDma();
        return true;
    case 565:
        UserPort(m);
        return true;
    case 511: case 538: case HOST_CMD_EXER_ABORT:
    case 524: case 525: case 526: case 527: case 528: case 529: case 530: case 531:
    case 535: case 536: case 537:
        return false; // as every exerciser
    default:
        return true; // not served by this board
    }
}

void CVmeExerciser::OnQuitWithoutKey(HostMessage*)
{
    // A running command (a command list among them) ends at its next check.
    if (cmdThread_->RequestAbort())
        return;
    // Nothing was there to abort, so the quit is answered here, under the code of the last
    // command.
    SendValue(cmdThread_->GetLastCommand(), kExrTerminated);
}

bool CVmeExerciser::OnDone(const CExerciserCmdThread::Done& done)
{
    const std::uint32_t r = done.result;
    if (done.code == kInitHardwareDone)
        return true;
    if (done.code == 534) {
        SendSaveReply(done);
        return true;
    }
    // Results outside this list are dropped without a reply: 3 is sent, 4 is not. The save reply
    // is handled above, so its failures reach the host whatever their number.
    const bool forwarded = r <= 3 || r == 7 || r == 10 || r == 11 || r == 12 || r == 14;
    if (!forwarded)
        return true;
    if (done.code == HOST_CMD_CONFIG_SCAN)
        SendReplyBuffer(done.code, done.reply);
    else
        SendResult(done.code, r, done.reply);
    return true;
}

// Save() leaves the data in board memory and passes just {address low, address high, staging
// address, length}. The data is fetched here, so it must still lie at that staging address. The
// payload is a 20-byte head plus the data, 276 bytes for a length of 256.
void CVmeExerciser::SendSaveReply(const CExerciserCmdThread::Done& done)
{
    if (done.result != 0 || done.reply.size() < 16) {
        // A good result with too short a head is turned into kExrError, as there is no address to
        // read from.
        SendValue(534, done.result != 0 ? done.result : kExrError);
        return;
    }
    std::uint32_t words[4];
    std::memcpy(words, done.reply.data(), 16);
    const std::uint32_t length = words[3];
    std::vector<std::uint8_t> p(20 + static_cast<std::size_t>(length));
    const std::uint32_t head[5] = {0, words[0], words[1], 0, length};
    std::memcpy(p.data(), head, 20);
    if (!Hardware()->Read(p.data() + 20, words[2], length)) {
        SendValue(534, kExrError);
        return;
    }
    SendPayload(534, p.data(), static_cast<std::uint32_t>(p.size()));
}

bool CVmeExerciser::OnWindowsMessage(const ThreadMsg& m)
{
    if (m.message == MSG_EXERCISER_INTERRUPT) {
        EngineInterrupt(static_cast<std::uint32_t>(m.wParam));
        return true;
    }
    return CExerciser::OnWindowsMessage(m);
}

void CVmeExerciser::EngineInterrupt(std::uint32_t bits)
{
    // kExrRunning means the DMA goes on, so the host gets a 518 report just for a final result.
    const auto advance = [this] {
        const std::uint32_t r = engine1_->Advance();
        if (r != kExrRunning)
            SendDmaReport(518, r, nullptr);
    };
    if (bits & (1u << 12)) {
        // The status is read once and kept, since both tests below need the same value. Bits 19
        // and 21 concern the command thread's engine 0, bits 18 and 20 engine 1.
        const std::uint32_t status = engine2_->ReadClearInterruptStatus();
        if (status & ((1u << 19) | (1u << 21)))
            cmdThread_->OnInterrupt(1 << 12);
        if (status & ((1u << 18) | (1u << 20))) {
            engine1_->SetError(kExrBusError);
            advance();
        }
    }
    if (bits & (1u << 11))
        advance();
}

// Bits 6 and 3 end a transfer of channel 1, bits 7 and 4 one of channel 2; the higher bit of each
// pair sets the completion flag to true. So 0x40 gives true and 0x08 false. The flag is set before
// the event, because a woken waiter may read it at once.
void CVmeExerciser::OnInterrupt(int bits)
{
    const std::uint32_t w = static_cast<std::uint32_t>(bits);
    if (w & ((1u << 6) | (1u << 3))) {
        dma1_->SetCompletionFlag((w & (1u << 6)) != 0);
        dma1_->CompletionEvent().Set();
    } else if (w & ((1u << 7) | (1u << 4))) {
        dma2_->SetCompletionFlag((w & (1u << 7)) != 0);
        dma2_->CompletionEvent().Set();
    } else {
        PostThread(MSG_EXERCISER_INTERRUPT, w);
    }
}

// ---- DMA of engine 1 ----

void CVmeExerciser::SendDmaReport(std::uint16_t code, std::uint32_t result, const char* text)
{
    // Layout: result at 0, text at 4, the word 1 at 68, engine state at 72. The text is cut to 63
    // characters plus the ending zero, and zeroing the report makes a missing text an empty
    // string.
    std::uint8_t report[76] = {};
    std::memcpy(report, &result, 4);
    if (text)
        std::snprintf(reinterpret_cast<char*>(report + 4), 64, "%s", text);
    const std::uint32_t tail[2] = {1, static_cast<std::uint32_t>(engine1_->GetState())};
    std::memcpy(report + 68, tail, 8);
    SendPayload(code, report, sizeof(report));
}

void CVmeExerciser::StartDma(const HostMessage* m)
{
    if (m->length < VmeDmaRequest::kBytes) {
        SendDmaReport(516, kExrError, kTextRequestTooShort);
        return;
    }
    const std::int32_t state = engine1_->GetState();
    if (state == kVmeRunning || state == kVmeWaitingForTrigger) {
        // The DMA goes on: its real state is reported.
        SendDmaReport(516, kExrError,
                      state == kVmeRunning ? "DMA is already running!" : "DMA is waiting for trigger!");
        return;
    }
    std::uint32_t w[11];
    std::memcpy(w, m->payload, sizeof(w));
    // The raw words are kept for SendExerciserInfo(). This comes after the running check, so a
    // refused start does not overwrite the request of the DMA in progress.
    std::memcpy(request_.data(), w, sizeof(w));
    const VmeDmaRequest request = VmeDmaRequest::FromWords(w);
    const std::uint32_t r = engine1_->PrepareDma(request, VmeCommandThread()->TransferMode());
    if (r != 0) {
        engine1_->SetState(kVmeError);
        SendDmaReport(516, r, r == kExrError ? "Not able to initiate DMA!" : nullptr);
        return;
    }
    // The state is set before the report, which reads it from the engine. The report goes out
    // before StartFirst(), so the host sees the 516 reply ahead of a 518 report for the same DMA.
    engine1_->SetState(request.trigger ? kVmeWaitingForTrigger : kVmeRunning);
    SendDmaReport(516, 0, nullptr);
    engine1_->StartFirst();
}

void CVmeExerciser::StopDma()
{
    const std::int32_t before = engine1_->GetState();
    engine1_->Stop();
    // With no DMA in progress, the state from before Stop() is put back, so stopping an idle
    // engine does not hide an earlier done or error state.
    if (before != kVmeRunning && before != kVmeWaitingForTrigger)
        engine1_->SetState(before);
    const std::uint32_t reply[3] = {0, static_cast<std::uint32_t>(engine1_->GetState()), 0};
    SendPayload(517, reply, sizeof(reply));
}

// ---- status record ----

void CVmeExerciser::SendExerciserInfo(std::uint16_t code)
{
    ExerciserInfo_T info = BaseInfo();
    const std::int32_t state = engine1_->GetState();
    ExerciserDmaInfo& d = info.dma[0];
    d.state = static_cast<std::uint32_t>(state);
    // The request words are filled in just while a DMA runs or waits; otherwise the fields stay as
    // BaseInfo() left them.
    if (state == kVmeRunning || state == kVmeWaitingForTrigger) {
        std::memcpy(d.words1to5, &request_[1], 20);
        d.word7 = request_[7];
        d.word8 = request_[8];
    }
    info.dma[1].state = kVmeDone;
    if (CVmeExerciserCmdThread* t = VmeCommandThread()) {
        // Settings() returns a copy made under its lock, so the blocks below come from one
        // consistent state even if the command thread changes a setting meanwhile.
        const VmeSettings s = t->Settings();
        std::memcpy(info.blockA, s.options, 16);
        std::memcpy(info.blockB, s.extendedOptions, 8);
        std::memcpy(info.blockC, s.targetWindows, 32);
        // The field called zero carries the interrupt status.
        std::memcpy(info.zero, s.interrupts.data(), 29);
    }
    info.one = 1;
    SendPayload(code, &info, sizeof(info));
}

} // namespace sim
