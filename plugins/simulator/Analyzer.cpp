/*
 * Plays the trace analyzer of a simulated board as a message thread. Host commands arrive in
 * OnMessage, interrupt words and the poll timer in OnWindowsMessage, and most answers go to the
 * host link. A run loads a stored sample trace instead of capturing one, steps through the capture
 * states and builds the index behind the list and search commands. Run, halt, interrupts and
 * polling share hardware_->runState. Lists are sent without copying, so they are counted as
 * borrowed until DisposeMessage returns them, and an index rebuild waits for that.
 */
#include "plugins/simulator/Analyzer.h"

#include "plugins/simulator/AnalyzerDebugMemory.h"

#include "plugins/simulator/AnalyzerHW.h"
#include "plugins/simulator/AnalyzerSetup.h"
#include "plugins/simulator/BoardClock.h"
#include "plugins/simulator/TraceMemory.h"

#include "plugins/framework/BoardState.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"
#include "model/TimeTag.h"
#include "platform/Clock.h"

#include <chrono>

namespace sim {

using qb::comm::ReadLe32;

namespace {

// Bits of the mask word in the run and halt commands. They combine: 5 selects analyzer and
// checker, 21 all three.
constexpr std::uint32_t kModuleMaskAnalyzer = 1;
constexpr std::uint32_t kModuleMaskChecker = 4;
constexpr std::uint32_t kModuleMaskStatistics = 16;

bool Capturing(std::uint32_t state) { return state == CAnalyzerHW::kSampling || state == CAnalyzerHW::kTriggered; }
bool Finished(std::uint32_t state) { return state == CAnalyzerHW::kCompleted || state == CAnalyzerHW::kHalted; }

} // namespace

CAnalyzer::CAnalyzer(IMsgDispatcher* dispatcher, CAnalyzerHW* hardware, plat::Semaphore* handshake)
    : CMsgThread(dispatcher, kModuleAnalyzer), hardware_(hardware), handshake_(handshake)
{
}

CAnalyzer::~CAnalyzer()
{
    if (hardware_)
        hardware_->reader.reset();
}

bool CAnalyzer::Create()
{
    if (!CMsgThread::Create() || !hardware_)
        return false;
    GetTimeTagTables();
    traceMemory_ = std::make_unique<CTraceMemory>(hardware_);
    setup_ = std::make_unique<CSetup>(hardware_);
    debugMemory_ = std::make_unique<CAnalyzerDebugMemory>(hardware_);
    if (!traceMemory_->Reserve()) {
        Trace("AnalyzerThread: cannot reserve the trace memory\n");
        return false;
    }
    // Attaching comes last because the command handlers use setup_, traceMemory_ and debugMemory_
    // unchecked; they must exist before messages arrive.
    return AttachToDispatcher();
}

bool CAnalyzer::OnInit()
{
    SendByteStatus(1);
    return true;
}

int CAnalyzer::BorrowedReplies() const
{
    std::lock_guard<std::mutex> lock(borrowLock_);
    return borrowed_;
}

// Counterpart of ReplyList. A borrowed payload is detached first, so that freeing the message does
// not free the trace memory's list; the lowered count may then release a waiting rebuild.
void CAnalyzer::DisposeMessage(HostMessage* m)
{
    if (m && m->payload && traceMemory_ && traceMemory_->Owns(m->payload)) {
        // The payload is the trace memory's own list, not a copy.
        m->payload = nullptr;
        m->length = 0;
        {
            std::lock_guard<std::mutex> lock(borrowLock_);
            --borrowed_;
        }
        borrowDone_.notify_all();
    }
    FreeHostMessage(m);
}

// The wait is bounded: after kReleaseTimeoutMs the number of replies still out is logged and the
// caller goes on.
void CAnalyzer::WaitForBorrowedReplies()
{
    std::unique_lock<std::mutex> lock(borrowLock_);
    if (!borrowDone_.wait_for(lock, std::chrono::milliseconds(kReleaseTimeoutMs), [this] { return borrowed_ == 0; }))
        Trace("AnalyzerThread: %d trace list replies still not released\n", borrowed_);
}

// Replies from ReplyList point into the trace memory's own lists, so they are waited for before
// the index is built anew.
void CAnalyzer::RebuildIndex(bool perSample)
{
    WaitForBorrowedReplies();
    if (perSample)
        traceMemory_->BuildPerSampleTable();
    else
        traceMemory_->BuildIndexLists();
}

// Blocks until the handshake semaphore is released or kHandshakeTimeoutMs passes. After a failed
// post there is no wait, since nobody would release it. Both failures are only traced, and the
// caller's sequence continues.
void CAnalyzer::SendAndWait(int target, std::uint16_t command)
{
    if (!PostWords(target, command, nullptr, 0)) {
        Trace("AnalyzerThread: module %d is not there for command %u\n", target, command);
        return;
    }
    if (!handshake_ || !handshake_->Wait(kHandshakeTimeoutMs))
        Trace("AnalyzerThread: module %d did not release the handshake for command %u\n", target, command);
}

void CAnalyzer::SendByteStatus(std::uint32_t value)
{
    const std::uint32_t words[2] = {0, value};
    PostWords(kModuleControl, HOST_CMD_INT_BYTE_STATUS, words, 2);
}

void CAnalyzer::SendRunState()
{
    ReplyWords(HOST_CMD_ANALYZER_STATUS, {hardware_->runState});
}

void CAnalyzer::ReplyWords(std::uint16_t command, std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint32_t> list(words);
    PostWords(kModuleHostLink, command, list.data(), static_cast<std::uint32_t>(list.size()));
}

void CAnalyzer::ReplyBytes(std::uint16_t command, const std::vector<std::uint8_t>& payload)
{
    if (HostMessage* m = NewHostMessage(command, static_cast<std::uint32_t>(payload.size()), payload.data()))
        Post(kModuleHostLink, m);
}

// Points an empty message record at the trace memory's buffer instead of copying the list. Without
// a list the reply is a single zero word.
void CAnalyzer::ReplyList(std::uint16_t command, int list)
{
    std::uint32_t length = 0;
    const std::uint8_t* data = traceMemory_->ListReply(list, &length);
    if (!data) {
        ReplyWords(command, {0});
        return;
    }
    HostMessage* m = NewHostRecord();
    if (!m)
        return;
    m->command = command;
    m->length = length;
    m->payload = const_cast<std::uint8_t*>(data);
    {
        // Counted before the post: the receiver may dispose of the message before Post returns,
        // and that lowers the count.
        std::lock_guard<std::mutex> lock(borrowLock_);
        ++borrowed_;
    }
    Post(kModuleHostLink, m);   // a failed post hands the message to DisposeMessage
}

void CAnalyzer::Run(std::uint32_t mask)
{
    if (mask & kModuleMaskChecker)
        SendAndWait(kModuleChecker, HOST_CMD_PCHK_402);
    if (mask & kModuleMaskAnalyzer) {
        SendAndWait(kModuleChecker, HOST_CMD_PCHK_408);
        // In deferred mode SetupDownload only stored the image; it takes effect here, before the
        // trace is loaded.
        if (deferredSetup_ && haveStoredImage_) {
            setup_->Apply(storedImage_.data(), static_cast<std::uint32_t>(storedImage_.size()));
            debugMemory_->LoadSequencer(setup_->SequencerStates());
        }
        if (hardware_->LoadSampleTrace(AnalyzerFolder())) {
            SendByteStatus(2);
            // The whole trace is there once loaded, so the three states follow at once, each still
            // reported to the host.
            hardware_->runState = CAnalyzerHW::kSampling;
            SendRunState();
            hardware_->runState = CAnalyzerHW::kTriggered;
            SendRunState();
            hardware_->runState = CAnalyzerHW::kCompleted;
            SendRunState();
            RebuildIndex(false);
        } else {
            SendRunState();
        }
    }
    if (mask & kModuleMaskStatistics)
        PostWords(kModuleStatistics, HOST_CMD_STATISTICS_605, nullptr, 0);
    if (setup_->HasStopState() && Capturing(hardware_->runState)) {
        Queue().SetTimer(kTriggerPollTimer, kTriggerPollMs);
        timerRunning_ = true;
    }
}

// Common end of a capture. Without changeState, runState is reported as it stands. Statistics
// commands 607 and 608 enclose the rebuild, each with a handshake, so that module hears of it
// before the index changes and again afterwards. Deferred mode builds the per-sample table,
// otherwise the index lists.
void CAnalyzer::Completion(std::uint32_t byteStatus, bool changeState)
{
    if (changeState)
        hardware_->runState = CAnalyzerHW::kCompleted;
    SendByteStatus(byteStatus);
    SendRunState();
    SendAndWait(kModuleStatistics, HOST_CMD_STATISTICS_607);
    RebuildIndex(deferredSetup_);
    SendAndWait(kModuleStatistics, HOST_CMD_STATISTICS_608);
}

void CAnalyzer::Halt(std::uint32_t mask)
{
    if (mask & kModuleMaskChecker)
        PostWords(kModuleChecker, HOST_CMD_PCHK_403, nullptr, 0);
    if (mask & kModuleMaskStatistics)
        PostWords(kModuleStatistics, HOST_CMD_STATISTICS_606, nullptr, 0);
    if (mask & kModuleMaskAnalyzer) {
        if (Capturing(hardware_->runState))
            Completion(4, false);
        else
            SendRunState();
    }
}

void CAnalyzer::SetupDownload(const HostMessage* m)
{
    std::uint32_t status = 0;
    if (CSetup::IsVmeBoard() && m->length >= 24 && SelectSamplingClock(PayloadWord(m, 5), &status))
        PostWords(kModuleControl, HOST_CMD_MODULE_STATUS, &status, 1);
    std::uint32_t result = 0;
    // The deferred image is copied because Run needs it after this message is gone. A later
    // download replaces it, and the reply is then 0 rather than Apply's result.
    if (deferredSetup_) {
        storedImage_.assign(m->payload, m->payload + m->length);
        haveStoredImage_ = true;
    } else {
        result = setup_->Apply(m->payload, m->length);
        debugMemory_->LoadSequencer(setup_->SequencerStates());
    }
    ReplyWords(HOST_CMD_ANALYZER_SETUP, {result});
}

// Command 307 collects all hits, the other two ask for one. Word 8 ends at byte 36, hence the
// least length; a pattern count of 0 needs no blocks. Messages that are too short get no reply.
void CAnalyzer::Search(const HostMessage* m)
{
    // Start, wrap flag, backward flag, pattern count at +32, blocks from +68.
    if (m->length < 36)
        return;
    const std::uint32_t start = PayloadWord(m, 0);
    const bool wrap = PayloadWord(m, 1) != 0;
    const bool backward = PayloadWord(m, 2) != 0;
    const std::uint32_t patterns = PayloadWord(m, 8);
    // Computed in 64 bits so a huge count cannot wrap past the length check: 40000000h blocks of 4
    // bytes would give 0 in 32 bits.
    const std::uint64_t blocks = static_cast<std::uint64_t>(patterns) * CSetup::PatternBlockBytes();
    if (patterns && 68 + blocks > m->length)
        return;   // the announced patterns are not there
    SendAndWait(kModuleStatistics, HOST_CMD_STATISTICS_607);
    setup_->ProgramSearchPatterns(patterns, patterns ? m->payload + 68 : nullptr, static_cast<std::uint32_t>(blocks));
    if (m->command == HOST_CMD_TRACE_307) {
        traceMemory_->SearchAll(start, wrap, backward, searchHits_, &searchWrapCount_);
        SendAndWait(kModuleStatistics, HOST_CMD_STATISTICS_608);
        const std::uint32_t n = static_cast<std::uint32_t>(searchHits_.size());
        // Three words, then one per hit: 3 hits make 12 + 12 = 24 bytes, starting with 1, the wrap
        // count and 3.
        std::vector<std::uint8_t> payload(12 + 4ull * n);
        qb::comm::WriteLe32(payload.data(), n ? 1 : 0);
        qb::comm::WriteLe32(payload.data() + 4, static_cast<std::uint32_t>(searchWrapCount_));
        qb::comm::WriteLe32(payload.data() + 8, n);
        for (std::uint32_t i = 0; i < n; ++i)
            qb::comm::WriteLe32(payload.data() + 12 + 4 * i, searchHits_[i]);
        ReplyBytes(HOST_CMD_TRACE_307, payload);
        return;
    }
    std::uint32_t hit = 0;
    const bool found = traceMemory_->SearchFirst(start, wrap, backward, &hit);
    SendAndWait(kModuleStatistics, HOST_CMD_STATISTICS_608);
    // A backward edge search answers one higher than the hit found: 41 is sent as 42. Other
    // searches send it unchanged.
    if (found && backward && m->command == HOST_CMD_TRACE_EDGE_SEARCH)
        ++hit;
    ReplyWords(m->command, {found ? 1u : 0u, found ? hit : 0u});
}

// Passes the word to this object's own thread, where OnNotification handles it. With bus mode flag
// bit 0 set, a word having bit 7 or 8 is replaced by two, 100h and then 80h, and the caller sleeps
// 10 ms in between.
void CAnalyzer::OnInterrupt(int source)
{
    const auto word = static_cast<std::uint32_t>(source);
    if ((word & 0x180u) && (CBoardState::Instance().BusModeFlags() & 1u)) {
        PostThread(kInterruptMessage, 0x100);
        plat::SleepMs(10);
        PostThread(kInterruptMessage, 0x80);
        return;
    }
    PostThread(kInterruptMessage, word);
}

// Bit 0 is the trigger, bit 1 the end of the capture. With both set, triggered is reported before
// completed.
void CAnalyzer::OnNotification(std::uint32_t word)
{
    if (word & 1u) {
        hardware_->runState = CAnalyzerHW::kTriggered;
        SendByteStatus(3);
        SendRunState();
    }
    if (word & 2u)
        Completion(5, true);
    // Reset bits count only when bits 0 and 1 are clear. Bit 7 is the reported level: 80h sends 1,
    // 100h sends 0.
    if (!(word & 3u) && (word & 0x180u) && CSetup::IsVmeBoard()) {
        const std::uint32_t reset = (word >> 7) & 1u;
        PostWords(kModuleHostLink, HOST_CMD_BUS_RESET, &reset, 1);
    }
}

// Each poll stops the timer and sets it again only while a stop state is armed and the capture
// runs. A stop state index other than 0 never matches here.
void CAnalyzer::OnTriggerPoll()
{
    Queue().KillTimer(kTriggerPollTimer);
    timerRunning_ = false;
    // The simulated sequencer stays in state 0.
    const std::uint32_t sequencerState = 0;
    if (setup_->HasStopState() && setup_->StopStateIndex() == sequencerState) {
        // Cleared before Completion, so that one stop state ends one capture and the check below
        // does not restart the timer.
        setup_->ClearStopState();
        Completion(4, false);
    }
    if (setup_->HasStopState() && Capturing(hardware_->runState)) {
        Queue().SetTimer(kTriggerPollTimer, kTriggerPollMs);
        timerRunning_ = true;
    }
}

bool CAnalyzer::OnWindowsMessage(const ThreadMsg& m)
{
    if (m.message == kInterruptMessage) {
        OnNotification(static_cast<std::uint32_t>(m.wParam));
        return true;
    }
    if (m.message == WM_TIMER && m.wParam == kTriggerPollTimer) {
        OnTriggerPoll();
        return true;
    }
    return CMsgThread::OnWindowsMessage(m);
}

bool CAnalyzer::OnMessage(HostMessage* m)
{
    switch (m->command) {
    case HOST_CMD_RUN:
        Run(PayloadWord(m, 0));
        break;
    case HOST_CMD_HALT:
        Halt(PayloadWord(m, 0));
        break;
    case HOST_CMD_ANALYZER_103:
        if (m->length >= 8) {
            setup_->SetTriggerOutput(PayloadWord(m, 0), PayloadWord(m, 1));
            PostWords(kModuleHostLink, HOST_CMD_CONTROL_44, nullptr, 0);
        }
        break;
    case HOST_CMD_ANALYZER_110:
        // Changing the mode makes a finished trace count as empty, as Completion builds a
        // different index in each mode. Repeating the command leaves the state alone.
        if (!deferredSetup_ && Finished(hardware_->runState))
            hardware_->runState = CAnalyzerHW::kTraceEmpty;
        deferredSetup_ = true;
        break;
    case HOST_CMD_ANALYZER_111:
        if (deferredSetup_ && Finished(hardware_->runState))
            hardware_->runState = CAnalyzerHW::kTraceEmpty;
        deferredSetup_ = false;
        break;
    case HOST_CMD_ANALYZER_113: {
        std::uint32_t mode = 0, enable = 0;
        setup_->ReadTriggerOutput(&mode, &enable);
        ReplyWords(HOST_CMD_ANALYZER_113, {mode, enable});
        break;
    }
    case HOST_CMD_ANALYZER_SETUP:
        SetupDownload(m);
        break;
    case HOST_CMD_ANALYZER_STATUS:
        SendRunState();
        break;
    case HOST_CMD_TRACE_301: {
        std::vector<std::uint8_t> header(64);
        traceMemory_->TraceHeader(header.data());
        ReplyBytes(HOST_CMD_TRACE_301, header);
        break;
    }
    case HOST_CMD_TRACE_302: ReplyList(m->command, CTraceMemory::kTransactions); break;
    case HOST_CMD_TRACE_303: ReplyList(m->command, CTraceMemory::kIdles); break;
    case HOST_CMD_TRACE_304: ReplyList(m->command, CTraceMemory::kWaits); break;
    case HOST_CMD_TRACE_309: ReplyList(m->command, CTraceMemory::kSplitCompletions); break;
    case HOST_CMD_TRACE_310: ReplyList(m->command, CTraceMemory::kSplitResponses); break;
    case HOST_CMD_TRACE_305:
    case HOST_CMD_TRACE_315:
        if (m->length >= 8) {
            // The samples go straight into the reply's payload.
            HostMessage* reply = nullptr;
            const std::uint16_t command = m->command;
            auto sink = [&reply, command](std::size_t size) -> std::uint8_t* {
                reply = NewHostMessage(command, static_cast<std::uint32_t>(size));
                return reply ? reply->payload : nullptr;   // never empty: the head is 16 bytes
            };
            const bool ok = command == HOST_CMD_TRACE_305
                                ? traceMemory_->SampleRange(PayloadWord(m, 0), PayloadWord(m, 1), sink)
                                : traceMemory_->TimedSamples(PayloadWord(m, 0), PayloadWord(m, 1), sink);
            // The read can fail after the sink has made the reply; it is then freed here instead
            // of posted.
            if (ok && reply)
                Post(kModuleHostLink, reply);
            else
                FreeHostMessage(reply);
        }
        break;
    case HOST_CMD_TRACE_SEARCH:
    case HOST_CMD_TRACE_307:
    case HOST_CMD_TRACE_EDGE_SEARCH:
        Search(m);
        break;
    case HOST_CMD_TRACE_311:
        if (m->length >= 4 && CSetup::IsVmeBoard())
            CBoardState::Instance().WriteBusModeFlags(8u, PayloadWord(m, 0) ? 8u : 0u);
        break;
    case HOST_CMD_DEBUG_MEMORY_ACCESS:
        if (m->length >= CAnalyzerDebugMemory::kHeaderBytes && PayloadWord(m, 2) == 5) {
            PostCopy(m, kModuleHostLink);   // the monitor's prompt request
        } else {
            std::vector<std::uint8_t> reply;
            if (debugMemory_->Access(m->payload, m->length, &reply))
                ReplyBytes(HOST_CMD_DEBUG_MEMORY_ACCESS, reply);
        }
        break;
    case HOST_CMD_READ_RAW_TRACE:
        if (m->length >= 4)
            ReplyBytes(HOST_CMD_READ_RAW_TRACE, debugMemory_->RawTrace(PayloadWord(m, 0), Capturing(hardware_->runState)));
        break;
    case HOST_CMD_INT_904:
    default:
        break;
    }
    return true;
}

} // namespace sim
