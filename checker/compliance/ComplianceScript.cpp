/*
 * Turns the text scripts that describe the compliance tests into a list of items: headings, and
 * tests with their statements stored as a keyword code and the argument text. LoadTests picks the
 * main file for bus and revision and hands it to the parser, which walks it line by line; an
 * include line parses the named file in the same way, by recursion. The flags that tell where in a
 * test the parser stands are passed by reference through all those files. Each text first passes
 * the reader, which keeps a stack of open files and a running line total, so every successful open
 * needs a matching close or a reset. The first error ends the whole parse with a message.
 */
#include "checker/compliance/ComplianceScript.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace compliance {

namespace {

// The position in this table is the statement code, and the parser loops over ranges of codes, so
// the order must match the constants. Too many entries do not compile; too few leave empty words
// at the end, and Contains finds an empty word in every line.
constexpr std::array<std::string_view, kKeywordCount> kKeywords = {
    "TEXT_SHORT", "TEXT_DETAIL", "IMPLEMENTED", "START_TEST", "RESTORE_CONFIG_SPACE", "RESET_REQUIRED",
    "TEXT_OUT_PASSED", "TEXT_OUT_FAILED", "TEST_QUIT_PASSED", "TEST_QUIT_FAILED", "SET_DEV_FUNC",
    "RESTORE_DEV_FUNC", "SET_USE_64_BIT_ADDR", "SET_USE_32_BIT_ADDR", "CLEAR_SETUP", "CLEAR_SEQUENCER",
    "ENABLE_IUT_EXP_ROM_DECODER", "CMD_EXER", "CMD_ANA", "CMD_PCHK", "WAIT_EVENT", "IF", "ELSE", "ENDIF", "GOTO",
    "SECTION1:", "SECTION2:", "SECTION3:", "SECTION4:", "SECTION5:", "SECTION6:", "SECTION7:", "SECTION8:",
    "SECTION9:", "SECTION10:", "SECTION11:", "SECTION12:", "SECTION13:", "SECTION14:", "SECTION15:",
    "SECTION16:", "SECTION17:", "SECTION18:", "SECTION19:", "SECTION20:", "COUNT", "VALUE1", "VALUE2", "VALUE3",
    "VALUE4", "VALUE5", "ADDR_OFFSET", "MASK", "IUT_INIT", "IUT_DATA", "IUT_SHOW", "#INCLUDE", "END_TEST"};

// Unlike std::isspace this does not depend on the locale and accepts negative char values, which
// bytes above 0x7F can have.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimBoth(std::string_view s)
{
    s = TrimLeft(s);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Finds the word anywhere, also inside a longer one: "ENDIF" contains "IF". Where that matters the
// parser compares whole words.
bool Contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// The text of an 8-bit script line as UTF-8 (the script files are Latin-1).
std::string Latin1ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // In Latin-1 the byte value is the character code, so 0xE9 becomes the two bytes C3 A9. Taking
    // unsigned char keeps such bytes from turning negative, and the result may outgrow the
    // reserved size.
    for (unsigned char c : text)
        plat::AppendUtf8(out, c);
    return out;
}

// An unsigned decimal number at the start of text (after white space), as
// "%u" reads it; false when there are no digits.
bool ReadUnsigned(std::string_view text, unsigned long long& value)
{
    text = TrimLeft(text);
    std::size_t i = 0;
    if (i < text.size() && text[i] == '+')
        ++i;
    // Returns before value is touched, so the caller's number stays as it was.
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    value = 0;
    // Stops at the first character that is no digit and ignores the rest: "2 abc" reads as 2.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    return true;
}

std::string IllegalStatement(const std::string& path, const std::string& test, int line, std::string_view text,
                             bool oneBreak)
{
    return plat::Format(oneBreak ? "Error: Illegal statement in file %s, test %s, line %d\n%s"
                                 : "Error: Illegal statement in file %s, test %s, line %d\n\n%s",
                        path.c_str(), test.c_str(), line, std::string(text).c_str());
}

std::string Unquoted(const std::string& path)
{
    // Works on the text of the path alone, without looking at the disk: "a/./b" becomes "a/b".
    return std::filesystem::path(path).lexically_normal().string();
}

} // namespace

