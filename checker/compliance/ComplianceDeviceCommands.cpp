// The device-command operations the statement handlers share: exerciser
// command lines, bus commands of the address spaces, the protocol checker,
// the configuration space restore and the analyzer download image.
#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/ComplianceExerciserBytes.h"
#include "checker/compliance/ComplianceOperands.h"

#include "appbase/FrameServices.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "model/CField.h"
#include "platform/Text.h"
#include "setup/CEventPattern.h"
#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/DownloadImage.h"

#include <cstring>

namespace compliance {

namespace {

// Names the executer address a row's space is measured from; GetBusCommand turns it into the base,
// and kZero serves spaces such as intack and special that start at 0.
enum Source { kConfig, kIo, kMemory, kRom, kZero };
// One rule of the bus command table: in busMode, a word of commands together with a word of spaces
// gives busCommand and the base named by source. One row can stand for several pairs, as the PCI-X
// row for rb with m, mb and mm does.
struct BusCommandRow {
    int busMode;
    const char* commands;   // space-separated command words
    const char* spaces;     // space-separated address-space words
    int busCommand;
    Source source;
};

// clang-format off
constexpr BusCommandRow kBusCommands[] = {
    // PCI
    {0, "rd rb cm", "c", 10, kConfig}, {0, "rd rb cm", "i", 2, kIo}, {0, "rd rb cm", "m", 6, kMemory},
    {0, "rd rb cm", "mb", 14, kMemory}, {0, "rd rb cm", "mm", 12, kMemory}, {0, "rd rb cm", "x", 6, kRom},
    {0, "rd rb cm", "xb", 14, kRom}, {0, "rd rb cm", "xm", 12, kRom},
    {0, "rd", "intack", 0, kZero}, {0, "rd", "r4", 4, kMemory}, {0, "rd", "r8", 8, kMemory},
    {0, "wd wb", "c", 11, kConfig}, {0, "wd wb", "i", 3, kIo}, {0, "wd wb", "m", 7, kMemory},
    {0, "wd wb", "mb", 15, kMemory},
    {0, "wd", "special", 1, kZero}, {0, "wd", "r5", 5, kMemory}, {0, "wd", "r9", 9, kMemory},
    // PCI-X
    {1, "rd cm", "c", 10, kConfig}, {1, "rd cm", "i", 2, kIo}, {1, "rd cm", "m", 6, kMemory},
    {1, "rd cm", "mb mm", 14, kMemory}, {1, "rd cm", "ma", 8, kMemory}, {1, "rd cm", "x", 6, kRom},
    {1, "rd cm", "xb xm", 14, kRom},
    {1, "rd", "intack", 0, kZero}, {1, "rd", "r4", 4, kMemory}, {1, "rd", "r8", 8, kMemory},
    {1, "rb", "c", 10, kConfig}, {1, "rb", "i", 2, kIo}, {1, "rb", "m mb mm", 14, kMemory},
    {1, "rb", "ma", 8, kMemory}, {1, "rb", "x xb xm", 14, kRom}, {1, "rb", "xa", 8, kRom},
    {1, "wd", "c", 11, kConfig}, {1, "wd", "i", 3, kIo}, {1, "wd", "m", 7, kMemory}, {1, "wd", "mb", 15, kMemory},
    {1, "wd", "ma r9", 9, kMemory}, {1, "wd", "special", 1, kZero}, {1, "wd", "r5", 5, kMemory},
    {1, "wb", "c", 11, kConfig}, {1, "wb", "i", 3, kIo}, {1, "wb", "mw", 7, kMemory},
    {1, "wb", "m mb", 15, kMemory}, {1, "wb", "ma", 9, kMemory},
};
// clang-format on

bool InWordList(const char* list, const std::string& word)
{
    // Compares whole words after the split, so m in a row does not match mb.
    for (const std::string& item : SplitOperand(list))
        if (item == word)
            return true;
    return false;
}

} // namespace

// Turns one script line into a request: the first word picks a builder from the table, and the
// builder gets the rest of the line. A null result means there is no request; the refusals made
// here leave their reason in lastError_.
std::unique_ptr<CMessage> CComplianceTestExecuter::BuildExerciserMessage(const std::string& line)
{
    // Cleared before a builder runs because ReadExerOperand writes its text only when lastError_
    // is empty; a text left by an earlier line would otherwise be reported for this one.
    lastError_.clear();
    // Mode 5 gets a text of its own. Past these two tests the mode is 0 or 1, the two modes
    // kBusCommands has rows for.
    if (BusMode() == 5) {
        lastError_ = "Undefined Target Bus Type!";
        return nullptr;
    }
    if (BusMode() != 0 && BusMode() != 1) {
        lastError_ = "Illegal bus type";
        return nullptr;
    }
    std::string word;
    std::string rest;
    const bool fits = SplitCommandWord(line, word, rest);
    rest = TrimText(rest);
    word = plat::ToLower(word);
    // The builders get upper-case operands, which is why they compare with words such as
    // MEMORY_BLOCK, SUB and M64.
    const std::string parameters = plat::ToUpper(rest);
    using Builder = std::unique_ptr<CMessage> (CComplianceTestExecuter::*)(const std::string&);
    // The word must be lower case here, since the line's word is lowered before the search;
    // pcixOnly refuses the command in bus mode 0.
    struct Command {
        const char* word;
        Builder build;
        bool pcixOnly;
    };
    using E = CComplianceTestExecuter;
    static const Command kCommands[] = {
        {"cm", &E::BuildCompareMessage, false},         {"rd", &E::BuildReadDwordMessage, false},
        {"rb", &E::BuildReadBlockMessage, false},       {"wd", &E::BuildWriteDwordMessage, false},
        {"wb", &E::BuildWriteBlockMessage, false},      {"wd_abs_addr", &E::BuildWriteDwordAbsMessage, false},
        {"rd_abs_addr", &E::BuildReadDwordAbsMessage, false}, {"lwb", &E::BuildLocalWriteBlockMessage, false},
        {"lrd", &E::BuildLocalReadMessage, false},      {"target", &E::BuildTargetMessage, false},
        {"bar", &E::BuildBarMessage, true},             {"opt", &E::BuildOptMessage, false},
        {"optx", &E::BuildOptxMessage, true},           {"get_exer_info", &E::BuildGetExerInfoMessage, false}};
    const Command* found = nullptr;
    for (const Command& c : kCommands)
        if (fits && word == c.word)
            found = &c;
    // A line that SplitCommandWord does not accept finds no entry and ends here too. get_exer_info
    // is reported as illegal until exerInfoOpen_ is set.
    if (!found || (word == "get_exer_info" && !exerInfoOpen_)) {
        lastError_ = plat::Format("Illegal command %s!", word.c_str());
        return nullptr;
    }
    if (found->pcixOnly && BusMode() != 1) {
        lastError_ = plat::Format("Command %s is only valid for PCI-X!", word.c_str());
        return nullptr;
    }
    return (this->*found->build)(parameters);
}

// Takes the first row that fits the current bus mode, the command and the space. The same pair can
// differ by mode: rb with m gives 6 in mode 0 and 14 in mode 1. Without a matching row both
// outputs stay as they were; wd or wb to x ends that way, as no write row names a ROM space.
bool CComplianceTestExecuter::GetBusCommand(const std::string& command, const std::string& space, int& busCommand,
                                            std::uint64_t& address) const
{
    // The operands reach here upper-cased: the words compare without case.
    const std::string c = plat::ToLower(command);
    const std::string s = plat::ToLower(space);
    for (const BusCommandRow& row : kBusCommands) {
        if (row.busMode != BusMode() || !InWordList(row.commands, c) || !InWordList(row.spaces, s))
            continue;
        busCommand = row.busCommand;
        switch (row.source) {
        case kConfig: address = configAddress_; break;
        case kIo: address = iutIoBase_; break;
        // The memory base follows use64BitAddress_, so one script line can address either the
        // 64-bit or the 32-bit window.
        case kMemory: address = use64BitAddress_ ? iutMemBase64_ : iutMemBase_; break;
        case kRom: address = iutRomBase_; break;
        case kZero: address = 0; break;
        }
        return true;
    }
    return false;
}

// Both limits are inclusive. The builders call this before they index their operands: the minimum
// is what makes the required ones valid to read.
bool CComplianceTestExecuter::CheckParameterCount(unsigned count, unsigned minimum, unsigned maximum)
{
    if (count < minimum) {
        lastError_ = "Too few parameters!";
        return false;
    }
    if (count > maximum) {
        lastError_ = "Too many parameters!";
        return false;
    }
    return true;
}

// Starts the protocol checker on rules given as decimal numbers, one mask bit for each rule. A
// number out of range returns false before the first Send and posts no next step.
bool CComplianceTestExecuter::RunProtocolChecker(const std::string& rules)
{
    pchkTriggered_ = false;
    // The mask has 9 bytes in PCI-X mode and 6 otherwise, giving rule numbers 0 to 71 or 0 to 47.
    const std::size_t size = BusMode() == 1 ? 9 : 6;
    std::uint8_t select[10] = {};
    // The mask travels behind its own length byte, so 10 or 7 bytes are sent and the array just
    // holds the larger form.
    select[0] = static_cast<std::uint8_t>(size);
    std::uint8_t* bytes = select + 1;
    const auto tokens = SplitOperand(rules);
    // An empty list selects the full mask.
    if (tokens.empty()) {
        std::memset(bytes, 0xFF, size);
    } else {
        for (const std::string& token : tokens) {
            int n = 0;
            if (!ReadDecimalInt(token, n))
                continue;
            if (n < 0 || static_cast<std::size_t>(n) >= size * 8) {
                // Outside the rule set: refused before anything is sent.
                lastError_ = plat::Format("Rule %d is outside the %zu rules of the protocol checker!", n, size * 8);
                return false;
            }
            // Rule n is bit n % 8 of byte n / 8: rule 10 sets bit 2 of byte 1, the value 0x04.
            // Naming a rule twice changes nothing.
            bytes[n / 8] = static_cast<std::uint8_t>(bytes[n / 8] | (1u << (n % 8)));
        }
    }
    // Run comes last, so the checker has been set up, cleared and given its rules before it
    // starts.
    const std::uint32_t one = 1;
    Send(HOST_CMD_PCHK_SETUP, &one, sizeof one);
    Send(HOST_CMD_PCHK_CLEAR, nullptr, 0);
    Send(HOST_CMD_PCHK_SELECT, select, static_cast<std::uint32_t>(size + 1));
    const std::uint32_t run[2] = {4, 0};
    Send(HOST_CMD_RUN, run, sizeof run);
    PostNextStep();
    return true;
}

// Halt carries the same two words as the run request in RunProtocolChecker and likewise posts the
// next step.
void CComplianceTestExecuter::HaltProtocolChecker()
{
    const std::uint32_t halt[2] = {4, 0};
    Send(HOST_CMD_HALT, halt, sizeof halt);
    PostNextStep();
}

// Writes the saved configuration space back through the script line wb 0 c CONFIG_SPACE. As the
// line has no size operand, BuildWriteBlockMessage takes the saved bytes up to iutConfigSize_.
// With nothing saved, the call fails the test if one is running and otherwise does nothing.
void CComplianceTestExecuter::RestoreConfigSpace()
{
    if (configSpaceSaved_) {
        ExecuteCmdExer(plat::Format("%s 0 c %s", "wb", "CONFIG_SPACE"));
        return;
    }
    if (running_)
        FailTest("Unable to restore config space");
}

// Puts the saved options back by writing them out as an opt line and, in PCI-X mode, an optx line.
// BuildOptMessage and BuildOptxMessage tell operands apart by position, so the order of the values
// here must match theirs.
void CComplianceTestExecuter::RestoreExerciserOptions()
{
    const std::uint8_t* o = savedOptions_.data();
    ExecuteCmdExer(plat::Format("%s %d %d %d %d %d %d %d", "opt", 1, GetLe32(o, kOptLatency), GetLe32(o, kOptSerr),
                                GetLe32(o, kOptParity), GetLe32(o, kOptBusWidth), GetLe32(o, kOptIgnoreLatency),
                                GetLe32(o, kOptMasterRetry)));
    // BuildOptMessage fills omitted operands from options_, so this copy makes later short opt
    // lines start from the restored values.
    options_ = savedOptions_;
    if (BusMode() != 1)
        return;
    const std::uint8_t* x = savedExtOptions_.data();
    const std::uint32_t term = GetLe32(x, kExtTargetTerm);
    // Two stored words become one operand: the flag decides between NONE and the index, which is
    // printed in hex because BuildOptxMessage reads it as hex. Flag 1 with index 31 gives 1f.
    const std::string split = GetLe32(x, kExtForceSplitError) != 0
                                  ? plat::Format("%x", GetLe32(x, kExtSplitErrorIndex))
                                  : std::string("NONE");
    ExecuteCmdExer(plat::Format("%s %d %d %d %s %d %s %s %d %s %s %d %d", "optx", 1, GetLe32(x, kExtRetryEnable),
                                GetLe32(x, kExtRetryDelay), DecodeSpeedWord(x[kExtDecodeSpeed]),
                                static_cast<int>(x[kExtWaitStates]), term < 6 ? kTargetTermWords[term] : "SPRESP",
                                split.c_str(), GetLe32(x, kExtNextAdbDelay), ParWord(GetLe32(x, kExtPar)),
                                ParWord(GetLe32(x, kExtPar64)), GetLe32(x, kExtPerr), GetLe32(x, kExtSerr)));
    extOptions_ = savedExtOptions_;
}

// With no setup this returns false and leaves lastError_ alone; a failed build copies its error
// text there.
bool CComplianceTestExecuter::BuildAnalyzerDownloadImage(std::vector<std::uint8_t>& image)
{
    if (!setup_)
        return false;
    std::string error;
    if (!setup::BuildDownloadImage(*setup_, subSetup_, sequencerIndex_, hw_.clockPeriodPs, image, error)) {
        lastError_ = error;
        return false;
    }
    return true;
}

// Hands value to the first field of the pattern with exactly this name. The result -4 covers a
// missing setup, pattern or field alike; otherwise it is whatever ParseText returns.
int CComplianceTestExecuter::SetSetupFieldValue(int subSetup, int pattern, const std::string& fieldName,
                                                const std::string& value)
{
    CEventPattern* event = setup_ ? setup_->GetEventPattern(subSetup, pattern) : nullptr;
    if (!event)
        return -4;
    for (int i = 0; i < event->GetFieldCount(); ++i) {
        CField* field = event->GetField(i);
        if (field && field->GetName() == fieldName)
            return field->ParseText(value);
    }
    return -4;
}

} // namespace compliance
