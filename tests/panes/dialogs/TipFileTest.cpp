// The tip file: its fields, skipped lines, wrapping and a file without tips.

#include "panes/dialogs/TipFile.h"

#include <gtest/gtest.h>

using dialogs::ParseTipLine;
using dialogs::Tip;
using dialogs::TipFile;

namespace {

// Checks how one line becomes a Tip and how TipFile walks through a text of such lines. ReadNext
// reads from the current position, passes over lines that hold no tip, wraps to the start at the
// end, and gives up after a full pass. Seek may set the position anywhere, even inside a line.
TEST(TipFile, FieldsOfALine) {
    const std::optional<Tip> help = ParseTipLine("text\tHelp\t\t4711\n");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->text, "text");
    EXPECT_EQ(help->header, "Help");
    EXPECT_EQ(help->footer, "");
    EXPECT_EQ(help->topic, 4711u);
    // The newline is not stripped; it stays in the text field that ends the line.
    EXPECT_EQ(*ParseTipLine("plain\n"), (Tip{"plain\n", "Did you know...", "", 0}));
    EXPECT_EQ(*ParseTipLine("a\tHead\n"), (Tip{"a", "Head\n", "", 0}));
    EXPECT_EQ(*ParseTipLine("a\t\tFoot\n"), (Tip{"a", "Did you know...", "Foot\n", 0})) << "an empty header keeps the default";
    EXPECT_EQ(*ParseTipLine("a\tH\tF\t12"), (Tip{"a", "H", "F", 12}));
    for (const char* skipped : {"\tx", "\n", " x", ";comment", ""}) EXPECT_FALSE(ParseTipLine(skipped)) << skipped;
}

TEST(TipFile, WrapsAfterTheLastTipAndEndsWithoutTips) {
    TipFile f("; tips\none\n\ttab\ntwo\n");
    EXPECT_EQ(f.ReadNext()->text, "one\n");
    EXPECT_EQ(f.ReadNext()->text, "two\n");
    // The four lines take 7 + 4 + 5 + 4 characters, so the position is now the end of the text.
    EXPECT_EQ(f.Position(), 20u);
    EXPECT_EQ(f.ReadNext()->text, "one\n") << "wraps to the first tip";
    f.Seek(1000);
    EXPECT_EQ(f.ReadNext()->text, "one\n") << "a position beyond the end wraps";
    f.Seek(8);   // in the middle of "one"
    EXPECT_EQ(f.ReadNext()->text, "ne\n");
    TipFile none("; only\n \n\t\n");
    EXPECT_FALSE(none.ReadNext()) << "one pass without a tip ends";
    TipFile empty("");
    EXPECT_FALSE(empty.ReadNext());
    // A line longer than 999 characters reads as several.
    TipFile longLine(std::string(1500, 'x') + "\n");
    EXPECT_EQ(longLine.ReadNext()->text.size(), 999u);
    // The 1500 letters and the newline make 1501 characters, and 1501 - 999 = 502.
    EXPECT_EQ(longLine.ReadNext()->text.size(), 502u);
}

} // namespace
