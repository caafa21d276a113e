// The reference scenes against the committed golden images (400 x 300 at
// 96 dots per inch). A scene passes when at most 0.5 % of its pixels are
// off by more than 16 in a channel. A failure writes the actual image and
// a difference image into <build>/chart-golden/. The goldens guard against
// change; what the scenes draw is checked call by call in the chart tests.
#include "chart/ui/bf_QtDisplay.h"
#include "tools/chartscenes/ChartScenes.h"
#include "SceneImage.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

const QString kGoldenDir = QStringLiteral(QB_TEST_SOURCE_DIR "/tests/chart/golden");
const QString kOutDir = QStringLiteral(QB_TEST_BUILD_DIR "/chart-golden");

QImage Render(const std::string& name) { return charttest::RenderSceneImage(name); }

struct Comparison {
    int off = 0;
    QImage difference;
};

Comparison Compare(const QImage& actual, const QImage& golden)
{
    Comparison c;
    c.difference = QImage(actual.size(), QImage::Format_RGB32);
    c.difference.fill(Qt::white);
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), g = golden.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(g)), std::abs(qGreen(a) - qGreen(g)),
                                    std::abs(qBlue(a) - qBlue(g))});
            if (d > 16) {
                ++c.off;
                c.difference.setPixel(x, y, qRgb(255, 0, 0));
            } else if (d > 0) {
                c.difference.setPixel(x, y, qRgb(255, 200, 200));
            }
        }
    return c;
}

class ChartGolden : public testing::TestWithParam<std::string> {};

TEST_P(ChartGolden, MatchesTheCommittedImage)
{
    ASSERT_TRUE(bf_QtDisplay::LoadFonts()) << "the DejaVu fonts are missing (package fonts-dejavu-core)";
    const std::string name = GetParam();
    const QImage actual = Render(name);
    const QString goldenPath = kGoldenDir + QStringLiteral("/") + QString::fromStdString(name) + QStringLiteral(".png");
    QImage golden(goldenPath);
    ASSERT_FALSE(golden.isNull()) << "no golden image " << goldenPath.toStdString();
    golden = golden.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(golden.size(), actual.size());
    const Comparison c = Compare(actual, golden);
    const int allowed = actual.width() * actual.height() / 200;   // 0.5 %
    if (c.off > allowed) {
        QDir().mkpath(kOutDir);
        const QString base = kOutDir + QStringLiteral("/") + QString::fromStdString(name);
        actual.save(base + QStringLiteral("-actual.png"), "PNG");
        c.difference.save(base + QStringLiteral("-difference.png"), "PNG");
    }
    EXPECT_LE(c.off, allowed) << name << ": " << c.off << " pixels differ; see " << kOutDir.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scenes, ChartGolden, testing::ValuesIn(ChartSceneNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(ChartGoldenCompare, ToleranceCountsOnlyLargeDifferences)
{
    QImage a(10, 10, QImage::Format_RGB32);
    a.fill(qRgb(100, 100, 100));
    QImage b = a;
    b.setPixel(1, 1, qRgb(116, 100, 100));   // 16: within
    b.setPixel(2, 2, qRgb(100, 83, 100));    // 17: off
    EXPECT_EQ(Compare(a, b).off, 1);
}

} // namespace