std::string_view ScriptKeyword(int code)
{
    // A code outside the table yields an empty view, not an error.
    if (code < 0 || code >= kKeywordCount)
        return {};
    return kKeywords[static_cast<std::size_t>(code)];
}

std::string_view ImplementationText(int value)
{
    switch (value) {
    case 0: return "THIS TEST IS NOT IMPLEMENTED";
    case 1: return "IMPLEMENTED";
    case 2: return "NOT POSSIBLE TO TEST";
    default: return {};
    }
}

std::string ShortenTestTitle(const std::string& text)
{
    // Titles of up to 60 bytes are returned untouched, including any double spaces.
    if (text.size() < 61)
        return text;
    std::string out;
    std::size_t i = 0;
    // Copies word by word with single spaces between and stops after the word that brings the
    // length to 60 or more. A word is never split, so the result can be longer than 60: words of 9
    // letters give 59 after six, 69 after seven, and 72 with the dots.
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (i >= text.size())
            break;
        std::size_t end = text.find(' ', i);
        if (end == std::string::npos)
            end = text.size();
        out.append(text, i, end - i);
        i = end;
        if (out.size() > 59) {
            out += "...";
            return out;
        }
        out += ' ';
    }
    return out;
}

ComplianceScriptParser::ComplianceScriptParser(std::string scriptFolder, bool pcixBoard,
                                               std::function<std::string(const std::string&)> testTitle)
    : pcix_(pcixBoard), testTitle_(std::move(testTitle)), files_(std::move(scriptFolder))
{
}

namespace {

// What names one file, whichever way the path was spelled.
std::string FileKey(const std::string& path)
{
    // Resolves links and dot parts as far as the path exists, so two spellings of one file give
    // the same key. If that fails the normalized text has to do.
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? Unquoted(path) : canonical.string();
}

std::size_t LineCount(std::string_view text)
{
    std::size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    // A last line without a line break counts too: "a\nb" and "a\nb\n" both have 2 lines, an empty
    // text has 0.
    return lines + (!text.empty() && text.back() != '\n');
}

} // namespace

bool ScriptFileReader::Take(const std::string& path, std::string_view text, std::string& error,
                            const std::string& where)
{
    // Admits a text: counts its lines, then puts the file on the stack of open ones. On failure
    // neither the total nor the stack changes, so there is nothing to close.
    const std::size_t lines = LineCount(text);
    // lines_ never exceeds the limit, so the subtraction cannot wrap, whereas adding first could
    // overflow.
    if (lines > kMaxScriptLinesInAll - lines_) {
        error = plat::Format("Error: Compliance Checker setup files hold more than %zu lines in all at %s%s",
                             kMaxScriptLinesInAll, path.c_str(), where.c_str());
        return false;
    }
    lines_ += lines;
    open_.push_back(FileKey(path));
    return true;
}

std::optional<std::string> ScriptFileReader::Open(const std::string& path, std::string& error,
                                                  const std::string& where)
{
    if (path.empty() || !plat::PathExists(path)) {
        error = plat::Format("Unable to find Compliance Checker setup file: %s", path.c_str());
        return std::nullopt;
    }
    // The size limit is handed to the read itself; the line limit is applied afterwards in Take.
    auto text = plat::ReadFileText(path, kMaxScriptFileSize);
    if (!text) {
        error = plat::Format("Unable to open Compliance Checker setup file: %s", path.c_str());
        return std::nullopt;
    }
    if (!Take(path, *text, error, where))
        return std::nullopt;
    return text;
}

std::optional<std::string> ScriptFileReader::OpenMain(const std::string& path, std::string& error)
{
    // Starts from an empty stack and a line total of 0, so nothing carries over from a previous
    // script.
    Reset();
    return Open(path, error, {});
}

