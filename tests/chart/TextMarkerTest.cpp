// Text markers and marker managers: anchoring of rotated text, lines and
// markers, hidden and empty texts, and the managers filled from the data.
#include "RecordingDisplay.h"

#include "chart/cf_3DGridTickSeries.h"
#include "chart/cf_3DTextMarker.h"
#include "chart/cf_3DTextMarkerSeries.h"
#include "chart/cf_ChartData.h"
#include "chart/cf_ChartEngine.h"

#include <gtest/gtest.h>

namespace {

// "AB" in a fake font 10 wide and 10 high per character: 20 x 10 pixels.
std::unique_ptr<cf_3DTextMarker> MakeMarkerPtr(int rotation)
{
    auto m = std::make_unique<cf_3DTextMarker>();
    m->SetText(std::string("AB"));
    m->Label().pixel = {100, 100};
    m->Second().pixel = {50, 60};
    m->Anchor().pixel = {10, 20};
    m->CreateOwnTextStyle();
    m->GetTextStyle()->SetRotation(rotation);
    return m;
}

void UseFont(RecordingDisplay& d, bf_Font& f)
{
    bf_FontDesc desc;
    desc.height = 10;
    desc.width = 10;
    f = bf_Font(desc);
    d.SelectFont(f);
}

TEST(TextMarker, AnchorsForEveryRotation)
{
    enum H { Right, Left, Centre };
    enum V { Bottom, Top, Middle };
    // Offsets per rotation: horizontal by H, vertical by V. At -90 degrees
    // the degree factor leaves Hr = -19 and Wr = -9 (truncated toward zero).
    struct Case { int rotation; int dx[3]; int dy[3]; };
    const Case cases[] = {
        {0, {-20, 0, -10}, {-10, 0, -5}},
        {90, {-10, 0, -5}, {0, 20, 10}},
        {-90, {0, 9, 4}, {19, 0, 9}},
    };
    for (const auto& c : cases) {
        for (int h = 0; h < 3; ++h) {
            for (int v = 0; v < 3; ++v) {
                auto holder = MakeMarkerPtr(c.rotation);
                cf_3DTextMarker& m = *holder;
                cf_TextStyle& s = *m.GetTextStyle();
                h == Right ? s.AlignRight() : h == Left ? s.AlignLeft() : s.AlignCentre();
                v == Bottom ? s.AnchorBottom() : v == Top ? s.AnchorTop() : s.AnchorMiddle();
                m.SetUseContainerFont(1);   // keep the 10 x 10 font selected below
                RecordingDisplay d;
                bf_Font f;
                UseFont(d, f);
                m.Draw3D(d);
                auto texts = d.OfKind(RecordedOp::Text);
                ASSERT_EQ(texts.size(), 1u);
                EXPECT_EQ(texts[0].points[0], (bf_Point{100 + c.dx[h], 100 + c.dy[v]}))
                    << "rotation " << c.rotation << " h " << h << " v " << v;
            }
        }
    }
}

TEST(TextMarker, StyleFontAndColoursAreAppliedAndRestored)
{
    auto holder = MakeMarkerPtr(90);
    cf_3DTextMarker& m = *holder;
    m.GetTextStyle()->SetTextColor(BF_RGB(255, 0, 0));
    m.GetTextStyle()->SetBackgroundColor(BF_RGB(0, 0, 255));
    RecordingDisplay d({0, 0, 800, 600}, 1000);
    m.Draw3D(d);
    auto texts = d.OfKind(RecordedOp::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].textColor, BF_RGB(255, 0, 0));
    EXPECT_EQ(texts[0].bkColor, BF_RGB(0, 0, 255));
    EXPECT_EQ(texts[0].font.escapement, 900);
    EXPECT_EQ(texts[0].font.height, 7);
    EXPECT_EQ(d.GetTextColor(), BF_RGB(0, 0, 0));
    EXPECT_EQ(d.FontDepth(), 0u);
}

// A level text whose anchor would put it over the left or right edge of the
// drawing area is moved in as far as it fits; a turned text is left where it is.
TEST(TextMarker, LevelTextStaysInsideTheDrawingArea)
{
    struct Case { bf_Point label; int rotation; bf_Point drawn; };
    // "AB" is 20 x 10, centred on the label point; the area is 400 x 300.
    const Case cases[] = {
        {{4, 100}, 0, {0, 95}},        // would start at -6
        {{395, 100}, 0, {380, 95}},    // would end at 405
        {{100, 2}, 0, {90, -3}},       // over the top: as anchored
        {{200, 150}, 0, {190, 145}},   // inside: as anchored
        {{4, 100}, 90, {-1, 110}},     // turned: as anchored
    };
    for (const Case& c : cases) {
        auto holder = MakeMarkerPtr(c.rotation);
        cf_3DTextMarker& m = *holder;
        m.Label().pixel = c.label;
        m.GetTextStyle()->AlignCentre();
        m.GetTextStyle()->AnchorMiddle();
        m.SetUseContainerFont(1);
        RecordingDisplay d;
        bf_Font f;
        UseFont(d, f);
        m.Draw3D(d);
        const auto texts = d.OfKind(RecordedOp::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].points[0], c.drawn) << c.label.x << "," << c.label.y << " turned " << c.rotation;
    }
}

