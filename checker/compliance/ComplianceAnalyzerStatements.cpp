// CMD_ANA, CMD_PCHK and GOTO, and the run's analyzer setup.
#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/ComplianceOperands.h"

#include "appbase/FrameServices.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "platform/Text.h"
#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/CSubSetup.h"
#include "setup/sequencer/CSequencer.h"
#include "trace/CQBTrace.h"
#include "trace/TraceRunLink.h"

#include <cinttypes>

namespace compliance {

namespace {

// One more than the 255 that DefineAnalyzerEvent passes to CheckParameterCount, so a line cut to
// this length still counts as longer than that limit.
constexpr std::size_t kMaxEventTokens = 256;

} // namespace

// The first word, compared in lower case, picks the handler, and the handler gets only the text
// after it. When SplitCommandWord reports false, the command is refused even if the word it
// returned matches a name.
void CComplianceTestExecuter::ExecuteCmdAna(const std::string& text)
{
    lastError_.clear();
    std::string word;
    std::string rest;
    const bool fits = SplitCommandWord(text, word, rest);
    const std::string lower = plat::ToLower(word);
    // The whole command is kept because SelectSubSetup and RunAnalyzer quote it in their failure
    // messages, while the handlers are passed only the rest of it.
    commandOperand_ = text;
    if (fits && lower == "event")
        DefineAnalyzerEvent(rest);
    else if (fits && lower == "seq")
        AddSequencerLine(rest);
    else if (fits && lower == "run")
        RunAnalyzer(rest);
    else if (fits && lower == "halt")
        HaltAnalyzer(rest);
    else {
        lastError_ = plat::Format("Illegal command %s!", lower.c_str());
        FailTest(plat::Format("Syntax error in analyzer command %s: %s", text.c_str(), lastError_.c_str()));
    }
}

void CComplianceTestExecuter::ExecuteCmdPchk(const std::string& text)
{
    // Cleared first, so the message built after a failed RunProtocolChecker cannot quote the error
    // of an earlier command.
    lastError_.clear();
    std::string word;
    std::string rest;
    const bool fits = SplitCommandWord(text, word, rest);
    const std::string lower = plat::ToLower(word);
    if (fits && lower == "run") {
        if (!RunProtocolChecker(rest))
            FailTest(plat::Format("Syntax error in protocol checker command %s: %s", text.c_str(),
                                  lastError_.c_str()));
    } else if (fits && lower == "halt") {
        HaltProtocolChecker();
    } else {
        lastError_ = plat::Format("Illegal command %s!", lower.c_str());
        FailTest(plat::Format("Syntax error in protocol checker command %s: %s", text.c_str(), lastError_.c_str()));
    }
}

// Maps the first token to a sub-setup: "s" is 1, "c" is 2, and anything else, or no token at all,
// is 0. On failure it has already failed the test and stopped a running analyzer, so callers just
// return. After true, setup_ is not null and subSetup_ names an existing sub-setup; after false,
// subSetup_ keeps its old value.
bool CComplianceTestExecuter::SelectSubSetup(const std::vector<std::string>& tokens, const std::string& operand)
{
    int selector = 0;
    if (!tokens.empty()) {
        if (tokens[0] == "s")
            selector = 1;
        else if (tokens[0] == "c")
            selector = 2;
    }
    if (!setup_ || !setup_->GetSubSetup(selector)) {
        lastError_ = plat::Format("The analyzer setup has no sub-setup for mode %s!",
                                  tokens.empty() ? "" : tokens[0].c_str());
        FailTest(plat::Format("Syntax error in analyzer command %s: %s", operand.c_str(), lastError_.c_str()));
        // The check is needed because HaltAnalyzer posts the next step when nothing runs, which
        // would carry the script on after a failed test.
        if (analyzerRunning_)
            HaltAnalyzer("");
        return false;
    }
    subSetup_ = selector;
    return true;
}

// A value that is exactly one of the names becomes that attribute in the name's format, so
// HALVAREX_BUS_NO with the value 5 gives "05". Any other value is kept as text, with each known
// name between # signs replaced in place. A name inside a longer text without the # signs stays as
// it is.
std::string CComplianceTestExecuter::EventValueText(const std::string& value) const
{
    struct Entry {
        const char* name;
        int format;   // 0 "%I64X", 4 "%04X", 2 "%02X"
    };
    static const Entry kNames[] = {
        {"COUNT", 0}, {"VALUE1", 0}, {"VALUE2", 0}, {"VALUE3", 0}, {"VALUE4", 0}, {"VALUE5", 0},
        {"ADDR_OFFSET", 0}, {"MASK", 0}, {"HALVAREX_REQUESTER_ID", 4}, {"IUT_REQUESTER_ID", 4},
        {"HALVAREX_BUS_NO", 2}, {"HALVAREX_DEVICE_NO", 2}, {"HALVAREX_DEVICE_AND_FUNC_NO", 2}, {"IUT_BUS_NO", 2},
        {"IUT_DEVICE_NO", 2}, {"IUT_DEVICE_AND_FUNC_NO", 2}};
    auto format = [this](const Entry& entry) {
        std::uint64_t v = 0;
        GetAttribute(entry.name, v);
        if (entry.format == 0)
            return plat::Format("%" PRIX64, v);
        return plat::Format(entry.format == 4 ? "%04X" : "%02X", static_cast<unsigned>(v));
    };
    for (const Entry& entry : kNames)
        if (value == entry.name)
            return format(entry);
    std::string out = value;
    // The search comes first so that an attribute is read and formatted only when its placeholder
    // occurs in the text.
    for (const Entry& entry : kNames)
        if (out.find(std::string("#") + entry.name + "#") != std::string::npos)
            ReplacePlaceholder(out, entry.name, format(entry));
    return out;
}

// The first token selects the sub-setup, the second names the pattern, and field names and values
// follow in pairs.
void CComplianceTestExecuter::DefineAnalyzerEvent(const std::string& text)
{
    auto tokens = SplitOperand(text);
    if (tokens.size() > kMaxEventTokens)
        tokens.resize(kMaxEventTokens);
    if (!CheckParameterCount(static_cast<unsigned>(tokens.size()), 4, 255)) {
        PostNextStep();
        return;
    }
    if (!SelectSubSetup(tokens, commandOperand_))
        return;
    // Raised only after the sub-setup is found, so a refused event uses up no number. The first
    // event after ResetAnalyzerSetup gets 1, and the same number addresses the pattern in the
    // calls below.
    ++eventCounter_;
    if (CSubSetup* sub = setup_->GetSubSetup(subSetup_))
        sub->RenameEventPattern(eventCounter_, tokens[1]);
    bool failed = false;
    // The bound needs a name and its value together. With five tokens, the pair at 2 and 3 is set
    // and the lone token at 4 is ignored.
    for (std::size_t i = 2; i + 1 < tokens.size(); i += 2) {
        const int result = SetSetupFieldValue(subSetup_, eventCounter_, tokens[i], EventValueText(tokens[i + 1]));
        if (result >= 0 || failed)
            continue;
        // Any negative result other than -4, -3 and -2 gets the generic text.
        const char* prefix = result == -4   ? "Unknown field name in statement : "
                             : result == -3 ? "Illegal don't care data pattern error in statement : "
                             : result == -2 ? "High data < low data error in statement : "
                                            : "Generic field data error in statement : ";
        std::string statement = text;
        for (char& c : statement)
            if (c == '\t')
                c = ' ';
        // One failure per line; the other pairs are still set, and no next
        // step follows a failed test.
        failed = true;
        FailTest(std::string(prefix) + "\"event " + statement + "\"");
        if (analyzerRunning_)
            HaltAnalyzer("");
    }
    if (!failed)
        PostNextStep();
}

// Lines are only collected here, with their placeholders filled in from the variables as they
// stand now. RunAnalyzer hands the whole list to the sequencer, so a syntax error in a line shows
// up only there.
void CComplianceTestExecuter::AddSequencerLine(const std::string& text)
{
    static const char* const kNames[] = {"COUNT", "VALUE1", "VALUE2", "VALUE3", "VALUE4", "VALUE5", "ADDR_OFFSET",
                                         "MASK"};
    std::string line = text;
    // The names must stand in the same order as the elements of vars_. Values are cut to 32 bits
    // and written as signed decimal, so FFFFFFFFh becomes "-1", whereas EventValueText writes
    // hexadecimal.
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        ReplacePlaceholder(line, kNames[i], plat::Format("%d", static_cast<int>(static_cast<std::uint32_t>(vars_[i]))));
    sequencerIndex_ = 1;
    sequencerLines_.push_back(line);
    PostNextStep();
}

// After the mode token come a run value and a trace size in decimal, then a cycle filter and a
// latch mask in hexadecimal. Tokens left out keep the defaults 50, 32, 7Eh and 0. A successful
// start posts no next step from here.
void CComplianceTestExecuter::RunAnalyzer(const std::string& text)
{
    if (analyzerRunning_) {
        FailTest("Syntax error in script, illegal to start anlayzer while analyzer is running");
        HaltAnalyzer("");
        return;
    }
    anaTriggered_ = false;
    const auto tokens = SplitOperand(text);
    if (!SelectSubSetup(tokens, commandOperand_))
        return;
    int runValue = 50;
    int traceSize = 32;
    std::uint32_t cycleFilter = 0x7E;
    std::uint32_t latchMask = 0;
    if (tokens.size() > 1)
        ReadDecimalInt(tokens[1], runValue);
    if (tokens.size() > 2)
        ReadDecimalInt(tokens[2], traceSize);
    if (tokens.size() > 3)
        ReadHexUnsigned(tokens[3], cycleFilter);
    if (tokens.size() > 4)
        ReadHexUnsigned(tokens[4], latchMask);
    // SelectSubSetup has returned true, so setup_ can be used without a check, but the sequencer
    // itself may still be absent.
    CSequencer* sequencer = setup_->GetSequencer(subSetup_, sequencerIndex_);
    if (!sequencer) {
        lastError_ = plat::Format("The analyzer setup has no sequencer %d!", sequencerIndex_);
        FailTest(plat::Format("Syntax error in analyzer command %s: %s", commandOperand_.c_str(), lastError_.c_str()));
        return;
    }
    runValue_ = runValue;
    bool sequencerFailed = false;
    if (!sequencerLines_.empty() && !sequencer->SetProgramText(sequencerLines_)) {
        // Remembered so that a failed image build below does not fail the same test a second time.
        sequencerFailed = true;
        FailTest("Syntax error in sequencer statements");
    }
    setup_->SetTraceSize(static_cast<std::uint32_t>(traceSize));
    setup_->SetCycleFilter(cycleFilter);
    setup_->SetLatchMask(latchMask);

    std::vector<std::uint8_t> image;
    if (!BuildAnalyzerDownloadImage(image)) {
        // Without an image nothing would ever report the analyzer sampling.
        if (!sequencerFailed)
            FailTest(plat::Format("Syntax error in analyzer command %s: %s", commandOperand_.c_str(),
                                  lastError_.c_str()));
        return;
    }
    analyzerRunning_ = true;
    // The setup image goes out before the run command, so the run follows the setup it is meant to
    // use.
    Send(HOST_CMD_ANALYZER_SETUP, image.data(), static_cast<std::uint32_t>(image.size()));
    const std::uint32_t run[2] = {1, 0};
    Send(HOST_CMD_RUN, run, sizeof run);
    appbase::FrameServices().SetAnalyzerState(1);
    ++analyzerRun_;
}

// Ends in one of three ways: with no analyzer running it posts the next step, with state 3 it
// opens the trace at once through a new sender, and otherwise it sends the halt command. Only the
// first way posts a step from here, so code that has just failed a test must check
// analyzerRunning_ before calling.
void CComplianceTestExecuter::HaltAnalyzer(const std::string& /*text*/)
{
    if (!analyzerRunning_) {
        PostNextStep();
        return;
    }
    analyzerRunning_ = false;
    if (appbase::FrameServices().GetAnalyzerState() == 3) {
        trace_.reset();   // the old trace may still hold the old sender
        traceSender_ = std::make_unique<CDispatcherTraceSender>(appbase::FrameServices().GetCommDispatcher());
        OpenTrace(traceSender_.get());
        return;
    }
    const std::uint32_t halt[2] = {1, 0};
    Send(HOST_CMD_HALT, halt, sizeof halt);
}

// Accepts a section label, a variable name, a plain statement index or a signed offset from the
// current statement. Indices count from 0, and the target statement is run directly from here.
void CComplianceTestExecuter::ExecuteGoto(const std::string& text)
{
    const auto tokens = SplitOperand(text);
    const std::size_t count = test_.Statements.size();
    std::uint32_t target = 0;
    bool numeric = true;
    if (tokens.size() == 1 && tokens[0].rfind("SECTION", 0) == 0 && tokens[0].size() > 7) {
        std::uint64_t n = 0;
        const std::string number = tokens[0].substr(7);
        // Writing the number back and comparing refuses other spellings of it: "SECTION01" reads
        // as 1, but "1" differs from "01", so it ends in the general syntax error.
        if (ReadDecimalUnsigned(number, n) && n >= 1 && n <= 20 && plat::Format("%d", static_cast<int>(n)) == number) {
            // Relies on the section types being numbered consecutively: SECTION3 looks for
            // kSection1 + 2. The first statement of that type wins.
            const int label = kSection1 + static_cast<int>(n) - 1;
            for (std::size_t i = 0; i < count; ++i) {
                if (test_.Statements[i].Type == label) {
                    statement_ = static_cast<int>(i);
                    RunStatement(statement_);
                    return;
                }
            }
            FailTest("Syntax error in GOTO statement, cannot find section!");
            return;
        }
        numeric = false;
    } else if (tokens.size() == 1 && (tokens[0] == "COUNT" || (tokens[0].rfind("VALUE", 0) == 0 &&
                                                                tokens[0].size() == 6 && tokens[0][5] >= '1' &&
                                                                tokens[0][5] <= '5'))) {
        std::uint64_t v = 0;
        GetAttribute(tokens[0], v);
        target = static_cast<std::uint32_t>(v);
    } else if (tokens.size() == 1) {
        std::uint64_t v = 0;
        numeric = ReadDecimalUnsigned(tokens[0], v);
        target = static_cast<std::uint32_t>(v);
    } else if (tokens.size() == 2 && (tokens[0] == "+=" || tokens[0] == "-=")) {
        std::uint64_t v = 0;
        numeric = ReadDecimalUnsigned(tokens[1], v);
        const std::uint32_t here = static_cast<std::uint32_t>(statement_);
        // The arithmetic is unsigned, so a jump before the start wraps to a large number: "-= 5"
        // at statement 2 gives 4294967293, which the bound check below refuses.
        target = tokens[0] == "+=" ? here + static_cast<std::uint32_t>(v) : here - static_cast<std::uint32_t>(v);
    } else {
        numeric = false;
    }
    if (!numeric) {
        FailTest("Syntax error in GOTO statement");
        return;
    }
    if (target >= count) {
        FailTest(plat::Format("Syntax error in GOTO statement, line number %u too big!", target));
        return;
    }
    statement_ = static_cast<int>(target);
    RunStatement(statement_);
}

// Gives the run a new setup, event numbers that start again at 1, and no sequencer lines. Bus
// modes other than 0 and 1 keep the setup as its constructor leaves it.
void CComplianceTestExecuter::ResetAnalyzerSetup()
{
    eventCounter_ = 0;
    sequencerLines_.clear();
    setup_ = std::make_unique<CSetup>();
    if (BusMode() == 0 || BusMode() == 1)
        setup_->InitForBus(BusMode(), hw_.capabilityFlags | 0x40000000u);
}

} // namespace compliance
