// The statistics download: the 76-byte header, the event block of a counter
// page per bus, and the run-state texts of reply 601.

#include "StatisticsTestSupport.h"

#include "model/CModelDefinition.h"
#include "setup/CEventPattern.h"
#include "model/CField.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/StatisticsDownload.h"
#include "statistics/model/StatisticsRunState.h"

#include <cstring>
#include <map>
#include <span>

namespace {

// Checks the binary data built from a statistics setup for download, and the decoding of the state
// that comes back. The tests set up a bus, call BuildDownloadHeader or BuildEventBlock and compare
// the result word by word. Event records are compared with what EncodePattern yields for the same
// event, and for PCI also with fixed numbers, so an error shared by both paths would still show.
// The run-state test goes the other way, from payload bytes to texts and flags.
class StatisticsDownload : public statstest::Fixture {};

// Copies the bytes instead of casting the pointer, because a byte buffer gives no promise of
// alignment for a 32-bit read. The value comes out in the host's byte order, and the caller has to
// keep at + 4 within the buffer.
std::uint32_t WordAt(const std::vector<std::uint8_t>& b, std::size_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Encodes one event by itself, as the reference for a record inside an event block. The size that
// EncodePattern reports is in bytes while its output is in words, hence the byte copy; kind is
// handed back for the tests that need it.
std::vector<std::uint8_t> Encoded(const CModelDefinition& m, const CEventPattern& e, std::uint32_t& kind)
{
    std::size_t size = 0;
    std::vector<std::uint32_t> words;
    kind = 0;
    e.EncodePattern(size, words, kind, m.GetPatternWordCount(), m.GetPatternPlaneCount());
    std::vector<std::uint8_t> bytes(size);
    std::memcpy(bytes.data(), words.data(), size);
    return bytes;
}

TEST_F(StatisticsDownload, HeaderWords)
{
    struct Case {
        const char* name;
        int bus;
        std::uint32_t rate;
        std::uint32_t clock;
        std::uint32_t unit;
        std::uint32_t word0;
        std::uint32_t word1;
        std::uint32_t busWord;
    };
    // Word 0 is the sampling interval in clock periods: 1000 ms is 10^12 ps, and divided by 30000
    // ps that gives 33333333, rounded down. Without a clock it is 0, and 30 s at 1000 ps would be
    // 3 * 10^10, more than 32 bits hold, so it stops at 0xFFFFFFFF. Word 1 fits 500 ms divided by
    // the interval, rounded up: 100 ms gives 5, 200 ms gives 3, 400 ms gives 2.
    const Case cases[] = {
        {"no clock", 0, 9, 0, 0, 0, 1, 0x35},
        {"1000 ms at 30000 ps", 0, 9, 30000, 0, 33333333, 1, 0x35},
        {"r 0", 0, 0, 1000, 0, 100000000, 5, 0x35},
        {"r 1", 0, 1, 1000, 0, 200000000, 3, 0x35},
        {"r 2", 0, 2, 1000, 0, 300000000, 2, 0x35},
        {"r 3", 0, 3, 1000, 0, 400000000, 2, 0x35},
        {"r 4", 0, 4, 1000, 0, 500000000, 1, 0x35},
        {"30 s at 1000 ps saturates", 0, 20, 1000, 0, 0xFFFFFFFFu, 1, 0x35},
        {"PCI transfers", 0, 9, 0, 0x8000, 0, 1, 0x8035},
        {"PCI-X", 1, 9, 0, 0x8000, 0, 1, 0x83C0},
        {"VME", 3, 9, 0, 0x8000, 0, 1, 0x8000},
        {"PCIe", 100, 9, 0, 0, 0, 1, 0x3C0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStatisticsSetup s = New(c.bus);
        s.SetSampleRateIndex(c.rate);
        s.SetTransferRateUnit(c.unit);
        s.SetArbiterSelection(3);
        // The last sub-setup makes the index in word 2 differ from 0 where the bus has several;
        // for PCI it is 2.
        const int last = s.GetSubSetupCount() - 1;
        CSubStatisticsSetup& sub = *s.GetSubSetup(last);
        sub.SetTimingFrequencyIndex(4);
        sub.SetControlFlags(0x30);
        sub.SetFilterValue(0xABCD);
        sub.SetAddressRangeStart(0x1122334455667788ull);
        const stats::DownloadHeader h = stats::BuildDownloadHeader(s, last, c.clock);
        // The 64-bit start address is split with its low half first, so 0x1122334455667788 becomes
        // 0x55667788 and 0x11223344. The bus word is a value of the bus combined with the transfer
        // rate unit: 0x35 and 0x8000 give 0x8035 for PCI.
        const std::uint32_t expected[19] = {c.word0, c.word1, static_cast<std::uint32_t>(last), 4, 0, 0x3FF, 0x30,
                                            0xABCD, 0x55667788, 0x11223344, 0xFFFFFFFF, 0xFFFFFFFF, c.busWord,
                                            0, 1, 2, 3, 3, 3};
        for (std::size_t i = 0; i < 19; ++i)
            EXPECT_EQ(h[i], expected[i]) << "word " << i;
        const std::vector<std::uint8_t> bytes = stats::HeaderBytes(h);
        ASSERT_EQ(bytes.size(), 76u);
        // Word 12 starts at byte 12 * 4 = 48, which ties the byte form to the word order checked
        // above.
        EXPECT_EQ(WordAt(bytes, 48), c.busWord);
    }
}

TEST_F(StatisticsDownload, PciPageOfThreeCountersOverTwoEvents)
{
    CStatisticsSetup s = New(0);
    s.SetCycleMask(0x5A);
    CStatisticsEventCounter* page = s.GetEventCounter(0, 1);
    // The product uses events that counters 0 and 1 already count, so the page has three counters
    // but still two event records.
    page->GetCounter(2)->SetEquation("StatPCI0*StatPCI1");
    for (int k = 3; k < 8; ++k)
        page->GetCounter(k)->SetEnabled(false);
    s.GetField(0, 0, 0)->SetPattern(0x12345678, 0xFFFFFFFF, 0, 0, 0, 0, 0);   // Address
    s.GetField(0, 1, 1)->SetPattern(0xCAFE, 0xFFFF, 0, 0, 0, 0, 0);           // Data
    const std::vector<std::uint8_t> block = stats::BuildEventBlock(s, 0, 1);
    const CModelDefinition& m = *s.GetModelDefinition();
    std::uint32_t kind = 0;
    const std::vector<std::uint8_t> e0 = Encoded(m, *s.GetEvent(0, 0), kind);
    const std::vector<std::uint8_t> e1 = Encoded(m, *s.GetEvent(0, 1), kind);
    ASSERT_EQ(e0.size(), 400u);
    // The block is a 256-byte truth table, three words and then the event records: 256 + 12 = 268
    // bytes before the first record, 1068 in total.
    ASSERT_EQ(block.size(), 2 * 400 + 268u);
    // With both events present, counters 0 and 1 and the product all count: 1 + 2 + 4 = 7. One
    // event alone leaves the product out.
    EXPECT_EQ(block[192], 7);
    EXPECT_EQ(block[128], 1);
    EXPECT_EQ(block[64], 2);
    EXPECT_EQ(block[0], 0);
    // The three words are the mask of enabled counters (bits 0 to 2 make 7), the cycle mask and
    // the number of event records.
    EXPECT_EQ(WordAt(block, 256), 7u);
    EXPECT_EQ(WordAt(block, 260), 0x5Au);
    EXPECT_EQ(WordAt(block, 264), 2u);
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 268, block.begin() + 668), e0);
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 668, block.end()), e1);
    // Golden: the words of the two encodings that are not zero.
    const std::map<std::size_t, std::uint32_t> golden = {{268, 0xFFFFFFFF}, {348, 0x12345678}, {428, 0x12345678},
                                                         {676, 0x0000FFFF}, {756, 0x0000CAFE}, {836, 0x0000CAFE}};
    for (std::size_t at = 268; at < block.size(); at += 4) {
        const auto it = golden.find(at);
        EXPECT_EQ(WordAt(block, at), it == golden.end() ? 0u : it->second) << "byte " << at;
    }
}