TEST(TextMarker, LinesMarkersAndTextPoint)
{
    auto holder = MakeMarkerPtr(0);
    cf_3DTextMarker& m = *holder;
    m.SetGridLine(1);
    m.SetTickMark(1);
    m.SetMarkerAtAnchor(1);
    m.SetTextAtSecondPoint(1);
    m.SetUseContainerFont(1);
    m.SetText(std::string());   // empty: lines and markers, no text
    RecordingDisplay d;
    m.Draw3D(d);
    auto lines = d.OfKind(RecordedOp::Polyline);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (std::vector<bf_Point>{{10, 20}, {50, 60}}));
    EXPECT_EQ(lines[1].points, (std::vector<bf_Point>{{50, 60}, {100, 100}}));
    EXPECT_EQ(d.OfKind(RecordedOp::Ellipse).size(), 1u);
    EXPECT_TRUE(d.OfKind(RecordedOp::Text).empty());

    m.SetText(std::string("AB"));
    d.ops.clear();
    m.Draw3D(d);
    auto texts = d.OfKind(RecordedOp::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].points[0], (bf_Point{50 - 8, 60 - 8}));   // default font 8 x 16
}

TEST(TextMarker, ShowTextNeedsAText)
{
    cf_3DTextMarker m;
    m.ShowText(1);
    EXPECT_FALSE(m.IsTextShown());
    RecordingDisplay d;
    m.Draw3D(d);
    EXPECT_TRUE(d.OfKind(RecordedOp::Text).empty());
    m.SetNumber(2.5, "%.2f");
    EXPECT_EQ(m.GetText()->text, "2.50");
    m.ShowText(0);
    EXPECT_FALSE(m.IsTextShown());
}

TEST(TextMarker, SharedTextSurvivesClearingTheData)
{
    cf_3DTextMarker m;
    {
        cf_ChartData data(nullptr, 1);
        data.AddAnnotation("note", 1, 2, 3);
        m.SetText(data.GetAnnotation(1)->GetNameRef());
        m.SetAttributes(data.GetAnnotation(1)->GetAttributes());
        m.SetTextStyle(data.GetAnnotation(1)->GetTextStyle());
        data.ClearAnnotations();
    }
    EXPECT_EQ(m.GetText()->text, "note");
    EXPECT_EQ(m.Label().GetAttributesRef(), m.GetAttributesRef());
    RecordingDisplay d;
    m.Draw3D(d);   // ASan: nothing freed is read
    EXPECT_EQ(d.OfKind(RecordedOp::Text).size(), 1u);
}

TEST(TextMarker, HiddenSeriesStillProjectsAndMaps)
{
    cf_ChartEngine engine(3, 2);
    cf_ViewGeometry& g = engine.Geometry();
    g.SetViewportRect({0, 0, 400, 300});
    cf_3DTextMarkerSeries series(&engine);
    cf_3DTextMarker* m = series.AddMarker(100, 0, 0);   // x max of the box
    EXPECT_EQ(m->Label().wx, 50);
    m->SetText(std::string("x"));
    series.SetShown(0);
    series.Project(g);
    series.Map(g);
    EXPECT_NE(m->Label().pixel, (bf_Point{0, 0}));
    RecordingDisplay d;
    series.Draw3D(d);
    EXPECT_TRUE(d.ops.empty());
    series.SetShown(1);
    series.Draw3D(d);
    EXPECT_EQ(d.OfKind(RecordedOp::Text).size(), 1u);
}

TEST(TextMarker, ManagersFillFromTheData)
{
    cf_ChartEngine engine(3, 2);
    cf_ChartData data(nullptr, 1);
    data.GetLegendEntry(2);
    data.AddAnnotation("a", 10, 20, 0);
    data.GetCaption(1)->SetName("Title");
    data.SetAxisTitle("Count", 4, 0, 50, 0);
    cf_3DTextMarkerSeries all(&engine);
    all.Build(data);
    EXPECT_EQ(all.GetCount(), 3);
    engine.GetLegendManager()->Build(data);
    EXPECT_EQ(engine.GetLegendManager()->GetCount(), 2);
    engine.GetAnnotationManager()->Build(data);
    ASSERT_EQ(engine.GetAnnotationManager()->GetCount(), 1);
    EXPECT_EQ(engine.GetAnnotationManager()->GetMarker(1)->GetText()->text, "a");
    cf_TitleMarkerMgr* titles = engine.GetTitleManager();
    titles->Build(data);
    EXPECT_EQ(titles->GetCount(), 2);
    EXPECT_EQ(titles->GetTitle(0)->GetText()->text, "Title");
    cf_3DTextMarker* axis = engine.GetTickSeries(cf_ChartEngine::kLeftFaceY)->GetTitleMarker();
    EXPECT_EQ(titles->GetTitle(4), axis);
    EXPECT_EQ(axis->GetText()->text, "Count");
    EXPECT_EQ(axis->Label().wy, 25);   // 50 % of the box's y maximum
    EXPECT_EQ(axis->GetTextStyle()->GetRotation(), 90);
    titles->Clear();
    EXPECT_EQ(titles->GetTitle(0), nullptr);
}

} // namespace
