// The executer's run control, stepping, reply routing and attributes.
#include "checker/compliance/CComplianceTestExecuter.h"

#include "appbase/FrameServices.h"
#include "checker/compliance/ComplianceExerciserBytes.h"
#include "checker/compliance/ComplianceOperands.h"
#include "checker/compliance/ComplianceReport.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "platform/Text.h"
#include "setup/analyzer/CSetup.h"
#include "trace/CQBTrace.h"

#include <cinttypes>
#include <cstring>

namespace compliance {

// The order of the steps matters: the extended defaults are filled in first, then single fields
// are overwritten, and only then are the saved copies taken. savedExtOptions_ and savedOptions_
// therefore hold the adjusted values, not the bare defaults. A further default has to be set
// before the copy of its block.
CComplianceTestExecuter::CComplianceTestExecuter(IComplianceHost& host) : host_(host)
{
    hw_ = appbase::FrameServices().GetHwInfo();
    // The exerciser's options until the instrument reports its own.
    SetDefaultExtOptions(extOptions_);
    PutLe32(extOptions_.data(), kExtNextAdbDelay, 0);
    savedExtOptions_ = extOptions_;
    // The fields at byte offsets 20 and 24 depend on the bus mode: both become 0 when BusMode() is
    // 1 and both become 1 for any other mode.
    PutLe32(options_.data(), 20, BusMode() == 1 ? 0 : 1);
    PutLe32(options_.data(), 24, BusMode() == 1 ? 0 : 1);
    PutLe32(options_.data(), kOptMasterRetry, 255);
    savedOptions_ = options_;
    ResetAnalyzerSetup();
}

CComplianceTestExecuter::~CComplianceTestExecuter()
{
    // A pending wait or reset prompt must never call back into a gone executer.
    CancelWait();
    // A timer id of 0 means that no reset prompt timer is outstanding, so there is nothing to
    // cancel.
    if (resetTimer_ != 0)
        host_.CancelOneShotTimer(resetTimer_);
}

// ---- Posting and modal prompts

void CComplianceTestExecuter::PostNextStep()
{
    // Nothing is queued once the run has stopped. A step that was already queued by then is caught
    // later by the running_ test in RunStatement.
    if (running_)
        host_.PostMessage(kMsgNextStep, 0);
}

void CComplianceTestExecuter::PostEndOfTest()
{
    if (running_)
        host_.PostMessage(kMsgEndOfTest, 0);
}

// Returns true when the message was stored because a prompt is open; the caller must then return
// at once without acting on it. The messages keep their arrival order in held_ until Modal posts
// them again.
bool CComplianceTestExecuter::HoldWhileModal(unsigned message, int wParam)
{
    if (modalDepth_ == 0)
        return false;
    held_.emplace_back(message, wParam);
    return true;
}

// Runs a prompt while modalDepth_ makes the step handlers hold back their messages. The callable
// must return a value, since its answer is stored and passed on after the held messages have been
// released.
template <typename F> auto CComplianceTestExecuter::Modal(F&& show)
{
    ++modalDepth_;
    auto answer = show();
    // With nested prompts only the outermost one releases the messages: at depth 2 the inner
    // prompt brings the count to 1 and leaves held_ alone.
    if (--modalDepth_ == 0 && !held_.empty()) {
        // What came while the prompt was open goes round again, in order,
        // after the prompt's own step.
        auto held = std::move(held_);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly before the
        // next prompt collects into it.
        held_.clear();
        for (const auto& [message, wParam] : held)
            host_.PostMessage(message, wParam);
    }
    return answer;
}

// ---- Run control

void CComplianceTestExecuter::StartTests(const CompCheckDeviceInfo& device, int specRevision,
                                         const std::vector<int>& selectedTests)
{
    // A second start during a run is ignored; going on would reset the counters and the test index
    // under the test in progress.
    if (running_)
        return;
    iut_ = device;
    specRevision_ = specRevision;
    selectedTests_ = selectedTests;
    configAddress_ = device.configAddress;
    // barKinds is a bit set: bit 0 stands for I/O, bits 1 and 2 for memory, with bit 2 also
    // reported as the 64-bit memory BAR by GetAttribute. For example, 5 gives 5 & 1 = 1 and 5 & 6
    // = 4, so both I/O and memory count as enabled.
    iutIoEnabled_ = (device.barKinds & 1) != 0;
    iutMemEnabled_ = (device.barKinds & 6) != 0;
    romDefined_ = device.expansionRomSize != 0;
    failed_ = passed_ = notApplicable_ = 0;
    // Must be set before StartTest, which returns immediately when no run is active.
    running_ = true;
    preInitializing_ = false;   // a run stopped in its preparation left it set
    host_.UpdateButtons();
    testIndex_ = 0;
    StartTest(testIndex_);
}

// Puts everything a single test may leave behind back to its start value, so that no variable,
// result or text leaks into the next test. The pass and fail counters, testIndex_ and the selected
// tests belong to the whole run and are deliberately not touched here.
void CComplianceTestExecuter::ClearTestState()
{
    ResetAnalyzerSetup();
    vars_.fill(0);
    exerResult_ = 0;
    waitEventResult_ = 0;
    anaTriggered_ = pchkTriggered_ = false;
    iutDialogOk_ = false;
    traceEmpty_ = false;
    exerCmdStatus_ = 0;
    lastSplitComp_ = false;
    CancelWait();
    waitEvent_ = 0;
    waitTimeout_ = 0;
    endOfTestPending_ = false;
    analyzerRun_ = 0;
    // OnNextStep increments before it executes, so -1 makes the first step run statement 0.
    statement_ = -1;
    configAddress_ = iut_.configAddress;
    iutTitle_.clear();
    iutLines_.clear();
    passText_.clear();
    failText_.clear();
    memoryBlock_.clear();
    barSwitchPending_ = false;
}

// Starts the selected test at this index, or closes the run when the index lies outside the list.
// That is how a run normally ends: OnEndOfTest keeps advancing the index, and with three tests
// selected index 3 leads to the summary and the report. An empty selection gets there directly
// with index 0.
void CComplianceTestExecuter::StartTest(int index)
{
    if (!running_)
        return;
    if (index < 0 || static_cast<std::size_t>(index) >= selectedTests_.size()) {
        StopRun();
        host_.AddResult(kResultInfo, "Test Run End", "");
        host_.AddResult(kResultInfo,
                        plat::Format("Total: %d,  Passed: %d,  N/A: %d,  Failed: %d",
                                     notApplicable_ + passed_ + failed_, passed_, notApplicable_, failed_),
                        "");
        WriteReportAtEnd();
        appbase::FrameServices().SetAnalyzerState(0);
        appbase::FrameServices().SetStatusPaneColor(5, 0, 4);   // the analyzer's pane back to empty
        return;
    }
    // Has to come before the debugger snapshot below, which would otherwise show the variables of
    // the previous test.
    ClearTestState();
    if (!host_.GetTestItem(selectedTests_[static_cast<std::size_t>(index)], test_))
        return;
    if (debugger_ && debugger_->IsVisible()) {
        debugger_->UpdateVariables(MakeDebuggerSnapshot());
        debugger_->LoadTestSource(test_.Name);
    }
    appbase::FrameServices().AddStatusLog(
        0, plat::Format("---Test %s--------------------------------------------------------------------",
                        test_.Name.c_str()));
    // A test that needs a reset gets no step posted here; its first step is left to the reset
    // prompt. Other tests begin through the message queue, so this call returns before their first
    // statement runs.
    if (test_.ResetRequired)
        ResetPrompt();
    else
        PostNextStep();
}

void CComplianceTestExecuter::StopRun()
{
    // Cleared before the hardware is halted: from here on PostNextStep and PostEndOfTest post
    // nothing, so the halting below cannot push the run forward.
    running_ = false;
    CancelWait();
    // The device is only addressed while connected. Its configuration space is written back only
    // if SetConfigSpaceSaved stored a copy earlier.
    if (host_.IsConnected()) {
        HaltAnalyzer("");
        HaltProtocolChecker();
        if (configSpaceSaved_)
            RestoreConfigSpace();
    }
    host_.UpdateButtons();
}

// Ends the current test in one or two passes. If the analyzer is still running, the first pass
// halts it, sets endOfTestPending_ and returns; the next OnNextStep sees that flag and calls this
// method again, which can then advance to the following test.
void CComplianceTestExecuter::OnEndOfTest()
{
    // The order of the two conditions counts: while a prompt is open the message is kept for
    // later, whereas during the preparation phase, with no prompt open, it is simply dropped.
    if (HoldWhileModal(kMsgEndOfTest, 0) || preInitializing_)
        return;
    const std::uint32_t halt[2] = {4, 0};
    Send(HOST_CMD_HALT, halt, sizeof halt);
    if (analyzerRunning_) {
        endOfTestPending_ = true;
        HaltAnalyzer("");
        return;
    }
    ++testIndex_;
    StartTest(testIndex_);
}

void CComplianceTestExecuter::FailTest(const std::string& text)
{
    // An empty argument selects the failure text set by the test itself. Placeholders are replaced
    // now, while the variables still hold this test's values; ClearTestState wipes them when the
    // next test starts.
    const std::string failure = SubstituteAttributes(text.empty() ? failText_ : text);
    host_.AddResult(kResultFailed, failure, test_.Name);
    ++failed_;
    bool repeat = false;
    // The question is asked only during a run. It goes through Modal so that steps and end
    // messages arriving while the box is open wait for the answer.
    if (running_ && host_.GetRepeat())
        repeat = Modal([&] {
            return host_.MessageBox("Do you want to repeat the test?", "Test Failed", kBoxYesNo, kIconQuestion);
        }) == kAnswerYes;
    if (repeat) {
        // OnEndOfTest adds one before starting, so index 3 becomes 2 here and 3 again there. For
        // the first test the index is briefly -1, but StartTest sees 0. A repeated attempt skips
        // the report entry below, which is written only when the user declines or is not asked.
        --testIndex_;   // the next test started is this one again
    } else if (report_) {
        const int at = host_.FindTestIndex(test_.Name);
        // The host may not know the name, or its list may be longer than the report's; both cases
        // leave the report unchanged. An empty failure text keeps the comment already in the
        // report.
        if (at >= 0 && static_cast<std::size_t>(at) < report_->tests.size()) {
            report_->tests[static_cast<std::size_t>(at)].Result = kNo;
            if (!failure.empty())
                report_->tests[static_cast<std::size_t>(at)].Comment = failure;
        }
    }
    EndTestWith(kResultFailed, failure);
}

// Ends a test without failure. Answer 2 counts as not applicable and any other value as passed;
// the number itself is also stored as the report's Result, so callers must pass a value the report
// understands.
void CComplianceTestExecuter::QuitTest(int answer)
{
    const std::string pass = SubstituteAttributes(passText_);
    if (answer == 2) {
        host_.AddResult(kResultPassedNa, pass, test_.Name);
        ++notApplicable_;
    } else {
        host_.AddResult(kResultPassed, pass, test_.Name);
        ++passed_;
    }
    if (report_) {
        const int at = host_.FindTestIndex(test_.Name);
        if (at >= 0 && static_cast<std::size_t>(at) < report_->tests.size()) {
            report_->tests[static_cast<std::size_t>(at)].Result = answer;
            if (!pass.empty())
                report_->tests[static_cast<std::size_t>(at)].Comment = pass;
        }
    }
    EndTestWith(answer == 2 ? kResultPassedNa : kResultPassed, pass);
}

// Shared last step of FailTest and QuitTest. Once the run has stopped, even a visible debugger is
// bypassed, and PostEndOfTest then posts nothing.
void CComplianceTestExecuter::EndTestWith(int kind, const std::string& comment)
{
    // A visible debugger shows the result and posts 0x820E when the user goes on.
    if (debugger_ && debugger_->IsVisible() && running_)
        debugger_->ShowTestStatus(kind, comment, test_.Name);
    else
        PostEndOfTest();
}

void CComplianceTestExecuter::InitializeBoard(std::uint32_t configAddress, std::uint32_t requesterId,
                                              std::uint64_t busPosition)
{
    halvarexConfigAddress_ = configAddress;
    halvarexRequesterId_ = requesterId;
    // busPosition packs two numbers: the bus in the low 32 bits and the device in the high 32
    // bits. For example, 0x0000000300000001 gives bus 1 and device 3.
    halvarexBusNo_ = static_cast<std::uint32_t>(busPosition);
    halvarexDeviceNo_ = static_cast<std::uint32_t>(busPosition >> 32);
    halvarexIoBase_ = 0xA0000000u;
    halvarexMemBase_ = 0xA0000000u;
    halvarexMemBase64_ = 0x100000000ull;
    // The exerciser's options, kept to be restored when the checker closes.
    exerInfoOpen_ = true;
    // Raised only for the duration of the call, so it marks this one command as coming from board
    // initialization. exerInfoOpen_ is already set at this point because OnDeviceMessage passes
    // reply 511 on only while that flag is true.
    boardInitRequest_ = true;
    ExecuteCmdExer("get_exer_info");
    boardInitRequest_ = false;
}

// ---- Stepping

void CComplianceTestExecuter::OnNextStep()
{
    if (HoldWhileModal(kMsgNextStep, 0))
        return;
    // During preparation the same step message drives a different sequence: each one moves the
    // preparation on by one state, and the test's statements do not advance.
    if (preInitializing_) {
        TestRunPreInitialization(preInitState_ + 1);
        return;
    }
    if (endOfTestPending_) {
        // Cleared before the call, because OnEndOfTest sets it again if the analyzer is still
        // running; clearing it afterwards would lose that request.
        endOfTestPending_ = false;
        OnEndOfTest();
        return;
    }
    ++statement_;
    RunStatement(statement_);
}

void CComplianceTestExecuter::RunStatement(int index)
{
    // Catches steps and jumps that were still in the queue when the run was stopped.
    if (!running_)
        return;
    if (debugger_ && debugger_->IsVisible()) {
        // The debugger shows the line and runs it (0x8210) now or at the user's step.
        debugger_->UpdateVariables(MakeDebuggerSnapshot());
        debugger_->OnStatement(test_.Name, index);
        return;
    }
    // A jump reached from a statement goes round the owner's queue: a GOTO
    // onto itself or a chain of jumps never grows the stack or holds the GUI.
    if (inStatement_) {
        // For example, when statement 5 jumps to 2, the call for 2 arrives while 5 is still
        // executing. It is posted and returns, statement 5 unwinds and clears inStatement_, and 2
        // runs when the queue delivers it.
        host_.PostMessage(kMsgExecuteStatement, index);
        return;
    }
    inStatement_ = true;
    ExecuteStatement(index);
    inStatement_ = false;
}

void CComplianceTestExecuter::Send(std::uint16_t command, const void* payload, std::uint32_t length)
{
    // The bus mode is narrowed to the single byte the message takes. The message is handed over
    // through the address of its pointer and is neither used nor deleted here afterwards.
    CMessage* message = new CMessage(command, static_cast<std::uint8_t>(BusMode()), length, payload);
    appbase::FrameServices().SendDeviceMessage(&message);
}

// ---- Replies

int CComplianceTestExecuter::OnDeviceMessage(CMessage* reply)
{
    // The return value decides who owns the reply: 1 means it was taken and the caller must not
    // touch it again, 0 means it stays with the caller for other receivers. A null reply counts as
    // not taken.
    if (!reply)
        return 0;
    switch (reply->GetCommand()) {
    case 301: case 302: case 303: case 304: case 305: case 309: case 310:
        if (trace_)
            return trace_->OnDeviceMessage(reply) ? 1 : 0;
        // Trace replies that arrive with no trace open have no receiver, so they are deleted and
        // reported as taken.
        delete reply;
        return 1;
    case 533:
        // A reset on the bus: the frame handles the reply as well.
        OnPciReset();
        return 0;
    default:
        break;
    }
    // A command must appear in this list to reach the switch below. One that is added to the list
    // but gets no case of its own ends in OnWriteBlockReply during a run, as 558, 559 and 562 do
    // on purpose of the default branch.
    const std::uint16_t command = reply->GetCommand();
    const bool listed = command == 511 || command == 512 || command == 514 || command == 554 || command == 555 ||
                        command == 556 || command == 557 || command == 558 || command == 559 || command == 562 ||
                        command == 563 || command == 564 || command == 568;
    if (!listed)
        return 0;
    // Taken and deleted, whether or not the executer waits for it.
    const std::unique_ptr<CMessage> owned(reply);
    // Replies 511, 514 and 564 are handled even without a run, since options are also exchanged
    // outside tests. The other listed replies matter only to a running test and are discarded
    // otherwise.
    switch (command) {
    case 511: if (exerInfoOpen_) OnExerInfoReply(*owned); break;
    case 514: OnOptReply(*owned); break;
    case 564: OnOptxReply(*owned); break;
    default:
        if (!running_)
            break;
        switch (command) {
        case 512: OnTargetReply(*owned); break;
        case 554: OnCompareReply(*owned); break;
        case 555: case 563: OnReadDwordReply(*owned); break;
        case 556: OnWriteDwordReply(*owned); break;
        case 557:
            // Block reads are requested both by the preparation and by test statements with the
            // same command, so the phase decides which handler gets the data.
            if (preInitializing_)
                ExerciserReadConfigSpaceReply(*owned);
            else
                OnReadBlockReply(*owned);
            break;
        case 568: OnBarReply(*owned); break;
        default: OnWriteBlockReply(*owned); break;
        }
    }
    return 1;
}

bool CComplianceTestExecuter::OpenTrace(ITraceSender* sender)
{
    // Destroys the previous trace before the new one is constructed. Assigning directly would
    // build the new object while the old one still existed.
    trace_.reset();
    trace_ = std::make_unique<CQBTrace>();
    trace_->SetRunInfo(setup_.get(), static_cast<std::uint32_t>(subSetup_),
                       static_cast<std::uint32_t>(sequencerIndex_), 0);
    trace_->SetHardwareInfo(hardwareInfo_[0], hardwareInfo_[1]);
    return trace_->OpenCacheFile(sender);
}

void CComplianceTestExecuter::SetConfigSpaceSaved(const std::vector<std::uint8_t>& bytes)
{
    // The buffer is always 256 bytes, padded with zeros, while iutConfigSize_ keeps the number of
    // bytes really supplied. With 64 bytes given, bytes 64 to 255 are zero and the size is 64;
    // with 4096 given, only the first 256 are kept and the size is 256.
    configSpace_.assign(256, 0);
    std::memcpy(configSpace_.data(), bytes.data(), std::min<std::size_t>(bytes.size(), 256));
    iutConfigSize_ = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), 256));
    configSpaceSaved_ = true;
}

