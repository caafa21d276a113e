// Blocks built by the search setup drive the serial trace search's request
// reader and matcher: its answers equal a brute-force match of the fields'
// decoded values (pattern search), and of the kind words against the
// selection sets and stream direction (kind search).

#include "SearchTestSupport.h"

#include "search/SearchRequest.h"
#include "trace/serial/SerialPacketKind.h"
#include "trace/serial/SerialSearchRequest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace searchtest;

namespace {

// The caller passes in the generator with a fixed seed, and mt19937 gives the same sequence
// everywhere, so a failing record turns up again in the next run. The cast keeps the low byte of
// each number.
std::vector<std::uint8_t> RandomRecord(std::mt19937& rng, std::size_t size)
{
    std::vector<std::uint8_t> r(size);
    for (auto& b : r)
        b = static_cast<std::uint8_t>(rng());
    return r;
}

// The field's decoded value through its trace column definition, compared
// under its mask.
bool FieldMatches(const CSearchField& f, const std::vector<std::uint8_t>& record)
{
    const CFieldDefinition* column = f.GetFieldDefinition(1);
    // Only whole words are taken over, so up to three bytes at the end are dropped. Copying with
    // memcpy avoids reading the bytes through a pointer that may not be aligned for 32-bit words.
    std::vector<std::uint32_t> words(record.size() / 4);
    std::memcpy(words.data(), record.data(), words.size() * 4);
    const std::uint64_t v = column->ExtractValue(words, nullptr, 0);
    return (v & f.Pattern().mask) == (f.Pattern().value & f.Pattern().mask);
}

TEST(SerialSearchAgreement, PatternSearchEqualsADecodedFieldMatch)
{
    CModelDefinition* m = Model(100);
    auto s = MakeSetup(100);
    ASSERT_GT(s->GetPatternCount(), 0);
    // With only pattern 0 enabled the block must hold a single pattern, which the check of
    // patternCount confirms after parsing.
    for (int i = 0; i < s->GetPatternCount(); ++i)
        s->SetPatternEnabled(i, i == 0);
    CSearchEventPattern* p = s->GetPattern(0);
    // The masks range from a full compare to a partial one. Mask 0x60 with value 0 only asks that
    // bits 5 and 6 are clear, so about a quarter of the random records match it by chance.
    struct Case {
        const char* field;
        std::uint64_t value, mask;
    } cases[] = {{"FmtType", 0x20, 0x7F}, {"FmtType", 0x00, 0x60}, {"Seq#", 0x5, 0x00F}, {"PChkErr", 1, 1}};
    std::mt19937 rng(7);
    const std::uint32_t words = std::uint32_t(m->GetSampleWordCount());
    for (const Case& c : cases) {
        const int fi = FieldIndex(*p, c.field);
        ASSERT_GE(fi, 0) << c.field;
        // Every field but the tested one is cleared. FieldMatches looks at this one field only, so
        // a compare left in another field would make the two answers differ.
        for (int i = 0; i < p->GetFieldCount(); ++i)
            p->GetField(i)->SetCleared(i != fi);
        CSearchField& f = *p->GetField(fi);
        f.SetPattern(c.value, c.mask, 0, 0, 0, 0, 2);
        std::vector<std::uint8_t> block = s->BuildSearchPatterns(true);
        searchrequest::WriteHead(block, 0, false, false);
        serialsearch::Request request;
        std::string error;
        ASSERT_TRUE(serialsearch::ParseRequest(block.data(), block.size(), words,
                                               std::uint32_t(m->GetPatternPlaneCount()), request, error))
            << error;
        ASSERT_EQ(request.patternCount, 1u);
        // The low 16 bits of the type word carry the pattern's packet type.
        EXPECT_EQ(request.typeWords[0] & 0xFFFF, std::uint32_t(p->GetPacketType()));
        int hits = 0;
        for (int n = 0; n < 400; ++n) {
            std::vector<std::uint8_t> record = RandomRecord(rng, 4 * words + 64);
            if (n % 2) {   // every other record carries the pattern
                // Two planes of the same length lie one after the other: the masks in words 0 to
                // words - 1 and the values behind them, which is why the value of word k is read
                // at words + k.
                std::vector<std::uint32_t> planes(std::size_t(2 * words), 0);
                std::uint32_t compare = 0;
                p->EncodeSearchPattern(true, planes, compare, int(words), 2);
                for (std::uint32_t k = 0; k < words; ++k)
                    for (int b = 0; b < 4; ++b) {
                        const auto mk = std::uint8_t(planes[k] >> (8 * b));
                        const auto vl = std::uint8_t(planes[words + k] >> (8 * b));
                        // Clears the bits under the mask and puts the value there, leaving the
                        // others random. A record byte 0xAB with mask 0xF0 and value 0x50 becomes
                        // 0x5B.
                        record[4 * k + b] = std::uint8_t((record[4 * k + b] & ~mk) | vl);
                    }
            }
            const bool brute = FieldMatches(f, record);
            hits += brute;
            EXPECT_EQ(serialsearch::PatternMatches(request, 0, record.data(), record.size(), {}), brute)
                << c.field << " record " << n;
        }
        // The 200 records with an odd number carry the pattern and have to match. The upper bound
        // makes sure that some random records do not, so a matcher that accepts everything would
        // fail.
        EXPECT_GE(hits, 200) << c.field;
        EXPECT_LT(hits, 400) << c.field;
    }
}

TEST(SerialSearchAgreement, KindSearchBySelectionSetsAndStreamDirection)
{
    std::mt19937 rng(11);
    for (int stream : {0, 1, 2}) {
        CSearchSetup s;
        s.SetUsePatterns(0);
        s.SetStreamDirection(stream);
        // Selects about a third of the 128 bits, so both selected and unselected codes occur.
        for (int set = 0; set < 4; ++set)
            for (int bit = 0; bit < 32; ++bit)
                s.SetPatternSelected(set, bit, rng() % 3 == 0);
        std::vector<std::uint8_t> block = searchrequest::BuildSelectionBlock(s);
        searchrequest::WriteHead(block, 0, false, false);
        serialsearch::Request request;
        std::string error;
        ASSERT_TRUE(serialsearch::ParseRequest(block.data(), block.size(), 12, 2, request, error)) << error;
        const serialsearch::KindRanges ranges = serialsearch::MakeKindRanges(request.codeMasks);
        int selected = 0;
        // Classes 2 to 5 belong to selection sets 0 to 3. Class 1 has no set and is included to
        // show that it is not selected.
        for (int cls = 1; cls <= 5; ++cls)
            for (int code = 0; code < 32; ++code)
                for (bool up : {false, true}) {
                    // The class sits above the low eight bits and the code in the low five, so
                    // class 3 with code 4 is 0x304 before the direction bit is added.
                    const auto kind = static_cast<std::uint16_t>((cls << 8) | code | (up ? serialkind::kDirectionBit : 0));
                    // Stream 2 accepts both directions, 0 only kinds with the direction bit and 1
                    // only those without it: for stream 1 and up false, both sides of the
                    // comparison are false and the result is true.
                    const bool direction = stream == 2 || (stream == 0) == up;
                    const bool brute =
                        direction && cls >= 2 && cls <= 5 && s.IsPatternSelected(cls - 2, code);
                    selected += brute;
                    EXPECT_EQ(serialsearch::KindSelected(request, ranges, kind), brute)
                        << "stream " << stream << " class " << cls << " code " << code << (up ? " up" : "");
                }
        // Two sides that select nothing would agree on every kind, so at least one selected kind
        // is required.
        EXPECT_GT(selected, 0);
    }
}

} // namespace
