/*
 * Builds chart elements from short equation texts and tests how they are compiled, checked,
 * evaluated, printed and stored. Tokens splits a text into CLex tokens, Element puts them into a
 * definition with flags and a counter slot, and Joined turns tokens back into text for comparison.
 * Evaluate works over a sample of counters and returns a code with its value: 0 for a result, 1
 * for no value and 3 for an equation that cannot be reduced. ReduceByScans is a second, simpler
 * evaluator that random equations are compared with. The chart tests hand elements to a chart and
 * pass it through an archive in memory.
 */
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"
#include "statistics/CStatisticsCounterDefinition.h"

#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Tokens from blank-separated texts: "cN" is a counter of slot N, a leading
// digit a number, anything else an operator or bracket.
std::vector<CLex> Tokens(const std::string& text)
{
    std::vector<CLex> tokens;
    std::istringstream in(text);
    std::string word;
    // Extraction skips any run of blanks, so a word is never empty and word[0] exists. An empty
    // text gives no tokens.
    while (in >> word) {
        CLex token;
        // The place in this string fixes the token type, counted from 2: "+" is 2, "-" 3, "*" 4,
        // "/" 5, "(" 6, ")" 7, "^" 8 and "!" 9. ReduceByScans tests for these numbers, so the
        // order must not change. A word that is neither counter nor number has to start with one
        // of these characters.
        static const std::string ops = "+-*/()^!";
        // The number after the "c" becomes the token's position, which is the index into the
        // counter sample: "c12" reads counters[12].
        if (word.size() > 1 && word[0] == 'c' && std::isdigit(static_cast<unsigned char>(word[1])))
            token.SetToken(0, word, static_cast<std::uint32_t>(std::stoul(word.substr(1))));
        else if (std::isdigit(static_cast<unsigned char>(word[0])))
            token.SetToken(1, word, 0);
        else
            token.SetToken(static_cast<std::uint32_t>(2 + ops.find(word[0])), word, 0);
        tokens.push_back(token);
    }
    return tokens;
}

std::string Joined(const std::vector<CLex>& tokens)
{
    // Uses the tokens' own text, so a number keeps its spelling and "100." does not turn into
    // "100".
    std::string text;
    for (const CLex& t : tokens)
        text += (text.empty() ? "" : " ") + t.GetText();
    return text;
}

CStatisticsChartElementDefinition Element(const std::string& equation, std::uint32_t flags = 0,
                                          std::uint32_t slot = 0)
{
    // An empty text leaves the element without an equation, and Evaluate then takes the formula
    // chosen by the flags and applies it to the slot.
    CStatisticsChartElementDefinition e;
    e.SetEquation(Tokens(equation));
    e.SetFlags(flags);
    e.SetCounterSlot(slot);
    return e;
}

} // namespace

