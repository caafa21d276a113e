/*
 * Turns chart data into surfaces and columns and paints them in a fixed order. BuildScene runs the
 * base engine's build, adds one object per non-empty data set and labels the ticks last. Both draw
 * methods start with the base engine's drawing and then go through the same four lists, differing
 * in the flag they pass to DrawList.
 */
#include "tools/chartscenes/SceneEngine.h"

#include "chart/cf_3DGridTickSeries.h"
#include "chart/cf_3DPhedraSeries.h"
#include "chart/cf_3DSurface.h"
#include "chart/cf_ChartData.h"

SceneEngine::SceneEngine(int chartType, int displayMode) : cf_ChartEngine(chartType, displayMode) {}

void SceneEngine::EnableTicks(bool all)
{
    for (int axis = 1; axis <= 7; ++axis) {
        cf_3DGridTickSeries* s = GetTickSeries(axis);
        if (axis == kPolarFloor && !all)
            continue;
        s->Enable();
        s->SetGridInterval(1);
    }
}

void SceneEngine::ComputeWorldExtents()
{
    const double lo[3] = {GetDataXMin(), GetDataYMin(), GetDataZMin()};
    const double hi[3] = {GetDataXMax(), GetDataYMax(), GetDataZMax()};
    const double o[3] = {GetOriginX(), GetOriginY(), GetOriginZ()};
    // Adding the origin shifts a range without changing its length: data from 0 to 10 with an
    // origin of 5 gives 5 to 15.
    for (int i = 0; i < 3; ++i) {
        worldMin_[i] = lo[i] + o[i];
        worldMax_[i] = hi[i] + o[i];
    }
}

void SceneEngine::BuildScene(cf_ChartData& data)
{
    cf_ChartEngine::BuildScene(data);
    // With a width factor of 1 a column is 0.8 wide, so a point at x = 3 spans 2.6 to 3.4.
    const double half = 0.4 * GetBarWidthFactor();
    for (int n = data.GetFirstSet(); dataObjects && n <= data.GetLastSet(); ++n) {
        cf_DataSet* set = data.GetDataSet(n);
        if (set->GetCount() == 0)
            continue;
        // Each set gets a depth of 1 with a gap of 1 behind it: set 1 lies at 0 to 1, set 2 at 2
        // to 3. Columns are inset by a further 0.1 at both ends.
        const double z0 = 2 * n - 2, z1 = 2 * n - 1;
        if (GetChartType() == 7) {
            auto ribbon = std::make_unique<cf_3DSurface>(set->GetAttributes());
            // Points count from 1 and a panel joins two neighbours, so the loop stops one short: 5
            // points make 4 panels.
            for (int i = 1; i < set->GetCount(); ++i) {
                const cf_DataPoint* a = set->GetPoint(i);
                const cf_DataPoint* b = set->GetPoint(i + 1);
                ribbon->AddPanel(a->x, b->x, a->y, b->y, z0, z1);
            }
            ribbon->SetFacetOption2(1);
            AddObject(std::move(ribbon));
        } else {
            auto columns = std::make_unique<cf_3DPhedraSeries>(set->GetAttributes());
            for (int i = 1; i <= set->GetCount(); ++i) {
                const cf_DataPoint* p = set->GetPoint(i);
                columns->AddColumn(p->x - half, p->x + half, 0, p->y, z0 + 0.1, z1 - 0.1);
            }
            AddObject(std::move(columns));
        }
    }
    LabelTickSeries(data);
}

void SceneEngine::Draw2D(bf_Display& display)
{
    cf_ChartEngine::Draw2D(display);
    DrawList(TickList(), display, false);
    DrawList(PointList(), display, false);
    DrawList(ObjectsList(), display, false);
    DrawList(MarkerList(), display, false);
}

void SceneEngine::Draw3D(bf_Display& display)
{
    cf_ChartEngine::Draw3D(display);
    DrawList(TickList(), display, true);
    DrawList(PointList(), display, true);
    DrawList(ObjectsList(), display, true);
    DrawList(MarkerList(), display, true);
}