bool ScriptFileReader::OpenMainText(const std::string& path, std::string_view text, std::string& error)
{
    // The text is already in memory. The path serves for messages and as the key that detects a
    // script including itself.
    Reset();
    return Take(path, text, error, {});
}

std::optional<std::string> ScriptFileReader::OpenInclude(std::string_view line, const std::string& includer,
                                                         int lineNumber, std::string* target, std::string& error)
{
    const std::size_t at = line.find("#INCLUDE");
    // 8 is the length of "#INCLUDE". What follows is trimmed, so "#INCLUDE  a.inc " gives "a.inc".
    // A line without the keyword gives an empty name, which is refused below.
    const std::string name(TrimBoth(at == std::string_view::npos ? std::string_view() : line.substr(at + 8)));
    const std::filesystem::path relative(name);
    // Names are relative to the script folder, not to the including file. The two are joined
    // without a separator, so the folder must end in a slash, as ScriptFolder returns it.
    const std::string path = folder_ + name;
    if (target)
        *target = path;
    // A name stays inside the script folder: nothing absolute, nothing
    // that climbs out of it.
    bool leaves = name.empty() || relative.is_absolute() || relative.has_root_name();
    // Any ".." part is refused, even in "a/../b", which would stay inside the folder.
    for (const auto& part : relative)
        if (part == "..")
            leaves = true;
    if (leaves) {
        error = plat::Format("Unable to find Compliance Checker setup file: %s", path.c_str());
        return std::nullopt;
    }
    const std::string key = FileKey(path);
    // Compares with every file still open, not just the includer, so a loop over several files is
    // found as well. A file already closed may be included again.
    for (const auto& file : open_)
        if (file == key) {
            error = plat::Format("Error: The Compliance Checker setup file %s includes itself (file %s, line %d)",
                                 path.c_str(), includer.c_str(), lineNumber);
            return std::nullopt;
        }
    const std::string where = plat::Format(" (file %s, line %d)", includer.c_str(), lineNumber);
    // The stack holds the main file too and the new one is not yet on it. The main file plus
    // kMaxIncludeDepth nested ones can therefore be open at once.
    if (static_cast<int>(open_.size()) > kMaxIncludeDepth) {
        error = plat::Format("Error: Compliance Checker setup files nest more than %d deep at %s%s", kMaxIncludeDepth,
                             path.c_str(), where.c_str());
        return std::nullopt;
    }
    return Open(path, error, where);
}

void ScriptFileReader::Close()
{
    // Takes off the file opened last. Its lines stay in the total, so including one file many
    // times still counts against the limit.
    if (!open_.empty())
        open_.pop_back();
}

void ScriptFileReader::Reset()
{
    open_.clear();
    lines_ = 0;
}

bool ComplianceScriptParser::ParseSetupFile(const std::string& path, int& inItem, int& implementedSeen,
                                            int& bodyStarted, std::string& error)
{
    const auto text = files_.OpenMain(path, error);
    if (!text)
        return false;
    // The parse reports through its return value and error, so the reader is reset after success
    // and failure alike.
    const bool ok = ParseLines(path, *text, inItem, implementedSeen, bodyStarted, error);
    files_.Reset();
    return ok;
}

bool ComplianceScriptParser::ParseSetupText(const std::string& path, std::string_view text, int& inItem,
                                            int& implementedSeen, int& bodyStarted, std::string& error)
{
    if (!files_.OpenMainText(path, text, error))
        return false;
    // The same steps as for a file, except that the caller supplies the text.
    const bool ok = ParseLines(path, text, inItem, implementedSeen, bodyStarted, error);
    files_.Reset();
    return ok;
}

