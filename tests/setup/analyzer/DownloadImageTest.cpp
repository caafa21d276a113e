// The download image: header words, events, counters and program of new
// setups; refusals; the PCI Express code words; the .ast line.

#include "SetupTestSupport.h"
#include "model/CModelDefinition.h"
#include "setup/analyzer/DownloadImage.h"
#include "model/CFieldDefinition.h"
#include "setup/CEventPattern.h"
#include "model/CField.h"
#include "setup/sequencer/CSequencer.h"

#include <gtest/gtest.h>

namespace {

class DownloadImage : public setuptest::Fixture {};

std::uint32_t Word(const std::vector<std::uint8_t>& b, std::size_t n)
{
    return std::uint32_t(b[4 * n]) | std::uint32_t(b[4 * n + 1]) << 8 | std::uint32_t(b[4 * n + 2]) << 16
           | std::uint32_t(b[4 * n + 3]) << 24;
}

std::vector<std::uint32_t> Header(const std::vector<std::uint8_t>& b)
{
    std::vector<std::uint32_t> w;
    for (std::size_t i = 0; i < 10 && 4 * i + 3 < b.size(); ++i)
        w.push_back(Word(b, i));
    return w;
}

TEST_F(DownloadImage, NewPciSequencer)
{
    CSetup s = New(0);
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(setup::BuildDownloadImage(s, 0, 1, 30000, image, error)) << error;
    EXPECT_EQ(image.size(), 208u);
    EXPECT_EQ(Header(image), (std::vector<std::uint32_t>{0, 0x7F, 32768, 16383, 0, 0, 0, 0, 0, 2}));
    const std::string line = setup::AnalyzerApiLine(0, image);
    EXPECT_EQ(line.rfind("Analyzer Setup API file#0#1#0#208#", 0), 0u);
    EXPECT_EQ(line.size(), std::string("Analyzer Setup API file#0#1#0#208#").size() + 416);
    const std::size_t prefix = std::string("Analyzer Setup API file#0#1#0#208#").size();
    ASSERT_EQ(prefix, 34u);
    EXPECT_EQ(line.find_first_not_of("0123456789abcdef", prefix), std::string::npos);
}

TEST_F(DownloadImage, NewSetupsOfEveryBus)
{
    struct Case { int bus; std::uint32_t eventBytes; std::uint32_t traceSize; };
    for (const Case& c : {Case{0, 400, 32}, Case{1, 400, 32}, Case{3, 460, 32}, Case{100, 120, 256}}) {
        CSetup s = New(c.bus);
        for (int q : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.bus << " sequencer " << q);
            std::vector<std::uint8_t> image;
            std::string error;
            ASSERT_TRUE(setup::BuildDownloadImage(s, 0, q, 30000, image, error)) << error;
            const std::vector<std::uint32_t> w = Header(image);
            ASSERT_EQ(w.size(), 10u);
            EXPECT_EQ(w[2], c.traceSize * 1024);
            EXPECT_EQ(w[8], 0u);
            EXPECT_GT(w[9], 0u);
            EXPECT_GT(image.size(), 40u + w[7] * c.eventBytes);
            if (q == 0) {
                EXPECT_EQ(w[7], 1u);   // the single event
            }
        }
    }
}

TEST_F(DownloadImage, PcieEventWithoutDirectionBits)
{
    CSetup s = New(100);
    s.GetSequencer(0, 0)->SetSingleEventExpression("PCIe0");
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(setup::BuildDownloadImage(s, 0, 0, 30000, image, error)) << error;
    ASSERT_EQ(Word(image, 7), 1u);
    // Packet class 1 in both code words; a pattern comparing nothing has comparator 0.
    EXPECT_EQ(Word(image, 10), 1u);
    EXPECT_EQ(Word(image, 11), 1u);
}

TEST_F(DownloadImage, VmeTimingSubSetup)
{
    CSetup s = New(3);
    CSequencer* q = s.GetSequencer(1, 1);
    q->SetTimingFrequency(5);
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(setup::BuildDownloadImage(s, 1, 1, 30000, image, error)) << error;
    EXPECT_EQ(Word(image, 0), 1u);
    EXPECT_EQ(Word(image, 5), 5u);
}

