// The link status reply reader, the register report (its tables written
// out from the register map; with every register shown also golden texts),
// change marks and the link view.
#include "comm/LinkStatusReport.h"
#include "support/LinkStatusFrames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using linkstatus::Options;

// Builds a reply as a four-byte count followed by two equal blocks, upstream first. The count n
// and the number of bytes are separate so that a test can make them disagree; the blocks split the
// bytes really given, not n. memcpy stores host byte order, which matches the low-byte-first
// replies only on a little-endian machine.
std::vector<std::uint8_t> Payload(std::uint32_t n, std::size_t bytes,
                                  std::uint32_t (*value)(bool upstream, std::uint32_t offset)) {
    std::vector<std::uint8_t> p(4 + bytes, 0);
    std::memcpy(p.data(), &n, 4);
    const std::size_t half = bytes / 2;
    // Only whole registers are filled and a tail stays zero: with 2047 bytes each half is 1023,
    // the last register written starts at 1016, and the bytes after it keep the initial 0.
    for (int side = 0; side < 2; ++side)
        for (std::uint32_t o = 0; o + 4 <= half; o += 4) {
            const std::uint32_t v = value(side == 0, o);
            std::memcpy(p.data() + 4 + side * half + o, &v, 4);
        }
    return p;
}

// Makes a register's value name its own side and offset, so a cell taken from the wrong block or
// row shows up as a different text. Downstream 0x118 gives 0x5A000000 | 0x11800 | 0x46 =
// 0x5A011846. The two fixed registers carry small bit masks instead, because lane bits are read
// from them.
std::uint32_t Fixture(bool upstream, std::uint32_t o) {
    if (o == 0x038) return 0x0F;
    if (o == 0x05C) return upstream ? 0x0B : 0x1B;
    return (upstream ? 0xA5000000u : 0x5A000000u) | (o << 8) | ((o / 4) & 0xFF);
}

// Every line gets CR LF, the last one too, so a golden file must also end in CR LF.
std::string Join(const std::vector<linkstatus::Line>& lines) {
    std::string s;
    for (const auto& l : lines) s += l.text + "\r\n";
    return s;
}

void ExpectGolden(const std::string& name, const std::string& text) {
    // The path starts at the source directory set by the build, so the test does not depend on the
    // working directory. Binary mode keeps the CR LF pairs intact on Windows; a file that cannot
    // be opened reads as empty text and fails the comparison.
    const std::string path = std::string(QB_TEST_SOURCE_DIR) + "/tests/comm/golden/" + name;
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(text, s.str()) << name;
}

// With every register shown (the debug and reserved rows, the struck-out
// lane rows) the texts stay as committed, a guard against changes; the
// tests below write the same tables out from the register map.
TEST(LinkStatusReport, GoldenTextsOfA2048ByteReplyWithAllRegisters) {
    const auto p = Payload(2048, 2048, Fixture);
    const auto reply = linkstatus::ReadReply(p.data(), p.size());
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->upstream.size(), 1024u);
    struct Case { int lanes; const char* golden; };
    for (const Case& c : {Case{4, "linkstatus_x4_all.txt"}, Case{2, "linkstatus_x2_all.txt"}})
        ExpectGolden(c.golden, Join(linkstatus::BuildReport(*reply, c.lanes, Options::Dialog(true))));
}