bool ComplianceScriptParser::Include(const std::string& path, int lineNumber, const std::string& line,
                                     int& inItem, int& implementedSeen, int& bodyStarted, std::string& error)
{
    std::string target;
    // target receives the joined path, which becomes the file name in messages and the includer of
    // any deeper include.
    const auto text = files_.OpenInclude(line, path, lineNumber, &target, error);
    if (!text)
        return false;
    // The three flags go down and come back by reference: an included file may hold complete
    // tests, and the including file continues with whatever state it leaves.
    const bool ok = ParseLines(target, *text, inItem, implementedSeen, bodyStarted, error);
    // Done on failure too, so the stack matches the recursion on every way out.
    files_.Close();
    return ok;
}

bool ComplianceScriptParser::ParseLines(const std::string& path, std::string_view text, int& inItem,
                                        int& implementedSeen, int& bodyStarted, std::string& error)
{
    // Local to this call, so each level of inclusion builds its own item, while finished ones go
    // to the shared items_ in the order they are read.
    CCompTestItem item;   // this file's item under construction
    bool ifOpen = false;
    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        // For a last line without a line break this is one past the end, which ends the loop.
        pos = end + 1;
        ++lineNumber;
        // Accepts files with CR LF line ends.
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        // Measured on the raw bytes, before the conversion can lengthen them. The message shows
        // only the first kMaxScriptLine bytes.
        if (raw.size() > kMaxScriptLine) {
            error = IllegalStatement(path, item.Name, lineNumber, Latin1ToUtf8(raw.substr(0, kMaxScriptLine)),
                                     false);
            return false;
        }
        const std::string line = Latin1ToUtf8(TrimLeft(raw));
        // A line with "//" anywhere is dropped whole, including a statement in front of it.
        if (Contains(line, "//") || line.empty())
            continue;
        // Handled before the state checks below, so an include may stand between tests as well as
        // inside one.
        if (Contains(line, "#INCLUDE")) {
            if (!Include(path, lineNumber, line, inItem, implementedSeen, bodyStarted, error))
                return false;
            continue;
        }

        if (!inItem) {
            // A header or test line.
            item.Reset();
            inItem = implementedSeen = bodyStarted = 0;
            const std::size_t open = line.find('[');
            const std::size_t close = line.find(']');
            // For "[T1] Text" the brackets are at 0 and 3, and the name is "T1". An empty name
            // "[]" passes this test.
            if (open == std::string::npos || close == std::string::npos || close <= open) {
                error = plat::Format("Error: Header or test name expected in file %s, line %d", path.c_str(),
                                     lineNumber);
                return false;
            }
            item.Name = line.substr(open + 1, close - open - 1);
            // Tested first, since a name like "MAIN_HEADER1" also contains "HEADER1". Types 0 to 2
            // are headings and anything else is a test, type 3.
            if (Contains(item.Name, "MAIN_HEADER"))
                item.Type = 0;
            else if (Contains(item.Name, "HEADER1"))
                item.Type = 1;
            else if (Contains(item.Name, "HEADER2"))
                item.Type = 2;
            else
                item.Type = 3;
            // A heading is complete in its one line and is stored at once; a test is stored only
            // when END_TEST is reached.
            if (item.Type < 3) {
                item.Title = std::string(TrimBoth(std::string_view(line).substr(close + 1)));
                if (item.Type == 0) {
                    const std::size_t ver = item.Title.find("ver.");
                    // The title must have some text in front of "ver.", so position 0 is refused
                    // as well.
                    if (ver == std::string::npos || ver == 0) {
                        error = plat::Format(
                            "Unable to find the version number in the compliance checker setup file (%s)",
                            path.c_str());
                        return false;
                    }
                    int major = 0;
                    int minor = 0;
                    // Both numbers must be present, but only the major one is compared: "ver. 2.0"
                    // and "ver. 2.7" are both accepted.
                    if (std::sscanf(item.Title.c_str() + ver, "ver. %d.%d", &major, &minor) != 2) {
                        error = plat::Format(
                            "Unable to read the version number in the compliance checker setup file (%s)",
                            path.c_str());
                        return false;
                    }
                    if (major != 2) {
                        error = plat::Format("The version number in the compliance checker setup file (%s) does "
                                             "not match this version of Quorbit",
                                             path.c_str());
                        return false;
                    }
                }
                items_.push_back(item);
            } else {
                // A test's title comes from the caller's function, not from the script line;
                // without a function it stays empty.
                item.Title = testTitle_ ? ShortenTestTitle(testTitle_(item.Name)) : std::string();
                inItem = 1;
            }
            continue;
        }

        // Inside a test. An included file's own item is none: its lines
        // cannot continue a test begun in the including file.
        if (item.Type == -1) {
            error = IllegalStatement(path, item.Name, lineNumber, line, implementedSeen && !bodyStarted);
            return false;
        }
        // A test has a fixed order: the IMPLEMENTED line first, then optional RESET_REQUIRED
        // lines, then START_TEST, then the body.
        if (!implementedSeen) {
            if (!Contains(line, "IMPLEMENTED")) {
                error = plat::Format("Error: Implementation statement (%s) expected in file %s, test %s, line %d",
                                     "IMPLEMENTED", path.c_str(), item.Name.c_str(), lineNumber);
                return false;
            }
            // 11 is the length of "IMPLEMENTED", which stands at the start of the trimmed line.
            // The minimum keeps substr from throwing on a shorter line.
            const std::string value(TrimBoth(std::string_view(line).substr(std::min<std::size_t>(11, line.size()))));
            unsigned long long number = 0;
            // The two bus words become 1, implemented, on the matching board and 2, not possible
            // to test, on the other. "IS_PCI_BUS" on a PCI-X board gives 2.
            if (value == "IS_PCI_BUS") {
                item.Implemented = pcix_ ? 2 : 1;
            } else if (value == "IS_PCIX_BUS") {
                item.Implemented = pcix_ ? 1 : 2;
            } else if (ReadUnsigned(value, number) && number <= 2) {
                item.Implemented = static_cast<int>(number);
            } else {
                error = plat::Format("Error: Illegal setting in implementation statement (%s) in file %s, test %s, "
                                     "line %d\n\n%s\n\nshould be 0, 1 or 2",
                                     "IMPLEMENTED", path.c_str(), item.Name.c_str(), lineNumber, line.c_str());
                return false;
            }
            implementedSeen = 1;
            continue;
        }
        if (!bodyStarted) {
            if (Contains(line, "START_TEST")) {
                bodyStarted = 1;
            } else if (Contains(line, "RESET_REQUIRED")) {
                item.ResetRequired = 1;
            } else {
                error = plat::Format("Error: Start test or Reset Required statement (%s) expected in file %s, test "
                                     "%s, line %d",
                                     "RESET_REQUIRED", path.c_str(), item.Name.c_str(), lineNumber);
                return false;
            }
            continue;
        }

        // The body.
        if (Contains(line, "END_TEST")) {
            // The flags are cleared before the IF check, but the test is stored only if that check
            // passes.
            inItem = implementedSeen = bodyStarted = 0;
            if (ifOpen) {
                error = plat::Format("Error: Illegal IF statement without ENDIF in file %s, test %s", path.c_str(),
                                     item.Name.c_str());
                return false;
            }
            items_.push_back(item);
            continue;
        }
        bool known = false;
        // A first coarse check: some body keyword must occur somewhere in the line. The exact
        // comparison of the first word follows further down.
        for (int code = kRestoreConfigSpace; code <= kIutShow && !known; ++code)
            known = Contains(line, kKeywords[static_cast<std::size_t>(code)]);
        if (!known) {
            error = IllegalStatement(path, item.Name, lineNumber, line, false);
            return false;
        }
        std::size_t wordEnd = 0;
        while (wordEnd < line.size() && !IsSpace(line[wordEnd]))
            ++wordEnd;
        if (wordEnd > kMaxStatementWord) {
            error = IllegalStatement(path, item.Name, lineNumber, line, false);
            return false;
        }
        const std::string_view word = std::string_view(line).substr(0, wordEnd);
        // Compared as a whole word, because "ENDIF" contains "IF". A single flag tracks the open
        // IF, so a second IF before ENDIF is an error and nesting is not possible.
        if (word == "IF") {
            if (ifOpen) {
                error = plat::Format("Error: Illegal IF statement in file %s, test %s, line %d\n\n%s", path.c_str(),
                                     item.Name.c_str(), lineNumber, line.c_str());
                return false;
            }
            ifOpen = true;
        } else if (word == "ENDIF") {
            if (!ifOpen) {
                error = plat::Format("Error: Illegal ENDIF statement in file %s, test %s, line %d\n\n%s",
                                     path.c_str(), item.Name.c_str(), lineNumber, line.c_str());
                return false;
            }
            ifOpen = false;
        }
        int type = -1;
        // Only codes from kRestoreConfigSpace on are valid here, so the words before it in the
        // table are refused in a body. "XIF 1" passes the coarse check because it contains "IF",
        // but fails here.
        for (int code = kRestoreConfigSpace; code <= kInclude; ++code) {
            if (word == kKeywords[static_cast<std::size_t>(code)]) {
                type = code;
                break;
            }
        }
        if (type < 0) {
            error = IllegalStatement(path, item.Name, lineNumber, line, false);
            return false;
        }
        const std::string_view keyword = kKeywords[static_cast<std::size_t>(type)];
        const std::size_t at = line.find(keyword);
        // The argument is everything after the keyword, trimmed and otherwise unparsed: "CMD_EXER
        // rb 0x0" is stored as code 17 with "rb 0x0".
        item.Statements.push_back({type, std::string(TrimBoth(std::string_view(line).substr(at + keyword.size())))});
    }
    return true;
}

