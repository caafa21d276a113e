// The painter backend: drawing rules, fonts and text, onto images and a
// widget.
#include "chart/bf_DrawLog.h"
#include "chart/ui/bf_QtDisplay.h"
#include "tools/chartscenes/ChartScenes.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

QImage White(int w = 100, int h = 100)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

TEST(QtDisplay, ImageAreaAndResolution)
{
    ASSERT_TRUE(bf_QtDisplay::LoadFonts());
    QImage image = White(400, 300);
    bf_QtDisplay d(image);
    EXPECT_EQ(d.DpiX(), 96);
    EXPECT_EQ(d.GetDrawingArea(), (bf_Rect{0, 0, 400, 300}));
    EXPECT_EQ(bf_Display::PointsToPixels(100, 100, &d), (bf_Point{13, 13}));
}

TEST(QtDisplay, RectangleLeavesOutRightAndBottomEdge)
{
    QImage image = White();
    {
        bf_QtDisplay d(image);
        d.SelectPenColor(BF_RGB(255, 0, 0));
        d.SelectBrushColor(BF_RGB(0, 0, 255));
        d.Rectangle({10, 10, 20, 20});
        d.RestoreBrush();
        d.RestorePen();
    }
    EXPECT_EQ(image.pixelColor(10, 10), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(19, 19), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(20, 15), QColor(Qt::white));
}

TEST(QtDisplay, NoAntialiasingAndOddEvenFill)
{
    QImage image = White();
    {
        bf_QtDisplay d(image);
        d.SelectPenColor(BF_RGB(0, 0, 0));
        const bf_Point line[2] = {{0, 0}, {99, 37}};
        d.Polyline(line, 2);
        d.SelectBrushColor(BF_RGB(0, 255, 0));
        // A star whose centre is covered twice: odd-even leaves it empty.
        const bf_Point star[5] = {{50, 40}, {80, 95}, {20, 60}, {80, 60}, {20, 95}};
        d.Polygon(star, 5);
        d.RestoreBrush();
        d.RestorePen();
    }
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool pure = c == QColor(Qt::white) || c == QColor(Qt::black) || c == QColor(0, 255, 0);
            ASSERT_TRUE(pure) << x << "," << y;
        }
    EXPECT_EQ(image.pixelColor(50, 72), QColor(Qt::white));
}

TEST(QtDisplay, CrossedQuadsFillAsTwoTriangles)
{
    QImage image = White();
    {
        bf_QtDisplay d(image);
        d.SelectBrushColor(BF_RGB(0, 0, 255));
        const bf_Point bowTie[4] = {{10, 10}, {90, 90}, {90, 10}, {10, 90}};
        d.Polygon(bowTie, 4);
        const bf_Point square[4] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
        d.Polygon(square, 4);
        d.RestoreBrush();
    }
    EXPECT_EQ(image.pixelColor(20, 50), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(80, 50), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(50, 20), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(50, 80), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0, 0, 255));
}

TEST(QtDisplay, FontHeights)
{
    bf_FontDesc d;
    d.faceName = "SystemVariable";
    d.height = -20;
    QFont character = bf_QtDisplay::ToQFont(d);
    EXPECT_EQ(character.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(character.pixelSize(), 20);
    d.height = 20;
    QFont cell = bf_QtDisplay::ToQFont(d);
    EXPECT_LT(cell.pixelSize(), 20);
    EXPECT_NEAR(QFontMetrics(cell).height(), 20, 1);
    d.faceName = "Times New Roman";
    EXPECT_EQ(bf_QtDisplay::ToQFont(d).family(), QStringLiteral("DejaVu Serif"));
}

TEST(QtDisplay, TextIsOpaqueFromItsTopLeft)
{
    QImage image = White(200, 100);
    bf_Rect extent;
    {
        bf_QtDisplay d(image);
        bf_FontDesc desc;
        desc.height = -16;
        bf_Font font(desc);
        d.SelectFont(font);
        d.SetBkColor(BF_RGB(255, 255, 0));
        d.SetTextColor(BF_RGB(0, 0, 0));
        extent = d.GetTextExtent("Hello");
        d.TextOut(10, 20, "Hello");
        EXPECT_GT(d.GetTextMetrics().height, 16);
        EXPECT_EQ(bf_Display::Pitch(d.GetTextMetrics()), 2);
        d.RestoreFont();
    }
    EXPECT_GT(extent.Width(), 20);
    EXPECT_EQ(image.pixelColor(10, 20), QColor(255, 255, 0));   // background from the corner
    EXPECT_EQ(image.pixelColor(9, 20), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(10, 19), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(10 + extent.Width(), 20 + extent.Height()), QColor(Qt::white));
    int ink = 0;
    for (int y = 20; y < 20 + extent.Height(); ++y)
        for (int x = 10; x < 10 + extent.Width(); ++x)
            ink += image.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_GT(ink, 20);
}

TEST(QtDisplay, ArcOfNoAngleDrawsNothing)
{
    QImage image = White();
    {
        bf_QtDisplay d(image);
        EXPECT_EQ(d.Pie({10, 10, 90, 50}, {90, 30}, {90, 30}), 1);
        EXPECT_EQ(d.Arc({10, 10, 90, 50}, {90, 30}, {90, 30}), 1);
    }
    EXPECT_EQ(image, White());
}

class SceneWidget : public QWidget {
public:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        bf_QtDisplay display(painter, rect(), 96);
        DrawChartScene("columns", display);
    }
};