TEST_F(StatisticsDownload, RecordLengthPerBus)
{
    const struct {
        int bus;
        std::size_t length;
    } cases[] = {{0, 400}, {1, 400}, {3, 460}, {100, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bus);
        CStatisticsSetup s = New(c.bus);
        const std::vector<std::uint8_t> block = stats::BuildEventBlock(s, 0, 1);
        // A new page has its eight counters enabled on eight different events, so the mask is 0xFF
        // and there are eight records; for VME that makes 8 * 460 + 268 = 3948 bytes.
        EXPECT_EQ(WordAt(block, 256), 0xFFu);
        EXPECT_EQ(WordAt(block, 264), 8u);
        EXPECT_EQ(block.size(), 8 * c.length + 268);
    }
}

TEST_F(StatisticsDownload, PcieRecordsLeadWithKindAndTypeWords)
{
    CStatisticsSetup s = New(100);
    CModelDefinition& m = *s.GetModelDefinition();
    // Events 0 and 1 look at one link direction each, so that their two words differ.
    ASSERT_EQ(s.GetField(0, 0, 1)->GetName(), "  Dir  ");
    ASSERT_EQ(s.GetField(0, 0, 1)->ParseText("01"), 0);
    ASSERT_EQ(s.GetField(0, 1, 1)->ParseText("10"), 0);
    const std::vector<std::uint8_t> block = stats::BuildEventBlock(s, 0, 1);
    const std::uint32_t typeValue[] = {1, 1, 1, 1, 2, 3, 4, 5};   // types 1, 1, 1, 1, 16, 21, 25, 26
    const std::uint32_t kinds[] = {0, 0x38, 0x58, 0x18, 0xB8, 0xD8, 0x98, 0x88};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // A PCIe record has 120 bytes: two lead words and 112 bytes of pattern. Event 3, for
        // example, starts at 268 + 360 = 628.
        const std::size_t at = 268 + static_cast<std::size_t>(i) * 120;
        std::uint32_t flags = 0;
        std::vector<std::uint8_t> bytes = Encoded(m, *s.GetEvent(0, i), flags);
        std::vector<std::uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        // The selector is taken out through a writable span, and the comparison at the end of the
        // loop uses the words as this call leaves them, so the order matters.
        const int selector = m.ExtractPatternSelector(std::span<std::uint32_t>(words), 1);
        if (i < 2) {
            EXPECT_EQ(selector, i + 1);
        }
        // The guard keeps the index within the table: flags of 12 or 13 reach its last entry, 7,
        // and from 14 on the kind is 0.
        const std::uint32_t kind = flags == 0 || flags >= 14 ? 0 : kinds[flags / 2 + 1];
        // Selector bit 0 puts the type value into the first lead word and bit 1 into the second,
        // while the kind goes into both. Event 0 with direction "01" therefore has its type in the
        // first word alone.
        EXPECT_EQ(WordAt(block, at), ((selector & 1) ? typeValue[i] : 0) | kind);
        EXPECT_EQ(WordAt(block, at + 4), ((selector & 2) ? typeValue[i] : 0) | kind);
        EXPECT_EQ(std::memcmp(block.data() + at + 8, words.data(), 112), 0);
    }
}

