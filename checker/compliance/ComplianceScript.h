#pragma once
// Compliance test scripts (".setup" files): the keyword table whose positions
// are the statement type codes, the records a parse builds (one per header or
// test, one per statement) and the parser itself.
//
// A script is 8-bit text read line by line. Keywords are matched as
// substrings and case-sensitively; a line holding "//" anywhere is a remark.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace compliance {

// Statement type codes: the positions in the keyword table.
enum StatementCode : std::int32_t {
    kTextShort = 0,
    kTextDetail = 1,
    kImplemented = 2,
    kStartTest = 3,
    kRestoreConfigSpace = 4,
    kResetRequired = 5,
    kTextOutPassed = 6,
    kTextOutFailed = 7,
    kTestQuitPassed = 8,
    kTestQuitFailed = 9,
    kSetDevFunc = 10,
    kRestoreDevFunc = 11,
    kSetUse64BitAddr = 12,
    kSetUse32BitAddr = 13,
    kClearSetup = 14,
    kClearSequencer = 15,
    kEnableIutExpRomDecoder = 16,
    kCmdExer = 17,
    kCmdAna = 18,
    kCmdPchk = 19,
    kWaitEvent = 20,
    kIf = 21,
    kElse = 22,
    kEndIf = 23,
    kGoto = 24,
    kSection1 = 25,   // "SECTION1:" .. "SECTION20:" are 25 .. 44
    kSection20 = 44,
    kCount = 45,
    kValue1 = 46,     // "VALUE1" .. "VALUE5" are 46 .. 50
    kValue5 = 50,
    kAddrOffset = 51,
    kMask = 52,
    kIutInit = 53,
    kIutData = 54,
    kIutShow = 55,
    kInclude = 56,
    kEndTest = 57,
    kKeywordCount = 58
};

// The keyword of a type code ("" outside the table).
std::string_view ScriptKeyword(int code);

// Implementation values of a test and their texts.
std::string_view ImplementationText(int value);

struct CompCheckTestStatement {
    std::int32_t Type = -1;
    std::string Operand;
    bool operator==(const CompCheckTestStatement&) const = default;
};

struct CCompTestItem {
    std::int32_t Type = -1;        // -1 none, 0 main header, 1, 2 headers, 3 test
    std::int32_t Implemented = 0;  // tests: 0 not implemented, 1 implemented, 2 not possible
    std::uint32_t ResetRequired = 0;
    std::uint32_t Selected = 0;
    std::string Name;
    std::string Title;
    std::vector<CompCheckTestStatement> Statements;

    void Reset() { *this = CCompTestItem{}; }
};

// The title a test shows: a catalogue text shorter than 61 characters whole,
// a longer one cut after the word that takes it past 59 characters, "..."
// in place of that word's space.
std::string ShortenTestTitle(const std::string& text);

// Script files nest at most this deep below the main file.
inline constexpr int kMaxIncludeDepth = 16;
// Longest line and longest first word the format holds.
inline constexpr std::size_t kMaxScriptLine = 1023;
inline constexpr std::size_t kMaxStatementWord = 99;

// Lines read in all by one parse: the main file and every file it includes,
// each time it is included. Includes nest no deeper than kMaxIncludeDepth,
// but a file naming another many times, each naming a third many times,
// would read the same lines over and over without this bound.
inline constexpr std::size_t kMaxScriptLinesInAll = 200000;
// Largest script file read.
inline constexpr std::uint64_t kMaxScriptFileSize = 16u << 20;

// Reads the files of one script: the main file and those its "#INCLUDE"
// lines name, found in the script folder (never outside it). It refuses a
// file that includes itself, nesting deeper than kMaxIncludeDepth and more
// than kMaxScriptLinesInAll lines in all, each with its message. The parser
// and the script debugger both read the scripts through it.
class ScriptFileReader {
public:
    explicit ScriptFileReader(std::string scriptFolder) : folder_(std::move(scriptFolder)) {}

    // The text of the main file at path (nothing may be open), or nullopt
    // with the message in error.
    std::optional<std::string> OpenMain(const std::string& path, std::string& error);
    // Takes text as the main file at path would be.
    bool OpenMainText(const std::string& path, std::string_view text, std::string& error);
    // The file an "#INCLUDE" line of the innermost open file names (at
    // lineNumber of includer): its path in *target and its text.
    std::optional<std::string> OpenInclude(std::string_view line, const std::string& includer, int lineNumber,
                                           std::string* target, std::string& error);
    // The innermost open file is read to its end.
    void Close();
    // Ready for the next main file: nothing open, no lines counted.
    void Reset();

private:
    std::optional<std::string> Open(const std::string& path, std::string& error, const std::string& where);
    bool Take(const std::string& path, std::string_view text, std::string& error, const std::string& where);

    std::string folder_;
    std::vector<std::string> open_;   // the open files, outermost first
    std::size_t lines_ = 0;           // read so far
};

class ComplianceScriptParser {
public:
    // scriptFolder: the bus mode's folder of the scripts ("Compliance Setup/PCI/"
    // or ".../PCIX/") that #INCLUDE names are found in. pcixBoard: the
    // board is in PCI-X mode (IMPLEMENTED IS_PCI_BUS / IS_PCIX_BUS).
    // testTitle: the catalogue title of a test ID ("" when unknown).
    ComplianceScriptParser(std::string scriptFolder, bool pcixBoard,
                           std::function<std::string(const std::string&)> testTitle);

    // Parses one file and appends its items. The three state flags pass
    // through includes. False with one message in error at the first fault.
    bool ParseSetupFile(const std::string& path, int& inItem, int& implementedSeen, int& bodyStarted,
                        std::string& error);
    // Parses text as the file at path would be (the fuzz target and tests).
    bool ParseSetupText(const std::string& path, std::string_view text, int& inItem, int& implementedSeen,
                        int& bodyStarted, std::string& error);

    std::vector<CCompTestItem>& Items() { return items_; }

private:
    bool ParseLines(const std::string& path, std::string_view text, int& inItem, int& implementedSeen,
                    int& bodyStarted, std::string& error);
    bool Include(const std::string& path, int lineNumber, const std::string& line, int& inItem,
                 int& implementedSeen, int& bodyStarted, std::string& error);

    bool pcix_;
    std::function<std::string(const std::string&)> testTitle_;
    std::vector<CCompTestItem> items_;
    ScriptFileReader files_;
};

// The main script of a bus mode and PCI specification revision (0 = 2.2,
// 1 = 2.3, 2 = 3.0, other values 2.2), below the program folder.
std::string MainScriptPath(const std::string& programFolder, bool pcixBoard, int specRevision);
// The folder the main script and its includes sit in.
std::string ScriptFolder(const std::string& programFolder, bool pcixBoard);

// Builds the main file's path, clears the state flags and parses; on failure
// the item list is left empty and error holds the message.
bool LoadTests(const std::string& programFolder, bool pcixBoard, int specRevision,
               std::function<std::string(const std::string&)> testTitle, std::vector<CCompTestItem>& items,
               std::string& error);

} // namespace compliance