// ---- Attributes

bool CComplianceTestExecuter::GetAttribute(std::string_view name, std::uint64_t& value) const
{
    // Each entry pairs a name with a function that reads the current member, so the static table
    // is built once yet delivers live values. The lambdas capture nothing, which is what lets them
    // convert to plain function pointers.
    struct Entry {
        const char* name;
        std::uint64_t (*get)(const CComplianceTestExecuter&);
    };
    using E = CComplianceTestExecuter;
    static const Entry kTable[] = {
        {"COUNT", [](const E& e) { return e.vars_[0]; }},
        {"VALUE1", [](const E& e) { return e.vars_[1]; }},
        {"VALUE2", [](const E& e) { return e.vars_[2]; }},
        {"VALUE3", [](const E& e) { return e.vars_[3]; }},
        {"VALUE4", [](const E& e) { return e.vars_[4]; }},
        {"VALUE5", [](const E& e) { return e.vars_[5]; }},
        {"ADDR_OFFSET", [](const E& e) { return e.vars_[6]; }},
        {"MASK", [](const E& e) { return e.vars_[7]; }},
        {"EXER_RESULT", [](const E& e) -> std::uint64_t { return e.exerResult_; }},
        {"EXER_CMD_STATUS", [](const E& e) -> std::uint64_t { return e.exerCmdStatus_; }},
        {"WAIT_EVENT_RESULT", [](const E& e) -> std::uint64_t { return e.waitEventResult_; }},
        {"IS_ANA_TRIGGERED", [](const E& e) -> std::uint64_t { return e.anaTriggered_; }},
        {"IS_PCHK_TRIGGERED", [](const E& e) -> std::uint64_t { return e.pchkTriggered_; }},
        {"TRACE_EMPTY", [](const E& e) -> std::uint64_t { return e.traceEmpty_; }},
        {"IS_IUT_CMD_DIALOG_OK_SELECTED", [](const E& e) -> std::uint64_t { return e.iutDialogOk_; }},
        {"LAST_EXER_CMD_GENERATED_SPLIT_COMP", [](const E& e) -> std::uint64_t { return e.lastSplitComp_; }},
        {"IUT_HEADER_TYPE", [](const E& e) -> std::uint64_t { return e.iut_.ulHeaderType; }},
        {"IUT_CONFIG_SPACE_BASE_ADDR", [](const E& e) -> std::uint64_t { return e.configAddress_; }},
        {"IUT_CONFIG_SPACE_SIZE", [](const E& e) -> std::uint64_t { return e.iutConfigSize_; }},
        {"IUT_MEMORY_SPACE_BASE_ADDR", [](const E& e) { return e.iutMemBase_; }},
        {"IUT_MEMORY_SPACE_SIZE", [](const E& e) { return e.iutMemSize_; }},
        {"IUT_MEMORY_SPACE_BASE_ADDR_64", [](const E& e) { return e.iutMemBase64_; }},
        {"IUT_MEMORY_SPACE_SIZE_64", [](const E& e) { return e.iutMemSize64_; }},
        {"IUT_IO_SPACE_BASE_ADDR", [](const E& e) { return e.iutIoBase_; }},
        {"IUT_IO_SPACE_SIZE", [](const E& e) { return e.iutIoSize_; }},
        {"IUT_EXPANSION_ROM_BASE_ADDR", [](const E& e) { return e.iutRomBase_; }},
        {"IUT_EXPANSION_ROM_SIZE", [](const E& e) { return e.iutRomSize_; }},
        {"IS_IUT_IO_ENABLED", [](const E& e) -> std::uint64_t { return e.iutIoEnabled_; }},
        {"IS_IUT_MEM_ENABLED", [](const E& e) -> std::uint64_t { return e.iutMemEnabled_; }},
        {"IS_IUT_EXPANSION_ROM_DEFINED", [](const E& e) -> std::uint64_t { return e.romDefined_; }},
        {"IS_IUT_EXPANSION_ROM_ENABLED", [](const E& e) -> std::uint64_t { return e.iutRomEnabled_; }},
        {"IS_IUT_MASTER", [](const E& e) -> std::uint64_t { return e.iutMaster_; }},
        {"IUT_MASTER_CYCLE_CAP", [](const E& e) -> std::uint64_t { return e.iutMasterCycleCap_; }},
        {"IS_IUT_TARGET",
         [](const E& e) -> std::uint64_t {
             // The device counts as a target as soon as any one of its I/O, memory or expansion
             // ROM ranges is present.
             return e.iutIoEnabled_ || e.iutMemEnabled_ || e.romDefined_;
         }},
        {"IS_SYSTEM_AD_BUS_WIDTH_64_BIT", [](const E& e) -> std::uint64_t { return e.systemBus64_; }},
        {"IUT_64_BIT_MEM_BAR_DEFINED", [](const E& e) -> std::uint64_t { return (e.iut_.barKinds >> 2) & 1; }},
        {"IUT_REQUESTER_ID", [](const E& e) -> std::uint64_t { return e.iut_.requesterId; }},
        {"IUT_BUS_NO", [](const E& e) -> std::uint64_t { return e.iut_.busNo; }},
        {"IUT_DEVICE_NO", [](const E& e) -> std::uint64_t { return e.iut_.deviceNo; }},
        {"IUT_DEVICE_AND_FUNC_NO", [](const E& e) -> std::uint64_t { return e.iut_.devFn; }},
        {"HALVAREX_IO_SPACE_BASE_ADDR", [](const E& e) { return e.halvarexIoBase_; }},
        {"HALVAREX_MEMORY_SPACE_BASE_ADDR", [](const E& e) { return e.halvarexMemBase_; }},
        {"HALVAREX_MEMORY_SPACE_BASE_ADDR_64", [](const E& e) { return e.halvarexMemBase64_; }},
        {"HALVAREX_CONFIG_SPACE_BASE_ADDR", [](const E& e) -> std::uint64_t { return e.halvarexConfigAddress_; }},
        {"HALVAREX_REQUESTER_ID", [](const E& e) -> std::uint64_t { return e.halvarexRequesterId_; }},
        {"HALVAREX_BUS_NO", [](const E& e) -> std::uint64_t { return e.halvarexBusNo_; }},
        {"HALVAREX_DEVICE_NO", [](const E& e) -> std::uint64_t { return e.halvarexDeviceNo_; }},
        {"HALVAREX_DEVICE_AND_FUNC_NO", [](const E& e) -> std::uint64_t { return e.halvarexRequesterId_ & 0xFF; }},
        {"IS_PCI_BUS", [](const E& e) -> std::uint64_t { return e.hw_.busType == 0; }},
        {"IS_PCIX_BUS", [](const E& e) -> std::uint64_t { return e.hw_.busType == 1; }},
        {"BUS_SPEED", [](const E& e) -> std::uint64_t { return e.hw_.clockPeriodPs; }},
        {"PCI_SPEC_REV", [](const E& e) -> std::uint64_t { return static_cast<std::uint32_t>(e.specRevision_); }},
    };
    // Names must match exactly, including case. When neither this table nor the status list has
    // the name, the method returns false and leaves value as it was, which is why the callers here
    // start from 0.
    for (const Entry& entry : kTable) {
        if (name == entry.name) {
            value = entry.get(*this);
            return true;
        }
    }
    // A status name evaluates to its position in this array, for example EXERCISER_STATUS_OK to 0
    // and EXERCISER_STATUS_TARGET_ABORT to 2. Inserting or reordering entries changes the values
    // of all names that move; new ones belong at the end.
    static const char* const kStatus[] = {
        "EXERCISER_STATUS_OK",           "EXERCISER_STATUS_MASTER_ABORT",      "EXERCISER_STATUS_TARGET_ABORT",
        "EXERCISER_STATUS_VERIFY_ERROR", "EXERCISER_STATUS_DATA_PERR",         "EXERCISER_STATUS_ADDRESS_PERR",
        "EXERCISER_STATUS_SERR",         "EXERCISER_STATUS_RETRY_EXPIRED",     "EXERCISER_STATUS_TARGET_DISCONNECT",
        "EXERCISER_STATUS_SPLIT_COMP_ERROR", "EXERCISER_STATUS_ERROR",         "EXERCISER_STATUS_CMD_QUIT",
        "EXERCISER_STATUS_RUNNING",      "EXERCISER_STATUS_OUT_OF_TAGS",       "EXERCISER_VME_BUS_ERROR"};
    for (std::uint64_t i = 0; i < std::size(kStatus); ++i) {
        if (name == kStatus[i]) {
            value = i;
            return true;
        }
    }
    return false;
}

