/*
 * Reads one typed line against the command set of the connected exerciser and leaves a code and
 * payload, or an error text, in the parser's members. ParseCommand splits off the first word,
 * finds its entry in the set that Table() picks, and Dispatch passes the arguments to the parser
 * for that command, which ends in Succeed or Fail. While a script runs or is verified, a word that
 * failed as a command gets a second chance as a continue answer. The list of matching commands and
 * the help lines are indexes into the same table, so they hold only for the current target.
 */
#include "exerciser/ExerciserCmdParser.h"

#include "comm/DeviceCommands.h"
#include "comm/HwInfo.h"
#include "exerciser/ExerciserCmdDocument.h"
#include "exerciser/ExerciserFileSystem.h"
#include "exerciser/ExerciserPayloadWriter.h"
#include "platform/Text.h"

#include <cstdarg>

using exer::CmdId;
using exer::CmdSet;

// The capability bit becomes exactly 0 or 1, the form in which the constructor takes the host
// mode.
CExerciserCmdParser::Target CExerciserCmdParser::TargetOf(const HwInfo_T& record) {
    Target t;
    t.busType = record.busType;
    t.hostMode = (record.capabilityFlags & kHwCapHostExerciser) ? 1 : 0;
    t.variant = record.carrierImageIdentity;   // the exerciser variant at byte 140
    return t;
}

// A null file system is replaced here, so m_fileSystem can be used later without a check.
// SetTarget runs last because it reads m_hostMode and m_document; for a PCI or PCI-X host it
// already asks the document for its state block, so the document must be ready to answer during
// construction.
CExerciserCmdParser::CExerciserCmdParser(int busType, int hostMode, int variant, const IExerciserCmdDocument* document,
                                         const IExerciserFileSystem* fileSystem)
    : m_busType(busType), m_hostMode(hostMode), m_document(document),
      m_fileSystem(fileSystem ? fileSystem : &PlatformExerciserFileSystem()), m_variant(variant) {
    SetTarget(busType, variant);
}

CExerciserCmdParser::~CExerciserCmdParser() = default;

// Sets the local memory size again and rebuilds the command list, whose indexes belong to the
// table of the old target. The host test comes before the E2 test, so a PCI-X host with the E2
// variant takes its size from the state block. Without a document that size is 0.
void CExerciserCmdParser::SetTarget(int busType, int variant) {
    m_busType = busType;
    m_variant = variant;
    if (m_hostMode && (busType == kBusPci || busType == kBusPcix)) m_localMemorySize = StateWord(kExerStateMemoryTargetSize);
    else if (IsE2()) m_localMemorySize = kE2LocalMemorySize;
    else m_localMemorySize = kDefaultLocalMemorySize;
    UpdateCommandList(nullptr);
}

// Only a host exerciser has a variable size; for the others the call does nothing and the fixed
// size from SetTarget stays.
void CExerciserCmdParser::SetLocalMemorySize(std::uint32_t size) {
    if (m_hostMode && size != m_localMemorySize) m_localMemorySize = size;
}

// The order of the tests decides: VME wins over host mode, and the variant counts only for a PCI-X
// exerciser that is no host. An unknown bus type would end up as Host or Pci here, which is why
// Table() rejects it first.
CmdSet CExerciserCmdParser::CurrentSet() const {
    if (m_busType == kBusVme) return CmdSet::Vme;
    if (m_hostMode) return CmdSet::Host;
    if (m_busType == kBusPcix) return m_variant == kVariantPcixE2 ? CmdSet::PcixE2 : CmdSet::Pcix;
    return CmdSet::Pci;
}

const exer::CommandSetTable* CExerciserCmdParser::Table() const {
    if (m_busType != kBusPci && m_busType != kBusPcix && m_busType != kBusVme) return nullptr;
    return &exer::CommandSetOf(CurrentSet());
}

// A parser without a document counts as having no script, so commands that need one are refused.
bool CExerciserCmdParser::ScriptActive() const {
    return m_document &&
           (m_document->IsRecordingScript() || m_document->IsScriptRunning() || m_document->IsVerifyingScript());
}
bool CExerciserCmdParser::RunningOrVerifying() const {
    return m_document && (m_document->IsScriptRunning() || m_document->IsVerifyingScript());
}
bool CExerciserCmdParser::Verifying() const { return m_document && m_document->IsVerifyingScript(); }

