// The IPMI word decoder: lines, kinds, colours, prefixes and triggers.
#include "panes/logs/IpmiDecoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using logs::CIpmiDecoder;
using logs::IpmiLine;

// Control words: bit 9 set, the code in bits 10-12.
constexpr std::uint16_t kStart = 0x0200, kStop = 0x0600, kReset = 0x1200;
// 0x0A00 is bit 9 plus code 2 in bits 10-12, and the low byte carries the event's own bits, so
// Enable(0x20) is the word 0x0A20.
constexpr std::uint16_t Enable(std::uint8_t low) { return static_cast<std::uint16_t>(0x0A00 | low); }
// Code 3 in bits 10-12. The low byte holds three letters of two bits (0 G, 1 P, 2 U, 3 X), the
// first in bits 4-5, with PS0# in bit 6 and PS1# in bit 7. 0x46 is 0 1 00 01 10: PS1# 0, PS0# 1,
// then G, P, U.
constexpr std::uint16_t Ga(std::uint8_t low) { return static_cast<std::uint16_t>(0x0E00 | low); }

// The decoder comes in by reference, so synchronisation and trigger state carry over from one Feed
// to the next on the same object. A word that completes no line adds nothing, so the result is
// usually shorter than the input.
std::vector<IpmiLine> Feed(CIpmiDecoder& d, const std::vector<std::uint16_t>& words)
{
    std::vector<IpmiLine> out;
    for (std::uint16_t w : words) d.Process(w, out);
    return out;
}

// One decoder run and the exact lines it must give. An empty list of lines is an expectation too:
// the words must leave no output.
struct Golden {
    const char* name;
    bool rightAlign;
    std::vector<std::uint16_t> words;
    std::vector<std::pair<int, std::string>> lines;   // kind, text
};

// Pins the line texts to the character, column padding included. In a data word the low byte is
// the value and bit 8 the missing acknowledge: 0x01A1 shows as address A1 with Nack, and 0x0156
// shows as plain 56.
TEST(IpmiDecoder, GoldenLines)
{
    // Right alignment shifts the address byte down by one and shows its lowest bit as the
    // direction: A0 becomes 50|W and A1 becomes 50|R. A repeated start closes the open frame as a
    // line of its own, with |START| in place of |STOP |. A frame with a refused address or without
    // contents takes kind 0 instead of 2.
    const Golden cases[] = {
        {"write, left aligned", false, {kStart, 0x00A0, 0x0012, kStop},
         {{2, "   Data  |START |Slave Addr:          A0|Ack | 12 |STOP |"}}},
        {"write, right aligned", true, {kStart, 0x00A0, 0x0012, kStop},
         {{2, "   Data  |START |Slave Addr:        50|W|Ack | 12 |STOP |"}}},
        {"read, right aligned", true, {kStart, 0x00A1, 0x0034, 0x0156, kStop},
         {{2, "   Data  |START |Slave Addr:        50|R|Ack | 34 56 |STOP |"}}},
        {"address not acknowledged", false, {kStart, 0x01A1, kStop},
         {{0, "   Data  |START |Slave Addr:          A1|Nack|No Data|STOP |"}}},
        {"repeated start", false, {kStart, 0x00A0, 0x0011, kStart, 0x00A1, 0x0022, kStop},
         {{2, "   Data  |START |Slave Addr:          A0|Ack | 11 |START|"},
          {2, "   Data  |START |Slave Addr:          A1|Ack | 22 |STOP |"}}},
        {"no contents", false, {kStart, kStop}, {{0, "   Data  |START |No Contents|STOP |"}}},
        {"GA invalid", false, {Ga(0x3F)}, {{3, "   Event |GA:Invalid|PS0#:0|PS1#:0|"}}},
        {"GA G P U", false, {Ga(0x46)}, {{3, "   Event |GA:    GPU|PS0#:1|PS1#:0|"}}},
        {"GA X X U, PS1#", false, {Ga(0xBE)}, {{3, "   Event |GA:    XXU|PS0#:0|PS1#:1|"}}},
        {"ENABLE# shows bit 5", false, {Enable(0x20), Enable(0x01)},
         {{3, "   Event |ENABLE#:1|"}, {3, "   Event |ENABLE#:0|"}}},
        {"reset", false, {kReset}, {{4, "   Reset"}}},
        {"words before synchronisation dropped", false, {0x0012, kStop, 0x1600, 0x1E00}, {}},
        {"after a reset, unexpected words are red lines", false, {kReset, 0x0112, kStop, 0x1600, 0x1E55},
         {{4, "   Reset"},
          {0, "   Unknown Data (0012)"},
          {0, "   Unknown Type (STOP) "},
          {0, "   Unknown Type (1600)"},
          {0, "   Unknown Type (1E55)"}}},
        {"an ENABLE# event synchronises", false, {Enable(0), 0x0042},
         {{3, "   Event |ENABLE#:0|"}, {0, "   Unknown Data (0042)"}}},
        {"a GA event does not synchronise", false, {Ga(0), 0x0042}, {{3, "   Event |GA:    GGG|PS0#:0|PS1#:0|"}}},
    };
    // A new decoder for each case, because synchronisation outlives a line: a reset seen in one
    // case would turn the dropped words of another into red "Unknown" lines.
    for (const Golden& c : cases) {
        CIpmiDecoder d;
        // Set before the first word, since the alignment goes into the text when the line is
        // built.
        d.Display().rightAlign = c.rightAlign;
        const std::vector<IpmiLine> lines = Feed(d, c.words);
        // This has to be an ASSERT: the loop below indexes the expected lines by the count of the
        // real ones and would run past their end if the decoder gave too many.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].kind, c.lines[i].first) << c.name;
            EXPECT_EQ(lines[i].text, c.lines[i].second) << c.name;
            // No advanced decoder is installed here, and -1 is the result of a line that had none.
            EXPECT_EQ(lines[i].result, -1) << c.name;
        }
    }
}

