// The statement interpreter: dispatch, conditions, assignments, texts,
// IUT requests and the reset prompt.
#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/ComplianceOperands.h"

#include "platform/Text.h"

#include <cinttypes>

namespace compliance {

// Runs one script statement per call and leaves by a small set of exits: post the next step, jump,
// start a command, or end the test. Handlers share statement_, which is the position that IF and
// its branches search from, and the script variables in vars_, which assignments write and later
// operands read back. A syntax error goes to FailTest without posting a step, so the script does
// not run on past it. Prompts run modally, and a statement arriving meanwhile is first offered to
// HoldWhileModal, which can keep it from executing. A reset prompt continues from a timer instead
// of from the statement itself.
void CComplianceTestExecuter::ExecuteStatement(int index)
{
    if (HoldWhileModal(kMsgExecuteStatement, index) || !running_)
        return;
    // An index one past the last statement ends the test with code 0, just as TEST_QUIT_PASSED
    // does with YES or no operand. The negative test comes first because the cast would turn -1
    // into a huge unsigned number.
    if (index < 0 || static_cast<std::size_t>(index) >= test_.Statements.size()) {
        QuitTest(0);
        return;
    }
    statement_ = index;
    // Taken by value, so op, which refers into this copy, stays valid for the whole handler
    // whatever happens to test_.Statements meanwhile.
    const CompCheckTestStatement statement = test_.Statements[static_cast<std::size_t>(index)];
    const std::string& op = statement.Operand;
    switch (statement.Type) {
    case kRestoreConfigSpace: RestoreConfigSpace(); break;
    case kResetRequired: ResetPrompt(); break;
    case kTextOutPassed:
    case kTextOutFailed:
        AddResultText(op, statement.Type == kTextOutPassed);
        PostNextStep();
        break;
    case kTestQuitPassed:
        // The operand picks the quit code: empty or YES gives 0, NO gives 1, NA gives 2. The match
        // is exact, so "yes" fails the test as a syntax error.
        if (op.empty() || op == "YES")
            QuitTest(0);
        else if (op == "NO")
            QuitTest(1);
        else if (op == "NA")
            QuitTest(2);
        else
            FailTest("Syntax error in TEST_QUIT_PASSED statement");
        break;
    case kTestQuitFailed: FailTest(""); break;
    case kSetDevFunc: ExecuteSetDevFunc(op); break;
    // Undoes SET_DEV_FUNC by taking the whole address back from iut_, not just the function bits.
    case kRestoreDevFunc:
        configAddress_ = iut_.configAddress;
        PostNextStep();
        break;
    case kSetUse64BitAddr: ExecuteSetAddressWidth(true); break;
    case kSetUse32BitAddr: ExecuteSetAddressWidth(false); break;
    case kClearSetup:
    case kClearSequencer:
        // Setup and sequencer lines may change only while the analyzer is stopped. Otherwise the
        // test fails, the analyzer is halted and no next step is posted.
        if (analyzerRunning_) {
            FailTest(statement.Type == kClearSetup
                         ? "Syntax error in script, illegal to call CLEAR_SETUP while analyzer is running"
                         : "Syntax error in script, illegal to call CLEAR_SEQUENCER while analyzer is running");
            HaltAnalyzer("");
        } else {
            if (statement.Type == kClearSetup)
                ResetAnalyzerSetup();
            else
                sequencerLines_.clear();
            PostNextStep();
        }
        break;
    case kEnableIutExpRomDecoder: ExecuteEnableExpRomDecoder(op); break;
    case kCmdExer: ExecuteCmdExer(op); break;
    case kCmdAna: ExecuteCmdAna(op); break;
    case kCmdPchk: ExecuteCmdPchk(op); break;
    case kWaitEvent: ExecuteWaitEvent(op); break;
    case kIf: ExecuteIf(op); break;
    // An ELSE met in normal flow means the true branch has just finished, so everything up to
    // ENDIF is skipped. A false IF never lands here, since it resumes behind the ELSE.
    case kElse: SkipPast(index + 1, false); break;
    case kEndIf: PostNextStep(); break;
    case kGoto: ExecuteGoto(op); break;
    // Starts a new request: lines collected for an earlier one are dropped here and not when it is
    // shown, so showing twice without this statement repeats the same lines.
    case kIutInit:
        iutLines_.clear();
        iutTitle_ = op;
        PostNextStep();
        break;
    case kIutData:
        iutLines_.push_back(op);
        PostNextStep();
        break;
    case kIutShow: ShowIutRequest(op); break;
    // Both tests rely on the numeric order of the statement codes. A new code placed between
    // kCount and kMask would be run as an assignment and would need its own slot in vars_.
    default:
        if (statement.Type >= kSection1 && statement.Type <= kSection20)
            PostNextStep();
        else if (statement.Type >= kCount && statement.Type <= kMask)
            ExecuteAssignment(statement.Type, op);
        break;
    }
}

// ---- IF, ELSE, ENDIF

bool CComplianceTestExecuter::EvaluateCondition(const std::string& left, const std::string& op,
                                                const std::string& right, bool& result)
{
    // Both sides are compared as unsigned 64-bit numbers, so a value counted down from 0 is the
    // largest possible one and not less than 0.
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    // The left side must be an attribute or a check function; a plain number is accepted only on
    // the right. Returning false means the condition could not be read, while its outcome travels
    // in result.
    if (!GetAttribute(left, a) && !RunCheckFunction(left, a))
        return false;
    if (!GetAttribute(right, b) && !RunCheckFunction(right, b) && !ReadScriptNumber(right, b))
        return false;
    if (op == "==")
        result = a == b;
    else if (op == "!=")
        result = a != b;
    else if (op == ">")
        result = a > b;
    else if (op == "<")
        result = a < b;
    else if (op == ">=")
        result = a >= b;
    else if (op == "<=")
        result = a <= b;
    else
        return false;
    return true;
}

void CComplianceTestExecuter::ExecuteIf(const std::string& operand)
{
    const auto tokens = SplitOperand(operand);
    if (tokens.size() < 3) {
        FailTest("Syntax error: Too few parameters in IF statement");
        return;
    }
    if (tokens.size() > 3) {
        FailTest("Syntax error: Too many parameters in IF statement");
        return;
    }
    bool result = false;
    if (!EvaluateCondition(tokens[0], tokens[1], tokens[2], result)) {
        FailTest("Syntax error: Illegal parameters in IF statement");
        return;
    }
    // True runs on into the next statement. False continues after the nearest ELSE or ENDIF: with
    // IF at 4, ELSE at 7 and ENDIF at 9, it resumes at 8.
    if (result)
        PostNextStep();
    else
        SkipPast(statement_ + 1, true);
}

// Continues after the first ENDIF (or, when elseEnds, ELSE) from statement from.
void CComplianceTestExecuter::SkipPast(int from, bool elseEnds)
{
    for (std::size_t i = static_cast<std::size_t>(from); i < test_.Statements.size(); ++i) {
        const int type = test_.Statements[i].Type;
        if (type == kEndIf || (elseEnds && type == kElse)) {
            statement_ = static_cast<int>(i) + 1;
            RunStatement(statement_);
            return;
        }
    }
    FailTest("Syntax error: IF section without ENDIF");
}

// ---- Assignments

bool CComplianceTestExecuter::ReadAssignmentValue(const std::string& text, std::uint64_t& value) const
{
    static const char* const kNames[] = {
        "COUNT", "VALUE1", "VALUE2", "VALUE3", "VALUE4", "VALUE5", "ADDR_OFFSET", "MASK", "EXER_RESULT",
        "WAIT_EVENT_RESULT", "IS_PCHK_TRIGGERED", "IS_ANA_TRIGGERED", "TRACE_EMPTY", "IUT_MEMORY_SPACE_BASE_ADDR",
        "IUT_MEMORY_SPACE_SIZE", "IUT_MEMORY_SPACE_BASE_ADDR_64", "IUT_MEMORY_SPACE_SIZE_64", "IUT_IO_SPACE_BASE_ADDR",
        "IUT_IO_SPACE_SIZE", "IUT_CONFIG_SPACE_BASE_ADDR", "IUT_CONFIG_SPACE_SIZE", "IUT_EXPANSION_ROM_BASE_ADDR",
        "IUT_EXPANSION_ROM_SIZE", "HALVAREX_MEMORY_SPACE_BASE_ADDR", "HALVAREX_MEMORY_SPACE_BASE_ADDR_64",
        "HALVAREX_IO_SPACE_BASE_ADDR", "HALVAREX_CONFIG_SPACE_BASE_ADDR", "IUT_REQUESTER_ID", "IUT_BUS_NO",
        "IUT_DEVICE_NO", "HALVAREX_REQUESTER_ID", "HALVAREX_BUS_NO", "HALVAREX_DEVICE_NO", "BUS_SPEED",
        "LAST_EXER_CMD_GENERATED_SPLIT_COMP", "PCI_SPEC_REV", "IUT_MASTER_CYCLE_CAP"};
    // Names on the list are resolved by GetAttribute alone, with no second try as a number. Unlike
    // in IF, check functions are not accepted as a value.
    for (const char* name : kNames)
        if (text == name)
            return GetAttribute(name, value);
    return ReadScriptNumber(text, value);
}

// Applies one operator to one script variable. The code must lie in kCount to kMask, because its
// distance from kCount is the index into vars_: kCount itself is slot 0, the next code slot 1.
void CComplianceTestExecuter::ExecuteAssignment(int code, const std::string& operand)
{
    const char* keyword = ScriptKeyword(code).data();
    std::uint64_t& var = vars_[static_cast<std::size_t>(code - kCount)];
    const auto tokens = SplitOperand(operand);
    // A lone token can only be ++ or --; both wrap around at the ends of the 64-bit range.
    if (tokens.size() == 1) {
        if (tokens[0] == "++")
            ++var;
        else if (tokens[0] == "--")
            --var;
        else {
            FailTest(plat::Format("Syntax error: Illegal operator in %s statement", keyword));
            return;
        }
        PostNextStep();
        return;
    }
    if (tokens.empty()) {
        FailTest(plat::Format("Syntax error: Too few parameters in %s statement", keyword));
        return;
    }
    if (tokens.size() > 2) {
        FailTest(plat::Format("Syntax error: Too many parameters in %s statement", keyword));
        return;
    }
    // The right side is read in full before the variable is touched, so a statement that fails
    // leaves the old value in place.
    std::uint64_t value = 0;
    if (!ReadAssignmentValue(tokens[1], value)) {
        FailTest(plat::Format("Syntax error: Illegal parameter in %s statement", keyword));
        return;
    }
    const std::string& op = tokens[0];
    // Must precede the operators below, as integer division or remainder by zero is undefined in
    // C++.
    if ((op == "%=" || op == "/=") && value == 0) {
        FailTest(plat::Format("Syntax error: Division by zero in %s statement", keyword));
        return;
    }
    // Arithmetic wraps modulo 2^64, so 3 -= 5 gives 0xFFFFFFFFFFFFFFFE. Shifts by 64 or more are
    // undefined in C++ and are therefore set to 0 explicitly. The =~ operator stores the
    // complement of the right side: 0xF gives 0xFFFFFFFFFFFFFFF0.
    if (op == "|=")
        var |= value;
    else if (op == "&=")
        var &= value;
    else if (op == "^=")
        var ^= value;
    else if (op == "+=")
        var += value;
    else if (op == "-=")
        var -= value;
    else if (op == "%=")
        var %= value;
    else if (op == "/=")
        var /= value;
    else if (op == "*=")
        var *= value;
    else if (op == ">>=")
        var = value >= 64 ? 0 : var >> value;
    else if (op == "<<=")
        var = value >= 64 ? 0 : var << value;
    else if (op == "=~")
        var = ~value;
    else if (op == "=")
        var = value;
    else {
        FailTest(plat::Format("Syntax error: Illegal operator in %s statement", keyword));
        return;
    }
    PostNextStep();
}

// ---- Texts, device function, address width

void CComplianceTestExecuter::AddResultText(const std::string& operand, bool pass)
{
    std::string& target = pass ? passText_ : failText_;
    // A leading += appends, anything else replaces the text, and an empty operand clears it. Only
    // the two operator characters are cut out, so "+= bar 2" appends " bar 2" with its blank.
    const auto tokens = SplitOperand(operand);
    if (!tokens.empty() && tokens[0] == "+=") {
        std::string rest = operand;
        rest.erase(rest.find("+="), 2);
        target += rest;
    } else {
        target = operand;
    }
}

void CComplianceTestExecuter::ExecuteSetDevFunc(const std::string& operand)
{
    const std::string text = TrimText(operand);
    std::uint64_t function = 0;
    // The function number is either the low 32 bits of VALUE1, held in slot 1, or a decimal
    // literal.
    if (text == "VALUE1")
        function = vars_[1] & 0xFFFFFFFFu;
    else if (!ReadDecimalUnsigned(text, function)) {
        FailTest("Syntax error in SET_DEV_FUNC statement");
        return;
    }
    // Replaces bits 8 to 11 and keeps the rest: 0x1200 with function 3 becomes 0x1000 and then
    // 0x1300.
    configAddress_ = (configAddress_ & ~0xF00u) | static_cast<std::uint32_t>(function << 8);
    PostNextStep();
}

void CComplianceTestExecuter::ExecuteSetAddressWidth(bool use64)
{
    // Only switching to 64 bit has preconditions: BusMode() must be 1 and the device must have a
    // 64-bit memory BAR. Both are checked before use64BitAddress_ changes, so a refused switch
    // keeps the old width.
    if (use64) {
        if (BusMode() != 1) {
            FailTest("Cannot use 64 bit addressing in PCI mode");
            return;
        }
        if (!(iut_.barKinds & 4) || iut_.mem64Bars == 0) {
            FailTest("IUT does not have a 64 bit Memory Space Bar, illegal to enable for 64 bit addressing");
            return;
        }
    }
    use64BitAddress_ = use64;
    // With a BAR of each kind, or two BARs chosen, the addresses are in place.
    const bool bothKinds = (iut_.barKinds & 6) == 6;
    if (bothKinds || memBar32_ != memBar64_ || memBar32_ < 0) {
        PostNextStep();
        return;
    }
    // One BAR serves both: its lower half now, the upper half on the reply.
    const std::uint64_t base = use64 ? iutMemBase64_ : iutMemBase_;
    // Set before the command goes out, so the flag is already there when the reply is handled. No
    // next step is posted on this path.
    barSwitchPending_ = true;
    // BARs start at offset 16 of PCI configuration space and take 4 bytes each, so index 2 gives
    // 0x18. The cast keeps the low half of the base: 0x180000000 is written as 0x80000000.
    ExecuteCmdExer(plat::Format("%s 0x%x c 0x%x", "wd", 16 + 4 * memBar32_, static_cast<std::uint32_t>(base)));
}

// ---- IUT requests and the reset prompt

void CComplianceTestExecuter::ShowIutRequest(const std::string& operand)
{
    const auto tokens = SplitOperand(operand);
    if (tokens.size() > 1) {
        FailTest("Syntax error: Too many parameters in SHOW_IUT statement");
        return;
    }
    const bool ignoreCancel = tokens.size() == 1 && tokens[0] == "IGNORE_CANCEL";
    if (tokens.size() == 1 && !ignoreCancel) {
        FailTest("Syntax error: Illegal parameter in SHOW_IUT statement");
        return;
    }
    IutAnswer answer;
    // Without data lines a plain message box is enough. Any button but OK counts as Cancel there,
    // so Stop can come only from the dialog.
    if (iutLines_.empty()) {
        const int box = Modal([&] { return host_.MessageBox(iutTitle_, test_.Name, kBoxOkCancel, kIconInformation); });
        answer = box == kAnswerOk ? IutAnswer::Ok : IutAnswer::Cancel;
    } else {
        IutRequest request;
        request.lines = iutLines_;
        request.testName = test_.Name;
        request.title = iutTitle_;
        request.description = host_.GetTestDescription(test_.Name);
        request.halvarexConfigAddress = halvarexConfigAddress_;
        request.ioBase = halvarexIoBase_;
        request.memoryBase = halvarexMemBase_;
        request.memoryBase64 = halvarexMemBase64_;
        request.addrOffset = vars_[6];
        answer = Modal([&] { return host_.ShowIutDialog(request); });
    }
    if (answer == IutAnswer::Ok) {
        iutDialogOk_ = true;
        PostNextStep();
        return;
    }
    iutDialogOk_ = false;
    if (answer == IutAnswer::Stop) {
        // The run may have ended while the dialog was open; then nothing more is stopped or
        // reported.
        if (running_) {
            StopRun();
            FailTest("Terminated");
            host_.AddResult(kResultError, "Compliance Checker terminated by user!", "");
        }
        return;
    }
    // IGNORE_CANCEL lets the script go on after Cancel, but iutDialogOk_ stays false. It has no
    // effect on Stop, which has already returned above.
    if (ignoreCancel)
        PostNextStep();
    else
        FailTest("Canceled by user");
}

void CComplianceTestExecuter::ResetPrompt()
{
    // Set before the box opens, because the user generates the reset while it is still showing.
    resetExpected_ = true;
    Modal([&] {
        return host_.MessageBox("Please generate a reset on the PCI bus, and press OK", "PCI Reset", kBoxOk,
                                kIconInformation);
    });
    // The bus settles for 4 s before the reset is looked at; the GUI goes on.
    if (resetTimer_ != 0)
        host_.CancelOneShotTimer(resetTimer_);
    // Each wait gets its own number, captured by the callback. If a callback of wait 4 still
    // arrives after a second prompt has started wait 5, the numbers differ and it is ignored.
    const std::uint64_t generation = ++resetGeneration_;
    resetTimer_ = host_.StartOneShotTimer(4000, [this, generation] { OnResetWaitOver(generation); });
}

void CComplianceTestExecuter::OnResetWaitOver(std::uint64_t generation)
{
    // Drops a callback whose timer is no longer the current one.
    if (resetTimer_ == 0 || generation != resetGeneration_)
        return;
    resetTimer_ = 0;
    if (running_) {
        if (resetSeen_)
            DisableDevicesNotUnderTest(true);   // the reset switched them on again
        else
            FailTest("PCI reset requested, but no reset signaled on the bus!");
    }
    // Cleared even when the test has ended, so a reset seen now cannot satisfy a later prompt.
    resetSeen_ = false;
    resetExpected_ = false;
}

} // namespace compliance
