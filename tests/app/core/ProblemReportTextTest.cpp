// The problem report file texts: the description forms, the status and
// hardware sections and the link status tables (written out from their
// row table).
#include "app/ProblemReportText.h"
#include "app/CrashHandler.h"
#include "support/LinkStatusFrames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <utility>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

TEST(ProblemReportText, DescriptionFileForms)
{
    struct Case {
        const char *name, *email, *expected;
    };
    const Case cases[] = {
        {"Ann", "ann@x.example", "It hung.\r\n\r\nName:\t\tAnn\r\nE-mail:\t\tann@x.example\r\n"},
        {"Ann", "", "It hung.\r\n\r\nName:\t\tAnn\r\n"},
        {"", "ann@x.example", "It hung.\r\n\r\nE-mail:\t\tann@x.example\r\n"},
        {"", "", "It hung.\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::FormatDescriptionFile("It hung.", c.name, c.email), c.expected) << c.expected;
}

TEST(ProblemReportText, StatusAndHardwareSections)
{
    EXPECT_EQ(app::FormatStatusSection("5.40.000", true, std::string("Connected (x)")),
              "\r\n===== [Start of Quorbit status] =====\r\nVersion: 5.40.000\r\nHidden Mode: TRUE\r\nConnected (x)\r\n"
              "\r\n===== [End of Quorbit status] =====\r\n");
    EXPECT_EQ(app::FormatStatusSection("5.40.000", std::nullopt, std::nullopt),
              "\r\n===== [Start of Quorbit status] =====\r\nVersion: 5.40.000\r\nHidden Mode: Unknown\r\n"
              "\r\n===== [End of Quorbit status] =====\r\n");
    EXPECT_NE(app::FormatStatusSection("5.40.000", false, std::nullopt).find("Hidden Mode: FALSE\r\n"), std::string::npos);
    // Not connected: only the two frame lines.
    EXPECT_EQ(app::FormatHardwareInfoSection(false, "Board: PCIe\r\n"),
              "\r\n===== [Start of Hardware Info] =====\r\n\r\n===== [End of Hardware Info] =====\r\n");
    EXPECT_EQ(app::FormatHardwareInfoSection(true, "Board: PCIe\r\n"),
              "\r\n===== [Start of Hardware Info] =====\r\nBoard: PCIe\r\n\r\n===== [End of Hardware Info] =====\r\n");
}

std::vector<std::uint8_t> LinkReply(std::uint32_t n, std::size_t present)
{
    std::vector<std::uint8_t> p(4 + present);
    for (int i = 0; i < 4; ++i) p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
    // register values: upstream 0x0100_0000 + offset, downstream 0xA5A5_0000 + offset (low byte 0x0F at 0)
    const std::size_t half = present / 2;
    for (std::size_t off = 0; off + 4 <= half; off += 4) {
        const std::uint32_t up = 0x01000000u + static_cast<std::uint32_t>(off) * 0x10101u + 5;
        const std::uint32_t down = 0xA5A50000u + static_cast<std::uint32_t>(off) + 0x0F;
        for (int i = 0; i < 4; ++i) {
            p[4 + off + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(up >> (8 * i));
            p[4 + half + off + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(down >> (8 * i));
        }
    }
    return p;
}

// The link status section of a whole 2048-byte reply, written out from the
// section's row table and frames: the general rows, the training results,
// the link control table, the TS1 and TS2 counters, then every reserved and
// debug row under its own title. Each list line is followed by CR LF; the
// titles carry their own CR LF, but for the TS2 title.
std::string ExpectedLinkStatus(const std::vector<std::uint8_t>& reply, unsigned lanes)
{
    const auto value = [&reply](bool upstream, std::uint32_t offset) {
        const std::size_t at = 4 + (upstream ? 0 : 1024) + offset;
        return static_cast<std::uint32_t>(reply[at] | reply[at + 1] << 8 | reply[at + 2] << 16) |
               static_cast<std::uint32_t>(reply[at + 3]) << 24;
    };
    const auto bits = [lanes](std::uint32_t v) {
        std::string b = "xxxxxxxx";
        for (unsigned lane = 0; lane < lanes; ++lane) b[7 - lane] = (v >> lane) & 1 ? '1' : '0';
        return b;
    };
    const auto head = [](std::uint32_t offset, const char* access, const std::string& name) {
        char text[96];
        std::snprintf(text, sizeof text, "| 1?40.%.4X |  %-5s| %-28s|", offset, access, name.c_str());
        return std::string(text);
    };
    const auto format = [](const char* f, auto... v) {
        char text[200];
        std::snprintf(text, sizeof text, f, v...);
        return std::string(text);
    };
    using namespace qbtest::linkframes;
    std::vector<std::string> lines = {"General registers:\r\n"};
    const std::vector<std::string> opening = Opening(kGeneral);
    lines.insert(lines.end(), opening.begin(), opening.end());
    for (const GeneralRow& r : kGeneralRows) {
        const std::uint32_t d = value(false, r.offset), u = value(true, r.offset);
        lines.push_back(head(r.offset, r.access, r.name) +
                        (r.withBits ? format(" 0x%.8X | %s | 0x%.8X | %s |", d, bits(d).c_str(), u, bits(u).c_str())
                                    : format(" 0x%.8X |          | 0x%.8X |          |", d, u)));
    }
    lines.push_back(kGeneral.Bottom());
    const auto lanesOf = [&](const char* title, bool twoBlank, const Frame& frame, std::uint32_t first, const char* name,
                             auto cells) {
        lines.push_back("");
        if (twoBlank) lines.push_back("");
        if (title) lines.push_back(title);
        const std::vector<std::string> open = Opening(frame);
        lines.insert(lines.end(), open.begin(), open.end());
        for (std::uint32_t lane = 0; lane < 8; ++lane) {
            const std::uint32_t offset = first + 4 * lane;
            lines.push_back(head(offset, "R  ", format(name, lane)) + cells(value(false, offset), value(true, offset)));
        }
        lines.push_back(frame.Bottom());
    };
    lanesOf("Training result registers:\r\n", true, kTraining, 120, "Training result lane %u", [&](std::uint32_t d, std::uint32_t u) {
        return format(" 0x%.8X | 0x%.2X | 0x%.2X  | 0x%.2X | 0x%.2X | 0x%.8X | 0x%.2X | 0x%.2X  | 0x%.2X | 0x%.2X |", d, d >> 24,
                      (d >> 16) & 0xFF, (d >> 8) & 0xFF, d & 0xFF, u, u >> 24, (u >> 16) & 0xFF, (u >> 8) & 0xFF, u & 0xFF);
    });
    lanesOf(nullptr, false, kLinkControl, 280, "Training result lane %u", [&](std::uint32_t d, std::uint32_t u) {
        return format(" 0x%.8X | 0x%.6X |  0x%.2X   | 0x%.8X | 0x%.6X |  0x%.2X   |", d, d >> 8, d & 0xFF, u, u >> 8, u & 0xFF);
    });
    const auto twoValues = [&](std::uint32_t d, std::uint32_t u) { return format(" 0x%.8X | 0x%.8X |", d, u); };
    lanesOf("TS1 counter registers:\r\n", true, kTwoValues, 760, "TS1 counter lane %d", twoValues);
    // The TS2 title has no line end of its own: its frame follows on the next line.
    lanesOf("TS2 counter registers:", true, kTwoValues, 920, "TS2 counter lane %d", twoValues);
    // Every other offset is a reserved or debug row.
    lines.push_back("");
    lines.push_back("");
    lines.push_back("Debug and Reserved registers:\r\n");
    const std::vector<std::string> debug = Opening(kTwoValues);
    lines.insert(lines.end(), debug.begin(), debug.end());
    for (std::uint32_t offset = 0; offset <= 948; offset += 4) {
        const bool shown = std::any_of(kGeneralRows.begin(), kGeneralRows.end(), [offset](const GeneralRow& r) { return r.offset == offset; }) ||
                           (offset >= 120 && offset <= 148) || (offset >= 280 && offset <= 308) ||
                           (offset >= 760 && offset <= 788) || (offset >= 920 && offset <= 948);
        if (shown) continue;
        std::string name = "Reserved";
        const char* access = "   ";
        if (offset >= 440 && offset <= 468) name = format("Debug, current_state lane %u", (offset - 440) / 4);
        else if (offset >= 600 && offset <= 628) name = format("Debug, extract_state lane %u", (offset - 600) / 4);
        else if (offset == 12 || offset == 36 || offset == 64 || offset == 68 || offset == 84 || offset == 88 || offset == 104)
            access = "R  ";
        lines.push_back(head(offset, access, name) + twoValues(value(false, offset), value(true, offset)));
    }
    lines.push_back(kTwoValues.Bottom());
    std::string text = "\r\n\r\n===== [Start of Link Status] =====\r\n\r\n\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    return text + "\r\n\r\n===== [End of Link Status] =====\r\n";
}

// Widths 4 and 16 (at most eight lanes are shown) and 0 (read as eight).
TEST(ProblemReportText, LinkStatusSectionFollowsItsRowTable)
{
    const std::vector<std::uint8_t> full = LinkReply(2048, 2048);
    const std::string four = app::FormatLinkStatusSection(full.data(), full.size(), 4);
    EXPECT_EQ(four, ExpectedLinkStatus(full, 4));
    EXPECT_NE(four.find("| 1?40.0000 |  R/W  | Active lane override        | 0xA5A5000F | xxxx1111 | 0x01000005 | xxxx0101 |"),
              std::string::npos);
    const std::string sixteen = app::FormatLinkStatusSection(full.data(), full.size(), 16);
    EXPECT_EQ(sixteen, ExpectedLinkStatus(full, 8));
    EXPECT_NE(sixteen.find("| 0xA5A5000F | 00001111 | 0x01000005 | 00000101 |"), std::string::npos);
    EXPECT_EQ(app::FormatLinkStatusSection(full.data(), full.size(), 0), ExpectedLinkStatus(full, 8));
}

TEST(ProblemReportText, LinkStatusEdgeCounts)
{
    const std::string frameOnly = "\r\n\r\n===== [Start of Link Status] =====\r\n\r\n\r\n\r\n\r\n===== [End of Link Status] =====\r\n";
    const std::vector<std::uint8_t> zero = LinkReply(0, 0);
    EXPECT_EQ(app::FormatLinkStatusSection(zero.data(), zero.size(), 4), frameOnly);
    EXPECT_EQ(app::FormatLinkStatusSection(nullptr, 0, 4), frameOnly);
    // A count beyond the payload: the 16 bytes present are all upstream, the
    // downstream block (at 4 + 1024) is absent, so the table has no rows.
    const std::vector<std::uint8_t> cut = LinkReply(2048, 16);
    const std::string text = app::FormatLinkStatusSection(cut.data(), cut.size(), 8);
    EXPECT_NE(text.find("General registers:"), std::string::npos);
    EXPECT_EQ(text.find("| 1?40.0000 |"), std::string::npos) << text;
    EXPECT_EQ(text.find("Debug and Reserved registers:"), std::string::npos);   // no debug rows, no table
}

// Count 2048 and a reply that ends two registers into the downstream block,
// written byte by byte: upstream 1024 bytes of 11h, downstream 22 33 44 55
// and 66 77 88 99 at 4 + 1024. Two rows, downstream value first.
TEST(ProblemReportText, LinkStatusCountPastTheReplyKeepsTheDownstreamBlockInItsPlace)
{
    std::vector<std::uint8_t> p = {0x00, 0x08, 0x00, 0x00};
    p.insert(p.end(), 1024, 0x11);
    for (std::uint8_t b : {0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99}) p.push_back(b);
    const std::string text = app::FormatLinkStatusSection(p.data(), p.size(), 8);
    EXPECT_NE(text.find("| 1?40.0000 |  R/W  | Active lane override        | 0x55443322 | 00100010 | 0x11111111 | 00010001 |"),
              std::string::npos)
        << text;
    const std::size_t row4 = text.find("| 1?40.0004 |");
    ASSERT_NE(row4, std::string::npos) << text;
    EXPECT_NE(text.find("| 0x99887766 |", row4), std::string::npos) << text;
    EXPECT_EQ(text.find("| 1?40.0008 |"), std::string::npos) << text;
}

} // namespace

namespace {

TEST(ProblemReportText, SystemInfoSectionCarriesTheCrashReportLines)
{
    const std::string lines = app::FormatSystemInformationLines();
    EXPECT_NE(lines.find(", run by "), std::string::npos);
    EXPECT_NE(lines.find(" processor(s), type "), std::string::npos);
    EXPECT_TRUE(lines.ends_with(" MBytes user address space free.\r\n")) << lines;
    // The crash log's form of the date: month/day/four-digit year, the time
    // with two digits each (local time).
    const std::pair<std::tm, const char*> cases[] = {
        {std::tm{9, 8, 7, 5, 2, 126, 0, 0, -1, 0, nullptr}, "3/5/2026 07:08:09"},
        {std::tm{59, 59, 23, 31, 11, 99, 0, 0, -1, 0, nullptr}, "12/31/1999 23:59:59"},
    };
    for (auto [local, stamp] : cases) {
        const std::time_t when = std::mktime(&local);
        EXPECT_EQ(app::FormatSystemInfoSection("L\r\n", when),
                  std::string("\r\n\r\n===== [Start of System Info] =====\r\nDebug report generated at ") + stamp +
                      ".\r\nL\r\n\r\n===== [End of System Info] =====\r\n");
    }
}

} // namespace

namespace {

TEST(ProblemReportText, TimeLeftText)
{
    const std::pair<int, const char*> cases[] = {{0, ""}, {-3, ""}, {1, "Estimated time left: 1 sec."},
                                                 {59, "Estimated time left: 59 sec."}, {60, "Estimated time left: 1 min. "},
                                                 {61, "Estimated time left: 1 min. 1 sec."},
                                                 {3725, "Estimated time left: 62 min. 5 sec."}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(app::FormatTimeLeft(seconds), text) << seconds;
}

} // namespace