// Reserved address bytes keep their whole value in both alignments, with neither shift nor
// direction letter. The table takes both ends of the ranges 08-0F, F0-F7 and F8-FF, where an
// off-by-one in the range checks would show.
TEST(IpmiDecoder, ReservedAddresses)
{
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0x00, "General Call Addr  00"}, {0x01, "START byte         01"}, {0x02, "CBUS Addr          02"},
        {0x03, "CBUS Addr          03"},   {0x04, "Res Diff Bus       04"}, {0x05, "Res Diff Bus       05"},
        {0x06, "Res Future         06"},   {0x07, "Res Future         07"}, {0x08, "Hs-mode m code     08"},
        {0x0F, "Hs-mode m code     0F"},   {0xF0, "10bit Slave Addr   F0"}, {0xF7, "10bit Slave Addr   F7"},
        {0xF8, "Res Future         F8"},   {0xFF, "Res Future         FF"},
    };
    for (const auto& [b, text] : cases) {
        EXPECT_EQ(logs::IpmiAddressText(b, false), text);
        EXPECT_EQ(logs::IpmiAddressText(b, true), text);
    }
    // 10 is the first ordinary byte after the reserved ones and EF the last before them. Right
    // aligned, 10 gives 08 with W, and EF gives 77 with R because its lowest bit is set.
    EXPECT_EQ(logs::IpmiAddressText(0x10, false), "Slave Addr:          10");
    EXPECT_EQ(logs::IpmiAddressText(0x10, true), "Slave Addr:        08|W");
    EXPECT_EQ(logs::IpmiAddressText(0xEF, true), "Slave Addr:        77|R");
}

