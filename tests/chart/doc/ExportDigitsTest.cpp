// The digits of the chart exports: the "%g" writer against hand-written
// texts, against the C library's printf and against the formatting the
// exports used before it (kept here as the reference); the element values
// of the stack programs against ElementValue for random equations; and
// whole chart export lines of a PCI Express setup's own charts against
// lines built the old way.
#include "ChartDocTestSupport.h"

#include "chart/doc/CStatisticsExport.h"
#include "chart/doc/ElementEvaluator.h"
#include "chart/doc/ExportNumbers.h"
#include "chart/doc/StatisticsChartFill.h"
#include "model/CModelDefinition.h"
#include "setup/CLex.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace {

using namespace chartdoc;

// The exports' number writing before the direct digits: "%*g" through
// std::to_chars, six significant digits.
void OldAppendG(std::string& out, double value, int width)
{
    // Six significant digits with sign, point and exponent take at most 13 characters, as in
    // -1.23457e-300, so 40 suffice and the error code in r is not examined. to_chars writes no
    // terminator; r.ptr marks the end.
    char digits[40];
    const auto r = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
    const std::size_t n = static_cast<std::size_t>(r.ptr - digits);
    if (width > 0 && n < static_cast<std::size_t>(width))
        out.append(static_cast<std::size_t>(width) - n, ' ');
    out.append(digits, n);
}

// Takes the reference text from the C library. The width goes in through the asterisk, and a width
// of 0 sets no minimum, so one format serves padded and unpadded numbers.
std::string Printf(double value, int width)
{
    char text[64];
    std::snprintf(text, sizeof text, "%*g", width, value);
    return text;
}

std::string General(double value, int width = 0)
{
    std::string out;
    AppendGeneral(out, value, width);
    return out;
}

TEST(ExportDigits, GeneralFormatTable)
{
    struct Case {
        double value;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The pairs sit on the edges of the format. 999999.4 still rounds to six digits, but 999999.5
    // rounds up to 1000000 and needs an exponent; 0.0001 is the smallest power of ten written
    // without one. 1234565 and 1234575 are exact ties and go to the even digit, 6 and 8. 99999.95
    // has no exact double and the nearest one lies below the half, so it ends in .9.
    for (const Case& c : {Case{0, "0"}, Case{-0.0, "-0"}, Case{1, "1"}, Case{0.25, "0.25"}, Case{0.5, "0.5"},
                          Case{100, "100"}, Case{123456, "123456"}, Case{1234567, "1.23457e+06"},
                          Case{999999.4, "999999"}, Case{999999.5, "1e+06"}, Case{1e6, "1e+06"},
                          Case{0.0001, "0.0001"}, Case{0.00001, "1e-05"}, Case{0.000123456789, "0.000123457"},
                          Case{0.00001234567, "1.23457e-05"}, Case{12.5, "12.5"}, Case{-12.5, "-12.5"},
                          Case{3.14159265, "3.14159"}, Case{2.0 / 3, "0.666667"}, Case{99999.95, "99999.9"},
                          Case{1234565, "1.23456e+06"}, Case{1234575, "1.23458e+06"}, Case{1e21, "1e+21"},
                          Case{1e100, "1e+100"}, Case{2.5e-300, "2.5e-300"}, Case{1.7e308, "1.7e+308"},
                          Case{5e-324, "4.94066e-324"}, Case{inf, "inf"}, Case{-inf, "-inf"},
                          Case{9.2233720368547758e18, "9.22337e+18"}, Case{1e-5 * 0.999999, "9.99999e-06"}}) {
        EXPECT_EQ(General(c.value), c.text) << c.text;
    }
    EXPECT_EQ(General(12.5, 12), "        12.5");
    // A width of 5 is less than the 11 characters of the number, which must come out uncut.
    EXPECT_EQ(General(1234567, 5), "1.23457e+06");
    EXPECT_EQ(General(std::nan("")), Printf(std::nan(""), 0));
}

// Values of every kind the exports meet: counts and their ratios, rates,
// percentages, times; every scale; values on and next to a half in the
// seventh digit; any bit pattern.
std::vector<double> RandomValues(std::size_t n)
{
    // The fixed seed and plain modulo arithmetic give the same values on every run, so a reported
    // difference can be repeated.
    std::mt19937_64 random(20261217);
    std::vector<double> values;
    values.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t r = random();
        double v = 0;
        switch (i % 8) {
        case 0: v = static_cast<double>(r % 100000000) / static_cast<double>(1 + random() % 100000); break;
        case 1: v = static_cast<double>(r % 1000000000) / 1000.0; break;
        case 2: v = 100.0 * static_cast<double>(r % 100000) / static_cast<double>(1 + random() % 1000000); break;
        case 3: v = static_cast<double>(r); break;
        case 4: v = std::bit_cast<double>(r); break;
        // A whole number plus 0.5 puts a 5 right after the last digit kept: 123456.5 has six
        // digits before the half. The power of ten, from -25 to 14, moves that pattern across
        // small and large exponents.
        case 5: v = (static_cast<double>(r % 2000000) + 0.5) * std::pow(10.0, static_cast<int>(random() % 40) - 25); break;
        case 6: v = static_cast<double>(i) * 333 / 1000.0; break;
        default:
            // nextafter moves to the neighbouring double, above or below, so the value lies just
            // off the half, such as next to 123.4565 for 123456.5 / 1000.
            v = std::nextafter((static_cast<double>(r % 1000000) + 0.5) / 1000.0, (random() & 1) ? 1e300 : -1e300);
            break;
        }
        values.push_back((r >> 63) && i % 8 != 6 ? -v : v);
    }
    return values;
}