// The whole report without the debug rows, written out from the register
// map: the general table, the training results (value and its four bytes),
// the link control table (value, value >> 8, low byte), the TS1 and TS2
// counters; each lane table closes after the last lane of the link.
TEST(LinkStatusReport, TheLaneTablesFollowTheRegisterMap) {
    // Count and size agree here, so both blocks are complete and no row can be missing for lack of
    // data.
    const auto p = Payload(2048, 2048, Fixture);
    const auto reply = *linkstatus::ReadReply(p.data(), p.size());
    const auto head = [](std::uint32_t offset, const char* name) {
        char text[80];
        std::snprintf(text, sizeof text, "| 1?40.%.4X |  R    | %-28s|", offset, name);
        return std::string(text);
    };
    using namespace qbtest::linkframes;
    // Describes one lane table; lane n is read at first + 4 * n, so lane 3 of the link control
    // table is at 0x118 + 12 = 0x124.
    struct Table {
        const char* title;   // null: one empty line before it, no title
        const Frame& frame;
        std::uint32_t first;
        const char* row;     // the description, %d the lane
        char style;          // T training, L link control, C counter
    };
    // The order is the order in the report, since the expected lines are compared by position. The
    // first two tables share their row description, so only the offsets and the cells tell them
    // apart.
    const Table tables[] = {
        {"Training result registers:", kTraining, 0x078, "Training result lane %d", 'T'},
        {nullptr, kLinkControl, 0x118, "Training result lane %d", 'L'},
        {"TS1 counter registers:", kTwoValues, 0x2F8, "TS1 counter lane %d", 'C'},
        {"TS2 counter registers:", kTwoValues, 0x398, "TS2 counter lane %d", 'C'},
    };
    // Formats both sides of a row, downstream first although upstream comes first in the reply.
    // For 'T', 0x5A00781E splits into 5A, 00, 78 and 1E; for 'L', 0x5A011846 gives 0x5A0118 and
    // 0x46.
    const auto cells = [](char style, std::uint32_t down, std::uint32_t up) {
        char text[160];
        if (style == 'T')
            std::snprintf(text, sizeof text, " 0x%.8X | 0x%.2X | 0x%.2X  | 0x%.2X | 0x%.2X | 0x%.8X | 0x%.2X | 0x%.2X  | 0x%.2X | 0x%.2X |",
                          down, down >> 24, (down >> 16) & 0xFF, (down >> 8) & 0xFF, down & 0xFF,
                          up, up >> 24, (up >> 16) & 0xFF, (up >> 8) & 0xFF, up & 0xFF);
        else if (style == 'L')
            std::snprintf(text, sizeof text, " 0x%.8X | 0x%.6X |  0x%.2X   | 0x%.8X | 0x%.6X |  0x%.2X   |", down, down >> 8,
                          down & 0xFF, up, up >> 8, up & 0xFF);
        else
            std::snprintf(text, sizeof text, " 0x%.8X | 0x%.8X |", down, up);
        return std::string(text);
    };
    // The lane count is an argument of BuildReport and is not taken from the reply: the fixture
    // has four active lanes, yet eight lanes must give eight rows.
    for (int lanes : {1, 2, 4, 8}) {
        const auto report = linkstatus::BuildReport(reply, lanes, Options::Dialog(false));
        // After the general table (checked above): its 18 rows under 9 lines, and its bottom line.
        constexpr std::size_t kGeneralLines = 9 + 18 + 1;
        ASSERT_GE(report.size(), kGeneralLines) << lanes;
        std::vector<std::string> expected;
        for (const Table& t : tables) {
            // An untitled table follows after one empty line; a titled one gets a second empty
            // line and then its title.
            expected.push_back("");
            if (t.title) {
                expected.push_back("");
                expected.push_back(t.title);
            }
            const std::vector<std::string> open = Opening(t.frame);
            expected.insert(expected.end(), open.begin(), open.end());
            for (int lane = 0; lane < lanes; ++lane) {
                const std::uint32_t offset = t.first + 4u * static_cast<std::uint32_t>(lane);
                char name[32];
                std::snprintf(name, sizeof name, t.row, lane);
                expected.push_back(head(offset, name) + cells(t.style, Fixture(false, offset), Fixture(true, offset)));
            }
            expected.push_back(t.frame.Bottom());
        }
        // The exact size rules out extra rows after the last table, and as a fatal check it keeps
        // the index in the loop below within the report.
        ASSERT_EQ(report.size(), kGeneralLines + expected.size()) << lanes << " lanes";
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(report[kGeneralLines + i].text, expected[i]) << lanes << " lanes, line " << kGeneralLines + i;
    }
}