TEST(QtDisplay, WidgetDrawsLikeAnImage)
{
    SceneWidget widget;
    widget.resize(400, 300);
    // Rendered into an image of the widget's size, whatever the screen's scale.
    QImage fromWidget(400, 300, QImage::Format_RGB32);
    fromWidget.setDevicePixelRatio(1);
    widget.render(&fromWidget);
    QImage image = White(400, 300);
    {
        bf_QtDisplay display(image);
        DrawChartScene("columns", display);
    }
    ASSERT_EQ(fromWidget.size(), image.size());
    int differ = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            differ += fromWidget.pixel(x, y) != image.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

// An image is drawn with the outlines of its facets put into its pixels
// directly; a painter of another device strokes them itself. Both give the
// same pixels in every scene but for a few where outlines meet (at most 8;
// a one-pixel step along one edge is some dozens).
TEST(QtDisplay, ImageOutlinesAreThePaintersInEveryScene)
{
    for (const std::string& name : ChartSceneNames()) {
        QImage direct = White(400, 300);
        {
            bf_QtDisplay display(direct);
            ASSERT_TRUE(DrawChartScene(name, display));
        }
        QImage painted = White(400, 300);
        {
            QPainter painter(&painted);
            bf_QtDisplay display(painter, painted.rect(), 96);
            ASSERT_TRUE(DrawChartScene(name, display));
        }
        int differ = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                differ += direct.pixel(x, y) != painted.pixel(x, y);
        EXPECT_LE(differ, 8) << name;
    }
}

// Block outlines go straight into an image, each pixel tested against the
// image's edges only where a line leaves the image: a fan of thin triangles
// from inside and from outside a small image, horizontal and vertical
// edges and a frame on its last pixels, draw there exactly as the same
// figure does in the middle of a larger image.
TEST(QtDisplay, ImageOutlinesAcrossTheEdgesAreThoseOfTheWholeFigure)
{
    const auto draw = [](bf_QtDisplay& d, int dx, int dy) {
        const auto at = [dx, dy](int x, int y) { return bf_Point{x + dx, y + dy}; };
        d.SelectPenColor(BF_RGB(0, 0, 0));
        d.SelectBrushColor(BF_RGB(0, 200, 0));
        const bf_Point edge[4] = {at(0, 0), at(99, 0), at(99, 79), at(0, 79)};   // the small image's last pixels
        d.Polygon(edge, 4);
        const bf_Point box[4] = {at(10, 10), at(90, 10), at(90, 70), at(10, 70)};
        d.Polygon(box, 4);
        for (const bf_Point centre : {at(50, 40), at(-7, 20), at(60, 110)})
            for (int k = 0; k < 48; ++k) {
                const double a = k * 6.283185307179586 / 48, r = 75;
                const bf_Point tip{centre.x + static_cast<int>(std::lround(r * std::cos(a))),
                                   centre.y + static_cast<int>(std::lround(r * std::sin(a)))};
                const bf_Point triangle[3] = {centre, tip, {tip.x + 1, tip.y + 2}};
                d.Polygon(triangle, 3);
            }
        d.RestoreBrush();
        d.RestorePen();
    };
    QImage small = White(100, 80);
    {
        bf_QtDisplay display(small);
        draw(display, 0, 0);
    }
    QImage large = White(300, 300);
    {
        bf_QtDisplay display(large);
        draw(display, 100, 100);
    }
    const QImage middle = large.copy(100, 100, 100, 80);
    int differ = 0, outline = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            differ += small.pixel(x, y) != middle.pixel(x, y);
            outline += small.pixel(x, y) == qRgb(0, 0, 0);
        }
    EXPECT_GT(outline, 1000);
    EXPECT_EQ(differ, 0);
    // Lines that leave the image end at its edge and write nothing beyond it
    // (the large image's margin holds the rest of the fans).
    EXPECT_EQ(large.pixel(2, 150), qRgb(255, 255, 255));
}

