// Time stamps, lines, limits and colours of the log bars.
#include "panes/logs/LogFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A fixed moment filled in by hand, so the results depend neither on the clock nor on the time
// zone. An afternoon hour is used to tell the 12-hour formats from the 24-hour ones.
std::tm Thursday()
{
    // 2026-03-05 14:07:09, a Thursday.
    std::tm t{};
    // Years count from 1900 and months from 0, so 126 and 2 are March 2026. The day of the year
    // also counts from 0: 31 + 28 + 5 - 1 is 63.
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    t.tm_wday = 4;
    t.tm_yday = 63;
    return t;
}

TEST(LogFormat, EachOfferedFormatGivesItsPrefix)
{
    // Written out from the option dialog's table, in the C locale.
    const char* expected[] = {
        "",
        "[14:07:09]",
        "[26/03/05 14:07:09]",
        "[Thu March 05 14:07:09 2026]",
        "[02:07:09 PM]",
        "[26/03/05 02:07:09 PM]",
        "[Thu March 05 02:07:09 PM 2026]",
    };
    // Must stop the test on a mismatch, as the loop uses one index for both tables.
    ASSERT_EQ(logs::kTimeFormats.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const std::string stamp = logs::FormatTimeStamp(logs::kTimeFormats[i], Thursday());
        EXPECT_EQ(stamp, expected[i]) << "index " << i;
        // The blank is added even after an empty stamp, so the first format gives " Connected".
        EXPECT_EQ(logs::StampedLine(stamp, "Connected"), std::string(expected[i]) + " Connected");
    }
}

TEST(LogFormat, EmptyFormatLeavesALeadingBlank)
{
    EXPECT_EQ(logs::StampedLine(logs::FormatTimeStamp("", Thursday()), "Connected"), " Connected");
}

TEST(LogFormat, UnknownStoredFormatIsUsedAsStoredAndCutAtTheBound)
{
    EXPECT_EQ(logs::FormatTimeStamp("<%Y-%m>", Thursday()), "<2026-03>");
    // 100 conversions of 28 characters each: far beyond 256 bytes.
    std::string longFormat;
    // 100 times 28 is 2800 characters. strftime returns 0 when its buffer is too small, so a
    // single call would give no stamp; the test wants the beginning kept instead.
    for (int i = 0; i < 100; ++i) longFormat += "[%a %B %d %H:%M:%S %Y]";
    const std::string stamp = logs::FormatTimeStamp(longFormat, Thursday());
    // 255 characters are the bound of 256 less the closing zero.
    ASSERT_EQ(stamp.size(), 255u);
    EXPECT_EQ(stamp.substr(0, 28), "[Thu March 05 14:07:09 2026]");
    // A format of plain text longer than the bound is cut as well.
    EXPECT_EQ(logs::FormatTimeStamp(std::string(5000, 'x'), Thursday()), std::string(255, 'x'));
}

TEST(LogFormat, StoredFormatIndexFallsBackToTheDefault)
{
    EXPECT_EQ(logs::TimeFormatIndex(""), 0);
    EXPECT_EQ(logs::TimeFormatIndex("[%H:%M:%S]"), 1);
    EXPECT_EQ(logs::TimeFormatIndex("[%a %B %d %I:%M:%S %p %Y]"), 6);
    // An unknown text selects entry 1, not the empty format at 0. The comparison is exact, so even
    // a blank at the end makes a text unknown.
    EXPECT_EQ(logs::TimeFormatIndex("%d.%m.%Y"), 1);
    EXPECT_EQ(logs::TimeFormatIndex("[%H:%M:%S] "), 1);   // exact text only
    EXPECT_EQ(logs::TimeFormatAt(3), "[%a %B %d %H:%M:%S %Y]");
    // Seven formats are offered, so 7 is the first index past the end; like -1 it gives the
    // default.
    EXPECT_EQ(logs::TimeFormatAt(7), "[%H:%M:%S]");
    EXPECT_EQ(logs::TimeFormatAt(-1), "[%H:%M:%S]");
}

TEST(LogFormat, StoredEntriesAreBrought_IntoRange)
{
    // The input has 64 bits on purpose: 0xFFFFFFFF cut down to an int first would turn into -1 and
    // be kept as 1 instead of 32000.
    const std::pair<std::int64_t, int> cases[] = {
        {-5, 1}, {0, 1}, {1, 1}, {500, 500}, {32000, 32000}, {32001, 32000}, {0xFFFFFFFFll, 32000},
    };
    for (const auto& [stored, kept] : cases) EXPECT_EQ(logs::ClampLogEntries(stored), kept) << stored;
}

TEST(LogFormat, StatusKindsHaveTheirColours)
{
    EXPECT_EQ(logs::StatusKindColor(1), 0xFF0000u);   // blue as 0x00BBGGRR
    EXPECT_EQ(logs::StatusKindColor(2), 0x0000FFu);   // red
    // Kinds other than 1 and 2, negative ones included, take the normal colour.
    for (int kind : {0, 3, -1, 99}) EXPECT_EQ(logs::StatusKindColor(kind), logs::kNormalColor) << kind;
}

} // namespace