// The general table written out from the register map: offset, row text,
// access and whether the row has binary lane cells; each row
// "| 1?40.%.4X |  %-5s| %-28s|" and " 0x%.8X | binary |" per block
// (downstream first), the binary "xxxxxxxx" with lane n at position 7 - n.
TEST(LinkStatusReport, TheGeneralTableFollowsTheRegisterMap) {
    const auto p = Payload(2048, 2048, Fixture);
    const auto reply = *linkstatus::ReadReply(p.data(), p.size());
    for (int lanes : {1, 2, 4, 8}) {
        // Positions past the lane count keep their x whatever the value holds: 0x0F with two lanes
        // gives "xxxxxx11".
        const auto binary = [lanes](std::uint32_t v) {
            std::string b = "xxxxxxxx";
            for (int lane = 0; lane < lanes; ++lane) b[std::size_t(7 - lane)] = (v >> lane) & 1 ? '1' : '0';
            return b;
        };
        // Rows without lane bits keep eight blanks so the columns stay aligned. The string
        // returned by binary lives until the snprintf call is done, so its c_str() is valid there.
        const auto cells = [&](std::uint32_t v, bool withBinary) {
            char text[40];
            std::snprintf(text, sizeof text, " 0x%.8X | %s |", v, withBinary ? binary(v).c_str() : "        ");
            return std::string(text);
        };
        const std::string bottom = "|___________|_______|_____________________________|____________|__________|____________|__________|";
        std::vector<std::string> expected = {
            "", "", "General registers:",
            "___________________________________________________________________________________________________",
            "|           |       |                             |        Downstream     |         Upstream      |",
            "|           |       |                             |_______________________|_______________________|",
            "|  Address  |  R/W  |  Description                |   Value    |  Binary  |   Value    |  Binary  |",
            bottom,
            "|           |       |                             |            |          |            |          |",
        };
        for (const qbtest::linkframes::GeneralRow& r : qbtest::linkframes::kGeneralRows) {
            if (r.offset == qbtest::linkframes::kLoopbackOffset) continue;   // only with every register shown
            char head[80];
            std::snprintf(head, sizeof head, "| 1?40.%.4X |  %-5s| %-28s|", r.offset, r.access, r.name);
            expected.push_back(head + cells(Fixture(false, r.offset), r.withBits) + cells(Fixture(true, r.offset), r.withBits));
        }
        expected.push_back(bottom);
        const auto report = linkstatus::BuildReport(reply, lanes, Options::Dialog(false));
        // The lane tables follow the general one, so the report may be longer; only its beginning
        // is compared here, and the check keeps the index in range.
        ASSERT_GE(report.size(), expected.size()) << lanes;
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(report[i].text, expected[i]) << lanes << " lanes, line " << i;
        EXPECT_TRUE(report[2].bold);
    }
}

