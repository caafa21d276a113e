// Dropped and pasted text: block reading, what fits a field or a row, and
// where each pasted value goes.
#include "grid/CDropText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using grid::CDropText;
using Pieces = std::vector<CDropText::Piece>;

TEST(CDropText, BlockTextEndsAtTheZeroByteOrTheBlockEnd)
{
    const char withZero[] = {'a', 'b', '\0', 'c', 'd'};
    EXPECT_EQ(CDropText::BlockText(withZero, sizeof withZero), "ab");
    // No zero byte: the text is the whole block and nothing beyond it. The
    // byte after the block is a letter that a reader past the end would take.
    const char unterminated[] = {'x', 'y', 'z', 'Q'};
    EXPECT_EQ(CDropText::BlockText(unterminated, 3), "xyz");
    EXPECT_EQ(CDropText::BlockText(nullptr, 10), "");
    EXPECT_EQ(CDropText::BlockText(withZero, 0), "");
    const char zeroFirst[] = {'\0', 'a'};
    EXPECT_EQ(CDropText::BlockText(zeroFirst, 2), "");
    // A 1 MB block without a zero byte reads as exactly 1 MB.
    const std::string big(1 << 20, 'm');
    EXPECT_EQ(CDropText::BlockText(big.data(), big.size()).size(), big.size());
}

TEST(CDropText, KindOfPrefersCellData)
{
    EXPECT_EQ(CDropText::KindOf(true, true), CDropText::kCells);
    EXPECT_EQ(CDropText::KindOf(true, false), CDropText::kCells);
    EXPECT_EQ(CDropText::KindOf(false, true), CDropText::kRows);
    EXPECT_EQ(CDropText::KindOf(false, false), CDropText::kNone);
}

TEST(CDropText, HeaderLineAndValues)
{
    EXPECT_EQ(CDropText::HeaderLine("Type\tLength\t\n1\t2"), "Type\tLength\t");
    EXPECT_EQ(CDropText::Values("Type\tLength\t\n1\t2"), "1\t2");
    EXPECT_EQ(CDropText::HeaderLine("no newline"), "no newline");
    EXPECT_EQ(CDropText::Values("no newline"), "");
    EXPECT_EQ(CDropText::Values("h\t\n"), "");
    EXPECT_EQ(CDropText::HeaderOf({"Type", "Length"}), "Type\tLength\t");
    EXPECT_EQ(CDropText::HeaderOf({}), "");
}

TEST(CDropText, CellsFitOnlyUnderTheSameFirstName)
{
    struct Case {
        const char* text;
        const char* label;
        bool fits;
    } const cases[] = {
        {"Length\tTag\t\n12\t3", "Length", true},
        {"Length\t\n12", "Length", true},
        {"Length\tTag\t\n12\t3", "Tag", false},   // only the first name counts
        {"length\t\n12", "Length", false},        // case-sensitive
        {"Length\n12", "Length", false},          // no tab: the first name is empty
        {"Length", "", true},                     // ... and fits an unlabelled field
        {"\t\n1", "", true},
        {"Len\t\n1", "Length", false},
        {"Lengthy\t\n1", "Length", false},
        {"", "Length", false},
        {"Type\nLength\t", "Length", false},      // a tab on a later line is no header name
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDropText::CellsFit(c.text, c.label), c.fits) << c.text << " / " << c.label;
}

TEST(CDropText, RowsFitOnlyTheSameFieldNames)
{
    const std::vector<std::string> names{"Type", "Length", "Tag"};
    struct Case {
        const char* text;
        bool fits;
    } const cases[] = {
        {"Type\tLength\tTag\t\n1\t2\t3", true},
        {"Type\tLength\tTag\t\r\n1\t2\t3", true},
        {"Type\tLength\tTag\t", true},
        {"Type\tLength\tTag\n1\t2\t3", false},     // the last name without its tab
        {"Type\tLength\t\n1\t2", false},           // one field short
        {"Type\tLength\tTag\tData\t\n1", false},   // one field more
        {"Type\tTag\tLength\t\n1", false},         // another order
        {"type\tLength\tTag\t\n1", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDropText::RowsFit(c.text, names), c.fits) << c.text;
    EXPECT_TRUE(CDropText::RowsFit("\n", {}));
}

TEST(CDropText, PiecesPlaceEveryValue)
{
    struct Case {
        const char* values;
        Pieces pieces;
    } const cases[] = {
        {"", {}},
        {"a", {{0, 0, "a"}}},
        {"a\tb\tc", {{0, 0, "a"}, {1, 0, "b"}, {2, 0, "c"}}},
        {"a\tb\nc\td", {{0, 0, "a"}, {1, 0, "b"}, {0, 1, "c"}, {1, 1, "d"}}},
        // A carriage return and line feed start one row, either alone one too.
        {"a\r\nb", {{0, 0, "a"}, {0, 1, "b"}}},
        {"a\rb", {{0, 0, "a"}, {0, 1, "b"}}},
        {"a\n\rb", {{0, 0, "a"}, {0, 1, ""}, {0, 2, "b"}}},
        // Empty values between separators are values too.
        {"\t\tz", {{0, 0, ""}, {1, 0, ""}, {2, 0, "z"}}},
        {"a\n\nb", {{0, 0, "a"}, {0, 1, ""}, {0, 2, "b"}}},
        // A separator at the end opens no further value.
        {"a\tb\n", {{0, 0, "a"}, {1, 0, "b"}}},
        {"a\t", {{0, 0, "a"}}},
        {"\n", {{0, 0, ""}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDropText::Pieces(c.values), c.pieces) << c.values;
}

TEST(CDropText, PiecesOfALongLineStayBounded)
{
    // 100 000 tabs: one value each, all on row 0, every offset counted.
    const std::string values(100000, '\t');
    const Pieces pieces = CDropText::Pieces(values);
    ASSERT_EQ(pieces.size(), values.size());
    EXPECT_EQ(pieces.back().colOffset, 99999);
    EXPECT_EQ(pieces.back().rowOffset, 0);
}

} // namespace
