#pragma once
// A reference scene of the chart drawing library drawn into a white image of
// 400 x 300 pixels at 96 dots per inch, the size and resolution of the
// committed images.
#include "chart/ui/bf_QtDisplay.h"
#include "tools/chartscenes/ChartScenes.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace charttest {

inline QImage RenderSceneImage(const std::string& name)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    bf_QtDisplay display(image);
    EXPECT_TRUE(DrawChartScene(name, display)) << name;
    return image;
}

} // namespace charttest