// Builds the word from four single bytes, lowest first, so the offset needs no alignment and a
// block that ends inside the word gives zeros for the missing bytes. Bytes 40 00 00 00 give 64.
std::uint32_t CExerciserCmdParser::StateWord(std::size_t offset) const {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(StateByte(offset + static_cast<std::size_t>(i))) << (8 * i);
    return v;
}

// Asks the document again on each read, so option defaults follow the exerciser's present state
// and no span is kept between calls.
std::uint8_t CExerciserCmdParser::StateByte(std::size_t offset) const {
    if (!m_document) return 0;
    const std::span<const std::uint8_t> block = m_document->GetStateBlock();
    return offset < block.size() ? block[offset] : 0;
}

bool CExerciserCmdParser::FileExists(const std::string& path) const { return m_fileSystem->FileExists(path); }

// Returns 0 so that a parser can set the text and leave in one statement; in bool functions the
// comma expression after it supplies false. At most 255 characters are kept. Code and payload are
// not touched; ParseCommand drops the payload after a failure.
int CExerciserCmdParser::Fail(std::string_view message) {
    m_error.assign(message.substr(0, kErrorTextSize - 1));
    return 0;
}

int CExerciserCmdParser::Failf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = plat::FormatV(format, args);
    va_end(args);
    return Fail(text);
}

// Leaves m_error alone: ParseCommand has set it to a blank before dispatching, and
// ParseContinueCommand blanks it again itself.
int CExerciserCmdParser::Succeed(std::uint32_t code, std::vector<std::uint8_t>&& payload) {
    m_code = code;
    m_payload = std::move(payload);
    return 1;
}

// Tells a bad argument from a surplus one by comparing the number of tokens with the number
// converted. With a maximum of 2, "1 z" has two tokens but one converted number and gives "Wrong
// parameter!", while three numbers give "Too many parameters!". The comparison has to come first,
// as a scan that stopped early would otherwise look like too few.
bool CExerciserCmdParser::CheckArgumentCount(std::string_view args, std::size_t converted, std::size_t min,
                                             std::size_t max) {
    const std::size_t tokens = exer::CountTokens(args);
    if (tokens != converted) return Fail(tokens > max ? "Too many parameters!" : "Wrong parameter!"), false;
    if (converted < min) return Fail("Too few parameters!"), false;
    if (converted > max) return Fail("Too many parameters!"), false;
    return true;
}

// Converts the arguments, checks their count, then prints the converted values again and compares
// that with the input, ignoring case. The comparison catches text that converts but does not read
// back the same. It needs the arguments as NormalizeArguments leaves them, which is what
// ParseCommand passes on.
bool CExerciserCmdParser::ScanArgs(std::string_view args, std::span<const Conv> convs, std::size_t min, std::size_t max,
                                   Scan& s, bool upperHex) {
    s.n = exer::ScanArguments(args, convs, s.v);
    if (!CheckArgumentCount(args, s.n, min, max)) return false;
    const std::string again = exer::ReprintArguments(convs, s.v, s.n, upperHex);
    if (!plat::EqualsNoCase(again, exer::TrimBlanks(args))) return Fail("Wrong parameter!"), false;
    return true;
}

