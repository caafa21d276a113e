// The search field is the event-pattern field's twin: every pattern
// operation gives the same words and texts on both.

#include "model/CHexFieldDefinition.h"
#include "model/FieldTestSupport.h"
#include "model/CSearchField.h"
#include "model/CField.h"

#include <gtest/gtest.h>

namespace {

// Drives CSearchField through its defaults, definitions, clipping, masks, text parsing and
// clearing, and in two tests puts a CField through the same calls. Read copies the pattern of
// either class into a Words, whose defaulted equality compares the seven values at once, so one
// check covers the whole pattern. The fields are given raw pointers to definitions that the tests
// own, so a definition is created before the field that uses it.
struct Words {
    std::uint64_t value = 0, mask = 0, high = 0;
    int negate = 0, range = 0, option = 0, compare = 0;
    bool operator==(const Words&) const = default;
};

template <class Field>
Words Read(const Field& f)
{
    Words w;
    // Works for both classes because they share this signature; the compare code comes back
    // through a pointer, the other six through references.
    f.GetPattern(w.value, w.mask, w.high, w.negate, w.range, w.option, &w.compare);
    return w;
}

TEST(SearchField, DefaultsMatchTheEventPatternField)
{
    CSearchField s;
    EXPECT_EQ(s.GetWidthFlag(), 1);
    EXPECT_EQ(s.Pattern().seqCode, 2);
    EXPECT_EQ(s.GetOptionWord(), 1u);
    EXPECT_FALSE(s.IsCleared());
    // Starts at 0 so that the 2 checked below must have been written by GetPattern.
    int compare = 0;
    std::uint64_t v, m, h;
    int n, r, o;
    s.GetPattern(v, m, h, n, r, o, &compare);
    EXPECT_EQ(compare, 2);
}

TEST(SearchField, DefinitionsByIndex)
{
    auto a = MakeField<CHexFieldDefinition>("A", 8);
    auto b = MakeField<CHexFieldDefinition>("B", 8);
    CSearchField s(a.get(), b.get());
    EXPECT_EQ(s.GetFieldDefinition(0), a.get());
    EXPECT_EQ(s.GetFieldDefinition(1), b.get());
    // An index other than 0 or 1 gives null on either side instead of reading past the pair.
    EXPECT_EQ(s.GetFieldDefinition(2), nullptr);
    EXPECT_EQ(s.GetFieldDefinition(-1), nullptr);
    s.SetFieldDefinitions(b.get(), nullptr);
    EXPECT_EQ(s.GetFieldDefinition(0), b.get());
    EXPECT_EQ(s.GetFieldDefinition(1), nullptr);
}

TEST(SearchField, SetPatternClipsLikeTheEventPatternField)
{
    // Flag 1 keeps the definition's full bit count, flag 0 the lower half: for 16 bits 0x12345
    // becomes 0x2345 or 0x45, and 64 bits become 32.
    struct Case {
        int bits, fullWidth;
        std::uint64_t in, out;
    } cases[] = {
        {64, 1, ~0ull, ~0ull},
        {64, 0, ~0ull, 0xFFFFFFFFull},
        {16, 1, 0x12345ull, 0x2345ull},
        {16, 0, 0x12345ull, 0x45ull},
        {1, 1, 3, 1},
    };
    for (const Case& c : cases) {
        auto d = MakeField<CHexFieldDefinition>("F", c.bits);
        CSearchField s(d.get(), nullptr);
        CField f;
        f.SetDefinition(d.get(), 1);
        s.SetWidthFlag(c.fullWidth);
        f.SetWidthFlag(c.fullWidth);
        s.SetPattern(c.in, c.in, c.in, 1, 1, 3, 5);
        f.SetPattern(c.in, c.in, c.in, 1, 1, 3, 5);
        const Words expected{c.out, c.out, c.out, 1, 1, 3, 5};
        EXPECT_EQ(Read(s), expected) << c.bits << "/" << c.fullWidth;
        EXPECT_EQ(Read(f), expected) << c.bits << "/" << c.fullWidth;
    }
}

TEST(SearchField, SetMaskJoinsTwoWordsAndKeepsTheRest)
{
    auto d = MakeField<CHexFieldDefinition>("F", 40);
    CSearchField s(d.get(), nullptr);
    s.SetPattern(0, 0, 7, 1, 0, 2, 3);
    s.SetMask(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    EXPECT_EQ(Read(s), (Words{0xFFFFFFFFFFull, 0xFFFFFFFFFFull, 7, 1, 0, 2, 3}));
    s.SetWidthFlag(0);
    // Arguments are value low, value high, mask low, mask high. The value joins to 0x9A12345678,
    // and its low 20 bits are 0x45678; the mask 0x1F0F0F0F0 is cut to 0xF0F0.
    s.SetMask(0x12345678u, 0x9Au, 0xF0F0F0F0u, 0x1u);
    EXPECT_EQ(Read(s).value, 0x45678u);   // 20 of 40 bits
    EXPECT_EQ(Read(s).mask, 0xF0F0u);
}

TEST(SearchField, ParseTextAndTextAsTheEventPatternField)
{
    // Empty text is accepted. A range whose low end exceeds its high end gives -2, and a negation
    // with no digit to compare gives -3.
    struct Case {
        const char* text;
        int result;
    } cases[] = {
        {"1234", 0}, {"12x4", 0}, {"!12x4", 0}, {"0010-0FFF", 0}, {"", 0},
        {"0FFF-0010", -2}, {"!xxxx", -3},
    };
    auto d = MakeField<CHexFieldDefinition>("F", 16);
    for (const Case& c : cases) {
        CSearchField s(d.get(), nullptr);
        CField f;
        f.SetDefinition(d.get(), 1);
        // Both fields start from a known pattern, so a refused text can be seen to leave it
        // unchanged.
        ASSERT_EQ(s.ParseText("abcd"), 0);
        ASSERT_EQ(f.ParseText("abcd"), 0);
        const Words before = Read(s);
        EXPECT_EQ(s.ParseText(c.text), c.result) << c.text;
        EXPECT_EQ(f.ParseText(c.text), c.result) << c.text;
        EXPECT_EQ(Read(s), Read(f)) << c.text;
        EXPECT_EQ(s.GetText(0), f.GetText(0)) << c.text;
        if (c.result != 0) {
            EXPECT_EQ(Read(s), before) << c.text;
        }
    }
}

TEST(SearchField, WithoutDefinitionNothingParses)
{
    CSearchField s;
    EXPECT_EQ(s.ParseText("12"), -1);
    EXPECT_EQ(s.GetText(0), "");
    // Without a definition there is no width to clip to, so all 64 bits stay.
    s.SetPattern(~0ull, ~0ull, 0, 0, 0, 0, 2);
    EXPECT_EQ(Read(s).value, ~0ull);
}

TEST(SearchField, ClearedShowsNoTextAndReportsOptionWordZero)
{
    auto d = MakeField<CHexFieldDefinition>("F", 16);
    CSearchField s(d.get(), nullptr);
    ASSERT_EQ(s.ParseText("1234"), 0);
    s.SetOptionWord(7);
    // Clearing only hides the content: text and option word 7 come back once it is undone.
    s.SetCleared(true);
    EXPECT_TRUE(s.IsCleared());
    EXPECT_EQ(s.GetText(0), "");
    EXPECT_EQ(s.GetOptionWord(), 0u);
    s.SetCleared(false);
    EXPECT_EQ(s.GetText(0), "1234");
    EXPECT_EQ(s.GetOptionWord(), 7u);
}

} // namespace
