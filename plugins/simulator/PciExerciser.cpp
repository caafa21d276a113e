#include "plugins/simulator/PciExerciser.h"

#include "plugins/framework/PatternEngine.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace sim {

namespace {

char LineLetter(std::uint32_t mask)
{
    for (int i = 0; i < 4; ++i)
        if (mask & (1u << i))
            return static_cast<char>('A' + i);
    return '?';
}

} // namespace

CPciExerciser::CPciExerciser(IMsgDispatcher* dispatcher, std::uint32_t busMode, int variant, bool noDevice)
    : CExerciser(dispatcher, busMode, variant), noDevice_(noDevice)
{
}

CPciExerciser::~CPciExerciser()
{
    DestroyParts();
    dma1_.reset();
    dma2_.reset();
}

CPciExerciserCmdThread* CPciExerciser::PciCommandThread() const
{
    return static_cast<CPciExerciserCmdThread*>(cmdThread_.get());
}

bool CPciExerciser::Create()
{
    if (!CMsgThread::Create() || !AttachToDispatcher())
        return false;
    if (BusMode() == 0)
        hardware_.reset(new (std::nothrow) CExerciserPciHW());
    else if (BusMode() == 1 && Variant() == 5)
        hardware_.reset(new (std::nothrow) CExerciserE2HW());
    else if (BusMode() == 1)
        hardware_.reset(new (std::nothrow) CExerciserPciXHW());
    if (!hardware_ || !hardware_->Init())
        return false;
    dma1_.reset(new (std::nothrow) CDma(1, hardware_.get()));
    dma2_.reset(new (std::nothrow) CDma(2, hardware_.get()));
    if (!dma1_ || !dma2_ || !dma1_->Init(BusMode()) || !dma2_->Init(BusMode()))
        return false;
    dma1_->SetConfiguredDevice(0);
    dma2_->SetConfiguredDevice(0);
    taken_.Reset();
    cmdThread_.reset(new (std::nothrow) CPciExerciserCmdThread(&slot_, hardware_.get(), &taken_, Variant(), this,
                                                               BusMode(), noDevice_));
    return cmdThread_ && cmdThread_->Create();
}

bool CPciExerciser::StartCommandThread()
{
    Queue().SetTimer(kStartTimer, kStartTimerMs);
    startTimer_ = true;
    PciCommandThread()->Dma0()->SetStartFlag(true);
    return CExerciser::StartCommandThread();
}

bool CPciExerciser::OnBoardCommand(HostMessage* m)
{
    switch (m->command) {
    case HOST_CMD_CONFIG_112:
    case 575:
        return true; // ignored
    case 515:
        if (GuardInterruptLines(m))
            HandOver(m);
        return true;
    case 573:
        HandOver(m);
        return true;
    case 516:
        StartDma(m);
        return true;
    case 517:
        StopDma(m);
        return true;
    case 562:
        FillLocalMemory(m);
        return true;
    case 563:
        ReadHardwareWord(m);
        return true;
    case 565:
        UserPort(m);
        return true;
    case 574:
        InterruptExercise(m);
        return true;
    default:
        return false;
    }
}

void CPciExerciser::OnQuitWithoutKey(HostMessage* m)
{
    if (cmdThread_->CommandListBusy()) {
        HandOver(m);
        return;
    }
    if (cmdThread_->RequestAbort())
        return;
    SendValue(cmdThread_->GetLastCommand(), 11);
}

bool CPciExerciser::OnDone(const CExerciserCmdThread::Done& done)
{
    if (done.code == kInitHardwareDone) {
        Queue().KillTimer(kStartTimer);
        startTimer_ = false;
        return true;
    }
    if (done.code != 534)
        return false;
    if (done.result != 0 || done.reply.size() < 16) {
        SendValue(534, done.result);
        return true;
    }
    std::uint32_t words[4];
    std::memcpy(words, done.reply.data(), 16);
    const std::uint32_t length = words[3];
    std::vector<std::uint8_t> p(16 + static_cast<std::size_t>(length));
    const std::uint32_t head[4] = {0, words[0], words[1], length};
    std::memcpy(p.data(), head, 16);
    if (!Hardware()->Read(p.data() + 16, words[2], length)) {
        SendValue(534, 10);
        return true;
    }
    SendPayload(534, p.data(), static_cast<std::uint32_t>(p.size()));
    return true;
}

bool CPciExerciser::OnWindowsMessage(const ThreadMsg& m)
{
    if (m.message == MSG_EXERCISER_INTERRUPT) {
        const std::uint32_t bits = static_cast<std::uint32_t>(m.wParam);
        if (bits & ((1u << 6) | (1u << 3)))
            ChannelInterrupt(1, (bits & (1u << 6)) != 0);
        if (bits & ((1u << 7) | (1u << 4)))
            ChannelInterrupt(2, (bits & (1u << 7)) != 0);
        return true;
    }
    if (m.message == WM_TIMER && m.wParam == kStartTimer) {
        Queue().KillTimer(kStartTimer);
        startTimer_ = false;
        CPciExerciserCmdThread::SetConfigState(2);
        if (CDma* dma0 = PciCommandThread()->Dma0()) {
            dma0->SetStartFlag(false);
            dma0->CompletionEvent().Set();
        }
        return true;
    }
    if (m.message == WM_TIMER && m.wParam == kToggleTimer) {
        ToggleStep();
        return true;
    }
    return CExerciser::OnWindowsMessage(m);
}