// The code and payload belong to this line only if the result is 1, since a failure can leave the
// code of an earlier command in place.
int CExerciserCmdParser::ParseCommand(std::string_view line) {
    m_error = " ";
    m_helpTopicNotFound = 0;
    m_helpIndex = -1;
    const exer::CommandSetTable* table = Table();
    if (!table) {
        Fail(m_busType == kBusUndefined ? "Undefined Target Bus Type!" : "Illegal bus type");
        m_currentLine.clear();
        m_payload.clear();
        return 0;
    }
    std::size_t b = 0;
    while (b < line.size() && exer::IsBlank(line[b])) ++b;
    m_currentLine.assign(line.substr(b));
    // A line of blanks is a command too: it aborts, carries no payload and offers the full command
    // list again.
    if (m_currentLine.empty()) {
        m_code = HOST_CMD_EXER_ABORT;
        m_payload.clear();
        UpdateCommandList(nullptr);
        return 1;
    }
    // This view, and rawArgs cut from it, point into m_currentLine, so that string must not change
    // until Dispatch has returned.
    const std::string_view text = m_currentLine;
    std::size_t e = 0;
    while (e < text.size() && !exer::IsBlank(text[e])) ++e;
    // The word has at least one character, because the leading blanks are gone and the empty line
    // has been handled. The lookup below relies on that when it reads word[0].
    const std::string word(text.substr(0, e));
    const std::string_view rest = text.substr(e);
    const std::string args = exer::NormalizeArguments(rest);
    // File names and comment text keep their zeros: their commands read the
    // text only trimmed.
    const std::string_view rawArgs = exer::TrimBlanks(rest);
    // Commands without a data size report 4; a parser that takes a size overwrites this once its
    // arguments have passed.
    m_dataSize = 4;

    int result = 0;
    const exer::CommandEntry* entry = nullptr;
    if (word.size() > exer::kMaxWordLength) {
        Fail("Wrong command!");
    } else if (!m_hostMode && m_busType != kBusVme && !IsE2() && (word == "bar" || word == "optx")) {
        // Caught by name before the table is searched, so that a plain PCI or PCI-X exerciser
        // gives the reason and not just "Wrong command!".
        Fail("Command only valid for the PCI-X E2 exerciser!");
    } else {
        // Keywords must match exactly, case included. A comment may have its text joined to the
        // sign, so "#setup" finds the Comment entry by its first character.
        for (const exer::CommandEntry& c : table->commands)
            if (c.keyword == word || (word[0] == '#' && c.id == CmdId::Comment)) {
                entry = &c;
                break;
            }
        if (entry) result = Dispatch(*entry, args, rawArgs);
        else Fail("Wrong command!");
    }
    // Regular commands go first, so a word such as "c" is taken as the data value C only if the
    // command of that name has failed. An answer has no arguments.
    if (!result && RunningOrVerifying() && args.empty()) {
        // A word that is no continue answer keeps its command's message;
        // an answer with a bad address or value names that.
        const std::string commandError = m_error;
        if (ParseContinueCommand(word)) result = 1;
        else if (m_error == "Wrong command!") m_error = commandError;
    }
    // Narrows the list to keywords that start with the typed word, even after a failure, so the
    // caller can offer what may have been meant.
    UpdateCommandList(&word);
    if (!result) {
        m_currentLine.clear();
        m_payload.clear();
    }
    return result;
}