// Checks the two ways of treating lanes beyond the link width: without all registers their rows
// are left out, with all registers they stay and are marked as struck out.
TEST(LinkStatusReport, LaneRowsCloseAtTheLaneCountOrAreStruckOut) {
    const auto p = Payload(2048, 2048, Fixture);
    const auto reply = *linkstatus::ReadReply(p.data(), p.size());
    const auto plain = linkstatus::BuildReport(reply, 2, Options::Dialog(false));
    const std::string text = Join(plain);
    EXPECT_NE(text.find("Training result lane 1 "), std::string::npos);
    EXPECT_EQ(text.find("Training result lane 2 "), std::string::npos);
    EXPECT_EQ(text.find("| Reserved                    |"), std::string::npos);
    EXPECT_EQ(text.find("Loopback"), std::string::npos);
    for (const auto& l : plain) EXPECT_FALSE(l.strikeAddress);
    const auto all = linkstatus::BuildReport(reply, 2, Options::Dialog(true));
    // The loop proves that no row of a lane in use is struck, and the total after it proves that
    // the unused ones are; neither check is enough alone.
    int struck = 0;
    for (const auto& l : all)
        if (l.strikeAddress) {
            ++struck;
            EXPECT_EQ(l.text.find("lane 0 "), std::string::npos) << l.text;
            EXPECT_EQ(l.text.find("lane 1 "), std::string::npos) << l.text;
        }
    EXPECT_EQ(struck, 6 * 6);   // lanes 2-7 of training, link control, TS1, TS2 and both debug states
    const std::string allText = Join(all);
    EXPECT_NE(allText.find("| 1?40.0028 |  R/W  | Loopback for lanes 0-7      |"), std::string::npos);
    EXPECT_NE(allText.find("Debug and Reserved registers:"), std::string::npos);
    // Lane 0 reads right-most.
    EXPECT_EQ(linkstatus::LaneBits(0xF, 4), "xxxx1111");
    // 0x5 has bits 0 and 2 set, so lanes 0 and 2 read 1 counted from the right.
    EXPECT_EQ(linkstatus::LaneBits(0x5, 4), "xxxx0101");
    // No lanes leaves every cell x, and a count above eight still gives eight cells, with lane 7
    // left-most.
    EXPECT_EQ(linkstatus::LaneBits(0x1, 0), "xxxxxxxx");
    EXPECT_EQ(linkstatus::LaneBits(0x80, 16), "10000000");
    EXPECT_NE(allText.find("| 1?40.0038 |  R    | Active lanes                | 0x0000000F | xxxxxx11 |"), std::string::npos);
}

TEST(LinkStatusReport, CountBoundedByThePayload) {
    // Each block keeps its place (upstream at 4, downstream at 4 + n/2) and
    // holds the bytes of it that are present.
    struct Case { std::uint32_t n; std::size_t bytes; std::size_t up, down; };
    // Each block is at most n / 2 bytes, rounded down, and upstream is served first. With n = 2048
    // and 1030 bytes, upstream takes 1024 and downstream the remaining 6; with n = 0xFFFFFFFF the
    // upstream block takes all 64 and downstream is empty; n = 3 leaves one byte each.
    const Case cases[] = {{100, 2048, 50, 50},       {2048, 100, 100, 0}, {2048, 1030, 1024, 6},
                          {2048, 2047, 1024, 1023},  {0xFFFFFFFF, 64, 64, 0}, {3, 64, 1, 1},
                          {0, 64, 0, 0},             {2048, 0, 0, 0}};
    for (const Case& c : cases) {
        const auto p = Payload(c.n, c.bytes, Fixture);
        const auto reply = linkstatus::ReadReply(p.data(), p.size());
        ASSERT_TRUE(reply) << c.n << " " << c.bytes;
        EXPECT_EQ(reply->upstream.size(), c.up) << c.n << " " << c.bytes;
        EXPECT_EQ(reply->downstream.size(), c.down) << c.n << " " << c.bytes;
    }
    const auto small = Payload(100, 2048, Fixture);
    const auto reply = *linkstatus::ReadReply(small.data(), small.size());
    const std::string text = Join(linkstatus::BuildReport(reply, 4, Options::Dialog(true)));
    EXPECT_NE(text.find("| 1?40.002C |"), std::string::npos);   // 48 + 4 <= 50
    // Offset 0x30 is 48, so this register would end at 52, past the 50 bytes of each block, and
    // gets no row.
    EXPECT_EQ(text.find("| 1?40.0030 |"), std::string::npos);
    const std::uint8_t three[3] = {1, 2, 3};
    // Three bytes cannot hold the count, and a null pointer is refused even when a size is given.
    EXPECT_FALSE(linkstatus::ReadReply(three, 3));
    EXPECT_FALSE(linkstatus::ReadReply(nullptr, 8));
    // A count of zero is still a readable reply, but its report has no lines at all, not even
    // titles or table frames.
    EXPECT_TRUE(linkstatus::BuildReport(*linkstatus::ReadReply(Payload(0, 0, Fixture).data(), 4), 4, Options{}).empty());
}