// Overlapping convex quads in many colours (some of the first ones with a
// wider pen, which the batch does not hold), a line and a text between
// them: drawn in a facet batch, the image is the one drawn polygon by
// polygon.
TEST(QtDisplay, FacetBatchDrawsTheSamePixels)
{
    std::mt19937 random(56);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    struct Facet {
        bf_Point p[4];
        int n;
        bf_Color fill, line;
        int width;
    };
    std::vector<Facet> facets;
    for (int k = 0; k < 400; ++k) {
        const int cx = any(-30, 430), cy = any(-30, 330), ux = any(-60, 60), uy = any(-60, 60), vx = any(-25, 25),
                  vy = any(-25, 25);
        Facet f{{{cx - ux - vx, cy - uy - vy}, {cx + ux - vx, cy + uy - vy}, {cx + ux + vx, cy + uy + vy},
                 {cx - ux + vx, cy - uy + vy}},
                any(0, 4) == 0 ? 3 : 4,
                BF_RGB(any(0, 255), any(0, 255), any(0, 255)),
                BF_RGB(any(0, 255), any(0, 255), any(0, 255)),
                k < 300 && any(0, 9) == 0 ? 3 : 1};
        facets.push_back(f);
    }
    const auto draw = [&](QImage& image, bool batch) {
        bf_QtDisplay d(image);
        if (batch)
            d.BeginFacetBatch();
        for (std::size_t k = 0; k < facets.size(); ++k) {
            const Facet& f = facets[k];
            d.SelectPen(bf_Pen(BF_PS_SOLID, f.width, f.line));
            d.SelectBrushColor(f.fill);
            d.Polygon(f.p, f.n);
            if (k == 150) {
                const bf_Point line[2] = {{0, 0}, {399, 299}};
                d.Polyline(line, 2);
            }
            if (k == 398)
                d.TextOut(150, 150, "Transfer Rate");
            d.RestoreBrush();
            d.RestorePen();
        }
        if (batch)
            d.EndFacetBatch();
        // Drawn after the batch, over the last facets.
        d.SelectBrushColor(BF_RGB(1, 2, 3));
        d.Rectangle({300, 200, 340, 240});
        d.RestoreBrush();
    };
    QImage plain = White(400, 300), batched = White(400, 300);
    draw(plain, false);
    draw(batched, true);
    int differ = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            differ += plain.pixel(x, y) != batched.pixel(x, y);
    EXPECT_EQ(differ, 0);
    // The batch also ends with the display, drawing what it still holds.
    QImage unended = White(400, 300);
    {
        bf_QtDisplay d(unended);
        d.BeginFacetBatch();
        d.SelectBrushColor(BF_RGB(0, 0, 255));
        const bf_Point quad[4] = {{10, 10}, {60, 10}, {60, 60}, {10, 60}};
        d.Polygon(quad, 4);
        d.RestoreBrush();
    }
    EXPECT_EQ(unended.pixelColor(30, 30), QColor(0, 0, 255));
}

