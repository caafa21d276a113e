// The problem report file texts.
#include "app/ProblemReportText.h"

#include "comm/LinkStatusReport.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace app {

namespace {

// Text beyond 511 characters is cut off. The arguments go on to a C variadic call, so a
// std::string has to be passed as c_str().
std::string Format(const char* format, auto... args)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// Form says how the two values of a register are printed, Table says under which heading the row
// goes. They must agree, since each heading has columns for its own form only.
enum class Form { Bits, NoBits, Two, TrainingA, ControlB };
enum class Table { General, Training, Control, Ts1, Ts2, Debug };

// The description is a std::string because the lane rows build theirs at run time. The access text
// is only a pointer and has to refer to a literal.
struct Row {
    std::string description;
    const char* access;
    Form form;
    Table table;
};

// Maps a register's byte offset to its row. The general registers come from a list; the others
// form blocks of eight, one register of four bytes per lane, so offset 132 is (132 - 120) / 4 =
// lane 3 of the training results.
Row RowFor(unsigned offset)
{
    struct Fixed {
        unsigned offset;
        const char* description;
        const char* access;
        Form form;
    };
    static constexpr Fixed kGeneral[] = {
        {0, "Active lane override", "R/W", Form::Bits},     {4, "Active lane value", "R/W", Form::Bits},
        {8, "Lane reversal", "R/W", Form::NoBits},          {16, "Polarity override", "R/W", Form::Bits},
        {20, "Polarity value", "R/W", Form::Bits},          {24, "Scrambling override", "R/W", Form::Bits},
        {28, "Scrambling value", "R/W", Form::Bits},        {32, "Scrambling version", "R/W", Form::NoBits},
        {40, "Loopback for lanes 0-7", "R/W", Form::Bits},  {48, "Power down", "R  ", Form::NoBits},
        {52, "Channel bonding done", "R  ", Form::NoBits},  {56, "Active lanes", "R  ", Form::Bits},
        {60, "Active polarity", "R  ", Form::Bits},         {72, "Auto detected link", "R  ", Form::Bits},
        {76, "Auto detected lane", "R  ", Form::Bits},      {80, "Auto detected polarity", "R  ", Form::Bits},
        {92, "Autodetection status", "R  ", Form::NoBits},  {96, "Lane synced", "R  ", Form::Bits},
        {100, "RX loss of sync", "R  ", Form::NoBits},
    };
    for (const Fixed& f : kGeneral)
        if (f.offset == offset) return {f.description, f.access, f.form, Table::General};
    // These gaps among the general registers are printed with the debug rows, not in the general
    // table.
    for (unsigned r : {12u, 36u, 64u, 68u, 84u, 88u, 104u})
        if (r == offset) return {"Reserved", "R  ", Form::Two, Table::Debug};
    if (offset >= 120 && offset <= 148)
        return {Format("Training result lane %u", (offset - 120) / 4), "R  ", Form::TrainingA, Table::Training};
    if (offset >= 280 && offset <= 308)
        return {Format("Training result lane %u", (offset - 280) / 4), "R  ", Form::ControlB, Table::Control};
    if (offset >= 440 && offset <= 468)
        return {Format("Debug, current_state lane %u", (offset - 440) / 4), "   ", Form::Two, Table::Debug};
    if (offset >= 600 && offset <= 628)
        return {Format("Debug, extract_state lane %u", (offset - 600) / 4), "   ", Form::Two, Table::Debug};
    if (offset >= 760 && offset <= 788)
        return {Format("TS1 counter lane %d", static_cast<int>(offset - 760) / 4), "R  ", Form::Two, Table::Ts1};
    if (offset >= 920 && offset <= 948)
        return {Format("TS2 counter lane %d", static_cast<int>(offset - 920) / 4), "R  ", Form::Two, Table::Ts2};
    // Catches the offsets between the blocks, such as 152 to 276.
    return {"Reserved", "   ", Form::Two, Table::Debug};
}

// Writes one character per lane with lane 0 on the right; lanes the link does not have stay 'x'.
// The value 0x5 with four lanes gives "xxxx0101". More than eight lanes would index outside the
// string, so the caller limits the count.
std::string Bits(std::uint32_t value, unsigned lanes)
{
    std::string out(8, 'x');
    for (unsigned i = 0; i < lanes; ++i) out[7 - i] = (value >> i) & 1 ? '1' : '0';
    return out;
}

// The spaces and bars here line up with the frames below, with downstream first, so a column width
// has to be changed in both places.
std::string Values(Form form, std::uint32_t down, std::uint32_t up, unsigned lanes)
{
    switch (form) {
    case Form::Bits:
        return Format(" 0x%.8X | %s | 0x%.8X | %s |", down, Bits(down, lanes).c_str(), up, Bits(up, lanes).c_str());
    case Form::NoBits: return Format(" 0x%.8X |          | 0x%.8X |          |", down, up);
    case Form::Two: return Format(" 0x%.8X | 0x%.8X |", down, up);
    // Splits the register into its four bytes, highest first, in the order of the column headings.
    // 0x01FF0203 shows data rate 0x01, N_FTS 0xFF, lane 0x02 and link 0x03.
    case Form::TrainingA:
        return " " + Format("0x%.8X | 0x%.2X | 0x%.2X  | 0x%.2X | 0x%.2X | 0x%.8X | 0x%.2X | 0x%.2X  | 0x%.2X | 0x%.2X |",
                            down, down >> 24, (down >> 16) & 0xFF, (down >> 8) & 0xFF, down & 0xFF, up, up >> 24,
                            (up >> 16) & 0xFF, (up >> 8) & 0xFF, up & 0xFF);
    // The upper 24 bits go under Reserved and the low byte under Link control: 0x12345678 shows
    // 0x123456 and 0x78.
    case Form::ControlB:
        return " " + Format("0x%.8X | 0x%.6X |  0x%.2X   | 0x%.8X | 0x%.6X |  0x%.2X   |", down, down >> 8, down & 0xFF,
                            up, up >> 8, up & 0xFF);
    }
    return {};
}

// In each frame the line before the last is the rule under the headings. FormatLinkStatusSection
// prints it again as the bottom line of the table, picking it by a fixed index (4 here and in
// kTwoFrame, 5 in the other two), so adding or removing a heading line means changing that index
// too.
const char* const kGeneralFrame[] = {
    "___________________________________________________________________________________________________",
    "|           |       |                             |        Downstream     |         Upstream      |",
    "|           |       |                             |_______________________|_______________________|",
    "|  Address  |  R/W  |  Description                |   Value    |  Binary  |   Value    |  Binary  |",
    "|___________|_______|_____________________________|____________|__________|____________|__________|",
    "|           |       |                             |            |          |            |          |",
};
const char* const kTrainingFrame[] = {
    "_______________________________________________________________________________________________________________________________________",
    "|           |       |                             |              Downstream                 |              Upstream                   |",
    "|           |       |                             |_________________________________________|_________________________________________|",
    "|  Address  |  R/W  |  Description                |   Value    | Data | N_FTS | Lane | Link |   Value    | Data | N_FTS | Lane | Link |",
    "|           |       |                             |            | rate |       |      |      |            | rate |       |      |      |",
    "|___________|_______|_____________________________|____________|______|_______|______|______|____________|______|_______|______|______|",
    "|           |       |                             |            |      |       |      |      |            |      |       |      |      |",
};
const char* const kControlFrame[] = {
    "_______________________________________________________________________________________________________________________",
    "|           |       |                             |           Downstream            |           Upstream              |",
    "|           |       |                             |_________________________________|_________________________________|",
    "|  Address  |  R/W  |  Description                |   Value    | Reserved |  Link   |   Value    | Reserved |  Link   |",
    "|           |       |                             |            |          | control |            |          | control |",
    "|___________|_______|_____________________________|____________|__________|_________|____________|__________|_________|",
    "|           |       |                             |            |          |         |            |          |         |",
};
const char* const kTwoFrame[] = {
    "_____________________________________________________________________________",
    "|           |       |                             | Downstream |  Upstream  |",
    "|           |       |                             |____________|____________|",
    "|  Address  |  R/W  |  Description                |   Value    |   Value    |",
    "|___________|_______|_____________________________|____________|____________|",
    "|           |       |                             |            |            |",
};

// Taking the array by reference lets the compiler deduce its length, so frames of six and seven
// lines both work.
template <std::size_t N>
void AddFrame(std::vector<std::string>& lines, const char* const (&frame)[N])
{
    for (const char* line : frame) lines.emplace_back(line);
}

} // namespace

