// The 3-D previews read from their pixels, against the preview data written
// out here by hand (sets 1 to 3: 33, 22, 10, 3, 15; 17, 33, 3, 5, 9; 3, 5,
// 9, 17, 3, in red, green and blue); independent of the golden images. What
// holds whatever the projection: each set shows in its colour, and the front
// row of columns (set 3, nearest the viewer) stands as high as its values.
// (A turned pie's slices do not keep their shares of the picture: seen at an
// angle and in perspective the near slices grow.)
#include "chart/ui/bf_QtDisplay.h"
#include "SceneImage.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace charttest;

QImage Scene(const std::string& name)
{
    EXPECT_TRUE(bf_QtDisplay::LoadFonts()) << "the DejaVu fonts are missing (package fonts-dejavu-core)";
    return RenderSceneImage(name);
}

class ChartScene3D : public testing::TestWithParam<const char*> {};

// Every set is drawn: its colour covers at least a tenth of what the three
// set colours cover (the smallest set holds 37 of the 187 in the sum, and
// the lines and dots are drawn alike for each set), and no set colour of a
// fourth set shows.
TEST_P(ChartScene3D, EverySetShowsInItsColour)
{
    const QImage image = Scene(GetParam());
    int counts[3], all = 0;
    for (int set = 0; set < 3; ++set)
        all += counts[set] = CountOf(image, kSetColour[set]);
    ASSERT_GT(all, 300);
    for (int set = 0; set < 3; ++set)
        EXPECT_GT(counts[set], all / 10) << "set " << set + 1;
    EXPECT_EQ(CountOf(image, 0xFFFF00), 0) << "the fourth set's colour";
}

INSTANTIATE_TEST_SUITE_P(Previews, ChartScene3D,
                         testing::Values("preview_area3d", "preview_bar3d", "preview_column3d", "preview_line3d",
                                         "preview_pie3d", "preview_points3d", "preview_ribbon3d", "preview_stack3d",
                                         "preview_xpie3d", "columns"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The front faces of set 3's columns (the nearest row, all at one depth)
// in the 3-D column preview:
// the blue areas at least 30 pixels wide and 15 high (the tops and sides are
// thinner), left to right, as high as 3, 5, 9, 17 and 3 on one scale that
// starts below the floor's edge by the same few pixels for each.
class ChartSceneFrontColumns : public testing::TestWithParam<const char*> {};

TEST_P(ChartSceneFrontColumns, StandAsHighAsTheirValues)
{
    const QImage image = Scene(GetParam());
    std::vector<Component> faces;
    for (const Component& c : ComponentsOf(image, kSetColour[2], 20))
        if (c.box.Width() >= 30 && c.box.Height() >= 15)
            faces.push_back(c);
    ASSERT_EQ(faces.size(), 5u);
    std::sort(faces.begin(), faces.end(), [](const Component& a, const Component& b) { return a.box.left < b.box.left; });
    const double values[5] = {3, 5, 9, 17, 3};
    // The scale from the lowest and the highest column.
    const double perUnit = (faces[3].box.Height() - faces[0].box.Height()) / (17.0 - 3.0);
    ASSERT_GT(perUnit, 3.0);
    const double base = faces[0].box.Height() - 3 * perUnit;
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(faces[i].box.Height(), base + values[i] * perUnit, 2.5) << "value " << i + 1;
        EXPECT_NEAR(faces[i].box.Width(), faces[0].box.Width(), 2) << "value " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, ChartSceneFrontColumns, testing::Values("preview_column3d"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