// Axis-aligned rectangles (the flat bars and walls) and quads with two
// vertical sides (the fronts and sides of blocks), in either turning
// order, thin, empty and across the image's edges, drawn with a one-pixel
// outline: the same pixels as the painter's own fill of each one followed
// by its four edges as separate one-pixel lines.
TEST(QtDisplay, RectanglesAndUprightQuadsFillAsThePainterDoes)
{
    std::mt19937 random(56);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    QImage direct = White(200, 150), reference = White(200, 150);
    bf_QtDisplay d(direct);
    QPainter painter(&reference);
    for (int k = 0; k < 300; ++k) {
        const int x0 = any(-30, 220), y0 = any(-30, 170);
        const int x1 = x0 + (any(0, 5) == 0 ? any(-2, 2) : any(-60, 60));
        const int y1 = y0 + (any(0, 5) == 0 ? any(-2, 2) : any(-60, 60));
        // Every third one upright with slanted top and bottom, from short
        // and steep to tall and nearly flat.
        const int slant = k % 3 == 0 ? any(-40, 40) / (k % 2 ? 1 : 4) : 0;
        const int y2 = k % 3 == 0 && k % 2 == 0 ? y0 + any(40, 120) * (any(0, 1) ? 1 : -1) : y1;
        bf_Point quad[4] = {{x0, y0}, {x1, y0 + slant}, {x1, y2 + slant}, {x0, y2}};
        if (k % 3 == 0)
            std::rotate(quad, quad + 1, quad + 4);
        if (k % 2)
            std::swap(quad[1], quad[3]);
        const bf_Color fill = BF_RGB(any(0, 255), any(0, 255), any(0, 255));
        const bf_Color line = BF_RGB(any(0, 255), any(0, 255), any(0, 255));
        d.SelectPenColor(line);
        d.SelectBrushColor(fill);
        d.Polygon(quad, 4);
        d.RestoreBrush();
        d.RestorePen();

        const QPoint corners[4] = {{quad[0].x, quad[0].y}, {quad[1].x, quad[1].y}, {quad[2].x, quad[2].y},
                                   {quad[3].x, quad[3].y}};
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(BF_GetR(fill), BF_GetG(fill), BF_GetB(fill)));
        painter.drawConvexPolygon(corners, 4);
        QPen pen(QColor(BF_GetR(line), BF_GetG(line), BF_GetB(line)));
        pen.setWidth(0);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        // (An edge of no length draws nothing in the chart's outlines.)
        for (int e = 0; e < 4; ++e)
            if (corners[e] != corners[(e + 1) % 4])
                painter.drawLine(corners[e], corners[(e + 1) % 4]);
    }
    painter.end();
    int differ = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            differ += direct.pixel(x, y) != reference.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