TEST(ExportDigits, GeneralFormatIsThatOfPrintfAndOfTheOldWriter)
{
    int differences = 0;
    for (const double v : RandomValues(400000)) {
        for (int width : {0, 12}) {
            const std::string mine = General(v, width);
            std::string old;
            OldAppendG(old, v, width);
            if (std::isnan(v)) {
                EXPECT_EQ(mine, old);
                continue;
            }
            if (mine != Printf(v, width) || mine != old) {
                ADD_FAILURE() << std::hexfloat << v << ": " << mine << " printf " << Printf(v, width) << " old " << old;
                // The 21st difference ends the test, so one broken rule does not fill the log with
                // up to 800000 messages.
                if (++differences > 20)
                    return;
            }
        }
    }
}

// Makes one equation token. For a name the position is the slot of the counter it reads: c1 with
// position 1 takes element 1 of the sample.
CLex Token(std::uint32_t type, const std::string& text, std::uint32_t position = 0)
{
    CLex t;
    t.SetToken(type, text, position);
    return t;
}

// A random equation as the user builds it: counters, numbers, the four
// operators and the power, with brackets; or, now and then, any tokens.
void RandomExpression(std::mt19937_64& random, std::vector<CLex>& out, int depth)
{
    // At depth 0 an operand is forced, which ends the recursion; above that a third of the calls
    // stop early, so the trees are uneven. Each level can double the operands: depth 6 gives 64 at
    // most.
    if (depth == 0 || random() % 3 == 0) {
        if (random() % 3 == 0) {
            const char* numbers[] = {"0", "1", "2", "0.5", "100", "1000000", "3.25", "7"};
            out.push_back(Token(CLex::kNumber, numbers[random() % 8]));
        } else {
            // Slots run to 89 while RandomSample fills 84, so slots 84 to 89 ask for a counter the
            // sample lacks.
            out.push_back(Token(CLex::kName, "c", static_cast<std::uint32_t>(random() % 90)));
        }
        return;
    }
    // Without brackets the tokens are regrouped by operator precedence, so the value need not
    // follow the tree that was drawn.
    const bool bracket = random() % 2 == 0;
    if (bracket)
        out.push_back(Token(CLex::kOpen, "("));
    RandomExpression(random, out, depth - 1);
    const std::uint32_t ops[] = {CLex::kPlus, CLex::kMinus, CLex::kTimes, CLex::kDivide, 8};
    const char* texts[] = {"+", "-", "*", "/", "^"};
    const std::size_t op = random() % 5;
    out.push_back(Token(ops[op], texts[op]));
    RandomExpression(random, out, depth - 1);
    if (bracket)
        out.push_back(Token(CLex::kClose, ")"));
}