std::string CComplianceTestExecuter::SubstituteAttributes(const std::string& text) const
{
    if (text.find('#') == std::string::npos)
        return text;
    struct Entry {
        const char* name;
        const char* format;   // 'u' decimal 64, 'X' hex 64, 'x' "0x%X", '4' "0x%04X", '2' "0x%02X"
    };
    // Only these names are replaced in texts; any other name between # signs stays as written,
    // even if GetAttribute knows it. An entry added here needs a counterpart in GetAttribute, or
    // it would print as zero.
    static const Entry kNames[] = {
        {"COUNT", "u"},          {"VALUE1", "X"},          {"VALUE2", "X"},           {"VALUE3", "X"},
        {"VALUE4", "X"},         {"VALUE5", "X"},          {"ADDR_OFFSET", "X"},      {"MASK", "X"},
        {"EXER_RESULT", "x"},    {"WAIT_EVENT_RESULT", "x"}, {"TRACE_EMPTY", "x"},    {"IS_PCHK_TRIGGERED", "x"},
        {"IS_ANA_TRIGGERED", "x"}, {"EXER_CMD_STATUS", "x"}, {"IUT_HEADER_TYPE", "x"},
        {"HALVAREX_REQUESTER_ID", "4"}, {"IUT_REQUESTER_ID", "4"}, {"HALVAREX_BUS_NO", "2"},
        {"HALVAREX_DEVICE_NO", "2"}, {"HALVAREX_DEVICE_AND_FUNC_NO", "2"}, {"IUT_BUS_NO", "2"},
        {"IUT_DEVICE_NO", "2"},  {"IUT_DEVICE_AND_FUNC_NO", "2"}};
    std::string out = text;
    for (const Entry& entry : kNames) {
        if (out.find(std::string("#") + entry.name + "#") == std::string::npos)
            continue;
        std::uint64_t v = 0;
        GetAttribute(entry.name, v);
        std::string formatted;
        // With VALUE1 at 0x1F, #VALUE1# becomes 0x1F, and a requester id of 0x18 is padded to
        // 0x0018. The formats 'x', '4' and '2' cut the value to 32 bits, so an attribute that can
        // be wider needs 'u' or 'X'.
        switch (entry.format[0]) {
        case 'u': formatted = plat::Format("%" PRIu64, v); break;
        case 'X': formatted = plat::Format("0x%" PRIX64, v); break;
        case 'x': formatted = plat::Format("0x%X", static_cast<unsigned>(v)); break;
        case '4': formatted = plat::Format("0x%04X", static_cast<unsigned>(v)); break;
        default: formatted = plat::Format("0x%02X", static_cast<unsigned>(v)); break;
        }
        ReplacePlaceholder(out, entry.name, formatted);
    }
    return out;
}

