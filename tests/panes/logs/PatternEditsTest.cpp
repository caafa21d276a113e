// Typing rules of the trigger dialog's 0/1, R/W and GA fields.
#include "panes/logs/PatternEdits.h"

#include <gtest/gtest.h>

namespace {

using logs::CGaPattern;
using Key = CGaPattern::Key;

TEST(PatternEdits, BinFieldKeepsZerosAndOnes)
{
    // The arguments are the text after typing and its selection. The refused letter is taken out
    // again, so the caret goes from 1 back to 0.
    logs::EditFilterResult r = logs::FilterBinText("a", 1, 1);
    EXPECT_EQ(r.text, "");
    EXPECT_TRUE(r.beep);
    EXPECT_EQ(r.selStart, 0);
    r = logs::FilterBinText("1", 1, 1);
    EXPECT_EQ(r.text, "1");
    EXPECT_FALSE(r.changed);
    EXPECT_FALSE(r.beep);
    // "1x0y1" with the caret at the end: two removed, the caret moves back two.
    r = logs::FilterBinText("1x0y1", 5, 5);
    EXPECT_EQ(r.text, "101");
    EXPECT_EQ(r.selStart, 3);
    EXPECT_EQ(r.selEnd, 3);
    // A selection ahead of the removed character stays.
    r = logs::FilterBinText("10x", 0, 1);
    EXPECT_EQ(r.selStart, 0);
    EXPECT_EQ(r.selEnd, 1);
}

// A small letter is accepted and changed, which is reported through changed and not by a beep. The
// beep is for a character that had to be removed.
TEST(PatternEdits, RwFieldUpperCasesWithoutBeep)
{
    logs::EditFilterResult r = logs::FilterRwText("r", 1, 1);
    EXPECT_EQ(r.text, "R");
    EXPECT_TRUE(r.changed);
    EXPECT_FALSE(r.beep);
    r = logs::FilterRwText("w", 1, 1);
    EXPECT_EQ(r.text, "W");
    r = logs::FilterRwText("x", 1, 1);
    EXPECT_EQ(r.text, "");
    EXPECT_TRUE(r.beep);
}

// The pattern has a fixed length of three, starting as XXX. Letters replace what is selected, and
// Delete and Backspace put X back instead of shortening it.
TEST(PatternEdits, GaLettersOverwriteTheSelection)
{
    CGaPattern ga;
    CGaPattern::Outcome o = ga.OnKey(Key::kLetter, 'p', false, 1, 2);
    EXPECT_EQ(ga.Pattern(), "XPX");
    EXPECT_FALSE(o.beep);
    EXPECT_TRUE(o.setText);
    o = ga.OnKey(Key::kDelete, 0, false, 1, 2);
    EXPECT_EQ(ga.Pattern(), "XXX");
    EXPECT_FALSE(o.beep);
    // A selection of several places is filled with the one letter: 0..3 gives GGG.
    ga.OnKey(Key::kLetter, 'g', false, 0, 3);
    EXPECT_EQ(ga.Pattern(), "GGG");
    ga.OnKey(Key::kBackspace, 0, false, 2, 3);
    EXPECT_EQ(ga.Pattern(), "GGX");
}

TEST(PatternEdits, GaRefusalsBeep)
{
    CGaPattern ga;
    EXPECT_TRUE(ga.OnKey(Key::kLetter, 'a', false, 0, 1).beep);
    // G is a valid letter, but an empty selection has no place to put it, so the key is refused
    // and the pattern stays.
    EXPECT_TRUE(ga.OnKey(Key::kLetter, 'G', false, 1, 1).beep);   // nothing selected
    EXPECT_TRUE(ga.OnKey(Key::kDelete, 0, false, 2, 2).beep);
    EXPECT_EQ(ga.Pattern(), "XXX");
    // An unknown key is reported as not handled instead of refused, which lets the caller tell it
    // from a bad letter.
    EXPECT_FALSE(ga.OnKey(Key::kOther, 0, false, 0, 1).handled);
}

TEST(PatternEdits, GaNavigation)
{
    struct Case {
        Key key;
        bool shift;
        int start, end;
        int selStart, selEnd;
    };
    // Without shift the result is one selected place, kept within 0..2. With shift, Left moves the
    // start and Right the end, so 2..3 grows to 1..3 and 0..1 to 0..2, and an end already at 3
    // stays.
    const Case cases[] = {
        {Key::kHome, false, 2, 3, 0, 1},
        {Key::kEnd, false, 0, 1, 2, 3},
        {Key::kEnd, true, 1, 2, 1, 3},
        {Key::kLeft, false, 0, 3, 2, 3},   // all selected: the last
        {Key::kLeft, false, 2, 3, 1, 2},
        {Key::kLeft, false, 0, 1, 0, 1},   // not below 0
        {Key::kLeft, true, 2, 3, 1, 3},
        {Key::kRight, false, 0, 3, 0, 1},  // all selected: the first
        {Key::kRight, false, 0, 1, 1, 2},
        {Key::kRight, false, 2, 3, 2, 3},  // at most 2
        {Key::kRight, true, 0, 1, 0, 2},
        {Key::kRight, true, 1, 3, 1, 3},
    };
    for (const Case& c : cases) {
        // A new pattern for each case, as the object remembers the last selection.
        CGaPattern ga;
        const CGaPattern::Outcome o = ga.OnKey(c.key, 0, c.shift, c.start, c.end);
        EXPECT_TRUE(o.select) << static_cast<int>(c.key) << " " << c.start;
        EXPECT_EQ(o.selStart, c.selStart) << static_cast<int>(c.key) << " " << c.start;
        EXPECT_EQ(o.selEnd, c.selEnd) << static_cast<int>(c.key) << " " << c.start;
        // The remembered selection has to follow the visible one.
        EXPECT_EQ(ga.StoredStart(), c.selStart);
        EXPECT_EQ(ga.StoredEnd(), c.selEnd);
    }
    // Shift+Home: the visible selection stays, the stored one goes to 0..end.
    CGaPattern ga;
    // Here the two part: the field is told to select nothing new, while the remembered start goes
    // to 0 and the end stays at 2.
    const CGaPattern::Outcome o = ga.OnKey(Key::kHome, 0, true, 1, 2);
    EXPECT_FALSE(o.select);
    EXPECT_EQ(ga.StoredStart(), 0);
    EXPECT_EQ(ga.StoredEnd(), 2);
    // Up and Down: nothing.
    const CGaPattern::Outcome up = ga.OnKey(Key::kUp, 0, false, 1, 2);
    // Handled but without a selection: the key is used up, so the caret cannot leave its place.
    EXPECT_TRUE(up.handled);
    EXPECT_FALSE(up.select);
}

TEST(PatternEdits, GaClickSelectsTheCharacterAtTheCaret)
{
    CGaPattern ga;
    CGaPattern::Outcome o = ga.OnMouseRelease(false, 1, 1, 1);
    EXPECT_EQ(o.selStart, 1);
    EXPECT_EQ(o.selEnd, 2);
    // Position 3 lies behind the last letter and has no character of its own, so the click falls
    // back to 2..3.
    o = ga.OnMouseRelease(false, 3, 3, 3);   // at the end: the last
    EXPECT_EQ(o.selStart, 2);
    EXPECT_EQ(o.selEnd, 3);
    o = ga.OnMouseRelease(false, 0, 2, 2);   // a dragged selection is kept
    EXPECT_FALSE(o.select);
    EXPECT_EQ(ga.StoredStart(), 0);
    EXPECT_EQ(ga.StoredEnd(), 2);
}

} // namespace