// The final kind depends on the text as well: a leading trigger mark turns kinds 0, 2, 3 and 4
// into 5, while kind 1 stays as it is.
TEST(IpmiDecoder, KindsColoursAndShowSwitches)
{
    EXPECT_EQ(logs::FinalIpmiKind(2, "T  Data"), 5);
    EXPECT_EQ(logs::FinalIpmiKind(0, "T  Data"), 5);
    EXPECT_EQ(logs::FinalIpmiKind(3, "T  Event"), 5);
    EXPECT_EQ(logs::FinalIpmiKind(4, "T  Reset"), 5);
    EXPECT_EQ(logs::FinalIpmiKind(1, "T  Logging"), 1);
    EXPECT_EQ(logs::FinalIpmiKind(2, "   Data"), 2);
    // The mark is more than the letter, so a text of a lone "T" keeps its kind.
    EXPECT_EQ(logs::FinalIpmiKind(2, "T"), 2);
    // 0x00BBGGRR.
    EXPECT_EQ(logs::IpmiLineColor(0, -1), 0x0000FFu);
    // Blue is the top byte in this layout, so 0xA80000 is a dark blue and not a dark red.
    EXPECT_EQ(logs::IpmiLineColor(1, -1), 0xA80000u);
    EXPECT_EQ(logs::IpmiLineColor(2, -1), 0x000000u);
    // For kind 2 the advanced result picks the colour: 0 red, 1 green, 2 blue. Another value, such
    // as 7 or the -1 of an undecoded line, falls back to black.
    EXPECT_EQ(logs::IpmiLineColor(2, 0), 0x0000FFu);
    EXPECT_EQ(logs::IpmiLineColor(2, 1), 0x009600u);
    EXPECT_EQ(logs::IpmiLineColor(2, 2), 0xFF0000u);
    EXPECT_EQ(logs::IpmiLineColor(2, 7), 0x000000u);
    EXPECT_EQ(logs::IpmiLineColor(3, -1), 0x000000u);
    EXPECT_EQ(logs::IpmiLineColor(4, -1), 0x000000u);
    EXPECT_EQ(logs::IpmiLineColor(5, -1), 0x00C8FFu);
    // With the five switches off, kinds 2, 3 and 4 disappear, but kinds 0, 1 and 5 still show:
    // they have no switch that could hide them.
    logs::IpmiDisplay none{false, false, false, false, false};
    for (int kind : {0, 1, 5}) EXPECT_TRUE(logs::IpmiKindShown(kind, none)) << kind;
    for (int kind : {2, 3, 4}) EXPECT_FALSE(logs::IpmiKindShown(kind, none)) << kind;
}

// Without an address, direction or value condition any data frame matches. The trigger fires once
// and then stays quiet until it is armed again.
TEST(IpmiDecoder, DataTriggerOfTypeZeroMarksTheFirstTransactionOnly)
{
    CIpmiDecoder d;
    logs::IpmiTrigger t;
    t.onData = true;
    t.halt = true;
    d.SetTrigger(t);
    ASSERT_TRUE(d.Armed());
    // Both frames would match alone, so the missing mark on the second shows that the first one
    // used the trigger up.
    const std::vector<std::uint16_t> two = {kStart, 0x00A0, 0x0012, kStop, kStart, 0x00A0, 0x0013, kStop};
    std::vector<IpmiLine> lines = Feed(d, two);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "T  Data  |START |Slave Addr:          A0|Ack | 12 |STOP |");
    EXPECT_EQ(logs::FinalIpmiKind(lines[0].kind, lines[0].text), 5);
    EXPECT_EQ(lines[1].text.substr(0, 3), "   ");
    EXPECT_TRUE(d.Triggered());
    EXPECT_TRUE(d.StopWanted());
    // Restart clears the fired state but keeps the trigger settings, so the same words mark their
    // first frame again without another SetTrigger.
    d.Restart();
    EXPECT_FALSE(d.Triggered());
    lines = Feed(d, two);
    EXPECT_EQ(lines[0].text.substr(0, 3), "T  ");
    EXPECT_EQ(lines[1].text.substr(0, 3), "   ");
}

// A fired trigger asks for a stop when halt is set or debug mode is on. The line is marked either
// way.
TEST(IpmiDecoder, StopWantedOnlyWithHaltOrDebugMode)
{
    CIpmiDecoder d;
    logs::IpmiTrigger t;
    t.onReset = true;
    d.SetTrigger(t);
    std::vector<IpmiLine> lines = Feed(d, {kReset, kReset});
    EXPECT_EQ(lines[0].text, "T  Reset");
    EXPECT_EQ(lines[1].text, "   Reset");
    EXPECT_TRUE(d.Triggered());
    EXPECT_FALSE(d.StopWanted());
    d.SetDebugMode(true);
    // No word was fed since the last check: StopWanted combines the fired state with the present
    // mode, so switching the mode later is enough.
    EXPECT_TRUE(d.StopWanted());
    // Applying the settings again re-arms.
    d.SetTrigger(t);
    EXPECT_FALSE(d.Triggered());
    EXPECT_EQ(Feed(d, {kReset})[0].text, "T  Reset");
}

