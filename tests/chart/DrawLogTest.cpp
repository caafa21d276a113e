// The drawing log: every reference scene drawn on a log and played back onto
// a recording surface makes the same primitives with the same tools, colours
// and fonts (text placed by the same measures) and the same tool changes and
// facet batches as the scene drawn straight on such a surface; two logs of
// the same drawing are equal, and a log differs when anything drawn does.
#include "chart/bf_DrawLog.h"
#include "chart/cf_ChartView.h"
#include "chart/cf_DataPoint.h"
#include "chart/cf_DataSet.h"
#include "chart/cf_DrawAttr.h"
#include "tests/chart/RecordingDisplay.h"
#include "tools/chartscenes/ChartScenes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A recording surface that also notes where facet batches begin and end
// (the number of primitives before each, negative for an end).
class BatchRecordingDisplay : public RecordingDisplay {
public:
    using RecordingDisplay::RecordingDisplay;
    void BeginFacetBatch() override { batches.push_back(static_cast<int>(ops.size()) + 1); }
    void EndFacetBatch() override { batches.push_back(-static_cast<int>(ops.size()) - 1); }
    std::vector<int> batches;
};

std::string Describe(const RecordedOp& op)
{
    std::string s = std::to_string(op.kind) + " pen " + std::to_string(op.pen.Style()) + "/" +
                    std::to_string(op.pen.Width()) + "/" + std::to_string(op.pen.Color()) + " brush " +
                    std::to_string(op.brush.Color()) + " text " + std::to_string(op.textColor) + " on " +
                    std::to_string(op.bkColor) + " colour " + std::to_string(op.color) + " rect " +
                    std::to_string(op.rect.left) + "," + std::to_string(op.rect.top) + "," +
                    std::to_string(op.rect.right) + "," + std::to_string(op.rect.bottom) + " points";
    for (const bf_Point& p : op.points)
        s += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    s += " '" + op.text + "' font ";
    if (op.defaultFont)
        s += "default";
    else
        s += op.font.faceName + " " + std::to_string(op.font.height) + " " + std::to_string(op.font.width) + " " +
             std::to_string(op.font.escapement) + " " + std::to_string(op.font.weight) + " " +
             std::to_string(op.font.italic) + " " + std::to_string(op.font.pitchAndFamily);
    return s;
}

std::vector<std::string> Describe(const std::vector<RecordedOp>& ops)
{
    std::vector<std::string> out;
    for (const RecordedOp& op : ops)
        out.push_back(Describe(op));
    return out;
}

// The scene drawn on a log (a recording surface answering) and played back.
void Replayed(const std::string& scene, bf_DrawLog& log, BatchRecordingDisplay& out)
{
    BatchRecordingDisplay answers;
    log.Begin(answers);
    EXPECT_TRUE(DrawChartScene(scene, log));
    log.End();
    log.Replay(out);
}

// The chart drawn on a log, a recording surface of the area answering.
void LogOf(cf_ChartView& view, bf_DrawLog& log, bf_Rect area = {0, 0, 400, 300})
{
    RecordingDisplay answers(area);
    log.Begin(answers);
    PaintChart(view, log);
    log.End();
}

TEST(DrawLog, EveryScenePlaysBackAsDrawnStraight)
{
    const std::vector<std::string> scenes = ChartSceneNames();
    ASSERT_GE(scenes.size(), 18u);
    int texts = 0, fonts = 0, batches = 0;
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        BatchRecordingDisplay straight;
        ASSERT_TRUE(DrawChartScene(scene, straight));
        bf_DrawLog log;
        BatchRecordingDisplay replayed;
        Replayed(scene, log, replayed);
        ASSERT_FALSE(straight.ops.empty());
        EXPECT_EQ(Describe(replayed.ops), Describe(straight.ops));
        EXPECT_EQ(replayed.penApplies, straight.penApplies);
        EXPECT_EQ(replayed.brushApplies, straight.brushApplies);
        EXPECT_EQ(replayed.batches, straight.batches);
        for (const RecordedOp& op : straight.ops) {
            texts += op.kind == RecordedOp::Text ? 1 : 0;
            fonts += op.defaultFont ? 0 : 1;
        }
        batches += static_cast<int>(straight.batches.size());
        // The same scene again: the same log.
        bf_DrawLog again;
        BatchRecordingDisplay replayedAgain;
        Replayed(scene, again, replayedAgain);
        EXPECT_TRUE(again == log);
    }
    // The scenes hold what the comparison is about.
    EXPECT_GT(texts, 50);
    EXPECT_GT(fonts, 50);
    EXPECT_GE(batches, 4);   // the bar and column charts in 3-D
}