std::string ScriptFolder(const std::string& programFolder, bool pcixBoard)
{
    // The result always ends in a slash, which OpenInclude relies on: "/opt/x" for PCI gives
    // "/opt/x/Compliance Setup/PCI/". An empty program folder gives a relative path.
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "Compliance Setup/" + (pcixBoard ? "PCIX/" : "PCI/");
}

std::string MainScriptPath(const std::string& programFolder, bool pcixBoard, int specRevision)
{
    static constexpr const char* kPci[] = {"ComplianceCheck_2_2.setup", "ComplianceCheck_2_3.setup",
                                           "ComplianceCheck_3_0.setup"};
    static constexpr const char* kPcix[] = {"PCIXComplianceCheck_2_2.setup", "PCIXComplianceCheck_2_3.setup",
                                            "PCIXComplianceCheck_3_0.setup"};
    // The revision is an index into the tables above, and one outside 0 to 2 falls back to 0.
    // Revision 2 on a PCI-X board selects "PCIXComplianceCheck_3_0.setup".
    const int rev = (specRevision >= 0 && specRevision <= 2) ? specRevision : 0;
    return ScriptFolder(programFolder, pcixBoard) + (pcixBoard ? kPcix[rev] : kPci[rev]);
}

bool LoadTests(const std::string& programFolder, bool pcixBoard, int specRevision,
               std::function<std::string(const std::string&)> testTitle, std::vector<CCompTestItem>& items,
               std::string& error)
{
    // Emptied first, so a failed load leaves no tests from an earlier one. Items read before an
    // error stay in the parser and are discarded with it.
    items.clear();
    ComplianceScriptParser parser(ScriptFolder(programFolder, pcixBoard), pcixBoard, std::move(testTitle));
    // All three start at 0, meaning outside any test, so the first line that counts must be a
    // heading or a test name.
    int inItem = 0;
    int implementedSeen = 0;
    int bodyStarted = 0;
    if (!parser.ParseSetupFile(MainScriptPath(programFolder, pcixBoard, specRevision), inItem, implementedSeen,
                               bodyStarted, error))
        return false;
    items = std::move(parser.Items());
    return true;
}

} // namespace compliance