// The VME flag only chooses between two parsers that share an id; whether a command exists for the
// target at all was settled by the table search. File and comment commands get rawArgs, the others
// the normalised text.
int CExerciserCmdParser::Dispatch(const exer::CommandEntry& entry, const std::string& args, std::string_view rawArgs) {
    const bool vme = m_busType == kBusVme;
    switch (entry.id) {
    case CmdId::D: return vme ? ParseVmeDisplay(args) : ParseDisplay(args, false);
    case CmdId::Pd: return ParseDisplay(args, true);
    case CmdId::M: return vme ? ParseVmeModify(args) : ParseModify(args, false);
    case CmdId::Pm: return ParseModify(args, true);
    case CmdId::W: return vme ? ParseVmeWrite(args) : ParseWrite(args);
    case CmdId::F: return vme ? ParseVmeFill(args) : ParseFill(args);
    case CmdId::T: return vme ? ParseVmeTestCompare(args, true) : ParseTest(args);
    case CmdId::C: return vme ? ParseVmeTestCompare(args, false) : ParseCompare(args);
    case CmdId::Q: return vme ? ParseVmeCycleSequence(args) : ParseCycleSequence(args);
    case CmdId::X: return vme ? ParseVmeExercise(args) : ParseExercise(args);
    case CmdId::Cd: return ParseConfigDisplay(args);
    case CmdId::Cm: return ParseConfigModify(args, HOST_CMD_EXER_570);
    case CmdId::Cw: return ParseConfigModify(args, HOST_CMD_EXER_572);
    case CmdId::Dma: return vme ? ParseVmeDma(args) : ParseDma(args);
    case CmdId::DmaAbort: return ParseDmaAbort(args);
    case CmdId::Intack: return vme ? ParseVmeIntack(args) : ParseIntack(args);
    case CmdId::Special: return ParseSpecial(args);
    case CmdId::Scan: return vme ? ParseNoArguments(args, HOST_CMD_EXER_513) : ParseScan(args);
    case CmdId::Ld: return ParseLocalDisplay(args, HOST_CMD_EXER_520);
    case CmdId::Lm: return ParseLocalDisplay(args, HOST_CMD_EXER_519);
    case CmdId::Lf: return ParseLocalFill(args);
    case CmdId::Lc: return ParseLocalCopy(args);
    case CmdId::Target: return vme ? ParseVmeTarget(args) : ParseTarget(args);
    case CmdId::Int: return vme ? ParseVmeInterrupt(args) : ParseInterrupt(args);
    case CmdId::Intexe: return ParseInterruptExercise(args);
    case CmdId::Opt: return vme ? ParseVmeOptions(args) : ParseOptions(args);
    case CmdId::Optx: return vme ? ParseVmeExtOptions(args) : ParseE2ExtOptions(args);
    case CmdId::Bar: return ParseBar(args);
    case CmdId::Io: return ParseIo(args);
    case CmdId::Retrain: return ParseRetrain(args);
    case CmdId::S:
    case CmdId::L:
    case CmdId::Ls:
    case CmdId::Ll: return ParseMemoryFileCommand(rawArgs, entry.id);
    case CmdId::H:
    case CmdId::Help:
    case CmdId::Question: return ShowHelp(args);
    case CmdId::Refresh: return ParseNoArguments(args, HOST_CMD_EXER_538);
    case CmdId::UserInput: return ParseUserInput(args);
    case CmdId::Rcl: return ParseCommandList(rawArgs);
    case CmdId::RecStart:
    case CmdId::RecStop:
    case CmdId::Dls:
    case CmdId::Run:
    case CmdId::Wait:
    case CmdId::Pause:
    case CmdId::Loop:
    case CmdId::End:
    case CmdId::Show:
    // The word is cut from the line again because a comment carries text in it. The temporary
    // string lives until ParseScriptCommand returns, which is as long as its string_view parameter
    // is used.
    case CmdId::Comment: return ParseScriptCommand(entry.id, m_currentLine.substr(0, m_currentLine.find_first_of(" \t\n\v\f\r")), args, rawArgs);
    }
    return Fail("Wrong command!");
}

// With no conversions and a maximum of 0, a single argument is already "Too many parameters!".
int CExerciserCmdParser::ParseNoArguments(const std::string& args, std::uint32_t code) {
    Scan s;
    if (!ScanArgs(args, {}, 0, 0, s)) return 0;
    return Succeed(code, {});
}

// Help returns 1 even when the topic is unknown or there are several. An unknown topic sets
// m_helpTopicNotFound, several set the error text, and in both cases m_helpIndex stays -1, so
// GetHelpLines gives the overview.
int CExerciserCmdParser::ShowHelp(const std::string& args) {
    m_helpIndex = -1;
    const std::size_t tokens = exer::CountTokens(args);
    m_code = 540;
    m_payload.clear();
    if (tokens > 1) {
        Fail("Too many parameters!");
        return 1;
    }
    if (tokens == 1) {
        const std::string_view topic = exer::TrimBlanks(args);
        // The table cannot be null here, as ParseCommand leaves early without one.
        const auto& commands = Table()->commands;
        for (std::size_t i = 0; i < commands.size(); ++i)
            if (commands[i].keyword == topic) {
                m_helpIndex = static_cast<int>(i);
                return 1;
            }
        m_helpTopicNotFound = 1;
    }
    return 1;
}

int CExerciserCmdParser::GetHelpLines(std::vector<std::string>& lines) const {
    if (m_code != 540) return 0;
    const exer::CommandSetTable* table = Table();
    if (!table) return 0;
    // The index is checked against the present table because SetTarget may have switched to a
    // shorter one since the help command.
    if (m_helpIndex >= 0 && static_cast<std::size_t>(m_helpIndex) < table->commands.size())
        lines = table->commands[static_cast<std::size_t>(m_helpIndex)].help;
    else lines = table->overview;
    return 1;
}