std::string FormatDescriptionFile(const std::string& description, const std::string& name, const std::string& email)
{
    std::string out = description + "\r\n";
    // Without a name and an address the text ends after the description; otherwise a blank line
    // follows and only the fields that are filled in are written.
    if (name.empty() && email.empty()) return out;
    out += "\r\n";
    if (!name.empty()) out += "Name:\t\t" + name + "\r\n";
    if (!email.empty()) out += "E-mail:\t\t" + email + "\r\n";
    return out;
}

std::string FormatStatusSection(const std::string& version, std::optional<bool> hiddenMode,
                                const std::optional<std::string>& statusText)
{
    std::string out = "\r\n===== [Start of Quorbit status] =====\r\n";
    out += "Version: " + version + "\r\n";
    // An empty optional means the mode could not be told, and is kept apart from FALSE.
    out += !hiddenMode ? "Hidden Mode: Unknown\r\n" : *hiddenMode ? "Hidden Mode: TRUE\r\n" : "Hidden Mode: FALSE\r\n";
    if (statusText) out += *statusText + "\r\n";
    out += "\r\n===== [End of Quorbit status] =====\r\n";
    return out;
}

std::string FormatSystemInfoSection(const std::string& systemLines, std::time_t now)
{
    std::tm local{};
    // Stays empty when the time cannot be converted, so the sentence is still written, just
    // without a date.
    char stamp[64] = "";
    // The date as the crash log writes it: month/day/year with four digits.
    if (localtime_r(&now, &local))
        std::snprintf(stamp, sizeof stamp, "%d/%d/%d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                      local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return "\r\n\r\n===== [Start of System Info] =====\r\n" + std::string("Debug report generated at ") + stamp + ".\r\n" +
           systemLines + "\r\n===== [End of System Info] =====\r\n";
}

std::string FormatHardwareInfoSection(bool connected, const std::string& hardwareText)
{
    std::string out = "\r\n===== [Start of Hardware Info] =====\r\n";
    // Without a connection the section keeps its start and end lines and is merely empty.
    if (connected) out += hardwareText;
    out += "\r\n===== [End of Hardware Info] =====\r\n";
    return out;
}

std::string FormatLinkStatusSection(const std::uint8_t* payload, std::size_t length, unsigned linkWidth)
{
    std::vector<std::string> lines;
    // The link status dialog's reader: each block where the count puts it,
    // holding only the bytes present; a row needs its register on both sides.
    const std::optional<linkstatus::Reply> reply = linkstatus::ReadReply(payload, length);
    // The sum of both sides decides whether any table is printed, the shorter side how many rows
    // it gets. With data on one side only, the general heading and its bottom line appear without
    // rows.
    const std::size_t held = reply ? reply->upstream.size() + reply->downstream.size() : 0;
    const std::size_t rows = reply ? std::min(reply->upstream.size(), reply->downstream.size()) : 0;
    // A width of 0 shows all eight lanes, and wider links are limited to the eight places Bits
    // has.
    const unsigned lanes = linkWidth == 0 ? 8 : linkWidth > 8 ? 8 : linkWidth;

    if (held >= 4) {
        std::vector<std::string> debugRows;
        lines.emplace_back("General registers:\r\n");
        AddFrame(lines, kGeneralFrame);
        Table open = Table::General;
        bool tableOpen = true;
        // Draws the bottom line of the current table once. Further calls do nothing until a new
        // table is opened, so the loop may call it both after a block's last row and before the
        // next heading.
        auto close = [&] {
            if (!tableOpen) return;
            switch (open) {
            case Table::General: lines.emplace_back(kGeneralFrame[4]); break;
            case Table::Training: lines.emplace_back(kTrainingFrame[5]); break;
            case Table::Control: lines.emplace_back(kControlFrame[5]); break;
            default: lines.emplace_back(kTwoFrame[4]); break;
            }
            tableOpen = false;
        };
        // Only registers that lie wholly within both sides are visited, which the dereferences of
        // Register below depend on. With 10 bytes per side, offsets 0 and 4 are printed and 8 is
        // not.
        for (unsigned offset = 0; offset <= 948 && offset + 4 <= rows; offset += 4) {
            // The last general register is at 100, and the one at 104 is a reserved row that goes
            // elsewhere, so the table ends here.
            if (offset == 104) close();
            if (offset == 120) {
                close();
                lines.insert(lines.end(), {"", "", "Training result registers:\r\n"});
                AddFrame(lines, kTrainingFrame);
                open = Table::Training;
                tableOpen = true;
            } else if (offset == 280) {
                close();
                lines.emplace_back("");
                AddFrame(lines, kControlFrame);
                open = Table::Control;
                tableOpen = true;
            } else if (offset == 760 || offset == 920) {
                close();
                lines.insert(lines.end(), {"", "", offset == 760 ? "TS1 counter registers:\r\n" : "TS2 counter registers:"});
                AddFrame(lines, kTwoFrame);
                open = offset == 760 ? Table::Ts1 : Table::Ts2;
                tableOpen = true;
            }
            const Row row = RowFor(offset);
            const std::string text = Format("| 1?40.%.4X |  %-5s| %-28s|", offset, row.access, row.description.c_str()) +
                                     Values(row.form, *linkstatus::Reply::Register(reply->downstream, offset),
                                            *linkstatus::Reply::Register(reply->upstream, offset), lanes);
            // Reserved registers lie between the others, for instance 12 between 8 and 16. Their
            // rows are held back so that they do not break up the open table, and are printed
            // together at the end.
            if (row.table == Table::Debug) debugRows.push_back(text);
            else lines.push_back(text);
            // These are the lane 7 registers of the four lane blocks, for example 148 = 120 + 7 *
            // 4.
            if (offset == 148 || offset == 308 || offset == 788 || offset == 948) close();
        }
        // Finishes a table that the data left in the middle, such as when the reply ends at offset
        // 64.
        close();
        if (!debugRows.empty()) {
            lines.insert(lines.end(), {"", "", "Debug and Reserved registers:\r\n"});
            AddFrame(lines, kTwoFrame);
            lines.insert(lines.end(), debugRows.begin(), debugRows.end());
            lines.emplace_back(kTwoFrame[4]);
        }
    }
    // The section is framed even when there are no lines, so an unreadable or too short reply
    // leaves an empty section in the report.
    std::string out = "\r\n\r\n===== [Start of Link Status] =====\r\n\r\n";
    out += "\r\n";
    for (const std::string& line : lines) out += line + "\r\n";
    out += "\r\n\r\n===== [End of Link Status] =====\r\n";
    return out;
}

// Leaves out a part that is zero: 125 gives "2 min. 5 sec." and 45 gives "45 sec.", while 120
// gives "2 min. " with its trailing blank. Zero or a negative number gives an empty text.
std::string FormatTimeLeft(int seconds)
{
    if (seconds <= 0) return {};
    std::string text = "Estimated time left: ";
    if (seconds / 60 != 0) text += std::to_string(seconds / 60) + " min. ";
    if (seconds % 60 != 0) text += std::to_string(seconds % 60) + " sec.";
    return text;
}

} // namespace app