void CPciExerciser::OnInterrupt(int bits)
{
    PostThread(MSG_EXERCISER_INTERRUPT, static_cast<std::uint32_t>(bits));
}

// ---- DMA channels 1 and 2 ----

void CPciExerciser::SendDmaReply(std::uint16_t code, int channel, std::uint32_t result, const char* text)
{
    std::uint8_t reply[76] = {};
    std::memcpy(reply, &result, 4);
    if (text)
        std::snprintf(reinterpret_cast<char*>(reply + 4), 64, "%s", text);
    const std::uint32_t tail[2] = {static_cast<std::uint32_t>(channel),
                                   static_cast<std::uint32_t>(Channel(channel)->GetState())};
    std::memcpy(reply + 68, tail, 8);
    SendPayload(code, reply, sizeof(reply));
}

void CPciExerciser::StartDma(const HostMessage* m)
{
    const std::uint32_t channel = PayloadWord(m, 0);
    if (m->length < 60 || (channel != 1 && channel != 2)) {
        // No channel to report: the text says why.
        SendText(516, 10, m->length < 60 ? kTextRequestTooShort : "ERROR: Wrong DMA channel!");
        return;
    }
    CDma* dma = Channel(static_cast<int>(channel));
    std::uint32_t w[15];
    std::memcpy(w, m->payload, 60);
    std::memcpy(requests_[channel - 1].data(), w, 60);
    char text[64];
    const DmaState state = dma->GetState();
    if (state == kDmaRunning || state == kDmaWaitingForTrigger) {
        // The channel goes on: its real state is reported, not a failure.
        std::snprintf(text, sizeof(text),
                      state == kDmaRunning ? "DMA channel %u is already running!" : "DMA channel %u is waiting for trigger!",
                      channel);
        SendDmaReply(516, static_cast<int>(channel), 10, text);
        return;
    }
    const DmaStartRequest request = DmaStartRequest::FromWords(w);
    const std::uint32_t local = request.direction == 1   ? static_cast<std::uint32_t>(request.destination)
                                : request.direction == 2 ? static_cast<std::uint32_t>(request.source)
                                                         : 0;
    if (!CPatternEngine::ValidDataSize(request.dataSize)) {
        dma->SetState(kDmaFailed);
        SendDmaReply(516, static_cast<int>(channel), 10, "Not able to initiate DMA!");
        return;
    }
    if ((request.direction == 1 || request.direction == 2) && !CExerciserHW::InRange(local, request.size)) {
        dma->SetState(kDmaFailed);
        SendDmaReply(516, static_cast<int>(channel), 10, kTextOutsideMemory);
        return;
    }
    const std::uint32_t r = dma->StartChannel(request);
    if (r != 0) {
        dma->SetState(kDmaFailed);
        SendDmaReply(516, static_cast<int>(channel), r, r == kExrError ? "Not able to initiate DMA!" : nullptr);
        return;
    }
    dma->SetState(request.trigger ? kDmaWaitingForTrigger : kDmaRunning);
    SendDmaReply(516, static_cast<int>(channel), 0, nullptr);
    dma->Run();
}

void CPciExerciser::StopDma(const HostMessage* m)
{
    const std::uint32_t a = PayloadWord(m, 0), b = PayloadWord(m, 1);
    // {0, 0} stops every channel, as the program's "dma_abort" alone means.
    const bool all = m->length >= 8 && a == 0 && b == 0;
    for (int channel = 1; channel <= 2; ++channel) {
        const std::uint32_t c = static_cast<std::uint32_t>(channel);
        if (!(all || a == c || b == c))
            continue;
        CDma* dma = Channel(channel);
        const DmaState before = dma->GetState();
        dma->Abort();
        if (before != kDmaRunning && before != kDmaWaitingForTrigger)
            dma->SetState(before);
    }
    const std::uint32_t reply[3] = {0, static_cast<std::uint32_t>(dma1_->GetState()),
                                    static_cast<std::uint32_t>(dma2_->GetState())};
    SendPayload(517, reply, sizeof(reply));
}

void CPciExerciser::ChannelInterrupt(int channel, bool completion)
{
    CDma* dma = Channel(channel);
    dma->SetCompletionFlag(completion);
    const std::uint32_t r = dma->Decode();
    if (r == kExrRunning) {
        dma->Run();
        return;
    }
    SendDmaReply(518, channel, r, nullptr);
}

// ---- interrupt exercise ----

void CPciExerciser::TellExercisedLines() { PciCommandThread()->SetExercisedLines(lineMask_); }

