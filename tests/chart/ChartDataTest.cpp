// Chart data: sets and palette, label lists, extents, stack extents, the
// data kind's renumbering, text items, number formats and scaled fonts.
#include "RecordingDisplay.h"

#include "chart/cf_ChartData.h"
#include "chart/cf_Kernel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::unique_ptr<cf_ChartData> MakeValues(int kind, std::initializer_list<double> values)
{
    auto data = std::make_unique<cf_ChartData>(nullptr, kind);
    for (double v : values)
        data->AddValue(v);
    return data;
}

TEST(ChartData, DomainRangeByKind)
{
    auto k1 = MakeValues(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(k1->GetDomainMin(), 1);
    EXPECT_EQ(k1->GetDomainMax(), 10);
    auto k2 = MakeValues(2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(k2->GetDomainMin(), 0);
    EXPECT_EQ(k2->GetDomainMax(), 9);
    EXPECT_EQ(k2->GetDataSet(1)->GetPoint(1)->x, 0);
    EXPECT_EQ(k2->GetDomain()->GetCount(), 10);
    EXPECT_EQ(k2->GetDomain()->GetPoint(10)->GetLabel()->text, "9");
}

TEST(ChartData, ValueRangeZeroBase)
{
    struct Case { std::initializer_list<double> values; double min, max; };
    const Case cases[] = {
        {{5, 7, 10}, 0, 10},      // 5 <= (10 - 5) * 1
        {{8, 9, 10}, 8, 10},      // 8 > 2
        {{-10, -7, -5}, -10, 0},  // the top goes to 0
    };
    for (const auto& c : cases) {
        auto d = MakeValues(1, c.values);
        EXPECT_EQ(d->GetValueMin(), c.min);
        EXPECT_EQ(d->GetValueMax(), c.max);
    }
    auto user = MakeValues(1, {8, 9, 10});
    user->SetValueMin(9);   // user limits only widen
    user->SetValueMax(20);
    EXPECT_EQ(user->GetValueMin(), 8);
    EXPECT_EQ(user->GetValueMax(), 20);
}

TEST(ChartData, StackExtentsSumPerIndex)
{
    cf_ChartData d(nullptr, 1);
    for (double v : {3.0, -2.0, 5.0})
        d.AddValue(v);
    d.GetDataSet(2);
    for (double v : {4.0, -6.0})
        d.AddValue(v);
    EXPECT_EQ(d.GetStackMax(), 7);    // 3 + 4
    EXPECT_EQ(d.GetStackMin(), -8);   // -2 - 6
    EXPECT_EQ(d.GetCurrentSet(), 2);  // visited through GetDataSet
    EXPECT_EQ(d.GetZMax(), 2);
    EXPECT_EQ(d.GetZMin(), 0);
}

TEST(ChartData, SetsPaletteAndIndexes)
{
    cf_ChartData d(nullptr, 1);
    EXPECT_EQ(d.GetDataSet(0), d.GetDataSet(1));
    EXPECT_EQ(d.GetDataSet(17)->GetAttributes()->GetFillColor(), BF_RGB(255, 0, 0));
    EXPECT_EQ(d.GetDataSet(2)->GetAttributes()->GetFillColor(), BF_RGB(0, 255, 0));
    EXPECT_EQ(d.GetFirstSet(), 1);
    EXPECT_EQ(d.GetLastSet(), 17);
    EXPECT_EQ(d.GetPaletteColor(0), BF_RGB(0, 0, 0));
    d.SetPaletteColor(2, BF_RGB(1, 2, 3), 1);
    EXPECT_EQ(d.GetDataSet(2)->GetAttributes()->GetFillColor(), BF_RGB(1, 2, 3));
    EXPECT_EQ(d.GetLineStyle(4), 0);
    EXPECT_EQ(d.GetLineStyle(3), 2);
    d.ClearData();
    EXPECT_EQ(d.GetDataSetCount(), 1);
    EXPECT_EQ(d.GetDomain()->GetName(), "Domain");
}

TEST(ChartData, PointIndexesClampAndEmptySetsGetAZeroPoint)
{
    cf_DataSet s;
    cf_DataPoint* p = s.GetPoint(3);
    EXPECT_EQ(s.GetCount(), 1);
    EXPECT_EQ(p->x, 0);
    s.AddPoint(4, 1, 0);
    s.AddPoint(4.5, -2, 0);
    EXPECT_EQ(s.GetPoint(-1), p);
    EXPECT_EQ(s.GetPoint(99)->x, 4.5);
    EXPECT_EQ(s.SumAbs(), 3);
    EXPECT_EQ(s.MinGap(), 0.5);
}

TEST(ChartData, SetDataKindRenumbersDomainLabels)
{
    cf_ChartData d(nullptr, 1);
    for (double v : {1.0, 2.0, 3.0})
        d.AddValue(v);
    d.SetDataKind(2, 0);
    ASSERT_EQ(d.GetDomain()->GetCount(), 3);
    EXPECT_EQ(d.GetDomain()->GetPoint(1)->x, 0);
    EXPECT_EQ(d.GetDomain()->GetPoint(3)->GetLabel()->text, "2");
    d.SetDataKind(1, 0);
    EXPECT_EQ(d.GetDomain()->GetPoint(1)->GetLabel()->text, "1");
    EXPECT_EQ(d.GetDomain()->GetPoint(3)->x, 3);

    cf_ChartData xyz(nullptr, 3);
    xyz.GetDataSet(1)->AddPoint(0.5, 1, 1);
    xyz.GetDataSet(1)->AddPoint(2.25, 1, 1);
    xyz.SetDataKind(3, 0);
    ASSERT_EQ(xyz.GetDomain()->GetCount(), 2);
    EXPECT_EQ(xyz.GetDomain()->GetPoint(2)->GetLabel()->text, "2.25");
    EXPECT_EQ(xyz.GetMinSpacing(), 1);   // never above 1
    EXPECT_EQ(xyz.GetDomainMin(), 0.5);
}

TEST(ChartData, LabelsAreSharedWithTheLists)
{
    cf_ChartData d(nullptr, 1);
    d.AddValue(5, "first", "top");
    cf_DataPoint* p = d.GetDataSet(1)->GetPoint(1);
    EXPECT_EQ(p->GetLabel(), d.GetRange()->GetPoint(1)->GetLabel());
    EXPECT_EQ(d.GetDomain()->GetPoint(1)->GetLabel()->text, "first");
    EXPECT_EQ(d.GetValueMax(), 5);
}

TEST(ChartData, TextItemsAnchors)
{
    cf_ChartData d(nullptr, 1);
    EXPECT_EQ(d.GetAxisTitle(3)->GetTextStyle()->GetRotation(), -90);
    EXPECT_TRUE(d.GetAxisTitle(3)->GetTextStyle()->IsLeftAnchored());
    EXPECT_TRUE(d.GetAxisTitle(4)->GetTextStyle()->IsBottomAnchored());
    EXPECT_EQ(d.GetAxisTitle(9), d.GetAxisTitle(2));
    EXPECT_TRUE(d.GetAxisLabelStyle(4)->GetTextStyle()->IsRightAnchored());
    EXPECT_EQ(d.GetLegendEntry(3)->GetName(), "Un-assigned Legend!");
    EXPECT_EQ(d.GetLegendCount(), 3);
    EXPECT_EQ(d.GetLegendEntry(3)->GetAttributes()->GetFillColor(), BF_RGB(0, 0, 255));
    d.AddAnnotation("note", 1, 2, 3);
    EXPECT_EQ(d.GetAnnotation(1)->GetName(), "note");
    EXPECT_TRUE(d.GetAnnotation(1)->GetTextStyle()->IsLeftAnchored());
    d.SetAxisTitle("Time", 2, 10, 20, 0);
    EXPECT_EQ(d.GetAxisTitle(2)->GetCount(), 3);
    EXPECT_EQ(d.GetAxisTitle(2)->GetName(), "Time");
}

TEST(ChartData, NumberFormatsAreCheckedAndInTheCLocale)
{
    struct Case { const char* format; double value; const char* text; };
    const Case cases[] = {
        {"%g", 2.5, "2.5"},
        {"%.2f", 2.5, "2.50"},
        {"%+8.1e%%", 2.5, "+2.5e+00%"},
        {"%d", 2.5, "2.5"},          // not a floating conversion
        {"%s", 2.5, "2.5"},
        {"%g %g", 2.5, "2.5"},       // two conversions
        {"%n", 2.5, "2.5"},
        {"value", 2.5, "2.5"},
        {"%9999.1f", 2.5, "2.5"},    // width beyond three digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(cf_FormatNumber(c.value, c.format), c.text) << c.format;
}

// A locale whose decimal separator is a comma: an installed one, or one
// compiled for the test from the system's locale sources.
const char* CommaLocale()
{
    static const char* const kNames[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    for (const char* name : kNames)
        if (std::setlocale(LC_NUMERIC, name))
            return name;
    // The locale is compiled before the first look-up under LOCPATH: the C
    // library remembers a locale it failed to find and would not look again.
    const std::string dir = QB_TEST_BUILD_DIR "/chart-locale";
    if (access((dir + "/de_DE.UTF-8/LC_NUMERIC").c_str(), R_OK) != 0) {
        // localedef exits 1 on mere warnings (some releases' sources give
        // them): -c writes the locale anyway, and the setlocale call decides.
        const std::string command = "mkdir -p '" + dir + "' && localedef -c -i de_DE -f UTF-8 '" + dir +
                                    "/de_DE.UTF-8' >/dev/null 2>&1";
        (void)std::system(command.c_str());
    }
    setenv("LOCPATH", dir.c_str(), 1);
    const char* name = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    unsetenv("LOCPATH");
    return name ? "de_DE.UTF-8" : nullptr;
}

TEST(ChartData, NumbersIgnoreTheProgramLocale)
{
    const char* comma = CommaLocale();
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma is installed or can be made (localedef)";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 2.5);
    const std::string text = cf_FormatNumber(2.5, "%.1f");
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_STREQ(probe, "2,5") << comma;   // the locale is in effect
    EXPECT_EQ(text, "2.5") << comma;
}

TEST(ChartData, ScaledFontFollowsTheWindow)
{
    cf_TextStyle style;
    // 1000 dots per inch: logical units equal pixels.
    RecordingDisplay wide({0, 0, 800, 600}, 1000);
    auto font = style.CreateScaledFont(wide);
    EXPECT_EQ(font->Desc().height, 7);   // 600 * 1.33333333 * 5 / 500 truncated
    EXPECT_EQ(font->Desc().width, 3);
    EXPECT_EQ(font->Desc().faceName, "SystemVariable");
    RecordingDisplay narrow({0, 0, 300, 600}, 1000);
    font = style.CreateScaledFont(narrow);
    EXPECT_EQ(font->Desc().width, 2);    // 300 * 5 / (500 * 1.33333333)
    EXPECT_EQ(font->Desc().height, 4);   // 2 * 100 / 45
    style.SetRotation(45);
    font = style.CreateScaledFont(wide);
    EXPECT_EQ(font->Desc().escapement, 450);
    EXPECT_EQ(wide.FontDepth(), 0u);
}

TEST(ChartData, TextStyleRotationAndSize)
{
    cf_TextStyle s;
    s.SetRotation(-90);
    EXPECT_EQ(s.GetRotation(), -90);
    EXPECT_DOUBLE_EQ(s.GetRotationRadians(), -90 * 0.017453292);
    s.SetRelativeSize(-3);
    EXPECT_EQ(s.GetSizePercent(), 5);
    s.SetAlternativeAnchor();
    EXPECT_TRUE(s.HasAlternativeAnchor());
    s.AnchorTop();
    EXPECT_FALSE(s.HasAlternativeAnchor());
}

} // namespace