void CComplianceTestExecuter::SetReport(std::unique_ptr<CompCheckReport> report)
{
    // Replaces and frees any earlier report. With a null pointer FailTest and QuitTest still count
    // and list results but record them nowhere else.
    report_ = std::move(report);
}

// ---- The script debugger

void CComplianceTestExecuter::ShowDebugger()
{
    // The debugger is created once and afterwards only shown or hidden. The other methods
    // therefore check IsVisible() as well as the pointer: a hidden debugger must not take over the
    // statements, since it would wait for a user who cannot see it.
    if (debugger_) {
        if (!debugger_->IsVisible())
            debugger_->Show();
        return;
    }
    debugger_ = host_.CreateDebugger();
    if (!debugger_)
        return;
    debugger_->Show();
    debugger_->UpdateVariables(MakeDebuggerSnapshot());
}

void CComplianceTestExecuter::HideDebugger()
{
    // The object is kept, so a later ShowDebugger brings the same one back. From the next
    // statement on, RunStatement executes directly again.
    if (debugger_ && debugger_->IsVisible())
        debugger_->Hide();
}

// Collects the values through GetAttribute, so the debugger shows the same numbers that attribute
// lookups yield. The order of the names is the order of the entries in the snapshot, and a name
// unknown to GetAttribute would appear as 0.
DebuggerSnapshot CComplianceTestExecuter::MakeDebuggerSnapshot() const
{
    static const char* const kNames[] = {
        "COUNT", "VALUE1", "VALUE2", "VALUE3", "VALUE4", "VALUE5", "ADDR_OFFSET", "MASK", "EXER_RESULT",
        "EXER_CMD_STATUS", "WAIT_EVENT_RESULT", "IS_ANA_TRIGGERED", "IS_PCHK_TRIGGERED", "TRACE_EMPTY",
        "IS_IUT_CMD_DIALOG_OK_SELECTED", "IUT_HEADER_TYPE", "IUT_REQUESTER_ID", "IUT_BUS_NO", "IUT_DEVICE_NO",
        "IUT_DEVICE_AND_FUNC_NO", "IS_IUT_IO_ENABLED", "IS_IUT_MEM_ENABLED", "IS_IUT_EXPANSION_ROM_DEFINED",
        "IS_IUT_EXPANSION_ROM_ENABLED", "IS_IUT_MASTER", "IUT_MASTER_CYCLE_CAP", "IS_IUT_TARGET",
        "IUT_CONFIG_SPACE_BASE_ADDR", "IUT_CONFIG_SPACE_SIZE", "IUT_MEMORY_SPACE_BASE_ADDR", "IUT_MEMORY_SPACE_SIZE",
        "IUT_MEMORY_SPACE_BASE_ADDR_64", "IUT_MEMORY_SPACE_SIZE_64", "IUT_IO_SPACE_BASE_ADDR", "IUT_IO_SPACE_SIZE",
        "IUT_EXPANSION_ROM_BASE_ADDR", "IUT_EXPANSION_ROM_SIZE", "HALVAREX_IO_SPACE_BASE_ADDR",
        "HALVAREX_MEMORY_SPACE_BASE_ADDR", "HALVAREX_MEMORY_SPACE_BASE_ADDR_64", "HALVAREX_CONFIG_SPACE_BASE_ADDR",
        "HALVAREX_REQUESTER_ID", "HALVAREX_BUS_NO", "HALVAREX_DEVICE_NO", "HALVAREX_DEVICE_AND_FUNC_NO",
        "IUT_64_BIT_MEM_BAR_DEFINED", "IS_PCI_BUS", "IS_PCIX_BUS", "IS_SYSTEM_AD_BUS_WIDTH_64_BIT", "BUS_SPEED",
        "LAST_EXER_CMD_GENERATED_SPLIT_COMP", "PCI_SPEC_REV"};
    DebuggerSnapshot snapshot;
    for (const char* name : kNames) {
        std::uint64_t value = 0;
        GetAttribute(name, value);
        snapshot.values.emplace_back(name, value);
    }
    // The texts are passed on raw, with their # placeholders still in them; substitution happens
    // only when the test ends.
    snapshot.passText = passText_;
    snapshot.failText = failText_;
    return snapshot;
}

} // namespace compliance
