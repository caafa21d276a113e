// Masked text entry: templates, typing and re-applying a mask.
#include "grid/CMaskEngine.h"

#include <gtest/gtest.h>

namespace {

using grid::CMaskEngine;

std::string TypeAll(const CMaskEngine& mask, const std::string& keys, int* refused = nullptr)
{
    std::string text;
    int caret = 0;
    for (char c : keys)
        if (!mask.TypeChar(&text, &caret, c) && refused)
            ++*refused;
    return text;
}

TEST(MaskEngine, PhoneMaskTypesItsLiteralAndRefusesLetters)
{
    CMaskEngine mask;
    mask.SetMask("000-0000");
    EXPECT_EQ(mask.Length(), 8);
    int refused = 0;
    EXPECT_EQ(TypeAll(mask, "1234567", &refused), "123-4567");
    EXPECT_EQ(refused, 0);
    // Beyond the end nothing more goes in.
    std::string text = "123-4567";
    int caret = 8;
    EXPECT_FALSE(mask.TypeChar(&text, &caret, '8'));
    EXPECT_EQ(text, "123-4567");
    // A letter is refused at every position.
    for (int at = 0; at <= 7; ++at) {
        std::string partial = TypeAll(mask, std::string("1234567").substr(0, at < 3 ? at : at - 1));
        partial = partial.substr(0, at);
        int c = static_cast<int>(partial.size());
        const std::string before = partial;
        EXPECT_FALSE(mask.TypeChar(&partial, &c, 'x')) << at;
        EXPECT_EQ(partial.substr(0, before.size()), before);
        EXPECT_EQ(partial.find('x'), std::string::npos);
    }
}

TEST(MaskEngine, MaskCharacters)
{
    struct Case {
        char mask;
        const char* accepted;
        const char* refused;
    };
    const Case cases[] = {
        {'0', "09", " a+-"},  {'9', "5 ", "a+"},   {'#', "5 +-", "a."},
        {'L', "aZ", "1 _"},   {'?', "a ", "1-"},   {'A', "a1", " -"},
        {'a', "a1 ", "-."},   {'&', "a1 -~", "\t"}, {'C', "a -", "\x01"},
    };
    for (const Case& c : cases) {
        for (const char* p = c.accepted; *p; ++p)
            EXPECT_TRUE(CMaskEngine::Fits(c.mask, *p)) << c.mask << " " << *p;
        for (const char* p = c.refused; *p; ++p)
            EXPECT_FALSE(CMaskEngine::Fits(c.mask, *p)) << c.mask << " " << int(*p);
    }
}

TEST(MaskEngine, TemplatesAndEscapesStayAligned)
{
    CMaskEngine mask;
    mask.SetMask("L\\0-00");
    EXPECT_EQ(mask.InputTemplate(), std::string("L\x08\x08") + "00");
    EXPECT_EQ(mask.DisplayTemplate(), std::string("\x08") + "0-\x08\x08");
    // The escaped zero is a literal the entry types itself.
    EXPECT_EQ(TypeAll(mask, "x12"), "x0-12");
    EXPECT_EQ(mask.Apply("x12"), "x0-12");
    mask.SetMask("");
    EXPECT_FALSE(mask.IsActive());
    EXPECT_EQ(mask.Apply("anything"), "anything");
}

TEST(MaskEngine, ApplyDropsWhatDoesNotFit)
{
    CMaskEngine mask;
    mask.SetMask("000-0000");
    EXPECT_EQ(mask.Apply("12a3456"), "123-456");
    EXPECT_EQ(mask.Apply("123"), "123");
    EXPECT_EQ(mask.Apply("123-4567"), "123-4567");
    EXPECT_EQ(mask.Apply("abc"), "");
    EXPECT_EQ(mask.Apply("1234567890"), "123-4567");
    // Overwriting replaces the character at the caret.
    std::string text = "123-4567";
    int caret = 5;
    EXPECT_TRUE(mask.TypeChar(&text, &caret, '9', true));
    EXPECT_EQ(text, "123-4967");
    EXPECT_EQ(caret, 6);
}

} // namespace