Sample RandomSample(std::mt19937_64& random)
{
    Sample s(84, 0);
    // Mixes zeros, which give zero divisors, with small and middle counts, full 64-bit patterns
    // and small negative numbers stored in two's complement: -5 becomes 2^64 - 5.
    for (auto& c : s) {
        switch (random() % 5) {
        case 0: c = 0; break;
        case 1: c = random() % 10; break;
        case 2: c = random() % 1000000; break;
        case 3: c = random(); break;
        default: c = static_cast<std::uint64_t>(-static_cast<std::int64_t>(random() % 1000)); break;
        }
    }
    return s;
}

TEST(ExportDigits, StackProgramsGiveTheElementsOwnValues)
{
    std::mt19937_64 random(7);
    // Zero stands four times among the fifteen entries, so about a quarter of the elements carry
    // no flag, and each other flag is tried on its own.
    const std::uint32_t flags[] = {0, 0, 0, 0, 0x1, 0x400, 0x800, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x1000};
    int compiled = 0, fallbacks = 0;
    for (int e = 0; e < 3000; ++e) {
        std::vector<CLex> tokens;
        if (e % 10 == 9) {
            const int n = static_cast<int>(random() % 8);
            for (int i = 0; i < n; ++i)
                tokens.push_back(Token(static_cast<std::uint32_t>(random() % 10), "x", static_cast<std::uint32_t>(random() % 90)));
        } else {
            RandomExpression(random, tokens, static_cast<int>(random() % 7));
        }
        CStatisticsChartElementDefinition element;
        element.SetFlags(flags[random() % std::size(flags)]);
        element.SetCounterSlot(static_cast<std::uint32_t>(random() % 90));
        element.SetEquation(tokens);
        const ElementEvaluator evaluator(element);
        (evaluator.IsCompiled() ? compiled : fallbacks)++;
        std::vector<Sample> samples;
        for (int k = 0; k < 20; ++k) {
            const Sample s = RandomSample(random);
            const double expected = ElementValue(element, s), got = evaluator.Value(s);
            // Comparing the bits tells -0 from 0 and lets a NaN match an equal NaN, neither of
            // which == on doubles does.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected))
                << "element " << e << " sample " << k << ": " << got << " != " << expected;
            samples.push_back(s);
        }
        // The same values for the samples as one batch, from the second on.
        double batch[ElementEvaluator::kBatch];
        // 19 values starting at sample 1 are written from batch[0] on, so batch[k - 1] belongs to
        // samples[k]. The count must fit kBatch, the size of the buffer.
        evaluator.Values(samples, 1, samples.size() - 1, batch);
        for (std::size_t k = 1; k < samples.size(); ++k)
            ASSERT_EQ(std::bit_cast<std::uint64_t>(batch[k - 1]),
                      std::bit_cast<std::uint64_t>(ElementValue(element, samples[k])))
                << "element " << e << " sample " << k << " in a batch";
    }
    // Out of 3000 elements, these minimums make sure that both the compiled path and the fallback
    // really ran; agreement of the values alone would not show it.
    EXPECT_GT(compiled, 800);
    EXPECT_GT(fallbacks, 300);
}

