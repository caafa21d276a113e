#include "plugins/simulator/Statistics.h"

#include "plugins/simulator/AnalyzerSetup.h"
#include "plugins/simulator/BoardClock.h"
#include "plugins/simulator/StatisticsHW.h"

#include "plugins/framework/BoardState.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"

namespace sim {

CStatistics::CStatistics(IMsgDispatcher* dispatcher, CStatisticsHW* hardware, plat::Semaphore* handshake)
    : CMsgThread(dispatcher, kModuleStatistics), hardware_(hardware), handshake_(handshake)
{
}

bool CStatistics::Create()
{
    return CMsgThread::Create() && hardware_ && AttachToDispatcher();
}

bool CStatistics::OnInit()
{
    SendByteStatus(201);
    return true;
}

void CStatistics::OnInterrupt(int source) { PostThread(kInterruptMessage, static_cast<std::uint32_t>(source)); }

void CStatistics::SendByteStatus(std::uint32_t value)
{
    const std::uint32_t words[2] = {3, value};
    PostWords(kModuleControl, HOST_CMD_INT_BYTE_STATUS, words, 2);
}

void CStatistics::ReleaseHandshake()
{
    if (handshake_)
        handshake_->Release();
}

void CStatistics::SetCounterCount()
{
    const std::uint32_t bus = CBoardState::Instance().BusMode();
    counterCount_ = bus == 0 ? 55 : bus == 1 ? 59 : 64;
    counterMap_.resize(counterCount_);
    for (std::uint32_t k = 0; k < counterCount_; ++k)
        counterMap_[k] = k;
}

void CStatistics::Setup(const HostMessage* m)
{
    if (m->length < 16)
        return;
    const std::uint32_t period = PayloadWord(m, 0);
    const std::uint32_t perReport = PayloadWord(m, 1);
    const std::uint32_t kind = PayloadWord(m, 2);
    std::uint32_t status = 0;
    if (CSetup::IsVmeBoard() && SelectSamplingClock(PayloadWord(m, 3), &status))
        PostWords(kModuleControl, HOST_CMD_MODULE_STATUS, &status, 1);
    const std::uint32_t previousCount = counterCount_;
    SetCounterCount();
    // A report must fit the host link: S samples of N words and the count.
    if (4 + 4ull * perReport * counterCount_ > qb::comm::kMaxPayload) {
        Trace("StatThread: %u samples per report do not fit a message\n", perReport);
        if (previousCount == 0)
            counterCount_ = 0;
        return;
    }
    samplesPerReport_ = perReport;
    samplePeriod_ = period;
    chartKind_ = kind;
    batchCount_ = 0;
    batch_.assign(static_cast<std::size_t>(perReport) * counterCount_, 0);
    haveBatch_ = perReport != 0;
}

void CStatistics::Patterns(const HostMessage* m)
{
    if (m->length < 268)
        return;
    const std::uint32_t announced = PayloadWord(m, 66);
    const std::uint32_t kept = announced < kMaxPatterns ? announced : kMaxPatterns;
    const std::uint64_t bytes = static_cast<std::uint64_t>(kept) * CSetup::PatternBlockBytes();
    if (268 + bytes > m->length)
        return;
    patternCount_ = kept;
    patterns_.assign(m->payload + 268, m->payload + 268 + bytes);
}

void CStatistics::StartTicking()
{
    state_ = kRunning;
    replayIndex_ = 0;
    Queue().KillTimer(kTickTimer);
    Queue().SetTimer(kTickTimer, kTickMs);
}

void CStatistics::AddTotals(std::uint32_t time)
{
    totals_[0] += time;
    for (int k = 0; k < 4; ++k)
        totals_[1 + k] += hardware_->Counter(12 + k);
}

void CStatistics::SendUtilization()
{
    PostWords(kModuleHostLink, HOST_CMD_STATISTICS_107, totals_, 5);
    for (auto& t : totals_)
        t = 0;
}

void CStatistics::AppendSample()
{
    const std::uint32_t n = counterCount_;
    if (n < 2)
        return;
    auto c = [this](std::uint32_t k) { return hardware_->Counter(static_cast<int>(counterMap_[k])); };
    std::uint32_t* sample = batch_.data() + static_cast<std::size_t>(batchCount_) * n;
    sample[0] = 0;
    sample[1] = samplePeriod_;
    for (std::uint32_t k = 2; k + 1 < n; ++k)
        sample[k] = c(k);
    const std::uint32_t bus = CBoardState::Instance().BusMode();
    std::uint32_t total = 0;
    if (bus == 2) {
        for (std::uint32_t k = 21; k <= 27; ++k)
            total += c(k);
    } else {
        total = c(19);
        for (std::uint32_t k = 25; k <= 31; ++k)
            total += c(k);
        if (bus == 0)
            total -= c(34);
    }
    sample[n - 1] = total;
    ++batchCount_;
}

void CStatistics::Tick(bool replay)
{
    if (replay) {
        if (replayIndex_ == 0)
            hardware_->OpenChart(StatisticsFolder(), CBoardState::Instance().BusMode(), chartKind_);
        hardware_->ReadSample(replayIndex_, counterCount_ ? counterCount_ : 0);
        ++replayIndex_;
    }
    if (state_ != kRunning) {
        if (utilizationOn_) {
            AddTotals(utilizationPeriod_);
            SendUtilization();
        }
        return;
    }
    if (!haveBatch_ || counterCount_ == 0 || batch_.size() < static_cast<std::size_t>(samplesPerReport_) * counterCount_)
        return;
    AppendSample();
    if (batchCount_ < samplesPerReport_) {
        AddTotals(samplePeriod_);
        return;
    }
    const std::uint32_t words = 1 + samplesPerReport_ * counterCount_;
    if (HostMessage* m = NewHostMessage(HOST_CMD_STATISTICS_COUNTERS, words * 4)) {
        qb::comm::WriteLe32(m->payload, samplesPerReport_);
        for (std::uint32_t i = 1; i < words; ++i)
            qb::comm::WriteLe32(m->payload + 4 * i, batch_[i - 1]);
        Post(kModuleHostLink, m);
    }
    if (utilizationOn_) {
        AddTotals(samplePeriod_);
        SendUtilization();
    }
    batchCount_ = 0;
}

bool CStatistics::OnWindowsMessage(const ThreadMsg& m)
{
    if (m.message == WM_TIMER && m.wParam == kTickTimer) {
        Tick(true);
        return true;
    }
    if (m.message == kInterruptMessage) {
        Tick(false);
        return true;
    }
    return CMsgThread::OnWindowsMessage(m);
}

bool CStatistics::OnMessage(HostMessage* m)
{
    switch (m->command) {
    case HOST_CMD_STATISTICS_106:
        if (m->length >= 8) {
            SetCounterCount();
            utilizationOn_ = PayloadWord(m, 0);
            utilizationPeriod_ = PayloadWord(m, 1);
        }
        break;
    case HOST_CMD_STATISTICS_STATUS: {
        const std::uint32_t state = state_;
        PostWords(kModuleHostLink, HOST_CMD_STATISTICS_STATUS, &state, 1);
        break;
    }
    case HOST_CMD_STATISTICS_SETUP:
        Setup(m);
        break;
    case HOST_CMD_STATISTICS_603:
        break;   // counter programming: the simulated counters take none
    case HOST_CMD_STATISTICS_604:
        Patterns(m);
        break;
    case HOST_CMD_STATISTICS_605: {
        StartTicking();
        SendByteStatus(202);
        const std::uint32_t state = state_;
        PostWords(kModuleHostLink, HOST_CMD_STATISTICS_STATUS, &state, 1);
        break;
    }
    case HOST_CMD_STATISTICS_606:
        if (state_ == kRunning) {
            Queue().KillTimer(kTickTimer);
            state_ = kHalted;
            SendByteStatus(204);
            const std::uint32_t state = state_;
            PostWords(kModuleHostLink, HOST_CMD_STATISTICS_STATUS, &state, 1);
        }
        break;
    case HOST_CMD_STATISTICS_607:
        if (state_ == kRunning && patternCount_ != 0)
            state_ = kPaused;
        ReleaseHandshake();
        break;
    case HOST_CMD_STATISTICS_608:
        if (state_ == kPaused && patternCount_ != 0)
            StartTicking();   // the patterns go back to the simulated counters
        ReleaseHandshake();
        break;
    default:
        break;
    }
    return true;
}

} // namespace sim