TEST_F(DownloadImage, SamplesAfterTheTrigger)
{
    CSetup s = New(0);
    struct Case { int position; std::uint32_t w3; };
    for (const Case& c : {Case{0, 32767}, Case{50, 16383}, Case{100, 0}}) {
        s.GetSequencer(0, 1)->SetTriggerPosition(c.position);
        std::vector<std::uint8_t> image;
        std::string error;
        ASSERT_TRUE(setup::BuildDownloadImage(s, 0, 1, 30000, image, error));
        EXPECT_EQ(Word(image, 3), c.w3) << c.position;
    }
}

TEST_F(DownloadImage, RefusedWithoutAProgram)
{
    CSetup s = New(0);
    std::vector<std::uint8_t> image{1, 2};
    std::string error;
    EXPECT_FALSE(setup::BuildDownloadImage(s, 0, 5, 30000, image, error));
    EXPECT_TRUE(image.empty());
    EXPECT_FALSE(setup::BuildDownloadImage(s, 3, 0, 30000, image, error));
    // A single event naming no event does not compile.
    s.GetSequencer(0, 0)->SetSingleEventExpression("NoSuchEvent");
    EXPECT_FALSE(setup::BuildDownloadImage(s, 0, 0, 30000, image, error));
    EXPECT_NE(error.find("Single Event"), std::string::npos);
    EXPECT_TRUE(image.empty());
}

TEST(DownloadImageCodes, PcieCodes)
{
    struct Flag { std::uint32_t flags; std::uint32_t code; };
    for (const Flag& f : {Flag{0, 0}, Flag{1, 0x38}, Flag{2, 0x58}, Flag{4, 0x18}, Flag{5, 0x18}, Flag{6, 0xB8},
                          Flag{8, 0xD8}, Flag{10, 0x98}, Flag{12, 0x88}, Flag{14, 0}, Flag{40, 0}})
        EXPECT_EQ(setup::PcieComparatorCode(f.flags), f.code) << f.flags;
    struct Class { int type; std::uint32_t k; };
    for (const Class& c : {Class{0, 7}, Class{1, 1}, Class{15, 1}, Class{16, 2}, Class{20, 2}, Class{21, 3},
                           Class{23, 3}, Class{24, 0}, Class{25, 4}, Class{26, 5}, Class{27, 0}, Class{40, 0}})
        EXPECT_EQ(setup::PciePacketClass(c.type), c.k) << c.type;
}