TEST(ChartElementCompile, CompiledOrder)
{
    struct Case { const char* equation; const char* compiled; };
    // The compiled form is a prefix form with the right operand before the left one, and brackets
    // vanish. The root is the rightmost operator of the lowest precedence outside brackets. For
    // "c1 - c2 - c3" that is the second "-", followed by its right side "c3" and then by "- c2 c1"
    // for its left side.
    const Case cases[] = {
        {"c1 + c2 * c3", "+ * c3 c2 c1"},
        {"( c1 + c2 ) * c3", "* c3 + c2 c1"},
        {"c1 - c2 - c3", "- c3 - c2 c1"},
        {"( ( c1 + c2 ) + ( c3 ) )", "+ c3 + c2 c1"},
        {"( ( c1 ) + c2 )", "+ c2 c1"},
        {"c1 + ( ( c2 ) * c3 )", "+ * c3 c2 c1"},
        {"c1 + ( c2 + ( c3 + c4 ) )", "+ + + c4 c3 c2 c1"},
        {"( ( c1 ) )", "c1"},
        {"( c1 ) + ( c2 )", "+ c2 c1"},
        {"( c1 + c2 ) * ( c3 )", "* c3 + c2 c1"},
        {"c7", "c7"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Joined(Element(c.equation).GetCompiledEquation()), c.compiled) << c.equation;
}

TEST(ChartElementEvaluate, FormulasAndEquations)
{
    // Slot 83 is the highest one the sample sets, so 84 entries are needed. Slots 99 and 200 in
    // the table lie outside it on purpose.
    std::vector<std::int64_t> counters(84, 0);
    counters[0] = 30000; counters[1] = 1000; counters[2] = 50; counters[3] = 200;
    counters[4] = 10; counters[5] = 25; counters[7] = 500; counters[54] = 8; counters[83] = 2;
    struct Case { const char* equation; std::uint32_t flags; std::uint32_t slot; int code; double value; };
    // The values come from the sample above. Flag 0x20 on slot 5 gives 25 * 100 / 200 = 12.5 with
    // counters[3] as the divisor, and flag 0x4 on slot 7 gives 5e8 / 3e7, about 16.67.
    const Case cases[] = {
        {"", 3, 5, 0, 2.5},                     // flags 3 take the 0x2 formula
        {"", 0x20, 5, 0, 12.5},
        {"", 0x4, 7, 0, 500.0 * 1e6 / (1000.0 * 30000.0)},
        {"", 0x1000, 7, 0, 500.0 * 1e6 / (1000.0 * 30000.0 / 2.0)},
        {"", 0x8, 5, 0, 50.0},
        {"", 0x10, 5, 0, 0.5},
        {"", 0x80, 4, 0, 125.0},
        {"", 0x100, 4, 1, 0},                   // c[58] = 0
        {"", 0x40, 5, 0, 25.0},
        {"", 0x40, 200, 1, 0},                  // slot outside the sample
        {"c4 / ( c5 - 25 )", 0, 0, 1, 0},       // division by zero
        {"c4 / ( c5 - 23 )", 0, 0, 0, 5.0},
        {"2 ^ 3", 0, 0, 0, 8.0},
        {"8 - 2 - 1", 0, 0, 0, 5.0},
        {"c5", 0, 0, 0, 25.0},
        {"", 0, 0, 0, 0.0},
        {"c4 + c5 * c3", 0, 0, 0, 10.0 + 25.0 * 200.0},
        {"! c4", 0, 0, 3, 0},                   // cannot be reduced
        {"c99 + 1", 0, 0, 1, 0},                // counter outside the sample
        {"0 - 8 ^ 0.5", 0, 0, 0, -std::sqrt(8.0)},
    };
    for (const Case& c : cases) {
        // Rows without a result expect 0, so starting from -1 shows that Evaluate writes the value
        // on failure as well.
        double value = -1;
        EXPECT_EQ(Element(c.equation, c.flags, c.slot).Evaluate(counters, value), c.code) << c.equation << " " << c.flags;
        EXPECT_NEAR(value, c.value, 1e-9) << c.equation << " " << c.flags;
    }
    // Takes away the divisor of the 0x20 formula, so the row that gave 12.5 must now give code 1.
    counters[3] = 0;
    double value = 1;
    EXPECT_EQ(Element("", 0x20, 5).Evaluate(counters, value), 1);
    counters[0] = 0;   // a zero clock period is a zero denominator too
    EXPECT_EQ(Element("", 0x4, 7).Evaluate(counters, value), 1);
    // In an empty sample each slot is missing, and this must give the same code as a zero divisor.
    EXPECT_EQ(Element("", 0x4, 7).Evaluate(std::span<const std::int64_t>(), value), 1);
}

// Equations as the user builds them, with values worked out by hand over
// a = c12 = 2, b = c13 = 3, c = c14 = 5, d = c15 = 7, e = c16 = 11. Every
// equation is first checked: a valid one evaluates to its value (or to no
// value for a zero divisor), a malformed one is refused with its message.
TEST(ChartElementEquation, TableOfEquations)
{
    // 17 entries make c16 the last valid slot.
    std::vector<std::int64_t> counters(17, 0);
    counters[12] = 2; counters[13] = 3; counters[14] = 5; counters[15] = 7; counters[16] = 11;
    struct Case { const char* equation; const char* error; int code; double value; };
    // An empty message marks a valid equation. The code and the value are used only for such rows,
    // so they are plain zeros in the malformed ones.
    const Case cases[] = {
        // nested brackets
        {"c12 + ( c13 + ( c14 + c15 ) )", "", 0, 17.0},
        {"c12 - ( c13 - ( c14 - c15 ) )", "", 0, -3.0},                 // 2 - (3 - (5 - 7))
        {"c12 / ( c13 / ( c14 / c15 ) )", "", 0, 2.0 / (3.0 / (5.0 / 7.0))},
        {"( ( c12 + c13 ) + ( c14 ) )", "", 0, 10.0},
        {"( ( c12 - c13 ) * 100. ) / c14", "", 0, -20.0},
        {"( ( c12 ) + c13 )", "", 0, 5.0},
        {"c12 + ( ( c13 ) * c14 )", "", 0, 17.0},
        {"c16 - ( ( c12 + c13 ) * ( c14 - c15 ) )", "", 0, 21.0},      // 11 - (5 x -2)
        {"( c12 + ( c13 * ( c14 - c15 ) ) ) * c16", "", 0, -44.0},     // (2 + 3 x -2) x 11
        {"( ( ( c12 ) ) )", "", 0, 2.0},
        {"( ( ( c12 + c13 ) ) ) * c14", "", 0, 25.0},
        // brackets one after another
        {"( c12 + c13 ) * ( c14 + c15 )", "", 0, 60.0},
        {"( c12 ) + ( c13 )", "", 0, 5.0},
        {"( c12 + c13 ) * ( c14 - c15 ) / c16", "", 0, -10.0 / 11.0},
        {"( c12 ) * ( c13 ) - ( c14 ) / ( c14 )", "", 0, 5.0},
        {"( c16 - c12 ) / ( c13 ) / ( c13 )", "", 0, 1.0},
        // precedence and grouping
        {"c12 + c13 * c14 - c15 / c12", "", 0, 13.5},                   // 2 + 15 - 3.5
        {"c12 * ( c13 + c14 ) - c15", "", 0, 9.0},
        {"c12 - c13 - c14", "", 0, -6.0},
        {"c12 - ( c13 - c14 )", "", 0, 4.0},
        {"c12 / c13 / c14", "", 0, 2.0 / 3.0 / 5.0},
        {"c16 - c12 + c13", "", 0, 12.0},
        {"c16 / c12 * c13", "", 0, 16.5},
        {"c12 * c13 ^ c12", "", 0, 18.0},                               // 2 x 3^2
        {"c12 ^ c13 ^ c12", "", 0, 64.0},                               // (2^3)^2: the rightmost is the root
        {"( c12 + c13 ) ^ 2", "", 0, 25.0},
        {"0 - c12 ^ 2", "", 0, -4.0},                                   // no unary minus: 0 - x
        {"0.5 * c12 + 1000000. / ( c13 * c14 )", "", 0, 1.0 + 1000000.0 / 15.0},
        {"c14", "", 0, 5.0},
        {"( c14 )", "", 0, 5.0},
        {"0 / c12", "", 0, 0.0},
        // a zero divisor gives no value, wherever it stands
        {"c12 / ( c13 - 3 )", "", 1, 0},
        {"c12 + c13 / ( ( c14 - c14 ) * c15 )", "", 1, 0},
        {"( c12 / ( c14 - c14 ) ) + c13", "", 1, 0},
        {"c12 / 0", "", 1, 0},
        // malformed equations are refused with the checker's message
        {"- c12", "'-' not allowed at start of equation.", 0, 0},
        {"( - c12 )", "'-' can not follow '('.", 0, 0},
        {"c12 * - c13", "'-' can not follow '*'.", 0, 0},
        {"( )", "')' can not follow '('.", 0, 0},
        {"c12 ( c13 )", "'(' can not follow 'c12'.", 0, 0},
        {"( c12 ) ( c13 )", "'(' can not follow ')'.", 0, 0},
        {"c12 c13", "'c13' can not follow 'c12'.", 0, 0},
        {"c12 + ( c13 + ( c14 + c15 )", "Missing right bracket at end of equation.", 0, 0},
        {"c12 + ( ( c13 + c14", "Missing right brackets at end of equation.", 0, 0},
        {"( c12 + c13 ) ) * ( c14", "Too few left brackets before a right bracket.", 0, 0},
        {"c12 ^", "'^' not allowed at end of equation.", 0, 0},
        {"", "Empty equation is not allowed.", 0, 0},
    };
    for (const Case& c : cases) {
        const CStatisticsChartElementDefinition element = Element(c.equation);
        std::string error;
        int position = 0;
        const bool valid = element.CheckEquation(error, position);
        // Compared for valid rows too, where the message must be empty.
        EXPECT_EQ(error, c.error) << c.equation;
        // Evaluation has no part in refusing an equation. A malformed one ends here, after its
        // message was compared.
        if (!valid)
            continue;
        double value = -1;
        EXPECT_EQ(element.Evaluate(counters, value), c.code) << c.equation;
        EXPECT_DOUBLE_EQ(value, c.value) << c.equation;
    }
}

TEST(ChartElementCheck, Messages)
{
    struct Case { const char* equation; const char* error; int position; };
    // Positions count characters of the equation written without blanks. An error at a token gives
    // that token's start: in "c1 / * c2" the "*" comes after three characters. An error at the end
    // gives the full length, so "c1 +" gives 3 and not the 2 at which "+" starts.
    const Case cases[] = {
        {"", "Empty equation is not allowed.", 0},
        {"* c1", "'*' not allowed at start of equation.", 0},
        {"c1 / * c2", "'*' can not follow '/'.", 3},           // "c1" and "/" are three characters
        {"c4 / * c5", "'*' can not follow '/'.", 3},
        {"( + c1 )", "'+' can not follow '('.", 1},
        {"c1 ( c2 )", "'(' can not follow 'c1'.", 2},
        {"2 ! ! c1", "'!' can not follow '!'.", 2},
        {"c1 ^ ) ", "')' can not follow '^'.", 3},
        {"c1 +", "'+' not allowed at end of equation.", 3},
        {"c1 + (", "'(' not allowed at end of equation.", 4},
        {"c1 ) * c2", "Too few left brackets before a right bracket.", 2},
        {"( ( c1 )", "Missing right bracket at end of equation.", 5},
        {"( ( ( c1", "Missing right brackets at end of equation.", 5},
        {"( c1 + 2 ) * 100.", "", 0},
    };
    for (const Case& c : cases) {
        // Starts with a text that is no valid message, so a check that succeeds without clearing
        // it is noticed.
        std::string error = "x";
        int position = -1;
        const bool ok = Element(c.equation).CheckEquation(error, position);
        EXPECT_EQ(ok, std::string(c.error).empty()) << c.equation;
        EXPECT_EQ(error, c.error) << c.equation;
        // The position is compared only for refused equations, as the table's 0 for the valid row
        // is no expectation.
        if (!ok) {
            EXPECT_EQ(position, c.position) << c.equation;
        }
    }
}

TEST(ChartElementText, ExpressionNamesReplaceEventCounterSlots)
{
    // The first name belongs to slot 4. With a list of one name, c5 and c12 have none and keep
    // their own text.
    CStatisticsChartElementDefinition e = Element("c4 + c12 * c5");
    EXPECT_EQ(e.GetEquationText({"Reads"}), "Reads+c12*c5");
    EXPECT_EQ(e.GetEquationText({}), "c4+c12*c5");
}

TEST(ChartDefinition, ElementsAndCopies)
{
    CStatisticsChartDefinition chart;
    EXPECT_EQ(chart.GetMaxValue(), 100.0);
    EXPECT_EQ(chart.GetVisibleSamples(), 5u);
    EXPECT_EQ(chart.GetShowFlag(), 1u);
    EXPECT_EQ(chart.GetOptionWord(), 0u);
    for (const char* name : {"a", "b", "c"}) {
        // The chart takes over each element passed to SetElementAt, so the test does not delete
        // them.
        auto* e = new CStatisticsChartElementDefinition;
        e->SetName(name);
        chart.SetElementAt(chart.GetElementCount() + 5, e);   // past the end appends
    }
    auto* replacement = new CStatisticsChartElementDefinition;
    replacement->SetName("B");
    // An index in use replaces the element there, so the count stays 3 where the calls above made
    // it grow.
    chart.SetElementAt(1, replacement);
    ASSERT_EQ(chart.GetElementCount(), 3u);
    EXPECT_EQ(chart.GetElementAt(1)->GetName(), "B");
    EXPECT_EQ(chart.GetElementAt(3), nullptr);
    // Index 3 is one past the last element, and a move there is refused instead of being cut to
    // the end. The valid move that follows turns a, B, c into B, c, a.
    EXPECT_FALSE(chart.MoveElement(0, 3));
    EXPECT_TRUE(chart.MoveElement(0, 2));
    EXPECT_EQ(chart.GetElementAt(2)->GetName(), "a");
    EXPECT_FALSE(chart.RemoveElementAt(3));

    CStatisticsChartDefinition copy(chart);
    ASSERT_EQ(copy.GetElementCount(), 3u);
    // Different pointers show that the copy has elements of its own. Removing one from the
    // original further down must therefore leave the copy at 3.
    EXPECT_NE(copy.GetElementAt(0), chart.GetElementAt(0));
    const CStatisticsChartDefinition& self = copy;   // assignment to itself
    // An assignment that dropped the old elements before copying would empty the chart here, since
    // source and target are the same object.
    copy = self;
    EXPECT_EQ(copy.GetElementCount(), 3u);
    EXPECT_TRUE(chart.RemoveElementAt(0));
    EXPECT_EQ(copy.GetElementCount(), 3u);
}

TEST(ChartDefinitionFile, RoundTripAndBadInput)
{
    CStatisticsChartDefinition chart;
    chart.SetName("Bus Utilization");
    chart.SetUnit("%");
    chart.SetOptionWord(1);
    chart.SetMaxValue(500.0);
    chart.SetVisibleSamples(9);
    auto* e = new CStatisticsChartElementDefinition(Element("( c16 - c17 ) * 100. / c1", 1, 0));
    e->SetName("Overhead");
    e->SetDescription("d");
    chart.SetElementAt(0, e);

    plat::MemoryStream out;
    plat::Archive store(out, plat::Archive::Mode::Store);
    chart.Serialize(store);
    const std::vector<std::uint8_t> bytes = out.Bytes();

    CStatisticsChartDefinition loaded;
    plat::MemoryStream in(bytes);
    plat::Archive load(in, plat::Archive::Mode::Load);
    loaded.Serialize(load);
    // Nothing may be left over: loading has to read exactly the bytes that storing wrote.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(loaded.GetName(), "Bus Utilization");
    EXPECT_EQ(loaded.GetUnit(), "%");
    EXPECT_EQ(loaded.GetOptionWord(), 1u);
    EXPECT_EQ(loaded.GetMaxValue(), 500.0);
    EXPECT_EQ(loaded.GetVisibleSamples(), 9u);
    ASSERT_EQ(loaded.GetElementCount(), 1u);
    const CStatisticsChartElementDefinition* le = loaded.GetElementAt(0);
    EXPECT_EQ(le->GetName(), "Overhead");
    EXPECT_EQ(le->GetDescription(), "d");
    EXPECT_EQ(le->GetFlags(), 1u);
    // "/" is the rightmost of the two operators of equal rank, so it is the root. Its right side
    // "c1" comes first, then "* 100. - c17 c16" for the bracket times 100.
    EXPECT_EQ(Joined(le->GetCompiledEquation()), "/ c1 * 100. - c17 c16");   // rebuilt on loading

    // Every truncation raises an archive error and leaves the target as it was.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        // The target starts as a full copy of the chart. Were it empty, a load that wiped it
        // before failing could not be told from one that left it alone.
        CStatisticsChartDefinition target(chart);
        plat::MemoryStream part(bytes.data(), cut);
        plat::Archive partLoad(part, plat::Archive::Mode::Load);
        EXPECT_THROW(target.Serialize(partLoad), plat::ArchiveError) << cut;
        EXPECT_EQ(target.GetName(), "Bus Utilization");
        EXPECT_EQ(target.GetElementCount(), 1u);
    }
    // A huge element count is refused before anything is allocated.
    std::vector<std::uint8_t> huge = bytes;
    // The count follows the 4 bytes of the version, the name as a length byte and 15 characters,
    // the unit as a length byte and 1 character, and 20 bytes of numbers, so it starts at byte 42.
    // A change to the name or the unit above shifts it.
    const std::size_t countAt = 4 + 1 + 15 + 1 + 1 + 4 + 8 + 4 + 4;
    // Sets all four bytes, which makes the count 0xFFFFFFFF.
    huge[countAt] = huge[countAt + 1] = huge[countAt + 2] = huge[countAt + 3] = 0xFF;
    plat::MemoryStream hugeIn(huge);
    plat::Archive hugeLoad(hugeIn, plat::Archive::Mode::Load);
    CStatisticsChartDefinition target(chart);
    EXPECT_THROW(target.Serialize(hugeLoad), plat::ArchiveError);
    EXPECT_EQ(target.GetElementCount(), 1u);

    // Another version reads nothing more and leaves the chart empty.
    std::vector<std::uint8_t> v2 = bytes;
    // The version is the first field, stored low byte first, so changing byte 0 is enough to turn
    // it into 2.
    v2[0] = 2;
    plat::MemoryStream v2In(v2);
    plat::Archive v2Load(v2In, plat::Archive::Mode::Load);
    // Filled beforehand like the targets above, but the outcome differs: an unknown version raises
    // no error and clears the chart, while broken data raises one and keeps it.
    CStatisticsChartDefinition other(chart);
    other.Serialize(v2Load);
    EXPECT_EQ(v2In.Remaining(), v2.size() - 4);
    EXPECT_EQ(other.GetName(), "");
    EXPECT_EQ(other.GetElementCount(), 0u);
}

