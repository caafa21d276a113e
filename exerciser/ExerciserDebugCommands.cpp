/*
 * Turns one typed line of the debug monitor into a checked command. A caller splits the line with
 * SplitDebugTokens, looks the first token up with FindDebugCommand, then runs
 * CheckDebugParameterCount and CheckDebugNumbers before reading values with the two parsers. That
 * order matters, because the parsers report no error and read a bad token as far as its digits go.
 * The table is a function-local static built on first use and is the one source for both the help
 * text and the parameter limits.
 */
#include "exerciser/ExerciserDebugCommands.h"

#include "exerciser/ExerciserArgScanner.h"
#include "platform/Text.h"

namespace exer {

// Token counts include the command word, so 2 to 3 for "d" means an address and an optional size.
// A limit of -1 or a null message switches that check off in CheckDebugParameterCount. "run_scr"
// accepts 2 tokens, so its file name may be left out.
const std::vector<DebugCommandInfo>& DebugCommandTable()
{
    using C = DebugCommand;
    static const std::vector<DebugCommandInfo> table = {
        {C::Help, "h or ?", "display this help menu", -1, -1, nullptr, nullptr},
        {C::Display, "d Addr [Size=256]", "display memory", 2, 3, "Too few parameters in 'd'\r\n",
         "Too many parameters in 'd'\r\n"},
        {C::Modify, "m Addr", "modify memory", 2, 2, "Too few parameters in 'm'\r\n", "Too many parameters in 'm'\r\n"},
        {C::Write, "w Addr", "write memory", 2, 2, "Too few parameters in 'w'\r\n", "Too many parameters in 'w'\r\n"},
        {C::Fill, "f Addr Size Data", "fill memory", 4, 4, "Too few parameters in 'f'\r\n",
         "Too many parameters in 'f'\r\n"},
        {C::Sequencer, "seq [State=0]", "dump sequencer", 1, 2, "Too few parameters in 'seq'\r\n",
         "Too many parameters in 'seq'\r\n"},
        {C::TraceDisplay, "td Addr [Size=256]", "display trace memory", 2, 3, "Too few parameters in 'td'\r\n",
         "Too many parameters in 'td'\r\n"},
        {C::TraceUp, "tdu TraceLine [Size=8]", "display upstream trace memory", 2, 3,
         "Too few parameters in 'tdu'\r\n", "Too many parameters in 'tdu'\r\n"},
        {C::TraceDown, "tdd TraceLine [Size=8]", "display downstream trace memory", 2, 3,
         "Too few parameters in 'tdd'\r\n", "Too many parameters in 'tdd'\r\n"},
        {C::TimeUp, "ttu StopTraceLine [Size=256]", "display upstream trace memory", 2, 3,
         "Too few parameters in 'ttu'\r\n", "Too many parameters in 'ttu'\r\n"},
        {C::TimeDown, "ttd StopTraceLine [Size=256]", "display downstream trace memory", 2, 3,
         "Too few parameters in 'ttd'\r\n", "Too many parameters in 'ttd'\r\n"},
        {C::RawTrace, "rs filename", "save trace rawdata to file", 1, 2, nullptr, "Too many parameters in 'rs'\r\n"},
        {C::RunScript, "run_scr loopcnt filename", "run script file (loopcnt 0 = forever)", 2, 3,
         "Too few parameters in 'run'\r\n", "Too many parameters in 'run'\r\n"},
        {C::RecordScript, "rec_scr", "record new script file", -1, -1, nullptr, nullptr},
    };
    return table;
}

// Matching is exact and case-sensitive: "D" names nothing, while help answers to three words. The
// words are kept apart from the table because its syntax strings also hold the parameters.
std::optional<DebugCommand> DebugCommandOf(std::string_view word)
{
    if (word == "H" || word == "h" || word == "?") return DebugCommand::Help;
    static const struct {
        const char* word;
        DebugCommand command;
    } words[] = {
        {"d", DebugCommand::Display},        {"m", DebugCommand::Modify},       {"w", DebugCommand::Write},
        {"f", DebugCommand::Fill},           {"seq", DebugCommand::Sequencer},  {"td", DebugCommand::TraceDisplay},
        {"tdu", DebugCommand::TraceUp},      {"tdd", DebugCommand::TraceDown},  {"rs", DebugCommand::RawTrace},
        {"ttu", DebugCommand::TimeUp},       {"ttd", DebugCommand::TimeDown},   {"run_scr", DebugCommand::RunScript},
        {"rec_scr", DebugCommand::RecordScript},
    };
    for (const auto& w : words)
        if (word == w.word) return w.command;
    return std::nullopt;
}

// Goes from word to enum value to table entry. The pointer refers into the static table, so
// callers may keep it but must not delete it.
const DebugCommandInfo* FindDebugCommand(std::string_view word)
{
    const std::optional<DebugCommand> command = DebugCommandOf(word);
    if (!command) return nullptr;
    for (const DebugCommandInfo& info : DebugCommandTable())
        if (info.command == *command) return &info;
    return nullptr;
}

// The syntax is padded to 29 columns. The longest entry has 28 characters, so a blank still stands
// before the dash; a longer one would push its dash to the right.
std::string DebugHelpText()
{
    std::string text = "\r\n--- Debug Monitor Commands --------------------------------------\r\n";
    for (const DebugCommandInfo& info : DebugCommandTable())
        text += plat::Format("%-29s- %s\r\n", info.syntax, info.description);
    text += "\r\n";
    return text;
}

// Runs of separators give no empty tokens: "d  100,20" yields "d", "100" and "20".
std::vector<std::string> SplitDebugTokens(std::string_view text, bool withReturns)
{
    std::vector<std::string> tokens;
    std::string current;
    for (char c : text) {
        const bool separator = c == ' ' || c == ',' || c == '\t' || c == '\n' || (withReturns && c == '\r');
        if (!separator) {
            current += c;
            continue;
        }
        if (!current.empty()) tokens.push_back(std::move(current));
        // A moved-from string has an unspecified value, so it is emptied before the next token is
        // gathered.
        current.clear();
    }
    // The last token has no separator behind it and is stored here.
    if (!current.empty()) tokens.push_back(std::move(current));
    // Surplus tokens are dropped without a message. The limit of 50 is far above the largest
    // maxTokens, so a line cut here still fails the count check.
    if (tokens.size() > kDebugMaxTokens) tokens.resize(kDebugMaxTokens);
    return tokens;
}

// "f 1000 20" has 3 tokens against a minimum of 4 and gets the too-few text. The tests for >= 0
// must come first, since -1 cast to size_t would become a huge limit.
std::string CheckDebugParameterCount(const DebugCommandInfo& info, std::size_t tokens)
{
    if (info.minTokens >= 0 && info.tooFew && tokens < static_cast<std::size_t>(info.minTokens)) return info.tooFew;
    if (info.maxTokens >= 0 && info.tooMany && tokens > static_cast<std::size_t>(info.maxTokens)) return info.tooMany;
    return {};
}

namespace {

std::string_view WithoutHexPrefix(std::string_view token)
{
    // A bare "0x" keeps its prefix because nothing would remain; IsDebugHex then rejects it at the
    // "x".
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) token.remove_prefix(2);
    return token;
}

} // namespace

