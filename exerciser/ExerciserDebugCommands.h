#pragma once
// The debug monitor's command language: the command table with its help
// lines and parameter counts, the splitting of a line into tokens and the
// reading of its numbers. Standard library only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exer {

enum class DebugCommand {
    Help, Display, Modify, Write, Fill, Sequencer, TraceDisplay, TraceUp, TraceDown,
    TimeUp, TimeDown, RawTrace, RunScript, RecordScript,
};

struct DebugCommandInfo {
    DebugCommand command;
    const char* syntax;         // as the help text shows it
    const char* description;
    int minTokens;              // the command word included; -1: no limit
    int maxTokens;
    const char* tooFew;         // nullptr: no too-few check
    const char* tooMany;
};

// The table in the help text's order.
const std::vector<DebugCommandInfo>& DebugCommandTable();
// The entry of a command word (matched exactly); none for an unknown word.
const DebugCommandInfo* FindDebugCommand(std::string_view word);
// Which command a word names: "H", "h" and "?" all name the help.
std::optional<DebugCommand> DebugCommandOf(std::string_view word);

// The whole help text, line by line, each line ending "\r\n".
std::string DebugHelpText();

// At most this many tokens are kept of a line.
inline constexpr std::size_t kDebugMaxTokens = 50;
// The longest line the monitor reads (typed or from a script).
inline constexpr std::size_t kDebugMaxLine = 249;

// Splits at blanks, commas, tabs and line feeds (carriage returns too when
// `withReturns`, as a recorded script is written).
std::vector<std::string> SplitDebugTokens(std::string_view text, bool withReturns = false);

// The error line of a wrong parameter count, or "" when the count fits.
std::string CheckDebugParameterCount(const DebugCommandInfo& info, std::size_t tokens);

// The error line of a parameter that is no number ("Invalid number 'zz' in
// 'd'\r\n"), or "" when every number parameter is one: hexadecimal for
// addresses, sizes, data and the loop count, decimal (with a sign) for the
// sequencer state.
std::string CheckDebugNumbers(const DebugCommandInfo& info, const std::vector<std::string>& tokens);
// A hexadecimal number: 1 to 8 digits, "0x" before them allowed.
bool IsDebugHex(std::string_view token);
bool IsDebugDecimal(std::string_view token);

// Hexadecimal (or decimal) digits from the start of a token (after a "0x");
// the first invalid digit ends the number, a token without digits reads as 0.
std::uint32_t ParseDebugHex(std::string_view token);
std::int32_t ParseDebugDecimal(std::string_view token);

} // namespace exer