// Every scene drawn clipped to a box over an image of another colour, the
// box filled white first: inside the box the pixels are those of the scene
// drawn whole, outside it nothing is written. Boxes cut through facets,
// lines of every slope and pen, arcs, wedges and text; one more drawing
// has a batch of overlapping facets across the image's edges (upright ones
// among them) followed by a dashed line, text and a wide frame over all.
TEST(QtDisplay, AClippedDrawingIsTheWholeOnesInItsBox)
{
    ASSERT_TRUE(bf_QtDisplay::LoadFonts());
    std::mt19937 random(7);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<std::pair<std::string, std::function<bool(bf_Display&)>>> drawings;
    for (const std::string& name : ChartSceneNames())
        drawings.emplace_back(name, [name](bf_Display& d) { return DrawChartScene(name, d); });
    std::vector<std::vector<bf_Point>> facets;
    for (int k = 0; k < 300; ++k) {
        const int cx = any(-40, 440), cy = any(-40, 340), ux = any(-70, 70), uy = any(-70, 70), vy = any(-30, 30);
        if (k % 3 == 0)   // two upright sides
            facets.push_back({{cx - ux, cy - uy}, {cx - ux, cy + uy + vy}, {cx + ux, cy + uy}, {cx + ux, cy - uy + vy}});
        else
            facets.push_back({{cx - ux, cy - uy}, {cx + ux, cy + uy}, {cx + ux + vy, cy + uy + 20}});
    }
    std::vector<bf_Color> colours;
    for (std::size_t k = 0; k < facets.size(); ++k)
        colours.push_back(BF_RGB(any(0, 255), any(0, 255), any(0, 255)));
    drawings.emplace_back("facets across the edges", [&](bf_Display& d) {
        d.BeginFacetBatch();
        for (std::size_t k = 0; k < facets.size(); ++k) {
            d.SelectPenColor(colours[(k + 1) % colours.size()]);
            d.SelectBrushColor(colours[k]);
            d.Polygon(facets[k].data(), static_cast<int>(facets[k].size()));
            d.RestoreBrush();
            d.RestorePen();
        }
        d.EndFacetBatch();
        d.SelectPen(bf_Pen(BF_PS_DASH, 1, BF_RGB(0, 0, 0)));
        const bf_Point line[3] = {{-50, 310}, {450, 7}, {3, 3}};
        d.Polyline(line, 3);
        d.RestorePen();
        d.TextOut(20, 140, "Transfer Rate of the link, in MB per second");
        d.SelectPen(bf_Pen(BF_PS_SOLID, 5, BF_RGB(0, 90, 0)));
        d.Rectangle({-10, 20, 390, 280});
        d.RestorePen();
        return true;
    });
    const QRgb other = qRgb(255, 0, 255);
    for (const auto& [name, draw] : drawings) {
        QImage whole = White(400, 300);
        {
            bf_QtDisplay display(whole);
            ASSERT_TRUE(draw(display));
        }
        std::vector<QRect> boxes = {QRect(0, 0, 400, 300), QRect(0, 0, 1, 1), QRect(399, 299, 1, 1),
                                    QRect(-20, 100, 80, 500), QRect(390, -5, 40, 40)};
        for (int k = 0; k < 12; ++k)
            boxes.emplace_back(any(0, 399), any(0, 299), any(1, 200), any(1, 150));
        for (const QRect& box : boxes) {
            SCOPED_TRACE(name + " clipped to " + std::to_string(box.x()) + "," + std::to_string(box.y()) + " " +
                         std::to_string(box.width()) + "x" + std::to_string(box.height()));
            QImage image = White(400, 300);
            image.fill(other);
            const QRect inside = box.intersected(image.rect());
            {
                QPainter painter(&image);
                painter.fillRect(inside, Qt::white);
            }
            {
                bf_QtDisplay display(image);
                display.ClipTo(box);
                ASSERT_TRUE(draw(display));
            }
            int wrong = 0, outside = 0;
            for (int y = 0; y < 300; ++y)
                for (int x = 0; x < 400; ++x) {
                    if (inside.contains(x, y))
                        wrong += image.pixel(x, y) != whole.pixel(x, y);
                    else
                        outside += image.pixel(x, y) != other;
                }
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(outside, 0);
        }
    }
}

