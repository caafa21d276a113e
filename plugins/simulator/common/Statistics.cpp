/*
 * Turns host commands and timer ticks into counter and utilization reports. OnMessage stores the
 * setup, the patterns and the run state, and Tick reads them to sample the counters, fill the
 * batch and post a report once it is full. Ticks come from the timer or from an interrupt posted
 * to this thread, and both arrive through OnWindowsMessage. A setup with a nonzero sample count
 * has to be accepted before a run yields counter reports; until then Tick finds no batch to fill.
 */
#include "plugins/simulator/common/Statistics.h"

#include "plugins/simulator/common/StatisticsCounters.h"

#include "plugins/framework/StartParameters.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

// Payload of a counter report (701) of samples records of n counters.
std::uint64_t ReportBytes(const CStatisticsCounters& hardware, std::uint32_t samples, std::uint32_t n)
{
    // The product is taken in 64 bits so that a huge sample count from the host is not cut to a
    // small size before the limit checks. With 10 samples of 8 counters at 4 bytes each the result
    // is 4 + 320 = 324.
    return 4 + std::uint64_t(samples) * std::max<std::uint64_t>(hardware.ReportRecordBytes(n), 4ull * n);
}

} // namespace

CStatistics::CStatistics(IMsgDispatcher* dispatcher, CStatisticsCounters* hardware, plat::Semaphore* handshake)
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

// Only posts a message; the sampling happens when OnWindowsMessage receives it, so Tick does not
// run in the caller's context.
void CStatistics::OnInterrupt(int source) { PostThread(kInterruptMessage, static_cast<std::uint32_t>(source)); }

void CStatistics::SendByteStatus(std::uint32_t value)
{
    const std::uint32_t words[2] = {3, value};
    PostWords(kModuleControl, HOST_CMD_INT_BYTE_STATUS, words, 2);
}

void CStatistics::SendState(std::uint32_t state) { PostWords(kModuleHostLink, HOST_CMD_STATISTICS_STATUS, &state, 1); }

void CStatistics::ReleaseHandshake()
{
    if (handshake_)
        handshake_->Release();
}

// Counter slot k reads counter k of the hardware (the identity map).
void CStatistics::SetCounterCount() { counterCount_ = hardware_->CounterCount(); }