// Reads the answer to a waiting script: a single letter or sign, hex digits with a slash for an
// address, or hex digits alone for data. So "1F/" gives code 528 and "1F" code 529, both with the
// value 0x1F, while "/" alone is code 525. The letters tested first are not hex digits, so no
// one-digit value is lost to them.
int CExerciserCmdParser::ParseContinueCommand(std::string_view word) {
    // ParseCommand compares against this exact text to see that the word was no answer at all and
    // then restores the command's own message. Change both places together.
    m_error = "Wrong command!";
    std::uint32_t code = 0;
    std::uint64_t value = 0;
    if (word.size() == 1) {
        const char c = word[0];
        if (c == '.' || c == 'Q' || c == 'q') code = HOST_CMD_EXER_527;
        else if (c == '/' || c == 'N' || c == 'n') code = HOST_CMD_EXER_525;
        else if (c == 'P' || c == 'p') code = HOST_CMD_EXER_526;
        else if (c == 'S' || c == 's') code = HOST_CMD_EXER_524;
        else if (exer::IsHexDigit(c)) {
            exer::ParseHexText(word, 16, value);
            code = HOST_CMD_EXER_529;
        } else return 0;
    } else if (word.size() > 1 && word.back() == '/') {
        const std::string_view digits = word.substr(0, word.size() - 1);
        if (!exer::IsHexText(digits)) return 0;
        if (!exer::ParseHexText(digits, 16, value)) return Fail("Illegal address!");
        code = HOST_CMD_EXER_528;
    } else {
        if (!exer::IsHexText(word)) return 0;
        if (!exer::ParseHexText(word, 16, value)) return Fail("Bad data value!");
        code = HOST_CMD_EXER_529;
    }
    std::vector<std::uint8_t> payload;
    if (code == HOST_CMD_EXER_528 || code == HOST_CMD_EXER_529) payload = exer::CPayloadWriter(8).U64(value).Take();
    // Removes the message left by the failed attempt to read the word as a command.
    m_error = " ";
    return Succeed(code, std::move(payload));
}

// Each command is tested against the script state before its arguments, so the state error is the
// one reported. Starting a recording, loading and running need an idle script, stopping needs a
// recording, and wait, pause, loop, end and comments need an active one. Show is accepted in all
// states.
int CExerciserCmdParser::ParseScriptCommand(CmdId id, std::string_view word, const std::string& args,
                                            std::string_view rawArgs) {
    const bool recording = m_document && m_document->IsRecordingScript();
    const bool runningOrVerifying = RunningOrVerifying();
    switch (id) {
    case CmdId::Dls:
    case CmdId::RecStart: {
        if (recording || runningOrVerifying) return Fail("Illegal command in script!");
        const std::string name(rawArgs);
        const std::uint32_t code = id == CmdId::Dls ? 544 : 541;
        m_code = 0;   // a failed file command leaves no code
        if (name.size() >= 260) return Fail("File name too long!");
        // Only loading needs an existing file, since a recording may create one. An empty name
        // passes for both.
        if (id == CmdId::Dls && !name.empty() && !FileExists(name)) return Fail("File does not exist!");
        return Succeed(code, exer::CPayloadWriter(260).Text(name, 260).Take());
    }
    case CmdId::Run: {
        if (recording || runningOrVerifying) return Fail("Illegal command in script!");
        if (!m_document || !m_document->IsScriptLoaded()) return Fail("Command only legal if a script is previously loaded!");
        static constexpr Conv convs[] = {Conv::D, Conv::D};
        Scan s;
        if (!ScanArgs(args, convs, 0, 2, s)) return 0;
        // Without arguments the script runs once and not silently; "3 1" means three runs in
        // silent mode.
        const std::uint32_t times = s.n > 0 ? static_cast<std::uint32_t>(s.v[0].num) : 1;
        const std::uint32_t silent = s.n > 1 ? static_cast<std::uint32_t>(s.v[1].num) : 0;
        if (silent > 1) return Fail("Silent mode disable/enable must have value 0 or 1.");
        return Succeed(543, exer::CPayloadWriter(8).U32(times).U32(silent).Take());
    }
    case CmdId::RecStop:
        if (runningOrVerifying) return Fail("Illegal command in script!");
        if (!recording) return Fail("Illegal command, script recording is not started!");
        return ParseNoArguments(args, 542);
    case CmdId::Show: return ParseNoArguments(args, 549);
    case CmdId::Wait:
    case CmdId::Pause:
    case CmdId::Loop:
    case CmdId::End: {
        if (!ScriptActive()) return Fail("Command only valid in script!");
        if (id == CmdId::Pause) return ParseNoArguments(args, 546);
        if (id == CmdId::End) return ParseNoArguments(args, 548);
        static constexpr Conv convs[] = {Conv::D};
        Scan s;
        if (!ScanArgs(args, convs, 1, 1, s)) return 0;
        return Succeed(id == CmdId::Wait ? 545 : 547,
                       exer::CPayloadWriter(4).U32(static_cast<std::uint32_t>(s.v[0].num)).Take());
    }
    case CmdId::Comment: {
        if (!ScriptActive()) return Fail("Command only valid in script!");
        // Drops the sign and joins the rest with one blank, so "#a   b" becomes "a b". For "#
        // note" the word is the sign alone, and the comment keeps a leading blank.
        std::string comment(word.substr(1));
        if (!rawArgs.empty()) {
            comment.push_back(' ');
            comment.append(rawArgs);
        }
        if (comment.size() > exer::kMaxWordLength) return Fail("Wrong parameter!");
        return Succeed(550, exer::CPayloadWriter(301).Text(comment, 301).Take());
    }
    default: break;
    }
    return Fail("Wrong command!");
}