TEST_F(StatisticsDownload, NoChartShownEncodesNoEvent)
{
    CStatisticsSetup s = New(0);
    for (CStatisticsChartDefinition* c : s.GetSubSetup(0)->GetChartDefinitions())
        c->SetShowFlag(0);
    std::vector<std::uint8_t> block = stats::BuildEventBlock(s, 0, 1);
    // With no chart shown the table and the three words are still sent, but no record follows
    // them.
    EXPECT_EQ(block.size(), 268u);
    EXPECT_EQ(WordAt(block, 264), 0u);
    // A chart the user added decides as well as chart 0.
    s.GetSubSetup(0)->GetChartDefinitions().back()->SetShowFlag(1);
    EXPECT_EQ(WordAt(stats::BuildEventBlock(s, 0, 1), 264), 8u);
    // A page or sub-setup that does not exist gives an empty block, unlike the 268 bytes of a page
    // without events. PCI has sub-setups 0 to 2, so 3 is the first index out of range.
    EXPECT_TRUE(stats::BuildEventBlock(s, 0, 2).empty());
    EXPECT_TRUE(stats::BuildEventBlock(s, 3, 0).empty());
}

TEST_F(StatisticsDownload, RunStateReplies)
{
    const struct {
        std::uint32_t state;
        const char* log;
        const char* line1;
        unsigned bitmap;
        bool error;
        bool charts;
    } cases[] = {
        {0, "Statistics sampling...", "Sampling...", 226, false, true},
        {1, "Statistics triggered, sampling...", "Triggered, sampling...", 230, false, false},
        {2, "Statistics sampling halted", "Sampling halted", 225, false, false},
        {5, "Error in statistics setup", "Error in setup", 228, true, false},
    };
    for (const auto& c : cases) {
        // The state sits in the first of four payload bytes.
        const std::uint8_t payload[4] = {static_cast<std::uint8_t>(c.state), 0, 0, 0};
        const auto state = stats::StatisticsStateFromPayload(payload, 4);
        ASSERT_TRUE(state.has_value());
        const stats::StatisticsRunState r = stats::DescribeStatisticsState(*state);
        EXPECT_EQ(r.logText, c.log);
        EXPECT_EQ(r.statusText, c.line1);
        EXPECT_EQ(r.bitmap, c.bitmap);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.showCharts, c.charts);
    }
    // A payload shorter than four bytes or a null pointer yields no state, so callers have to test
    // the optional before they read it.
    const std::uint8_t three[3] = {0, 0, 0};
    EXPECT_FALSE(stats::StatisticsStateFromPayload(three, 3).has_value());
    EXPECT_FALSE(stats::StatisticsStateFromPayload(nullptr, 4).has_value());
}

} // namespace