// A reply cut short after two downstream registers, written byte by byte:
// count 2048, 1024 upstream bytes (11h repeated), then 22 33 44 55 and
// 66 77 88 99 at 4 + 1024. The rows show those two downstream registers
// against upstream 11111111h, and nothing more.
TEST(LinkStatusReport, ACountPastTheReplyKeepsTheDownstreamBlockInItsPlace) {
    // Written by hand because Payload would split these 1032 bytes into halves of 516, while the
    // count places the downstream block at 4 + 1024.
    std::vector<std::uint8_t> p = {0x00, 0x08, 0x00, 0x00};
    p.insert(p.end(), 1024, 0x11);
    for (std::uint8_t b : {0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99}) p.push_back(b);
    const auto reply = linkstatus::ReadReply(p.data(), p.size());
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->upstream.size(), 1024u);
    ASSERT_EQ(reply->downstream.size(), 8u);
    // Registers are read low byte first, so 22 33 44 55 becomes 0x55443322.
    EXPECT_EQ(linkstatus::Reply::Register(reply->downstream, 0), 0x55443322u);
    EXPECT_EQ(linkstatus::Reply::Register(reply->downstream, 4), 0x99887766u);
    EXPECT_EQ(linkstatus::Reply::Register(reply->upstream, 0x3FC), 0x11111111u);
    const std::string text = Join(linkstatus::BuildReport(*reply, 4, Options::Dialog(true)));
    EXPECT_NE(text.find("| 1?40.0000 |"), std::string::npos) << text;
    EXPECT_NE(text.find("0x55443322"), std::string::npos) << text;
    EXPECT_NE(text.find("0x99887766"), std::string::npos) << text;
    EXPECT_NE(text.find("0x11111111"), std::string::npos) << text;
    // Upstream does hold a register at offset 8, but downstream ends there; a row needs the
    // register in both blocks.
    EXPECT_EQ(text.find("| 1?40.0008 |"), std::string::npos) << text;
}

TEST(LinkStatusReport, ASecondReplyMarksOnlyTheChangedRow) {
    const auto first = Payload(2048, 2048, Fixture);
    auto second = first;
    const std::uint32_t synced = 0xFFFF;
    // Skips the count and the 1024 upstream bytes to reach the downstream block. The fixture value
    // there is 0x5A006018, so the new one surely differs.
    std::memcpy(second.data() + 4 + 1024 + 0x060, &synced, 4);   // downstream "Lane synced"
    const auto a = linkstatus::BuildReport(*linkstatus::ReadReply(first.data(), first.size()), 4, Options::Dialog(true));
    const auto b = linkstatus::BuildReport(*linkstatus::ReadReply(second.data(), second.size()), 4, Options::Dialog(true));
    const auto changed = linkstatus::ChangedLines(a, b);
    // The flags run parallel to the lines of the newer report, so the loop below can use one index
    // for both.
    ASSERT_EQ(changed.size(), b.size());
    int count = 0;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (changed[i]) {
            ++count;
            EXPECT_NE(b[i].text.find("Lane synced"), std::string::npos);
        }
    EXPECT_EQ(count, 1);
    // With no earlier report to compare against, nothing is marked, so a first reply does not show
    // up as changed throughout.
    EXPECT_EQ(linkstatus::ChangedLines({}, b), std::vector<bool>(b.size(), false));
}

// These are globals because Payload takes a plain function pointer, which a lambda with captures
// cannot become.
std::uint32_t g_up[3], g_down[3];   // active lanes, polarity, status for the view table
// Registers other than these three read as 0, so the decoded view can depend only on the values in
// the table.
std::uint32_t ViewValue(bool upstream, std::uint32_t o) {
    const std::uint32_t* v = upstream ? g_up : g_down;
    return o == 0x038 ? v[0] : o == 0x050 ? v[1] : o == 0x05C ? v[2] : 0;
}