void CStatistics::Setup(const HostMessage* m)
{
    if (m->length < hardware_->SetupBytes())
        return;
    const std::uint32_t period = PayloadWord(m, 0);
    const std::uint32_t perReport = PayloadWord(m, 1);
    const std::uint32_t kind = PayloadWord(m, 2);
    std::uint32_t status = 0;
    // The hardware takes the setup before the size check below, so its registers hold the new
    // values even when the report layout is refused.
    if (hardware_->ApplySetup(m->payload, &status))
        PostWords(kModuleControl, HOST_CMD_MODULE_STATUS, &status, 1);
    const std::uint32_t previousCount = counterCount_;
    SetCounterCount();
    // A report must fit the host link: the count and S sample records.
    if (ReportBytes(*hardware_, perReport, counterCount_) > qb::comm::kMaxPayload) {
        Trace("StatThread: %u samples per report do not fit a message\n", perReport);
        // With no earlier count the zero is put back, which keeps Tick from sampling. After an
        // earlier setup the old batch stays, and Tick compares its size with the new count before
        // using it.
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
    // Word 66 is the last word of the 268-byte head (bytes 264 to 267). A count above 8 is cut, so
    // 12 announced patterns need only the bytes of 8 behind the head.
    const std::uint32_t announced = PayloadWord(m, 66);
    const std::uint32_t kept = announced < kMaxPatterns ? announced : kMaxPatterns;
    const std::uint64_t bytes = static_cast<std::uint64_t>(kept) * hardware_->PatternRecordBytes();
    if (268 + bytes > m->length)
        return;
    patternCount_ = kept;
    patterns_.assign(m->payload + 268, m->payload + 268 + bytes);
    hardware_->ProgramPatterns(patterns_.data(), patternCount_);
}

void CStatistics::ClearBatch()
{
    std::fill(batch_.begin(), batch_.end(), 0u);
    batchCount_ = 0;
}

void CStatistics::StartTicking()
{
    if (hardware_->StartsAtTickEnd()) {
        // A new run collects from an empty batch; with utilization reports
        // on, the run begins at the end of the first tick.
        startPending_ = true;
        ClearBatch();
        if (!utilizationOn_)
            state_ = kRunning;
    } else {
        state_ = kRunning;
    }
    // Index 0 makes the next timer tick open the chart file again, so each start replays from the
    // first sample. Where the hardware does not start at a tick's end, a partly filled batch is
    // kept and continued.
    replayIndex_ = 0;
    Queue().KillTimer(kTickTimer);
    Queue().SetTimer(kTickTimer, kTickMs);
    hardware_->ArmSampleTimer(true);
}

void CStatistics::Halt()
{
    // A start still pending is halted as well: its timer would begin the run.
    if (state_ != kRunning && !startPending_)
        return;
    Queue().KillTimer(kTickTimer);
    hardware_->ArmSampleTimer(false);
    startPending_ = false;
    state_ = kHalted;
    SendByteStatus(204);
    SendState(state_);
}

void CStatistics::SendUtilization(std::uint32_t time)
{
    // The word count is held to the size of totals_, and the totals are cleared after posting so
    // that one report does not carry into the next.
    const std::uint32_t words = std::min(hardware_->UtilizationWords(), kMaxUtilizationWords);
    hardware_->TakeUtilization(totals_, time);
    PostWords(kModuleHostLink, HOST_CMD_STATISTICS_107, totals_, words);
    for (auto& t : totals_)
        t = 0;
}

void CStatistics::AppendSample()
{
    const std::uint32_t n = counterCount_;
    hardware_->FillSample(batch_.data() + static_cast<std::size_t>(batchCount_) * n, n, samplePeriod_);
    ++batchCount_;
}

void CStatistics::Tick(bool replay)
{
    // Only timer ticks move the recording on; an interrupt tick samples the counter words as they
    // stand.
    if (replay) {
        if (replayIndex_ == 0)
            hardware_->OpenReplay(StatisticsFolder(), chartKind_);
        hardware_->ReplaySample(replayIndex_, counterCount_);
        ++replayIndex_;
    }
    if (state_ != kRunning) {
        if (utilizationOn_)
            SendUtilization(utilizationPeriod_);
    } else if (haveBatch_ && counterCount_ != 0 &&
               batch_.size() >= static_cast<std::size_t>(samplesPerReport_) * counterCount_) {
        AppendSample();
        if (batchCount_ < samplesPerReport_) {
            // Samples before the last one only add their share to the totals. With 3 samples per
            // report, ticks 1 and 2 end here, and tick 3 posts the counter report and then, if
            // switched on, the utilization report.
            hardware_->TakeUtilization(totals_, samplePeriod_);
        } else {
            const std::uint32_t words = 1 + samplesPerReport_ * counterCount_;
            const std::uint64_t bytes = ReportBytes(*hardware_, samplesPerReport_, counterCount_);
            if (bytes <= UINT32_MAX) {
                if (HostMessage* m = NewHostMessage(HOST_CMD_STATISTICS_COUNTERS, static_cast<std::uint32_t>(bytes))) {
                    std::memset(m->payload, 0, m->length);
                    qb::comm::WriteLe32(m->payload, samplesPerReport_);
                    // Word 0 is the sample count, so batch entry i - 1 goes to word i: 3 samples
                    // of 4 counters fill words 1 to 12. The memset above covers what larger
                    // records leave.
                    for (std::uint32_t i = 1; i < words; ++i)
                        qb::comm::WriteLe32(m->payload + 4 * i, batch_[i - 1]);
                    Post(kModuleHostLink, m);
                }
            }
            if (utilizationOn_)
                SendUtilization(samplePeriod_);
            batchCount_ = 0;
        }
    }
    // Done last, so this tick has still been handled in the old state and collecting begins with
    // the next one.
    if (startPending_) {
        state_ = kRunning;
        startPending_ = false;
    }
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
            // Saved before it is overwritten, because the test below asks whether reports were off
            // before this message.
            const std::uint32_t wasOn = utilizationOn_;
            SetCounterCount();
            utilizationOn_ = PayloadWord(m, 0);
            utilizationPeriod_ = PayloadWord(m, 1);
            hardware_->SetUtilizationPeriod(utilizationPeriod_);
            // A start waiting for the end of a tick takes effect now.
            if (startPending_ && state_ != kRunning && !wasOn) {
                state_ = kRunning;
                startPending_ = false;
            }
        }
        break;
    case HOST_CMD_STATISTICS_STATUS:
        SendState(state_);
        break;
    case HOST_CMD_STATISTICS_SETUP:
        Setup(m);
        break;
    case HOST_CMD_STATISTICS_603:
        break;   // counter programming: the simulated counters take none
    case HOST_CMD_STATISTICS_604:
        Patterns(m);
        break;
    case HOST_CMD_STATISTICS_605:
        StartTicking();
        SendByteStatus(202);
        SendState(kRunning);
        break;
    case HOST_CMD_STATISTICS_606:
        Halt();
        break;
    case HOST_CMD_STATISTICS_607:
        // Pausing leaves the tick timer running, so the replay goes on and Tick takes its
        // not-running branch. The handshake is released even when nothing changed, so that a
        // waiter is not left blocked.
        if (state_ == kRunning && patternCount_ != 0)
            state_ = kPaused;
        ReleaseHandshake();
        break;
    case HOST_CMD_STATISTICS_608:
        if (state_ == kPaused && patternCount_ != 0) {
            hardware_->ProgramPatterns(patterns_.data(), patternCount_);
            StartTicking();
        }
        ReleaseHandshake();
        break;
    default:
        break;
    }
    return true;
}

} // namespace sim