// Eight digits fill 32 bits, so a token accepted here cannot overflow in ParseDebugHex.
bool IsDebugHex(std::string_view token)
{
    const std::string_view digits = WithoutHexPrefix(token);
    if (digits.empty() || digits.size() > 8) return false;
    for (char c : digits)
        if (!IsHexDigit(c)) return false;
    return true;
}

// A sign alone is refused. Ten digits can still exceed 32 bits; ParseDebugDecimal clamps such a
// value.
bool IsDebugDecimal(std::string_view token)
{
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) token.remove_prefix(1);
    if (token.empty() || token.size() > 10) return false;
    for (char c : token)
        if (!IsDecDigit(c)) return false;
    return true;
}

std::string CheckDebugNumbers(const DebugCommandInfo& info, const std::vector<std::string>& tokens)
{
    using C = DebugCommand;
    std::size_t numbers = 0;   // how many parameters after the word are numbers
    bool decimal = false;
    const char* name = "";
    switch (info.command) {
    case C::Display: numbers = 2; name = "d"; break;
    case C::TraceDisplay: numbers = 2; name = "td"; break;
    case C::TraceUp: numbers = 2; name = "tdu"; break;
    case C::TraceDown: numbers = 2; name = "tdd"; break;
    case C::TimeUp: numbers = 2; name = "ttu"; break;
    case C::TimeDown: numbers = 2; name = "ttd"; break;
    case C::Modify: numbers = 1; name = "m"; break;
    case C::Write: numbers = 1; name = "w"; break;
    case C::Fill: numbers = 3; name = "f"; break;
    case C::Sequencer: numbers = 1; decimal = true; name = "seq"; break;
    case C::RunScript: numbers = 1; name = "run"; break;
    default: return {};
    }
    // Starts at 1 to step over the command word and stops at the last token, so an omitted
    // optional parameter is no error. For "run_scr" just the loop count is tested, which leaves
    // the file name free.
    for (std::size_t i = 1; i <= numbers && i < tokens.size(); ++i)
        if (decimal ? !IsDebugDecimal(tokens[i]) : !IsDebugHex(tokens[i]))
            return plat::Format("Invalid number '%s' in '%s'\r\n", tokens[i].c_str(), name);
    return {};
}

std::uint32_t ParseDebugHex(std::string_view token)
{
    token = WithoutHexPrefix(token);
    std::uint32_t value = 0;
    for (char c : token) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        // "1F" gives 1, then 1 * 16 + 15 = 31.
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::int32_t ParseDebugDecimal(std::string_view token)
{
    bool negative = false;
    std::size_t at = 0;
    // Reads the sign and steps past it in one expression; a "+" leaves the value positive.
    if (at < token.size() && (token[at] == '-' || token[at] == '+')) negative = token[at++] == '-';
    // Held in 64 bits so that ten times the clamped maximum plus a digit still fits before the
    // next clamp.
    std::int64_t value = 0;
    for (; at < token.size() && token[at] >= '0' && token[at] <= '9'; ++at) {
        value = value * 10 + (token[at] - '0');
        if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;   // clamps: the state is taken modulo 16 anyway
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace exer