// dataType is a set of bits: 0x01 compares the address, 0x02 the direction, 0x04 looks for the
// value. When several are set they must hold together, so 0x05 with the right address but no 13
// among the data does not fire.
TEST(IpmiDecoder, HeadAndValueConditions)
{
    // The first word of the frame is masked with headMask and compared with headValue. For the
    // read direction, A1 & 01 is 01 and hits, while A0 & 01 is 00 and misses. The value is sought
    // in the words after the address, so A0 in the address place is no hit.
    struct Case {
        const char* name;
        std::uint8_t type, headMask, headValue, value;
        std::vector<std::uint16_t> frame;
        bool hit;
    };
    const Case cases[] = {
        {"address matches", 0x01, 0xFF, 0xA0, 0, {0x00A0, 0x0012}, true},
        {"address differs", 0x01, 0xFF, 0xA0, 0, {0x00A2, 0x0012}, false},
        {"direction read wanted, write seen", 0x02, 0x01, 0x01, 0, {0x00A0, 0x0012}, false},
        {"direction read", 0x02, 0x01, 0x01, 0, {0x00A1, 0x0012}, true},
        {"value among data", 0x04, 0, 0, 0x34, {0x00A0, 0x0012, 0x0034}, true},
        {"value not the address", 0x04, 0, 0, 0xA0, {0x00A0, 0x0012}, false},
        {"both: address and value", 0x05, 0xFF, 0xA0, 0x12, {0x00A0, 0x0012}, true},
        {"both: value missing", 0x05, 0xFF, 0xA0, 0x13, {0x00A0, 0x0012}, false},
        {"address alone on a one-word frame", 0x01, 0xFF, 0xA0, 0, {0x00A0}, true},
    };
    for (const Case& c : cases) {
        CIpmiDecoder d;
        logs::IpmiTrigger t;
        t.onData = true;
        t.dataType = c.type;
        t.headMask = c.headMask;
        t.headValue = c.headValue;
        t.dataValue = c.value;
        d.SetTrigger(t);
        // Start and stop are put round the frame here, so the table holds the address and data
        // words alone and each case closes exactly one line.
        std::vector<std::uint16_t> words = {kStart};
        words.insert(words.end(), c.frame.begin(), c.frame.end());
        words.push_back(kStop);
        const std::vector<IpmiLine> lines = Feed(d, words);
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0].text.substr(0, 3), c.hit ? "T  " : "   ") << c.name;
    }
}

// Events are compared by mask and value on the low byte, with separate settings for ENABLE# and
// GA.
TEST(IpmiDecoder, EventConditions)
{
    CIpmiDecoder d;
    logs::IpmiTrigger t;
    t.onEvent1 = true;
    t.event1Mask = 0x01;
    t.event1Value = 0x01;
    d.SetTrigger(t);
    // The two words show the same text because that takes bit 5, but the mask 01 looks at bit 0:
    // 20 & 01 is 0 and misses, 21 & 01 is 1 and hits.
    std::vector<IpmiLine> lines = Feed(d, {Enable(0x20), Enable(0x21)});
    EXPECT_EQ(lines[0].text, "   Event |ENABLE#:1|");
    EXPECT_EQ(lines[1].text, "T  Event |ENABLE#:1|");
    // GA G P U with PS0# 1; a mask of 0 would take any event.
    t = {};
    t.onEvent2 = true;
    // 0x7F covers the three letters and PS0# and leaves out PS1#. Ga(0x06) has the same letters
    // but PS0# 0, so 06 differs from 46 and is not marked.
    t.event2Mask = 0x7F;
    t.event2Value = 0x46;
    d.SetTrigger(t);
    lines = Feed(d, {Ga(0x06), Ga(0x46)});
    EXPECT_EQ(lines[0].text.substr(0, 3), "   ");
    EXPECT_EQ(lines[1].text, "T  Event |GA:    GPU|PS0#:1|PS1#:0|");
    // event2Value still holds 0x46, so a mask of 0 has to match whatever the value says.
    // SetTrigger is needed again because the trigger has already fired.
    t.event2Mask = 0;
    d.SetTrigger(t);
    EXPECT_EQ(Feed(d, {Ga(0x3F)})[0].text.substr(0, 3), "T  ");
    // A GA condition does not fire on an ENABLE# event.
    d.SetTrigger(t);
    EXPECT_EQ(Feed(d, {Enable(0)})[0].text.substr(0, 3), "   ");
}

