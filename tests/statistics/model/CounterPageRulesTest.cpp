// The counter page editors' rules without their windows: the counter page
// commands, the counter grid's cells and the equation editor's name filter,
// live check and OK.

#include "StatisticsTestSupport.h"

#include "setup/CEventPattern.h"
#include "setup/CLex.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/CSubStatisticsSetup.h"
#include "statistics/model/CounterPageRules.h"

#include <string>
#include <vector>

namespace {

TEST(CounterPageCommandRules, PageZeroIsNeitherDeletedNorRenamed)
{
    // The refusal functions return the message to show, and an empty string means the command may
    // go ahead. Page 0 is the only one of the tested pages that is refused.
    EXPECT_EQ(stats::DeleteCounterPageRefusal(0), "Not allowed to delete the \"One to One\" counter page");
    EXPECT_EQ(stats::RenameCounterPageRefusal(0), "Not allowed to rename the \"One to One\" counter page");
    for (int page : {1, 2, 7}) {
        EXPECT_EQ(stats::DeleteCounterPageRefusal(page), "") << page;
        EXPECT_EQ(stats::RenameCounterPageRefusal(page), "") << page;
    }
    EXPECT_EQ(stats::EmptyCounterPageNameText(), "A counter page name must at least contain one character");
    // The page name is set into the message between blank lines, so the comparison covers the line
    // breaks as well as the words.
    EXPECT_EQ(stats::InsertDuplicateText("Mine"),
              "Cannot insert a new counter page named\n\nMine,\n\nbecause a counter page with the same name exists");
    EXPECT_EQ(stats::RenameDuplicateText("Mine"),
              "Cannot rename counter page to\n\nMine,\n\nsince a  counter page with the same name exists");
    EXPECT_EQ(stats::DeleteRefusedText("Mine"), "Cannot delete counter page\n\nMine\n\nsince it is used by the statistics!");
}

TEST(CounterPageCommandRules, InsertDialogAndPlaceByPageAndChoices)
{
    struct Case {
        int page;
        bool rememberedAfter, rememberedDefault;
        bool after, fixed, defaultPage;
    } cases[] = {
        {0, false, false, true, true, false},  {0, true, true, true, true, true},
        {1, false, false, false, false, false}, {1, true, false, true, false, false},
        {3, false, true, false, false, true},
    };
    // On page 0 the new page can only go after it, so After is forced on and the mode is fixed
    // whatever was remembered. On other pages the remembered After is taken over. The remembered
    // Default passes through unchanged on each page.
    for (const Case& c : cases) {
        const stats::InsertChoices choices = stats::InsertDialogChoices(c.page, c.rememberedAfter, c.rememberedDefault);
        EXPECT_EQ(choices.after, c.after) << c.page;
        EXPECT_EQ(choices.modeFixed, c.fixed) << c.page;
        EXPECT_EQ(choices.defaultPage, c.defaultPage) << c.page;
    }
    // (page, After) -> position; (page, Default) -> source.
    struct Place { int page; bool flag; int result; };
    // After gives the index behind the page, so page 2 becomes 3; otherwise the new page takes the
    // current index and 2 stays 2.
    for (const Place& p : {Place{0, true, 1}, Place{2, true, 3}, Place{2, false, 2}, Place{5, false, 5}})
        EXPECT_EQ(stats::InsertPosition(p.page, p.flag), p.result) << p.page << p.flag;
    // Default copies from page 0, and otherwise the current page is the source. On page 0 both
    // choices therefore lead to the same source.
    for (const Place& p : {Place{3, true, 0}, Place{3, false, 3}, Place{0, false, 0}})
        EXPECT_EQ(stats::InsertSource(p.page, p.flag), p.result) << p.page << p.flag;
}

TEST(CounterPageCommandRules, PageToSelectOfAStoredOrWantedIndex)
{
    // The wanted index is held within 0 to count - 1: 7 of 3 gives 2 and -1 gives 0. With no pages
    // there is nothing to select and the result is -1, even for a wanted 0.
    struct Case { int wanted, count, page; } cases[] = {
        {0, 3, 0}, {2, 3, 2}, {3, 3, 2}, {7, 3, 2}, {100, 1, 0}, {-1, 3, 0}, {0, 0, -1}, {5, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stats::PageToSelect(c.wanted, c.count), c.page) << c.wanted << " of " << c.count;
}

TEST(CounterGridRules, CellsByPageAndColumn)
{
    CStatisticsEventExpression named, unnamed;
    named.SetName("Both");
    named.SetDescription("A and B together");
    // The check box depends on the counter having a name. An unnamed counter and a null pointer
    // both give a plain cell, so a caller can pass null for a row without a counter.
    EXPECT_EQ(stats::UseCellOf(&named), stats::UseCell::CheckBox);
    EXPECT_EQ(stats::UseCellOf(&unnamed), stats::UseCell::Plain);
    EXPECT_EQ(stats::UseCellOf(nullptr), stats::UseCell::Plain);
    EXPECT_FALSE(stats::EquationHasEllipsis(0));
    EXPECT_TRUE(stats::EquationHasEllipsis(1));
    // The ellipsis depends on the page alone: page 0 has none, later pages do.
    EXPECT_TRUE(stats::EquationHasEllipsis(4));
    // (page, column) -> whether a name edit starts (else a beep).
    struct Case { int page, col; bool edits; } cases[] = {
        {0, 0, false}, {0, 1, false}, {0, 2, false}, {1, 0, false}, {1, 1, true}, {1, 2, false}, {3, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stats::StartsNameEdit(c.page, c.col), c.edits) << c.page << "," << c.col;
    EXPECT_EQ(stats::CounterHint(&named), "A and B together");
    // A counter without a description gives an empty hint.
    EXPECT_EQ(stats::CounterHint(&unnamed), "");
    EXPECT_EQ(stats::TooManyEventsQuestion(),
              "Can not enable this counter, because more than 8 events are used!\nDo you want to edit the event expression?");
}

TEST(EquationEditorRules, NameFilterKeepsLettersDigitsDashAndUnderscore)
{
    // The caret moves back by the number of characters removed before it. In "a b" with the caret
    // at 2, the blank lies before it and the caret goes to 1. In "A.B" with the caret at 1, the
    // dot lies behind it and the caret stays. Counting is by bytes, so the two-byte letter in the
    // last case counts as 2 removed and moves the caret from 3 to 1.
    struct Case { const char* typed; int caret; const char* text; int newCaret; int removed; } cases[] = {
        {"a b", 2, "ab", 1, 1},     {"a b", 3, "ab", 2, 1},   {"Read_1-x", 8, "Read_1-x", 8, 0},
        {" x*y ", 5, "xy", 2, 3},   {"A.B", 1, "AB", 1, 1},   {"", 0, "", 0, 0},
        {"\xC3\xA9t", 3, "t", 1, 2},
    };
    for (const Case& c : cases) {
        const stats::FilteredName f = stats::FilterCounterName(c.typed, c.caret);
        EXPECT_EQ(f.text, c.text) << c.typed;
        EXPECT_EQ(f.caret, c.newCaret) << c.typed;
        EXPECT_EQ(f.removed, c.removed) << c.typed;
    }
}

// A PCI sub-setup with nine events named E0 .. E8 and page 1 "Counter".
class EditorRules : public statstest::Fixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since New comes from outside this class and may rely
        // on it.
        statstest::Fixture::SetUp();
        setup_ = New(0);
        // The pointer is fetched after the assignment to setup_, because it has to belong to the
        // setup that the tests then use.
        sub_ = setup_.GetSubSetup(0);
        // Each new event goes to the end, at the index equal to the current size. A failed insert
        // leaves SetUp through the assert, so the loop cannot run on without the list growing.
        while (sub_->GetEvents().size() < 9)
            ASSERT_TRUE(sub_->InsertEvent(static_cast<int>(sub_->GetEvents().size()), "X", 0));
        // Events that were there from the start are renamed too, so the index in the list and the
        // number in the name agree for all nine.
        for (int i = 0; i < 9; ++i)
            ASSERT_TRUE(sub_->RenameEvent(i, "E" + std::to_string(i)));
        page_ = sub_->GetEventCounter(1);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use page_
        // without checking it for null.
        ASSERT_NE(page_, nullptr);
        ASSERT_EQ(page_->GetCounterCount(), 8);
    }
    static std::vector<CLex> Tokens(std::initializer_list<std::pair<std::uint32_t, const char*>> list)
    {
        std::vector<CLex> tokens;
        for (const auto& [type, text] : list) {
            CLex lex;
            // The tokens have to spell the same equation as the text given beside them, since
            // nothing here derives one from the other.
            lex.SetToken(type, text, 0);
            tokens.push_back(lex);
        }
        return tokens;
    }
    CStatisticsSetup setup_;
    // SetUp fills both pointers from setup_, so they are null until it has run, and this class
    // does not delete them.
    CSubStatisticsSetup* sub_ = nullptr;
    CStatisticsEventCounter* page_ = nullptr;
};

TEST_F(EditorRules, LiveCheckNotesTheCheckersMessage)
{
    // The check runs on a copy, so the trial equations below leave the page's own counter as it
    // was.
    CStatisticsEventExpression counter(*page_->GetCounter(0));
    counter.SetEquation("(E0");
    EXPECT_EQ(stats::LiveCheckNote(counter, Tokens({{CLex::kOpen, "("}, {CLex::kName, "E0"}}), page_->GetEvents()),
              "Note: Missing right bracket at end of expression.");
    counter.SetEquation("E0*E1");
    EXPECT_EQ(stats::LiveCheckNote(counter, Tokens({{CLex::kName, "E0"}, {CLex::kTimes, "*"}, {CLex::kName, "E1"}}),
                                   page_->GetEvents()),
              "");
    counter.SetEquation("");
    // An empty equation gives no note while typing, although CheckEquation itself reports one as
    // an error. EditorOk is where it gets asked about.
    EXPECT_EQ(stats::LiveCheckNote(counter, {}, page_->GetEvents()), "");
    counter.SetEquation("E0+");
    EXPECT_EQ(stats::LiveCheckNote(counter, Tokens({{CLex::kName, "E0"}, {CLex::kPlus, "+"}}), page_->GetEvents()),
              "Note: '+' not allowed at end of event expression.");
}

TEST_F(EditorRules, OkRefusesInOrderAndAcceptsWhenThePageFits)
{
    CStatisticsEventExpression counter(*page_->GetCounter(0));
    // A name of blanks is an empty name: asked before the equation.
    stats::OkOutcome o = stats::EditorOk(*page_, 0, counter, "   ", "", "", {});
    EXPECT_EQ(o.kind, stats::OkOutcome::AskName);
    EXPECT_EQ(o.question, "You must give the event counter a name!\nDo you want to continue to edit?");
    // The name passes now, so the next check in the order, the empty equation, is reached.
    o = stats::EditorOk(*page_, 0, counter, " Both ", "", "", {});
    EXPECT_EQ(o.kind, stats::OkOutcome::AskEquation);
    EXPECT_EQ(o.question, "You must put somthing into the event counter equation!\nDo you want to continue to edit?");
    // The trimmed name is already in the working copy although this OK ended in a question.
    EXPECT_EQ(counter.GetName(), "Both");

    // "(E0" on an enabled counter: the checker's message.
    counter.SetEnabled(true);
    o = stats::EditorOk(*page_, 0, counter, "Both", "(E0", "", Tokens({{CLex::kOpen, "("}, {CLex::kName, "E0"}}));
    EXPECT_EQ(o.kind, stats::OkOutcome::AskCheck);
    EXPECT_EQ(o.question, "Missing right bracket at end of expression.\nDo you want to continue to edit?");

    o = stats::EditorOk(*page_, 0, counter, "Both", "E0*E1", "two",
                        Tokens({{CLex::kName, "E0"}, {CLex::kTimes, "*"}, {CLex::kName, "E1"}}));
    // On Accept the result is written to the page, so the page's counter is read here and not the
    // working copy.
    EXPECT_EQ(o.kind, stats::OkOutcome::Accept);
    EXPECT_EQ(page_->GetCounter(0)->GetEquation(), "E0*E1");
    EXPECT_EQ(page_->GetCounter(0)->GetDescription(), "two");
}

TEST_F(EditorRules, ANinthEventIsRefusedOnOkOnlyForAnEnabledCounter)
{
    // Counters 0..7 count E0..E7: eight events in use.
    for (int k = 0; k < 8; ++k) {
        page_->GetCounter(k)->SetName("C" + std::to_string(k));
        page_->GetCounter(k)->SetEquation("E" + std::to_string(k));
        page_->GetCounter(k)->SetEnabled(true);
    }
    // Building must succeed first: eight counters with one event each use exactly the limit of
    // eight.
    ASSERT_TRUE(page_->BuildTruthTable(true));
    CStatisticsEventExpression counter(*page_->GetCounter(7));
    // Counters 0 to 6 keep E0 to E6 in use, and this equation needs E7 and E8 as well, which makes
    // nine.
    const auto tokens = Tokens({{CLex::kName, "E7"}, {CLex::kPlus, "+"}, {CLex::kName, "E8"}});
    stats::OkOutcome o = stats::EditorOk(*page_, 7, counter, "C7", "E7+E8", "", tokens);
    EXPECT_EQ(o.kind, stats::OkOutcome::AskCheck);
    EXPECT_EQ(o.question, "Maximum 8 events can be used.\nDo you want to continue to edit?");

    // Ticking a counter that needs the ninth event: refused and left unticked.
    page_->GetCounter(7)->SetEquation("E7+E8");
    page_->GetCounter(7)->SetEnabled(false);
    EXPECT_FALSE(stats::SetCounterEnabled(*page_, 7, true));
    EXPECT_FALSE(page_->GetCounter(7)->IsEnabled());
    // After the refusal only counters 0 to 6 count, one event each, so the number of used events
    // is 7 and not 9.
    EXPECT_EQ(page_->GetUsedEventCount(), 7);
    // Without counter 6 it fits.
    EXPECT_TRUE(stats::SetCounterEnabled(*page_, 6, false));
    // Counters 0 to 5 use E0 to E5, and E6 and E8 bring the total to exactly eight, so ticking
    // succeeds this time.
    page_->GetCounter(7)->SetEquation("E6+E8");
    EXPECT_TRUE(stats::SetCounterEnabled(*page_, 7, true));
    EXPECT_TRUE(page_->GetCounter(7)->IsEnabled());
    EXPECT_EQ(page_->GetUsedEventCount(), 8);

    // A disabled counter's equation is accepted once it is not empty.
    page_->GetCounter(5)->SetEnabled(false);
    CStatisticsEventExpression off(*page_->GetCounter(5));
    // Nine events and an empty token list would both fail the checker, so Accept shows that it is
    // not consulted for a disabled counter.
    EXPECT_EQ(stats::EditorOk(*page_, 5, off, "C5", "E0+E1+E2+E3+E4+E5+E6+E7+E8", "", {}).kind,
              stats::OkOutcome::Accept);
}

} // namespace