// The box a log gives for a call that differs holds every pixel the call
// paints: wide pens with sharp miters, dashes, outlined shapes, and text
// plain, slanted and turned. Each call is written twice, in two colours,
// so the box is that call's own.
TEST(QtDisplay, TheChangedBoxHoldsEveryPixelOfTheCall)
{
    ASSERT_TRUE(bf_QtDisplay::LoadFonts());
    struct Call {
        const char* what;
        std::function<void(bf_Display&, bf_Color)> draw;
    };
    auto font = [](int height, int escapement, int italic) {
        bf_FontDesc d;
        d.height = -height;
        d.escapement = escapement;
        d.italic = italic;
        d.weight = 700;
        d.faceName = italic ? "Times New Roman" : "Arial";
        return bf_Font(d);
    };
    auto text = [font](int height, int escapement, int italic) {
        return [font, height, escapement, italic](bf_Display& d, bf_Color c) {
            d.SelectFont(font(height, escapement, italic));
            d.SetTextColor(c);
            d.SetBkColor(c);
            d.TextOut(200, 150, "fjWy_ff");
            d.RestoreFont();
        };
    };
    const std::vector<Call> calls = {
        {"a polyline of a wide pen turning sharply", [](bf_Display& d, bf_Color c) {
             d.SelectPen(bf_Pen(BF_PS_SOLID, 12, c));
             const bf_Point p[3] = {{100, 100}, {300, 112}, {100, 124}};
             d.Polyline(p, 3);
             d.RestorePen();
         }},
        {"a sharp triangle of a wide pen", [](bf_Display& d, bf_Color c) {
             d.SelectPen(bf_Pen(BF_PS_SOLID, 8, c));
             d.SelectBrushColor(c);
             const bf_Point p[3] = {{150, 50}, {160, 250}, {170, 50}};
             d.Polygon(p, 3);
             d.RestoreBrush();
             d.RestorePen();
         }},
        {"a dashed slanted line", [](bf_Display& d, bf_Color c) {
             d.SelectPen(bf_Pen(BF_PS_DASH, 1, c));
             const bf_Point p[2] = {{10, 290}, {390, 13}};
             d.Polyline(p, 2);
             d.RestorePen();
         }},
        {"a rectangle of a wide pen", [](bf_Display& d, bf_Color c) {
             d.SelectPen(bf_Pen(BF_PS_SOLID, 7, c));
             d.Rectangle({50, 60, 120, 90});
             d.RestorePen();
         }},
        {"an ellipse of a wide pen", [](bf_Display& d, bf_Color c) {
             d.SelectPen(bf_Pen(BF_PS_SOLID, 9, c));
             d.Ellipse({50, 60, 320, 200});
             d.RestorePen();
         }},
        {"an arc and a wedge", [](bf_Display& d, bf_Color c) {
             d.SelectPen(bf_Pen(BF_PS_SOLID, 5, c));
             d.Arc({60, 60, 300, 240}, {300, 100}, {60, 100});
             d.SelectBrushColor(c);
             d.Pie({100, 80, 260, 220}, {100, 220}, {260, 150});
             d.RestoreBrush();
             d.RestorePen();
         }},
        {"a pixel", [](bf_Display& d, bf_Color c) { d.SetPixel(7, 9, c); }},
        {"plain text", text(30, 0, 0)},
        {"slanted text", text(40, 0, 1)},
        {"text turned a quarter", text(30, 900, 0)},
        {"text turned an eighth", text(36, 450, 1)},
        {"text upside down", text(30, 1800, 0)},
        {"text turned three quarters", text(30, 2700, 0)},
    };
    QImage one(1, 1, QImage::Format_RGB32);
    one.setDotsPerMeterX(3780);
    one.setDotsPerMeterY(3780);
    for (const Call& call : calls) {
        SCOPED_TRACE(call.what);
        bf_Rect box;
        bf_DrawLog red, blue;
        {
            QPainter painter(&one);
            bf_QtDisplay measures(painter, QRect(0, 0, 400, 300), 96);
            red.Begin(measures);
            call.draw(red, BF_RGB(255, 0, 0));
            red.End();
            blue.Begin(measures);
            call.draw(blue, BF_RGB(0, 0, 255));
            blue.End();
            ASSERT_TRUE(blue.Damage(red, measures, box));
        }
        QImage image = White(400, 300);
        {
            bf_QtDisplay display(image);
            red.Replay(display);
        }
        int painted = 0, outside = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                    ++painted;
                    outside += x < box.left || x >= box.right || y < box.top || y >= box.bottom;
                }
        EXPECT_GT(painted, 0);
        EXPECT_EQ(outside, 0) << "box " << box.left << "," << box.top << " - " << box.right << "," << box.bottom;
    }
}

// Two logs of other calls, or of the calls in another order, are not
// compared call by call; the same log has nothing changed.
TEST(QtDisplay, LogsOfOtherCallsHaveNoChangedBox)
{
    QImage one(1, 1, QImage::Format_RGB32);
    QPainter painter(&one);
    bf_QtDisplay measures(painter, QRect(0, 0, 400, 300), 96);
    const bf_Point line[2] = {{1, 1}, {50, 50}};
    auto log = [&](const std::function<void(bf_Display&)>& draw) {
        auto l = std::make_unique<bf_DrawLog>();
        l->Begin(measures);
        draw(*l);
        l->End();
        return l;
    };
    const auto lineThenPixel = log([&](bf_Display& d) {
        d.Polyline(line, 2);
        d.SetPixel(3, 3, 0);
    });
    const auto pixelThenLine = log([&](bf_Display& d) {
        d.SetPixel(3, 3, 0);
        d.Polyline(line, 2);
    });
    const auto lineOnly = log([&](bf_Display& d) { d.Polyline(line, 2); });
    bf_Rect box{1, 2, 3, 4};
    EXPECT_FALSE(lineThenPixel->Damage(*pixelThenLine, measures, box));
    EXPECT_FALSE(lineThenPixel->Damage(*lineOnly, measures, box));
    EXPECT_FALSE(lineOnly->Damage(*lineThenPixel, measures, box));
    ASSERT_TRUE(lineThenPixel->Damage(*lineThenPixel, measures, box));
    EXPECT_TRUE(box.IsEmpty());
}

} // namespace
