// The search block: sizes by bus and searcher, the PCI Express code words
// and header words, the eight-pattern limit, the selection head and the
// head words the callers fill.

#include "SearchTestSupport.h"

#include "model/CHexFieldDefinition.h"
#include "model/FieldTestSupport.h"
#include "search/SearchRequest.h"

#include <gtest/gtest.h>

using namespace searchtest;
using namespace searchrequest;

namespace {

// Builds search blocks for two searchers, the host and the instrument, and checks them word by
// word with ReadWord. A block is a 68-byte head followed by one encoded section per enabled
// pattern, whose size depends on bus and searcher. EnableOnly therefore switches every pattern off
// before enabling the listed ones, so that a test knows which sections follow the head. WriteHead
// fills the caller's words only after the block has been built.
void EnableOnly(CSearchSetup& s, std::initializer_list<int> which)
{
    for (int i = 0; i < s.GetPatternCount(); ++i)
        s.SetPatternEnabled(i, false);
    for (int i : which)
        s.SetPatternEnabled(i, true);
}

TEST(SearchBlock, SizesByBusSearcherAndEnabledPatterns)
{
    // On bus 0 a host pattern takes 5 planes of 10 words, 200 bytes, and an instrument pattern 5
    // of 20 words, 400 bytes. On bus 100 the host uses 2 planes of 12 words, 96 bytes; the
    // instrument 8 bytes of code words plus 2 planes of 14 words, so two patterns give 68 + 2 *
    // 120 = 308.
    struct Case {
        int bus;
        bool host;
        std::vector<int> enabled;
        std::size_t size;
    } cases[] = {
        {0, true, {}, 68},         {0, false, {}, 68},          {100, false, {}, 68},
        {0, true, {0}, 268},       {0, false, {0}, 68 + 400},   {1, true, {0, 3}, 68 + 400},
        {3, false, {0}, 68 + 460}, {100, false, {0, 1}, 308},  {100, true, {0, 1}, 68 + 2 * 96},
    };
    for (const Case& c : cases) {
        auto s = MakeSetup(c.bus);
        ASSERT_GE(s->GetPatternCount(), 2);
        for (int i = 0; i < s->GetPatternCount(); ++i)
            s->SetPatternEnabled(i, false);
        for (int i : c.enabled)
            s->SetPatternEnabled(i, true);
        const std::vector<std::uint8_t> block = s->BuildSearchPatterns(c.host);
        EXPECT_EQ(block.size(), c.size) << c.bus << (c.host ? " host" : " instrument");
        EXPECT_EQ(ReadWord(block, kOffPatternCount), c.enabled.size()) << c.bus;
    }
}

TEST(SearchBlock, AtMostEightEnabledPatternsAreEncoded)
{
    auto s = MakeSetup(0);
    ASSERT_TRUE(s->InsertPattern(8, "Ninth", 0));
    for (int i = 0; i < 9; ++i)
        s->SetPatternEnabled(i, true);
    // The ninth enabled pattern adds neither to the count nor to the size, which stays 68 + 1600
    // bytes.
    const std::vector<std::uint8_t> block = s->BuildSearchPatterns(true);
    EXPECT_EQ(ReadWord(block, kOffPatternCount), 8u);
    EXPECT_EQ(block.size(), 68u + 8 * 200);
}

TEST(SearchBlock, PatternWordsComeFromTheFieldDefinitionsOfTheSearcher)
{
    auto s = MakeSetup(0);
    EnableOnly(*s, {0});
    CSearchEventPattern* p = s->GetPattern(0);
    // Command lies at other bits in the trace record than in the pattern layout.
    const int di = FieldIndex(*p, "Command");
    for (int i = 0; i < p->GetFieldCount(); ++i)
        p->GetField(i)->SetCleared(i != di);
    CSearchField* data = p->GetField(di);
    ASSERT_EQ(data->ParseText("0110"), 0);
    const CSearchFieldArray fields = p->GetFields();
    std::vector<std::uint32_t> blocks[2];
    for (bool host : {true, false}) {
        const std::vector<std::uint8_t> block = s->BuildSearchPatterns(host);
        const int words = host ? 10 : 20;
        // The host compares trace records: the column definition's bits;
        // the instrument its pattern layout: the pattern definition's.
        std::vector<std::uint32_t> expected(std::size_t(5 * words), 0);
        // Encodes the one remaining field directly, so the block must match it word for word,
        // zeros included.
        data->GetFieldDefinition(host ? 1 : 0)->EncodeSearchPattern(expected, *data, fields, words, 5);
        ASSERT_EQ(block.size(), 68 + 4 * expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(ReadWord(block, 68 + 4 * i), expected[i]) << (host ? "host " : "instrument ") << i;
        blocks[host ? 0 : 1] = expected;
    }
    // The instrument's 100 words are cut to the host's 50; otherwise the lists would differ by
    // length alone.
    blocks[1].resize(blocks[0].size());
    EXPECT_NE(blocks[0], blocks[1]) << "the two layouts should differ";
    data->SetCleared(true);
    const std::vector<std::uint8_t> none = s->BuildSearchPatterns(true);
    for (std::size_t at = 68; at < none.size(); at += 4)
        EXPECT_EQ(ReadWord(none, at), 0u) << "a cleared field is not encoded";
}

TEST(SearchBlock, PacketClassesAndTheDirectionBits)
{
    // The first code word carries the packet's class code when direction bit 0 is set, the second
    // when bit 1 is: type 25 gives 4, 0 for direction 1 and 0, 4 for direction 2. An unset
    // direction fills both, and type 24 gives 0 even with both bits set.
    struct Case {
        int packetType;
        std::uint32_t dir;   // the Dir field's value; 0 = no bit set
        std::uint32_t first, second;
    } cases[] = {
        {0, 0, 7, 7}, {25, 0, 4, 4}, {25, 1, 4, 0}, {25, 2, 0, 4}, {1, 3, 1, 1}, {16, 1, 2, 0}, {26, 2, 0, 5},
        {24, 3, 0, 0},
    };
    for (const Case& c : cases) {
        auto s = MakeSetup(100);
        // Inserted at index 0, the probe becomes the pattern that EnableOnly then leaves on.
        ASSERT_TRUE(s->InsertPattern(0, "Probe", c.packetType)) << c.packetType;
        EnableOnly(*s, {0});
        // A two-bit field over the pattern's link direction bits (bits 0
        // and 1 of the first word of each plane).
        auto bits = MakeField<CHexFieldDefinition>("DirBits", 2, kFlagConsecutive, 0);
        auto field = std::make_unique<CSearchField>();
        field->SetDefinition(bits.get(), bits.get(), 1);
        // Direction 0 gets mask 0, a don't-care field, rather than a comparison with zero.
        field->SetPattern(c.dir, c.dir ? 3 : 0, 0, 0, 0, 0, 2);
        ASSERT_TRUE(s->GetPattern(0)->InsertField(0, std::move(field)));
        const std::vector<std::uint8_t> block = s->BuildSearchPatterns(false);
        ASSERT_EQ(block.size(), 68u + 8 + 112);
        EXPECT_EQ(ReadWord(block, kOffHeaderWords), std::uint32_t(c.packetType));
        EXPECT_EQ(ReadWord(block, 68), c.first) << c.packetType << "/" << c.dir;
        EXPECT_EQ(ReadWord(block, 72), c.second) << c.packetType << "/" << c.dir;
        // The direction bits are taken out of both planes.
        EXPECT_EQ(ReadWord(block, 76) & 3u, 0u);
        // The planes follow the two code words at byte 76; the second starts 14 words later, at
        // 132.
        EXPECT_EQ(ReadWord(block, 76 + 4 * 14) & 3u, 0u);

        const std::vector<std::uint8_t> host = s->BuildSearchPatterns(true);
        // The host has no code words and carries the direction in the header's top two bits, with
        // don't care written as both, 3. Type 25 with direction 1 gives 0x4E000019.
        const std::uint32_t d = c.dir == 0 ? 3 : c.dir;
        EXPECT_EQ(ReadWord(host, kOffHeaderWords),
                  std::uint32_t(c.packetType) | ((56u & 0xF8u) << 22) | (d << 30))
            << c.packetType << "/" << c.dir;
        EXPECT_EQ(ReadWord(host, 68) & 3u, 0u);
        EXPECT_EQ(ReadWord(host, 68 + 4 * 12) & 3u, 0u);
    }
}

TEST(SearchBlock, CompareCodes)
{
    // For odd values up to 15 the host code is 4 * (compare - 1), so 7 gives 24; 0 shares 56 with
    // 15. The instrument's codes follow no such step, and 0x41 differs there from 1.
    struct Case {
        std::uint32_t compare, instrument, host;
    } cases[] = {
        {0, 0, 56},    {1, 56, 0},     {3, 88, 8},     {5, 24, 16},   {7, 184, 24},
        {9, 216, 32},  {11, 152, 40},  {13, 136, 48},  {15, 0, 56},   {0x41, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareCode(c.compare, false), c.instrument) << c.compare;
        EXPECT_EQ(CompareCode(c.compare, true), c.host) << c.compare;
    }
}

TEST(SearchBlock, HeadWordsAndTheSelectionHead)
{
    auto s = MakeSetup(0);
    EnableOnly(*s, {0, 2});
    std::vector<std::uint8_t> block = s->BuildSearchPatterns(true);
    WriteHead(block, 1234, true, true);
    EXPECT_EQ(ReadWord(block, kOffStart), 1234u);
    EXPECT_EQ(ReadWord(block, kOffWrap), 1u);
    EXPECT_EQ(ReadWord(block, kOffDirection), 1u);
    EXPECT_EQ(ReadWord(block, kOffPatternCount), 2u);   // the block's own count stays

    struct Case {
        int stream;
    } cases[] = {{0}, {1}, {2}};
    for (const Case& c : cases) {
        CSearchSetup sel;
        sel.SetStreamDirection(c.stream);
        // The first argument picks one of the 32-bit selection words, the second the bit in it: 0,
        // 3 gives 8 in the first word; 3, 31 gives 0x80000000 in the fourth, 12 bytes on.
        sel.SetPatternSelected(0, 3, true);
        sel.SetPatternSelected(3, 31, true);
        const std::vector<std::uint8_t> head = BuildSelectionBlock(sel);
        ASSERT_EQ(head.size(), 68u);
        EXPECT_EQ(ReadWord(head, kOffStreamDirection), std::uint32_t(c.stream));
        EXPECT_EQ(ReadWord(head, kOffSelection), 8u);
        EXPECT_EQ(ReadWord(head, kOffSelection + 12), 0x80000000u);
        EXPECT_EQ(ReadWord(head, kOffPatternCount), 0u);
    }
}

} // namespace