TEST(LinkStatusReport, LinkViewTable) {
    using linkstatus::Order;
    using linkstatus::Scrambling;
    // The three numbers of each side follow the order of g_up and g_down. The width is the
    // expected decoded result, not an input.
    struct Case {
        std::uint32_t up[3], down[3];
        int width;
        Order upOrder, downOrder, upPolarity;
        Scrambling scrambling;
        int visibleUp;
    };
    // Status bit 4 goes with reversed order here: upstream 0x19 is reversed, 0x09 normal. Clearing
    // bit 2 on both sides, 0x0F/0x1F to 0x0B/0x1B, turns Rev10 into Rev10a, and upstream 0x09
    // beside downstream 0x0F still needs training. Status 0 keeps the width but shows no lane.
    // Lane masks that differ between the sides, or three lanes (0x07), give width 0 and Unknown
    // throughout.
    const Case cases[] = {
        {{0x0F, 0x05, 0x0F}, {0x0F, 0x00, 0x1F}, 4, Order::Normal, Order::Reversed, Order::Normal, Scrambling::Rev10, 4},
        {{0x0F, 0, 0x0B}, {0x0F, 0, 0x1B}, 4, Order::Normal, Order::Reversed, Order::Normal, Scrambling::Rev10a, 4},
        {{0xFF, 0, 0x09}, {0xFF, 0, 0x0F}, 8, Order::Normal, Order::Normal, Order::Normal, Scrambling::NeedsTraining, 8},
        {{0x03, 0, 0x00}, {0x03, 0, 0x00}, 2, Order::NeedsTraining, Order::NeedsTraining, Order::NeedsTraining,
         Scrambling::NeedsTraining, 0},
        {{0x0F, 0, 0x0F}, {0x03, 0, 0x0F}, 0, Order::Unknown, Order::Unknown, Order::Unknown, Scrambling::Unknown, 0},
        {{0x07, 0, 0x0F}, {0x07, 0, 0x0F}, 0, Order::Unknown, Order::Unknown, Order::Unknown, Scrambling::Unknown, 0},
        {{0x01, 0, 0x19}, {0x01, 0, 0x09}, 1, Order::Reversed, Order::Normal, Order::Normal, Scrambling::NeedsTraining, 1},
    };
    for (const Case& c : cases) {
        // The globals must be set before Payload runs, since it calls ViewValue while filling the
        // reply.
        std::memcpy(g_up, c.up, sizeof g_up);
        std::memcpy(g_down, c.down, sizeof g_down);
        const auto p = Payload(2048, 2048, ViewValue);
        const linkstatus::View v = linkstatus::DecodeView(*linkstatus::ReadReply(p.data(), p.size()));
        // The row number for failure messages is a pointer difference, which works only because
        // the loop takes c by reference.
        const int row = static_cast<int>(&c - cases);
        EXPECT_EQ(v.width, c.width) << row;
        EXPECT_EQ(v.upstreamOrder, c.upOrder) << row;
        EXPECT_EQ(v.downstreamOrder, c.downOrder) << row;
        EXPECT_EQ(v.upstreamPolarityText, c.upPolarity) << row;
        EXPECT_EQ(v.scrambling, c.scrambling) << row;
        int visible = 0;
        for (bool b : v.upstreamLaneVisible) visible += b;
        EXPECT_EQ(visible, c.visibleUp) << row;
        // The raw polarity mask is checked in every row, also where the width is 0 and the
        // polarity text is Unknown.
        EXPECT_EQ(v.upstreamPolarity, c.up[1] & 0xFF) << row;
    }
    EXPECT_STREQ(linkstatus::OrderText(Order::NeedsTraining), "Requiers training to detect");
    EXPECT_STREQ(linkstatus::ScramblingText(Scrambling::Rev10a), "Spec Rev 1.0a Compatibility Mode");
}

} // namespace