void CPciExerciser::SendInterruptState()
{
    const std::uint32_t reg = Hardware()->ReadInterruptLines();
    std::uint32_t reply[5] = {0, 0, 0, 0, 0};
    for (std::uint32_t line = 0; line < 4; ++line)
        reply[1 + line] = ((reg & (1u << line)) == 0 || (lineMask_ & (1u << line))) ? 1 : 0;
    SendPayload(574, reply, sizeof(reply));
}

void CPciExerciser::InterruptExercise(const HostMessage* m)
{
    if (m->length < 13) {
        SendText(574, 10, kTextRequestTooShort);
        return;
    }
    const std::uint8_t line = m->payload[0];
    std::uint32_t on = 0, off = 0, count = 0;
    std::memcpy(&on, m->payload + 1, 4);
    std::memcpy(&off, m->payload + 5, 4);
    std::memcpy(&count, m->payload + 9, 4);
    if (line == 0) {
        Queue().KillTimer(kToggleTimer);
        toggleTimer_ = false;
        togglesLeft_ = 0;
        endless_ = false;
        Hardware()->WriteInterruptLines(Hardware()->ReadInterruptLines() | lineMask_);
        lineMask_ = 0;
        asserted_ = false;
        TellExercisedLines();
        SendInterruptState();
        return;
    }
    if (lineMask_ != 0) {
        char text[80];
        std::snprintf(text, sizeof(text), "Already running interrupt exercise on interrupt line %c!",
                      LineLetter(lineMask_));
        SendText(515, 10, text);
        return;
    }
    onMs_ = on;
    offMs_ = off;
    endless_ = count == 0;
    lineMask_ = line <= 4 ? (1u << (line - 1)) : 0;
    togglesLeft_ = lineMask_ ? 2 * count : 0;
    if (!lineMask_)
        endless_ = false;
    TellExercisedLines();
    SendInterruptState();
    asserted_ = false;
    if (lineMask_)
        ToggleStep();
}

void CPciExerciser::ToggleStep()
{
    std::uint32_t reg = Hardware()->ReadInterruptLines();
    Queue().KillTimer(kToggleTimer);
    toggleTimer_ = false;
    std::uint32_t period;
    if (asserted_) {
        asserted_ = false;
        reg |= lineMask_;
        const std::uint32_t now = plat::GetTickCount();
        const std::uint32_t spent = now - phaseStart_;
        period = spent < onMs_ + offMs_ ? onMs_ + offMs_ - spent : 0;
    } else {
        asserted_ = true;
        asserts_.fetch_add(1);
        phaseStart_ = plat::GetTickCount();
        reg &= ~lineMask_;
        period = onMs_;
    }
    if (togglesLeft_ > 0 || endless_) {
        Hardware()->WriteInterruptLines(reg);
        // The queue's timers take at least 1 ms.
        Queue().SetTimer(kToggleTimer, period == 0 ? 1 : static_cast<int>(std::min<std::uint32_t>(period, 0x7FFFFFFF)));
        toggleTimer_ = true;
    }
    if (togglesLeft_ > 0)
        --togglesLeft_;
    if (togglesLeft_ == 0 && !endless_) {
        Queue().KillTimer(kToggleTimer);
        toggleTimer_ = false;
        lineMask_ = 0;
        TellExercisedLines();
        SendInterruptState();
    }
}

bool CPciExerciser::GuardInterruptLines(const HostMessage* m)
{
    if (lineMask_ == 0)
        return true;
    for (std::uint32_t line = 0; line < 4; ++line) {
        if (PayloadWord(m, 2 * line) != 0 && (lineMask_ & (1u << line))) {
            char text[80];
            std::snprintf(text, sizeof(text), "Already running interrupt exercise command on interrupt line %c!",
                          static_cast<char>('A' + line));
            SendText(515, 10, text);
            return false;
        }
    }
    return true;
}

// ---- status record ----

void CPciExerciser::SendExerciserInfo(std::uint16_t code)
{
    ExerciserInfo_T info = BaseInfo();
    CPciExerciserCmdThread* t = PciCommandThread();
    for (int c = 0; c < 2; ++c) {
        CDma* dma = Channel(c + 1);
        ExerciserDmaInfo& d = info.dma[c];
        d.state = static_cast<std::uint32_t>(dma->GetState());
        if (dma->GetState() == kDmaRunning || dma->GetState() == kDmaWaitingForTrigger) {
            std::memcpy(d.words1to5, &requests_[c][1], 20);
            d.word7 = requests_[c][7];
            d.word8 = requests_[c][8];
        }
    }
    if (t) {
        if (t->Dma0() && t->Dma0()->GetStartFlag()) {
            t->ReadTargetSettings();
            t->ReadBarSettings();
        }
        std::uint8_t ext[46];
        t->CopyOptions(info.options);
        t->CopyExtendedOptions(ext);
        std::memcpy(info.extendedOptions, ext, 44);
        std::memcpy(&info.extendedTail, ext + 44, 2);
        t->CopyBars(info.bars);
        t->CopyTargetWindows(info.targetWindows);
        t->CopyInterruptLines(info.interruptLines);
    }
    SendPayload(code, &info, sizeof(info));
}

} // namespace sim