TEST(CounterDefinition, Fields)
{
    CStatisticsCounterDefinition c;
    EXPECT_EQ(c.GetKind(), 0u);
    EXPECT_TRUE(c.GetName().empty());
    c.SetName("Clock");
    c.SetDescription("The PCI clock period in ps (pico-seconds).");
    c.SetKind(1);
    c.SetCounterSlot(0);
    EXPECT_EQ(c.GetName(), "Clock");
    EXPECT_EQ(c.GetKind(), 1u);
}

TEST(ChartElement, OverlongEquationIsRefused)
{
    CStatisticsChartElementDefinition e = Element("c1 + 2");
    // One token more than the limit. The tokens are default ones, as the length alone must cause
    // the refusal.
    std::vector<CLex> tokens(CStatisticsChartElementDefinition::kMaxEquationTokens + 1);
    EXPECT_THROW(e.SetEquation(tokens), std::invalid_argument);
    // The old equation of three tokens is still there, so the length is tested before anything is
    // replaced.
    EXPECT_EQ(e.GetEquation().size(), 3u);
}

namespace {

// The reduction of a compiled equation done the long way, as a reference:
// counters become numbers, then scan after scan every operator followed by
// two numbers x and y becomes the number (y op x).
int ReduceByScans(const std::vector<CLex>& compiled, std::span<const std::int64_t> c, double& value)
{
    // Set first, so that each return with a code other than 0 leaves the value at 0, as Evaluate
    // does.
    value = 0;
    struct Item { std::uint32_t type; double value; };
    std::vector<Item> w;
    for (const CLex& t : compiled) {
        // Missing slots are found before any reduction, so they give code 1 even in a sequence
        // that could not be reduced anyway.
        if (t.GetType() == 0) {
            if (t.GetPosition() >= c.size())
                return 1;
            w.push_back({1, static_cast<double>(c[t.GetPosition()])});
        } else {
            w.push_back({t.GetType(), t.GetValue()});
        }
    }
    // A single item is taken as the result without a look at its type. A lone operator therefore
    // counts as a value too and does not give code 3.
    if (w.size() < 2) {
        value = w.empty() ? 0.0 : w[0].value;
        return 0;
    }
    while (w.size() > 1) {
        bool replaced = false;
        // Scans from left to right and repeats until one item is left. "8 - 2 - 1" compiles to "-
        // 1 - 2 8": the first scan turns "- 2 8" into 6, and the second turns "- 1 6" into 5.
        for (std::size_t i = 0; i + 2 < w.size(); ++i) {
            const std::uint32_t op = w[i].type;
            // Only the four basic operators and "^" (type 8) can be reduced. Brackets and "!" stay
            // in the list, and what contains them ends with code 3 unless a missing value is met
            // first.
            if (!((op >= 2 && op <= 5) || op == 8) || w[i + 1].type != 1 || w[i + 2].type != 1)
                continue;
            // The right operand comes first in the compiled form, so x is the right one and y the
            // left one. Swapping them would break "-", "/" and "^".
            const double x = w[i + 1].value, y = w[i + 2].value;
            double r = 0;
            if (op == 2) r = y + x;
            else if (op == 3) r = y - x;
            else if (op == 4) r = y * x;
            else if (op == 5) { if (x == 0) return 1; r = y / x; }
            else { r = std::pow(y, x); if (!std::isfinite(r)) return 1; }
            // Three items shrink to one: the operator's place takes the result and the two
            // operands are erased. The list gets shorter with each replacement, so the outer loop
            // ends.
            w[i] = {1, r};
            w.erase(w.begin() + static_cast<std::ptrdiff_t>(i) + 1, w.begin() + static_cast<std::ptrdiff_t>(i) + 3);
            replaced = true;
        }
        // A scan without a replacement leaves the list as it was, and another one could not do
        // better.
        if (!replaced)
            return 3;
    }
    value = w[0].value;
    return 0;
}

bool SameBits(double a, double b)
{
    // Plain equality is not enough here: NaN is not equal to itself, and 0.0 equals -0.0 although
    // their sign bits differ. Two NaNs count as the same whatever their bits.
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

} // namespace

// Evaluation gives what the reduction gives, code and bits, for well-formed
// equations and for any other token sequence a file may hold (operators
// without operands, "!", brackets out of place), with zero divisors and
// slots the sample does not hold.
TEST(ChartElementEvaluate, SameAsReductionByScans)
{
    // The fixed seed makes each run build the same equations, so a failure can be repeated.
    std::mt19937 rng(56);
    // The order matters to the generator below: indexes 0 to 8 are operands, 9 to 13 the operators
    // with two operands, and 14 to 16 the brackets and "!". A new word has to go into its group,
    // with the numbers below adapted.
    const char* const words[] = {"c0", "c1", "c2", "c3", "c9", "0", "2", "0.5", "100.",
                                 "+", "-", "*", "/", "^", "(", ")", "!"};
    std::size_t compared = 0, values = 0, noValues = 0, irreducible = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const std::size_t length = rng() % 24;
        if (round % 2 == 0) {
            // A random sequence of any tokens.
            for (std::size_t i = 0; i < length; ++i)
                text += std::string(words[rng() % std::size(words)]) + " ";
        } else {
            // A well-formed equation: operands joined by operators, some
            // of them in brackets.
            int open = 0;
            // Gives 1 to 12 operands, as length is at most 23. An operator goes before each one
            // but the first.
            for (std::size_t i = 0; i <= length / 2; ++i) {
                if (i > 0)
                    text += std::string(words[9 + rng() % 5]) + " ";
                while (rng() % 3 == 0) { text += "( "; ++open; }
                text += std::string(words[rng() % 9]) + " ";
                while (open > 0 && rng() % 2 == 0) { text += ") "; --open; }
            }
            // Closes the brackets still open after the last operand, so that their number matches.
            while (open-- > 0)
                text += ") ";
        }
        const CStatisticsChartElementDefinition e = Element(text);
        for (int sample = 0; sample < 4; ++sample) {
            std::vector<std::int64_t> counters(10);
            // The cast to a signed type comes before the subtraction. In unsigned arithmetic 0 - 1
            // would become a huge number instead of -1.
            for (std::int64_t& v : counters)
                v = static_cast<std::int64_t>(rng() % 4) - 1;   // -1 to 2: zero divisors and negative bases
            if (sample == 3)
                counters.resize(2);                              // slots 2 and up missing
            // The two start with different values, so an Evaluate that leaves its output alone
            // cannot pass by chance.
            double expected = 0, actual = -1;
            // Both sides work on the same compiled form, so this compares the evaluation only. The
            // order of the compiled tokens is tested by CompiledOrder.
            const int expectedCode = ReduceByScans(e.GetCompiledEquation(), counters, expected);
            const int code = e.Evaluate(counters, actual);
            ASSERT_EQ(code, expectedCode) << text << " sample " << sample;
            ASSERT_TRUE(SameBits(actual, expected)) << text << " " << actual << " " << expected;
            ++compared;
            values += code == 0;
            noValues += code == 1;
            irreducible += code == 3;
        }
    }
    // The cases cover every outcome.
    EXPECT_EQ(compared, 16000u);
    // Lower bounds for each outcome. They fail if a change to the generator makes one of the codes
    // rare, in which case the comparison would say little about it.
    EXPECT_GT(values, 2000u);
    EXPECT_GT(noValues, 1000u);
    EXPECT_GT(irreducible, 1000u);
}

