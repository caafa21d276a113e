// Event names: the typed-character filter with its selection shift, and the
// reserved words of the sequencer and the event combinations.

#include "setup/EventNameRules.h"

#include <gtest/gtest.h>

namespace {

using setup::CheckEventName;
using setup::EventNameCheck;
using setup::FilterEventName;

TEST(EventNameRulesTest, FilterKeepsNameCharactersAndShiftsTheSelection)
{
    struct Case {
        std::u16string text;
        int start, end;
        std::u16string kept;
        int removed, newStart, newEnd;
    };
    // Each end of the selection moves back by the number of characters removed in front of it, not
    // by the total. In " x.y " the end at 5 has three removed characters before it and becomes 2,
    // while the start at 0 stays. In the last row 9 is first clamped to 3 and then loses one, and
    // -4 becomes 0; the two ends are not swapped.
    const Case cases[] = {
        {u"a b", 3, 3, u"ab", 1, 2, 2},          // the caret stays after the b
        {u"ab", 2, 2, u"ab", 0, 2, 2},
        {u"A-z_09", 1, 4, u"A-z_09", 0, 1, 4},
        {u" x.y ", 0, 5, u"xy", 3, 0, 2},
        {u"a\u00e4b", 2, 3, u"ab", 1, 1, 2},     // a letter outside A to Z goes too
        {u"Start Exerciser", 15, 15, u"StartExerciser", 1, 14, 14},
        {u"a b", 9, -4, u"ab", 1, 2, 0},         // out-of-range positions are clamped
    };
    for (const Case& c : cases) {
        const auto r = FilterEventName(c.text, c.start, c.end);
        EXPECT_EQ(r.text, c.kept);
        EXPECT_EQ(r.removed, c.removed);
        EXPECT_EQ(r.selectionStart, c.newStart);
        EXPECT_EQ(r.selectionEnd, c.newEnd);
    }
}

TEST(EventNameRulesTest, ReservedWords)
{
    // The first flag turns on the event combination words and the second the sequencer's own
    // words. When both are on, the message for a combination word blames the sequencer; with the
    // first alone it names the counter expressions.
    const EventNameCheck all{true, true};
    const EventNameCheck counters{true, false};
    const EventNameCheck sequencerOnly{false, true};
    const std::string combination =
        "The word ALL is reserved as a specific event combination by the sequencer,\nand can not be used as an event name";
    struct Case {
        const char* name;
        EventNameCheck check;
        std::string message;
    };
    // The comparison respects case, so "all" and "endif" pass. An empty name passes too, so a
    // caller that needs a name has to test for that itself.
    const Case cases[] = {
        {"ALL", all, combination},
        {"all", all, ""},
        {"", all, ""},
        {"Rd", all, ""},
        {"ANYTHING", counters,
         "The word ANYTHING is reserved as a specific event combination by the counter expressions,\nand can not be "
         "used as an event name"},
        {"Trigger", counters, ""},
        {"Trigger", all, "The word Trigger is reserved by the sequencer,\nand can not be used as an event name"},
        {"Endif", all, "The word Endif is reserved by the sequencer,\nand can not be used as an event name"},
        {"endif", all, ""},
        {"NOTHING", sequencerOnly, ""},
        {"Start Exerciser", sequencerOnly,
         "The word Start Exerciser is reserved by the sequencer,\nand can not be used as an event name"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckEventName(c.name, c.check), c.message) << c.name;
    // This walks the rule's own list, so a word added there is covered without a new row above.
    for (const char* word : setup::kSequencerWords)
        EXPECT_FALSE(CheckEventName(word, all).empty()) << word;
}

} // namespace
