// The per-chart profile settings of a statistics chart window: the section
// name, the keys (with the perspective key's two blanks) and the ranges.
#include "chart/doc/ChartProfile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Checks how a chart's view settings are stored and read back, with two maps in memory as the
// profile store. io() hands out callbacks that join section and key with a bar and work on those
// maps. The tests save a record through them, inspect the raw keys, load it into a fresh record,
// and feed in values outside the accepted ranges. The callbacks keep a pointer to the FakeProfile,
// so it must outlive the ChartProfileIO and stay where it is.
struct FakeProfile {
    std::map<std::string, std::uint32_t> ints;
    std::map<std::string, std::string> texts;
    chartdoc::ChartProfileIO io()
    {
        chartdoc::ChartProfileIO p;
        p.getInt = [this](const std::string& s, const std::string& k, std::uint32_t f) {
            auto it = ints.find(s + "|" + k);
            return it == ints.end() ? f : it->second;
        };
        p.putInt = [this](const std::string& s, const std::string& k, std::uint32_t v) { ints[s + "|" + k] = v; };
        p.getString = [this](const std::string& s, const std::string& k, const std::string& f) {
            auto it = texts.find(s + "|" + k);
            return it == texts.end() ? f : it->second;
        };
        p.putString = [this](const std::string& s, const std::string& k, const std::string& v) { texts[s + "|" + k] = v; };
        return p;
    }
};

TEST(ChartProfile, SectionsAndTitles)
{
    const std::string mine = "Mine";
    EXPECT_EQ(chartdoc::ChartTitle(&mine), ": Mine");
    EXPECT_EQ(chartdoc::ChartTitle(nullptr), "");
    EXPECT_EQ(chartdoc::ChartProfileSection(&mine), "Chart: Mine");
    EXPECT_EQ(chartdoc::ChartProfileSection(nullptr), "Chart");
}

TEST(ChartProfile, KeysRoundTrip)
{
    FakeProfile p;
    chartdoc::ChartViewRecord r;
    r.eChartType = 5;
    r.eDisplayMode = 1;
    r.eChartLegend = 2;
    r.eMaxScaleIdx = 0;
    r.bXgrid = 1;
    r.iPerspectivePos = 42;
    r.dViewXAngle = 12.5;
    r.dPropHWRatio = 250;
    const std::uint32_t visible = 9;
    chartdoc::SaveChartProfile(p.io(), "Chart: X", r, &visible);
    // The keys as they were always written.
    EXPECT_EQ(p.ints.at("Chart: X|eChartType"), 5u);
    // The two trailing blanks are part of the stored key: without them, settings already saved
    // would no longer be found.
    EXPECT_EQ(p.ints.at("Chart: X|iPerspectivePos  "), 42u);
    EXPECT_EQ(p.ints.count("Chart: X|iPerspectivePos"), 0u);
    EXPECT_EQ(p.ints.at("Chart: X|VisibleSamples"), 9u);
    // Integers go to ints, while the double fields are written as text, 250.0 as "250".
    EXPECT_EQ(p.texts.at("Chart: X|dViewXAngle"), "12.5");
    EXPECT_EQ(p.texts.at("Chart: X|dPropHWRatio"), "250");
    chartdoc::ChartViewRecord back;
    std::uint32_t shown = 0;
    chartdoc::LoadChartProfile(p.io(), "Chart: X", back, &shown);
    EXPECT_EQ(back, r);
    EXPECT_EQ(shown, 9u);
    // No chart: no visible-sample count is written.
    FakeProfile none;
    chartdoc::SaveChartProfile(none.io(), "Chart", r, nullptr);
    EXPECT_EQ(none.ints.count("Chart|VisibleSamples"), 0u);
    EXPECT_EQ(none.ints.at("Chart|eChartLegend"), 2u);
}

TEST(ChartProfile, OutOfRangeTakesDefaults)
{
    FakeProfile p;
    const char* keys[] = {"eChartType", "eDisplayMode", "eChartLegend", "eMaxScaleIdx", "iPerspectivePos  ",
                          "VisibleSamples"};
    // Row k belongs to keys[k] and the round picks the column. The values for VisibleSamples, 0
    // and 21, sit just outside its range of 1 to 20, and 101 lies just above the perspective's
    // 100.
    const std::uint32_t bad[][2] = {{0, 10}, {0, 3}, {4, 0xFFFFFFFF}, {9, 0xFFFFFFFF}, {101, 0xFFFFFFFF}, {0, 21}};
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 6; ++k)
            p.ints[std::string("S|") + keys[k]] = bad[k][round];
        p.texts["S|dViewYAngle"] = "not a number";
        chartdoc::ChartViewRecord r;
        // A text that does not parse leaves the value the record already held, so -33 must survive
        // the load.
        r.dViewYAngle = -33;
        std::uint32_t visible = 0;
        chartdoc::LoadChartProfile(p.io(), "S", r, &visible);
        EXPECT_EQ(r.eChartType, 3) << round;
        EXPECT_EQ(r.eDisplayMode, 2) << round;
        EXPECT_EQ(r.eChartLegend, 1) << round;
        EXPECT_EQ(r.eMaxScaleIdx, 1) << round;
        EXPECT_EQ(r.iPerspectivePos, 0) << round;
        EXPECT_EQ(visible, 5u) << round;
        EXPECT_EQ(r.dViewYAngle, -33) << round;
    }
}

} // namespace