TEST(DrawLog, ALogDiffersWhenAnythingDrawnDoes)
{
    auto view = MakeSizedChart(3, 2, 4, 5);
    bf_DrawLog first, now;
    LogOf(*view, first);
    EXPECT_FALSE(first.IsEmpty());
    auto same = [&] {
        LogOf(*view, now);
        return now == first;
    };
    EXPECT_TRUE(same()) << "nothing changed";
    // A value written straight into a data point.
    cf_DataPoint* point = view->GetData().FindDataSet(2)->GetPoint(3);
    const double y = point->y;
    point->y = y + 1;
    EXPECT_FALSE(same()) << "a value";
    point->y = y;
    EXPECT_TRUE(same()) << "the value back";
    // A colour changed through the attributes the view hands out.
    cf_DrawAttr* attr = view->GetDataSetAttributes(1);
    const bf_Color fill = attr->GetFillColor();
    attr->SetFillColor(fill ^ 0x010101);
    EXPECT_FALSE(same()) << "a fill colour";
    attr->SetFillColor(fill);
    EXPECT_TRUE(same()) << "the colour back";
    const double ax = view->GetViewAngleX(), ay = view->GetViewAngleY();
    view->SetViewAngles(ax + 1, ay);
    EXPECT_FALSE(same()) << "the view angle";
    view->SetViewAngles(ax, ay);
    EXPECT_TRUE(same()) << "the angle back";
    // The same chart on a wider surface.
    LogOf(*view, now, {0, 0, 401, 300});
    EXPECT_FALSE(now == first) << "a wider surface";
}

TEST(DrawLog, TextKeepsItsColoursAndFont)
{
    // Texts with other colours and fonts in turn, then the same again.
    RecordingDisplay answers;
    bf_DrawLog log;
    log.Begin(answers);
    bf_FontDesc desc;
    desc.height = -20;
    desc.escapement = 900;
    desc.faceName = "Times New Roman";
    const bf_Font font(desc);
    log.TextOut(1, 2, "default");
    log.SelectFont(font);
    log.SetTextColor(BF_RGB(1, 2, 3));
    log.SetBkColor(BF_RGB(4, 5, 6));
    log.TextOut(3, 4, "turned, in colour");
    log.RestoreFont();
    log.TextOut(5, 6, "");
    log.End();
    RecordingDisplay out;
    log.Replay(out);
    ASSERT_EQ(out.ops.size(), 3u);
    EXPECT_TRUE(out.ops[0].defaultFont);
    EXPECT_EQ(out.ops[0].textColor, BF_RGB(0, 0, 0));
    EXPECT_EQ(out.ops[0].bkColor, BF_RGB(255, 255, 255));
    EXPECT_EQ(out.ops[1].text, "turned, in colour");
    EXPECT_FALSE(out.ops[1].defaultFont);
    EXPECT_EQ(out.ops[1].font, desc);
    EXPECT_EQ(out.ops[1].textColor, BF_RGB(1, 2, 3));
    EXPECT_EQ(out.ops[1].bkColor, BF_RGB(4, 5, 6));
    EXPECT_TRUE(out.ops[2].defaultFont);
    EXPECT_EQ(out.ops[2].text, "");
    EXPECT_EQ(out.ops[2].points.at(0).x, 5);
    // After the playback the surface holds no tool of the log's.
    EXPECT_EQ(out.FontDepth(), 0u);
    EXPECT_EQ(out.PenDepth(), 0u);
    EXPECT_EQ(out.BrushDepth(), 0u);
}

} // namespace