// The longest equations a file may hold, nested to the right or grouped to
// the left, evaluate in full.
TEST(ChartElementEvaluate, LongestEquations)
{
    const std::vector<std::int64_t> counters = {3, 1};
    // Each further level of nesting adds four tokens, "c1", "+", "(" and ")", to the first "c1".
    // 1024 operands thus take 4 * 1023 + 1 = 4093 tokens.
    const std::size_t operands = (CStatisticsChartElementDefinition::kMaxEquationTokens - 1) / 4 + 1;   // 1024
    std::string right = "c1", left = "c1";
    for (std::size_t i = 1; i < operands; ++i) {
        // The two shapes put the depth on opposite sides. With three operands the nested one
        // compiles to "+ + c1 c1 c1", all operators first, and the grouped one to "+ c1 + c1 c1",
        // where they alternate.
        right = "c1 + ( " + right + " )";
        left += " + c1";
    }
    std::string flat = "c0";
    // Odd steps multiply by c1, which is 1, and even steps subtract it. The 2047 steps hold 1023
    // even ones, hence 3 - 1023 = -1020.
    for (std::size_t i = 1; i < CStatisticsChartElementDefinition::kMaxEquationTokens / 2; ++i)
        flat += i % 2 ? " * c1" : " - c1";
    struct Case { std::string equation; double value; };
    const Case cases[] = {
        {right, double(operands)},
        {left, double(operands)},
        {flat, 3.0 - 1023.0},   // c0 * c1 - c1 * c1 - ... : 3 minus 1023 ones
    };
    for (const Case& c : cases) {
        const CStatisticsChartElementDefinition e = Element(c.equation);
        ASSERT_LE(e.GetEquation().size(), CStatisticsChartElementDefinition::kMaxEquationTokens);
        double value = 0;
        // Prints the length of the text, since the equation itself runs to thousands of
        // characters.
        EXPECT_EQ(e.Evaluate(counters, value), 0) << c.equation.size();
        // Exact comparison is right here, as all intermediate results are small whole numbers that
        // a double holds without rounding.
        EXPECT_EQ(value, c.value) << c.equation.size();
    }
}