TEST(ExportDigits, StackProgramsTable)
{
    const CLex c1 = Token(CLex::kName, "c1", 1), c2 = Token(CLex::kName, "c2", 2), c9 = Token(CLex::kName, "c9", 9);
    const CLex plus = Token(CLex::kPlus, "+"), minus = Token(CLex::kMinus, "-"), times = Token(CLex::kTimes, "*"),
               divide = Token(CLex::kDivide, "/"), power = Token(8, "^"), open = Token(CLex::kOpen, "("),
               close = Token(CLex::kClose, ")");
    struct Case {
        std::vector<CLex> equation;
        double value;
        bool compiled;
    };
    Sample s(4, 0);
    // c1 reads 5, c2 reads 8 and c3 reads -2; slot 9 is beyond the sample's four.
    s[1] = 5;
    s[2] = 8;
    s[3] = static_cast<std::uint64_t>(-2);
    // 5 * 100 / 8 gives 62.5. Subtraction groups from the left, (5 - 8) - 5 = -8, unless brackets
    // make it 5 - (8 - 5) = 2. The power binds before the product and that before the sum: 5 + 8 *
    // 5^2 = 205. An equation without a value gives 0.
    const std::vector<Case> cases = {
        {{c1}, 5, true},
        {{Token(CLex::kNumber, "2.5")}, 2.5, true},
        {{c1, times, Token(CLex::kNumber, "100"), divide, c2}, 62.5, true},
        {{c1, minus, c2}, -3, true},
        {{c1, minus, c2, minus, c1}, -8, true},
        {{c1, minus, open, c2, minus, c1, close}, 2, true},
        {{c1, plus, c2, times, c1, power, Token(CLex::kNumber, "2")}, 205, true},
        {{c1, divide, open, c2, minus, c2, close}, 0, true},    // no value: a zero divisor
        {{c9, plus, c1}, 0, true},                              // no value: a slot the sample lacks
        {{Token(CLex::kName, "c3", 3), times, c1}, -10, true},  // the counter read as signed
        // Equations that do not reduce run through the program too.
        {{Token(CLex::kNot, "!"), c1}, 0, true},
        {{}, 0, true},
        {{c1, plus}, 0, true},
        {{c1, c2, plus, times}, 0, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        CStatisticsChartElementDefinition element;
        element.SetEquation(cases[i].equation);
        const ElementEvaluator evaluator(element);
        EXPECT_EQ(evaluator.IsCompiled(), cases[i].compiled) << "case " << i;
        EXPECT_EQ(evaluator.Value(s), cases[i].value) << "case " << i;
    }
}

// A batch of samples of different lengths: each sample's value is its
// ElementValue, whether the equation reduces or not and whatever slots the
// sample holds.
TEST(ExportDigits, BatchValuesOfMixedSamplesAreTheElementsOwn)
{
    const CLex c1 = Token(CLex::kName, "c1", 1), c5 = Token(CLex::kName, "c5", 5), two = Token(CLex::kNumber, "2");
    const CLex plus = Token(CLex::kPlus, "+"), divide = Token(CLex::kDivide, "/"), power = Token(8, "^"),
               open = Token(CLex::kOpen, "("), close = Token(CLex::kClose, ")"), bang = Token(CLex::kNot, "!");
    // The divisors c1 and c5 can be zero or absent in one sample and present in the next, so one
    // batch mixes samples with and without a value. Several of the later lists have stray or
    // missing operators.
    const std::vector<std::vector<CLex>> equations = {
        {c1},
        {c5},
        {two},
        {c1, divide, c5},
        {c5, power, two},
        {c1, plus, open, c5, divide, c1, close},
        {bang, c5},
        {c5, bang, c1, plus, two},
        {c1, plus},
        {c1, divide},
        {c1, plus, two, bang, c5, divide, c1},
        {open, c1, plus, two, close, open, c5, close},
        {c1, plus, two, plus, bang},
        {bang, plus, c1, power, two},
        {},
        {bang},
    };
    // Hand-picked lengths and counters: empty, shorter than slot 5, slot 5
    // zero, negative, large.
    std::vector<Sample> samples = {{}, {7}, {3, 4}, {0, 9, 0, 0, 0, 0}, {0, 3, 0, 0, 0, 2}};
    samples.push_back({0, static_cast<std::uint64_t>(-6), 0, 0, 0, 4});
    samples.push_back({0, 1, 0, 0, 0, 0x7fffffffffffffffULL});
    std::mt19937_64 random(5);
    // One sample more than a batch, as the batch starts at index 1. About a third of the fill is
    // short: 0 to 6 slots that all hold the same number from 0 to 3, so slot 5 is there only at
    // the full length of 6.
    while (samples.size() < ElementEvaluator::kBatch + 1)
        samples.push_back(random() % 3 == 0 ? Sample(random() % 7, random() % 4) : RandomSample(random));
    // Flag 0x40 makes the value come from the counter slot, here 5, instead of the equation; the
    // batch has to follow that too.
    for (std::uint32_t flags : {0u, 0x2u, 0x40u}) {
        for (std::size_t e = 0; e < equations.size(); ++e) {
            CStatisticsChartElementDefinition element;
            element.SetFlags(flags);
            element.SetCounterSlot(5);
            element.SetEquation(equations[e]);
            const ElementEvaluator evaluator(element);
            double batch[ElementEvaluator::kBatch];
            evaluator.Values(samples, 1, ElementEvaluator::kBatch, batch);
            for (std::size_t k = 0; k < ElementEvaluator::kBatch; ++k)
                ASSERT_EQ(std::bit_cast<std::uint64_t>(batch[k]),
                          std::bit_cast<std::uint64_t>(ElementValue(element, samples[k + 1])))
                    << "flags " << flags << " equation " << e << " sample " << k + 1;
        }
    }
}

// A chart export line the way the exports wrote them before: ElementValue
// per element and the old number writer.
std::string OldChartLine(const ExportSnapshot& s, std::size_t index, bool text, const std::vector<int>& widths)
{
    std::string line;
    OldAppendG(line, static_cast<double>(index) * s.samplePeriod / 1000.0, text ? 10 : 0);
    std::size_t column = 0;
    for (const auto& chart : s.charts) {
        for (std::size_t i = 0; chart && i < chart->GetElementCount(); ++i) {
            const CStatisticsChartElementDefinition* e = chart->GetElementAt(i);
            // A hidden element (flag 0x800) gets neither a separator nor a width, so widths must
            // hold one entry per shown element in the same order.
            if (!e || (e->GetFlags() & 0x800))
                continue;
            const double v = ElementValue(*e, s.samples[index]);
            line += text ? ' ' : ',';
            // Negative values are written as 0. NaN fails the comparison as well and becomes 0,
            // while -0 passes it and keeps its sign.
            OldAppendG(line, v >= 0 ? v : 0, text ? widths.at(column) : 0);
            ++column;
        }
    }
    return line;
}

TEST(ExportDigits, ChartExportLinesOfASetupsOwnChartsAreThoseOfTheOldWriter)
{
    CStatisticsSetup setup = charttest::NewSetup(CModelDefinition::kBusPcie);
    CStatisticsSamples doc;
    doc.SetStatisticsSetup(setup, 0, 1);
    std::mt19937_64 random(11);
    for (int k = 0; k < 3000; ++k) {
        Sample s = RandomSample(random);
        // RandomSample makes 84 slots; the document's own count may differ, so the sample is cut
        // or filled with zeros to fit.
        s.resize(doc.GetCounterCount());
        doc.AddSample(s);
    }
    ExportSnapshot snapshot = TakeExportSnapshot(doc);
    snapshot.samplePeriod = 333;
    ASSERT_FALSE(snapshot.charts.empty());
    int equations = 0;
    for (const auto& chart : snapshot.charts)
        for (std::size_t i = 0; i < chart->GetElementCount(); ++i)
            equations += chart->GetElementAt(i) && ElementEvaluator(*chart->GetElementAt(i)).IsCompiled() ? 1 : 0;
    EXPECT_GT(equations, 5) << "the setup's charts have equation elements";
    for (int kind : {kExportChartText, kExportChartCsv}) {
        const bool text = kind == kExportChartText;
        const CStatisticsExport e(kind, snapshot);
        // Built with the same filter as OldChartLine: one width per shown element, the name's
        // length plus 1 but at least 12. A name of 5 letters gives 12, one of 15 gives 16.
        std::vector<int> widths;
        for (const auto& chart : snapshot.charts)
            for (std::size_t i = 0; i < chart->GetElementCount(); ++i)
                if (const CStatisticsChartElementDefinition* el = chart->GetElementAt(i); el && !(el->GetFlags() & 0x800))
                    widths.push_back(std::max(static_cast<int>(el->GetName().size()) + 1, 12));
        for (std::size_t k = 0; k < e.GetSampleCount(); ++k)
            ASSERT_EQ(e.GetSampleLine(k), OldChartLine(snapshot, k, text, widths)) << "kind " << kind << " sample " << k;
    }
}

} // namespace