// The callback gets the words between start and stop, the address first, and its text takes the
// place of the hex bytes. Its return value becomes the line's result.
TEST(IpmiDecoder, AdvancedDecodeReplacesTheBytesAndChoosesTheColour)
{
    CIpmiDecoder d;
    std::vector<std::uint16_t> seen;
    d.SetAdvancedDecode([&](const std::uint16_t* w, std::uint32_t n, std::string& text) {
        seen.assign(w, w + n);
        text = "Get Device ID";
        return 1;
    });
    std::vector<IpmiLine> lines = Feed(d, {kStart, 0x00A0, 0x0112, 0x0034, kStop});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "   Data  |START |Slave Addr:          A0|Ack | Get Device ID|STOP |");
    EXPECT_EQ(lines[0].result, 1);
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{0x00A0, 0x0112, 0x0034}));   // NACK bit kept
    // Not for a frame of one word.
    seen.clear();
    lines = Feed(d, {kStart, 0x00A0, kStop});
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(lines[0].result, -1);
    // Switched off: bytes again.
    d.Display().advancedDecode = false;
    lines = Feed(d, {kStart, 0x00A0, 0x0012, kStop});
    EXPECT_EQ(lines[0].text, "   Data  |START |Slave Addr:          A0|Ack | 12 |STOP |");
    EXPECT_EQ(lines[0].result, -1);
}

// No trigger is set here. The result 0 fires by itself, but just in debug mode, so the first frame
// passes and the same frame fires after the switch.
TEST(IpmiDecoder, AdvancedResultZeroTriggersInDebugMode)
{
    CIpmiDecoder d;
    d.SetAdvancedDecode([](const std::uint16_t*, std::uint32_t, std::string&) { return 0; });
    Feed(d, {kStart, 0x00A0, 0x0012, kStop});
    EXPECT_FALSE(d.Triggered());
    d.SetDebugMode(true);
    Feed(d, {kStart, 0x00A0, 0x0012, kStop});
    EXPECT_TRUE(d.Triggered());
    EXPECT_TRUE(d.StopWanted());
}

// The reply buffer exactly as long as the payload, so that a read past it is caught.
std::unique_ptr<std::uint8_t[]> Reply(std::uint32_t n, const std::vector<std::uint8_t>& data, std::size_t* length)
{
    *length = 8 + data.size();
    auto buffer = std::make_unique<std::uint8_t[]>(*length);
    // The first four bytes are filler: the decoder must not take its words or the count from them.
    for (int i = 0; i < 4; ++i) buffer[static_cast<std::size_t>(i)] = 0xEE;
    // The count stands at offset 4, lowest byte first: 100 is stored as 64 00 00 00. It is written
    // as given, even where the payload is shorter.
    for (int i = 0; i < 4; ++i) buffer[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(n >> (8 * i));
    std::copy(data.begin(), data.end(), buffer.get() + 8);
    return buffer;
}

// The count in the reply is in bytes, and the words are built low byte first: 00 02 gives 0x0200.
// The smaller of the claimed count and the bytes present decides how many there are.
TEST(IpmiDecoder, ReplyWordsStayInsideThePayload)
{
    struct Case {
        std::uint32_t n;
        std::vector<std::uint8_t> data;
        std::vector<std::uint16_t> words;
    };
    // A claim of 100 with five bytes present gives two words, and the odd last byte is dropped.
    // 0xFFFFFFFF checks that the size arithmetic does not wrap round.
    const Case cases[] = {
        {4, {0x00, 0x02, 0xA0, 0x00}, {0x0200, 0x00A0}},
        {3, {0x00, 0x02, 0xA0, 0x00}, {0x0200}},                 // odd: N/2
        {100, {0x00, 0x02, 0xA0, 0x00, 0x12}, {0x0200, 0x00A0}},  // beyond the payload
        {0xFFFFFFFFu, {0x00, 0x06, 0x01}, {0x0600}},
        {0, {0x00, 0x02}, {}},
        {6, {}, {}},
    };
    for (const Case& c : cases) {
        std::size_t length = 0;
        // A new heap block of the exact length for each case, so that a memory checker can see a
        // read one byte too far.
        auto buffer = Reply(c.n, c.data, &length);
        EXPECT_EQ(logs::IpmiWordsFromReply(buffer.get(), length), c.words) << c.n;
    }
    // Seven bytes are one short of the eight-byte header, so even the count cannot be read.
    const std::uint8_t shortReply[7] = {};
    EXPECT_TRUE(logs::IpmiWordsFromReply(shortReply, sizeof shortReply).empty());
    EXPECT_TRUE(logs::IpmiWordsFromReply(nullptr, 100).empty());
}

} // namespace
