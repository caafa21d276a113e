/*
 * Reads the crash reporter's command line into a record and builds the dialog title and mail
 * subject from it. The two number parsers never report an error: unusable text becomes 0, which is
 * also a valid mode. The mode then selects the wording, with 2 standing for a device problem
 * rather than a program crash.
 */
#include "crashreport/CrashCommandLine.h"

#include "crashreport/ReportFiles.h"
#include "platform/Text.h"

#include <cctype>
#include <climits>

namespace crash {

// Skips leading space, takes one sign and stops at the first non-digit, so " -2x" gives -2. Text
// without digits gives 0.
int ParseModeText(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    bool any = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        any = true;
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so the long long itself can never overflow.
        if (value > INT_MAX) return 0;
    }
    if (!any) return 0;
    return static_cast<int>(negative ? -value : value);
}

std::uint32_t ParseCodeText(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // The prefix is skipped only if a hex digit follows. "0x1F" gives 31, while "0xg" is read as
    // the single digit 0.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')
        && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    std::uint64_t value = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
        if (value > 0xFFFFFFFFu) return 0;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<CrashArguments> ParseCrashArguments(const std::vector<std::string>& argv)
{
    // Item 0 is the reporter's own name, so four real arguments are needed; extra ones are
    // ignored.
    if (argv.size() < 5) return std::nullopt;
    CrashArguments args;
    args.programPath = argv[1];
    args.version = argv[2];
    args.mode = ParseModeText(argv[3]);
    args.code = ParseCodeText(argv[4]);
    return args;
}

std::optional<CrashArguments> ParseCrashArguments(int argc, const char* const* argv)
{
    std::vector<std::string> items;
    // A null entry becomes an empty string, since std::string cannot be built from null, and the
    // later arguments keep their positions.
    for (int i = 0; i < argc; ++i) items.emplace_back(argv[i] ? argv[i] : "");
    return ParseCrashArguments(items);
}

std::string CrashTitleText(const CrashArguments& args)
{
    if (args.mode == 2)
        return "The Halvarex device encountered a problem on last connection.  We are sorry for the inconvenience.";
    return plat::Format("%s has encountered a problem and needs to close.  We are sorry for the inconvenience.",
                        ProgramNameOf(args.programPath).c_str());
}

std::string CrashMailSubject(const CrashArguments& args)
{
    switch (args.mode) {
    // The code is padded to eight hex digits: 31 appears as 0x0000001F.
    case 0: return CutText(plat::Format("Quorbit Error 0x%8.8X Ver. %s", args.code, args.version.c_str()), 1022);
    case 1: return CutText(plat::Format("Quorbit Error Ver. %s", args.version.c_str()), 1022);
    case 2: return CutText(plat::Format("Halvarex Error 0x%8.8X Ver. %s", args.code, args.version.c_str()), 1022);
    default: return {};
    }
}

bool CrashDumpListed(int mode)
{
    return mode != 2;
}

} // namespace crash