std::string Hex(const std::vector<std::uint8_t>& b, std::size_t from, std::size_t count)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::size_t i = from; i < from + count && i < b.size(); ++i) {
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

// A u32 as the image holds it (little-endian), in hexadecimal digits.
std::string Le(std::uint32_t v)
{
    return Hex({std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}, 0, 4);
}

// n bytes of one value, in hexadecimal digits.
std::string Rep(std::uint8_t b, std::size_t n)
{
    return Hex(std::vector<std::uint8_t>(n, b), 0, n);
}

std::vector<std::string> ProgramLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The pattern block of an event as the image carries it.
std::vector<std::uint8_t> PatternBytes(CSetup& s, int sub, const std::string& name)
{
    CModelDefinition* m = s.GetModelDefinition();
    for (CEventPattern* e : *s.GetSubSetup(sub)->GetEventPatterns())
        if (e->GetName() == name) {
            std::size_t size = 0;
            std::vector<std::uint32_t> block;
            std::uint32_t flags = 0;
            e->EncodePattern(size, block, flags, m->GetPatternWordCount(), m->GetPatternPlaneCount());
            std::vector<std::uint8_t> bytes;
            for (std::uint32_t w : block)
                for (int i = 0; i < 4; ++i)
                    bytes.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
            return bytes;
        }
    return {};
}

TEST_F(DownloadImage, PciProgramWithThreeEventsACountAndADelay)
{
    CSetup s = New(0);
    CSequencer* q = s.GetSequencer(0, 1);
    ASSERT_TRUE(q->SetProgramText(ProgramLines(
        "Sampling in TRANSFER mode\r\nStore (ALL)\r\nCount 7 occurrences of (PCI2) then\r\n"
        "Delay 100 ns then if (PCI0*PCI1) then\r\nTrigger at 25% of trace\r\nGoto 1\r\nEndif\r\nEndif\r\n")));
    s.SetCycleFilter(0x15);
    s.SetLatchMask(0x3);
    s.SetTriggerOutputMode(2);
    std::vector<std::uint8_t> image;
    std::string error;
    // A 30 ns clock: 100 ns are 3 clocks and a bit.
    ASSERT_TRUE(setup::BuildDownloadImage(s, 0, 1, 30000, image, error)) << error;
    // The header, word by word: sampling mode 0, filter, 32 K samples, 75 %
    // after the trigger, trigger output 2, frequency 0, latch mask, three
    // events, two counters, two states.
    EXPECT_EQ(Hex(image, 0, 40), "00000000" "15000000" "00800000" "ff5f0000" "02000000" "00000000" "03000000"
                                 "03000000" "02000000" "02000000");
    ASSERT_EQ(image.size(), 40u + 3 * 400 + 2 * 4 + 2 * 44 + 4 * 40);
    // The events in the order the program first uses them.
    const char* order[] = {"PCI2", "PCI0", "PCI1"};
    for (int i = 0; i < 3; ++i) {
        const std::vector<std::uint8_t> p = PatternBytes(s, 0, order[i]);
        ASSERT_EQ(p.size(), 400u);
        EXPECT_EQ(Hex(image, 40 + 400 * std::size_t(i), 400), Hex(p, 0, 400)) << order[i];
    }
    // Count 7; Delay 100 ns of a 30 ns clock: 3.33 clocks, rounded up to 4.
    EXPECT_EQ(Hex(image, 1240, 8), "07000000" "04000000");
    // State 0 (Count, counter 0): Store (ALL), its branch on PCI2 (variable 0,
    // AAh) into state 1, the else branch staying. State 1 (Delay, counter 1):
    // store inherited, its branch on PCI0*PCI1 (CCh AND F0h = C0h) firing the
    // trigger and going to state 0, the else branch staying.
    const std::string program = Le(0) + Le(0) + Rep(0xFF, 32) + Le(2)
                                + Le(0) + Le(1) + Rep(0xAA, 32)
                                + Le(0) + Le(0) + Rep(0xFF, 32)
                                + Le(1) + Le(9) + Rep(0xFF, 32) + Le(2)
                                + Le(1) + Le(0) + Rep(0xC0, 32)
                                + Le(0) + Le(1) + Rep(0xFF, 32);
    EXPECT_EQ(Hex(image, 1248, image.size() - 1248), program);
}

// One image a bus, written out from the layout: ten header words, the event
// (PCI Express: code words A and B, then the pattern), the counter, the
// program. The event has every field cleared, so its pattern planes are
// zero. The program:
//   Sampling in <mode> mode / Store (ALL) / Delay 1 us then if (<event>)
//   then / Trigger at 50% of trace / Goto 1 / Endif
// compiles to one state: store own (0), kind 8 (Delay, counter 0), the
// all-FFh store table, two branches: the event (variable 0, AAh) firing the
// trigger into state 0, and the else branch staying in state 0. The delay is
// 1,000,000 ps in clocks of 30,000 ps (34), on PCI Express of
// 30,000 x 250 / 133 = 56,391 ps (18).
TEST_F(DownloadImage, GoldenImagePerBus)
{
    const std::string program = Le(0) + Le(8) + Rep(0xFF, 32) + Le(2) + Le(1) + Le(0) + Rep(0xAA, 32)
                                + Le(0) + Le(0) + Rep(0xFF, 32);
    struct Case {
        int bus;
        const char* mode;
        std::uint32_t samples, afterTrigger;
        std::string event;
        std::uint32_t delay;
        int apiBus;
    };
    const Case cases[] = {
        {0, "TRANSFER", 32768, 16383, Rep(0, 400), 34, 0},
        {1, "TRANSFER", 32768, 16383, Rep(0, 400), 34, 1},
        {3, "STATE", 32768, 16383, Rep(0, 460), 34, 2},
        // Packet type 1 is class 1; no direction bits: both directions.
        {100, "Standard", 262144, 131071, Le(1) + Le(1) + Rep(0, 112), 18, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bus);
        CSetup s = New(c.bus);
        s.SetTraceSize(c.samples / 1024);
        s.SetCycleFilter(0x15);
        s.SetLatchMask(0x3);
        s.SetTriggerOutputMode(2);
        CEventPattern* e = s.GetEventPattern(0, 1);
        ASSERT_NE(e, nullptr);
        if (c.bus == 100) {
            ASSERT_EQ(e->GetPacketType(), 1);
        }
        for (int f = 0; f < e->GetFieldCount(); ++f)
            e->GetField(f)->SetCleared(true);
        CSequencer* q = s.GetSequencer(0, 1);
        ASSERT_NE(q, nullptr);
        ASSERT_TRUE(q->SetProgramText(ProgramLines(std::string("Sampling in ") + c.mode + " mode\r\nStore (ALL)\r\n"
                                                   "Delay 1 us then if (" + e->GetName() + ") then\r\n"
                                                   "Trigger at 50% of trace\r\nGoto 1\r\nEndif\r\n")));
        std::vector<std::uint8_t> image;
        std::string error;
        ASSERT_TRUE(setup::BuildDownloadImage(s, 0, 1, 30000, image, error)) << error;
        const std::string expected = Le(0) + Le(0x15) + Le(c.samples) + Le(c.afterTrigger) + Le(2) + Le(0) + Le(3)
                                     + Le(1) + Le(1) + Le(1) + c.event + Le(c.delay) + program;
        EXPECT_EQ(Hex(image, 0, image.size()), expected);
        EXPECT_EQ(setup::AnalyzerApiLine(c.bus, image),
                  "Analyzer Setup API file#" + std::to_string(c.apiBus) + "#1#0#" + std::to_string(expected.size() / 2)
                      + "#" + expected);
    }
}

TEST_F(DownloadImage, PcieDirectionAAndCompareKind)
{
    CSetup s = New(100);
    CSubSetup* sub = s.GetSubSetup(0);
    // Direction A only on an event of packet type 1.
    CEventPattern* e = sub->GetEventPattern(1);
    ASSERT_EQ(e->GetPacketType(), 1);
    int dir = -1;
    for (int f = 0; f < e->GetFieldCount(); ++f)
        if (e->GetField(f)->GetName() == "  Dir  " && e->GetField(f)->GetDefinition()->GetBitCount() == 2)
            dir = f;
    ASSERT_GE(dir, 0);
    e->GetField(dir)->SetCleared(false);
    e->GetField(dir)->SetPattern(1, 3, 0, 0, 0, 0, 0);
    s.GetSequencer(0, 0)->SetSingleEventExpression(e->GetName());
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(setup::BuildDownloadImage(s, 0, 0, 30000, image, error)) << error;
    ASSERT_EQ(Word(image, 7), 1u);
    EXPECT_EQ(Word(image, 10), 1u);   // class 1 for direction A
    EXPECT_EQ(Word(image, 11), 0u);   // only the comparator (none) for B
    // The direction bits left the planes: mask and value word 2 clear bits 30 and 31.
    const std::uint32_t words = static_cast<std::uint32_t>(s.GetModelDefinition()->GetPatternWordCount());
    EXPECT_EQ(Word(image, 12 + 2) & 0xC0000000u, 0u);
    EXPECT_EQ(Word(image, 12 + words + 2) & 0xC0000000u, 0u);

    // Compare kind 2 on a payload field of a packet type that has one.
    int payloadType = -1;
    CModelDefinition* m = s.GetModelDefinition();
    for (int t = 0; t < m->GetPacketTypeCount() && payloadType < 0; ++t) {
        const CFieldDefinitionArray* defs = m->GetDefaultTraceFields(0, 0, t);
        for (CFieldDefinition* d : defs ? *defs : CFieldDefinitionArray{})
            if (d->GetFlags() & 0x200000)
                payloadType = t;
    }
    ASSERT_GE(payloadType, 0);
    ASSERT_TRUE(sub->InsertEventPattern(sub->GetEventPatternCount(), "Payload", payloadType));
    CEventPattern* p = sub->GetEventPatterns()->back();
    for (int f = 0; f < p->GetFieldCount(); ++f)
        if (p->GetField(f)->GetDefinition()->GetFlags() & 0x200000) {
            p->GetField(f)->SetCleared(false);
            p->GetField(f)->SetPattern(0x12, 0xFF, 0, 0, 0, 0, 2);
        }
    s.GetSequencer(0, 0)->SetSingleEventExpression("Payload");
    ASSERT_TRUE(setup::BuildDownloadImage(s, 0, 0, 30000, image, error)) << error;
    const std::uint32_t k = setup::PciePacketClass(payloadType);
    EXPECT_EQ(Word(image, 10), k | 0x18u);
    EXPECT_EQ(Word(image, 11), k | 0x18u);
}

} // namespace