// Fills the list with table indexes of the keywords that begin with the text. Null text, or a text
// that matches nothing, gives the whole table.
void CExerciserCmdParser::UpdateCommandList(const std::string* text) {
    m_commandList.clear();
    const exer::CommandSetTable* table = Table();
    if (!table) return;
    const auto& commands = table->commands;
    if (text) {
        for (std::size_t i = 0; i < commands.size(); ++i)
            if (commands[i].keyword.starts_with(*text)) m_commandList.push_back(static_cast<std::uint32_t>(i));
        if (!m_commandList.empty()) return;
    }
    for (std::size_t i = 0; i < commands.size(); ++i) m_commandList.push_back(static_cast<std::uint32_t>(i));
}

int CExerciserCmdParser::GetCommandCount() const {
    const exer::CommandSetTable* table = Table();
    return table ? static_cast<int>(table->commands.size()) : 0;
}

namespace {

const exer::CommandEntry* EntryAt(const exer::CommandSetTable* table, int index) {
    if (!table || index < 0 || static_cast<std::size_t>(index) >= table->commands.size()) return nullptr;
    return &table->commands[static_cast<std::size_t>(index)];
}

} // namespace

std::string CExerciserCmdParser::GetCommandKeyword(int index) const {
    const auto* e = EntryAt(Table(), index);
    return e ? e->keyword : std::string();
}
std::string CExerciserCmdParser::GetCommandDisplayName(int index) const {
    const auto* e = EntryAt(Table(), index);
    return e ? e->displayName : std::string();
}
std::string CExerciserCmdParser::GetCommandSyntax(int index) const {
    const auto* e = EntryAt(Table(), index);
    return e ? e->syntax : std::string();
}
std::string CExerciserCmdParser::GetCommandDescription(int index) const {
    const auto* e = EntryAt(Table(), index);
    return e ? e->description : std::string();
}

// Finds a name by code and not by index. The variant is not among the arguments, so a PCI-X
// exerciser that is no host is looked up in the E2 set.
std::string CExerciserCmdParser::GetCommandName(int busType, int hostMode, std::uint32_t code, bool displayName) {
    // These codes get an empty name before a table is searched, even if an entry carries one of
    // them.
    if ((code >= 523 && code <= 529) || code == 551 || code == 552 || code == 575) return {};
    CmdSet set;
    if (busType == kBusVme) set = CmdSet::Vme;
    else if (busType == kBusPci || busType == kBusPcix) set = hostMode ? CmdSet::Host : busType == kBusPcix ? CmdSet::PcixE2 : CmdSet::Pci;
    else return {};
    for (const exer::CommandEntry& e : exer::CommandSetOf(set).commands) {
        // The first entry with the code wins. For help, which has several keywords, the result is
        // fixed as "help" whichever entry comes first.
        if (e.code != code) continue;
        if (code == 540) return displayName ? e.displayName : std::string("help");
        return displayName ? e.displayName : e.keyword;
    }
    return {};
}
