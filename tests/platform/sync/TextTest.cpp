/*
 * Covers the platform's text helpers, random numbers, tick counter and log. Text results are
 * compared with literal strings, in tables where many inputs go through the same call. The random
 * generator keeps its state per thread, so its test uses a new thread as well as the current one.
 * The log test swaps in a sink that collects lines, and puts the former one back before it checks
 * them.
 */
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string_view>
#include <thread>
#include <vector>

using namespace plat;

TEST(Text, FormatsShortAndLongTexts)
{
    EXPECT_EQ(Format("%d-%s-%04X", 12, "ab", 0x2Fu), "12-ab-002F");
    // The result has 1002 characters, so it has to come out whole even where a small fixed buffer
    // would cut it.
    const std::string longText(1000, 'q');
    EXPECT_EQ(Format("<%s>", longText.c_str()), "<" + longText + ">");
    EXPECT_EQ(Format("%s", ""), "");
}

TEST(Text, CaseHelpersTouchOnlyAscii)
{
    // 0xC4 is a capital letter in code page 1252 with the small form 0xE4; it must stay as it is,
    // since bytes above 0x7F may also be parts of UTF-8 sequences.
    EXPECT_EQ(ToLower("AbC-\xC4z"), "abc-\xC4z");
    EXPECT_EQ(ToUpper("AbC-\xE4z"), "ABC-\xE4Z");
    EXPECT_TRUE(EqualsNoCase("DevicePingSetting", "devicepingSETTING"));
    EXPECT_FALSE(EqualsNoCase("abc", "abd"));
    EXPECT_FALSE(EqualsNoCase("abc", "abcd"));
    EXPECT_TRUE(StartsWithNoCase("Software\\TRELAX", "software\\"));
    EXPECT_FALSE(StartsWithNoCase("Soft", "Software"));
    EXPECT_TRUE(StartsWithNoCase("x", ""));
}

TEST(Text, TrimAndSplit)
{
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(Trim(" \r\n\t"), "");
    EXPECT_EQ(Trim(""), "");

    struct Case { const char* text; std::vector<std::string> parts; };
    // Empty fields are kept, so n separators give n + 1 parts: "a," yields "a" and "". Empty text
    // is the exception and yields no part at all.
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,,c", {"a", "", "c"}},
        {",", {"", ""}},
        {"abc", {"abc"}},
        {"a,", {"a", ""}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.text, ','), c.parts) << c.text;
}

TEST(Text, Cp1252AndUtf8)
{
    struct Case { const char* cp1252; const char* utf8; };
    const Case cases[] = {
        {"plain", "plain"},
        {"\x80", "\xE2\x82\xAC"},           // euro sign
        {"\xE4\xF6\xFC", "\xC3\xA4\xC3\xB6\xC3\xBC"},
        {"\x96\x99", "\xE2\x80\x93\xE2\x84\xA2"},
        {"\x81\x9D", "\xC2\x81\xC2\x9D"},   // undefined bytes survive a round trip
        {"\xFF", "\xC3\xBF"},
    };
    for (const auto& c : cases) {
        // For 0xE4 the upper two bits give 0xC0 + 3 = 0xC3 and the lower six give 0x80 + 0x24 =
        // 0xA4.
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.cp1252;
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    }
    // A well-formed character without a counterpart becomes one '?', however many bytes it has. In
    // the overlong and surrogate cases each byte gets its own '?', hence two and three.
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");              // not in the code page
    EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80!"), "?!");        // outside the BMP
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");                    // cut short
    EXPECT_EQ(Utf8ToCp1252("\xC0\xAF"), "??");                 // overlong
    EXPECT_EQ(Utf8ToCp1252("\xED\xA0\x80"), "???");            // surrogate
    EXPECT_EQ(Utf8ToCp1252("\xC2\x80"), "?");                  // C1 control the code page lacks
}

TEST(Text, EscapeMarkup)
{
    struct Case { std::string_view in; const char* out; };
    const Case cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"Acme & <Sons>", "Acme &amp; &lt;Sons&gt;"},
        {"\"q\" 'a'", "&quot;q&quot; &#39;a&#39;"},
        {"&amp;", "&amp;amp;"},   // an existing reference is escaped again
        {"caf\xC3\xA9 \xE2\x84\xA2", "caf\xC3\xA9 \xE2\x84\xA2"},   // UTF-8 passes unchanged
    };
    // The '&' that begins an inserted "&lt;" must not be escaped in turn, so only input characters
    // are replaced, never output.
    for (const Case& c : cases)
        EXPECT_EQ(plat::EscapeMarkup(c.in), c.out) << c.in;
}

TEST(Clock, RandomIsTheClassicGeneratorPerThread)
{
    const std::vector<int> classic{41, 18467, 6334, 26500, 19169};
    std::vector<int> other;
    // A new thread has never called SeedRandom, so it must start out as if seeded with 1. Its
    // results are read only after the join.
    std::thread fresh([&] {
        for (int i = 0; i < 5; ++i)
            other.push_back(Random15());
    });
    fresh.join();
    EXPECT_EQ(other, classic);

    // This thread may have drawn numbers before, so it needs the explicit seed to reach the start
    // of the sequence.
    SeedRandom(1);
    std::vector<int> here;
    for (int i = 0; i < 5; ++i)
        here.push_back(Random15());
    EXPECT_EQ(here, classic);
    for (int i = 0; i < 10000; ++i) {
        const int value = Random15();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 0x7FFF);
    }
}

TEST(Clock, TickCountNeverGoesBack)
{
    const auto first = GetTickCount64();
    SleepMs(2);
    const auto second = GetTickCount64();
    EXPECT_GE(second, first + 2);
    // The 32-bit counter is the low half of the 64-bit one (wrapping arithmetic).
    EXPECT_LT(GetTickCount() - static_cast<std::uint32_t>(second), 60000u);
    // Zero and negative durations must simply return; a negative one taken as unsigned would
    // become a huge wait.
    SleepMs(0);
    SleepMs(-5);
}

TEST(Log, SinkReceivesLinesAndCanBeRemoved)
{
    std::vector<std::pair<LogLevel, std::string>> lines;
    auto previous = SetLogSink([&](LogLevel level, const std::string& text) {
        lines.emplace_back(level, text);
        Log(LogLevel::Debug, "from inside the sink");   // goes to stderr, no dead-lock
    });
    Log(LogLevel::Warning, "plain");
    LogF(LogLevel::Error, "code %d in %s", 7, "socket");
    // Must happen before lines goes out of scope, because the sink holds a reference to it. The
    // next message shows that the sink is no longer called.
    SetLogSink(std::move(previous));
    Log(LogLevel::Info, "to stderr");
    // Two, not four: what the sink logs itself is not passed back to it.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first, LogLevel::Warning);
    EXPECT_EQ(lines[0].second, "plain");
    EXPECT_EQ(lines[1].first, LogLevel::Error);
    EXPECT_EQ(lines[1].second, "code 7 in socket");
}
