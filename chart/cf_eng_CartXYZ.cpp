/*
 * Turns data sets into scene objects, sets the ranges and ticks of the Cartesian charts, and draws
 * the scene lists. A build starts with BeginBuild, adds its objects and ends with EndBuild, which
 * labels the ticks and adds the range markers. The data kind decides the positions: 3 takes
 * coordinates from the points, 2 counts categories from 0, and otherwise they count from 1. The
 * position helpers, the range helpers and the builds apply this rule separately, so a change to
 * one must be carried to the others.
 */
#include "chart/cf_eng_CartXYZ.h"

#include "chart/cf_3DGridTickSeries.h"
#include "chart/cf_3DPhedraSeries.h"
#include "chart/cf_3DPolyLine.h"
#include "chart/cf_3DPolygon.h"
#include "chart/cf_ChartData.h"

#include <algorithm>

cf_eng_CartXYZ::cf_eng_CartXYZ(int chartType, int displayMode) : cf_ChartEngine(chartType, displayMode)
{
    UpdateOrigin();
    SetPerspective(0);
    SetViewAngles(20, -30);
    SetProportions(100, 50);
}

void cf_eng_CartXYZ::BuildScene(cf_ChartData& data)
{
    BeginBuild(data);
    EndBuild(data);
}

void cf_eng_CartXYZ::EndBuild(cf_ChartData& data)
{
    LabelTickSeries(data);
    AddRangeMarkers();
}

void cf_eng_CartXYZ::SetTicks(int axis, int labelMode, int interval)
{
    cf_3DGridTickSeries* s = GetTickSeries(axis);
    if (!s)
        return;
    s->Enable();
    s->SetLabelMode(labelMode);
    s->SetLabelInterval(interval);
    s->SetGridInterval(interval);
}

void cf_eng_CartXYZ::SetupTickSeries()
{
    SetTicks(kBottomFaceX, 5, 1);
    SetTicks(kLeftFaceY, 6, 2);
}

// Takes the union of the world boxes in objects_ and points_; the first object seeds it, so no
// start value can distort the result. Visibility is not tested, so a hidden point widens the
// extents too. With both lists empty the base class decides.
void cf_eng_CartXYZ::ComputeWorldExtents()
{
    bool any = false;
    for (const ObjectList* list : {&objects_, &points_}) {
        for (const auto& obj : *list) {
            const double lo[3] = {obj->GetWorldXMin(), obj->GetWorldYMin(), obj->GetWorldZMin()};
            const double hi[3] = {obj->GetWorldXMax(), obj->GetWorldYMax(), obj->GetWorldZMax()};
            for (int i = 0; i < 3; ++i) {
                worldMin_[i] = any ? std::min(worldMin_[i], lo[i]) : lo[i];
                worldMax_[i] = any ? std::max(worldMax_[i], hi[i]) : hi[i];
            }
            any = true;
        }
    }
    if (!any) {
        cf_ChartEngine::ComputeWorldExtents();
        return;
    }
    // A data bound of exactly 0 pulls the extent out to the origin: with origin 0 and data minimum
    // 0, a leftmost object at 0.1 still gives an extent from 0. Extents already past the origin
    // stay as they are.
    for (int i = 0; i < 3; ++i) {
        if (dataMin_[i] == 0 && worldMin_[i] > origin_[i])
            worldMin_[i] = origin_[i];
        if (dataMax_[i] == 0 && worldMax_[i] < origin_[i])
            worldMax_[i] = origin_[i];
    }
}

// The list order is the paint order: later lists cover earlier ones, so the markers end up on top
// of the data.
void cf_eng_CartXYZ::Draw2D(bf_Display& display)
{
    cf_ChartEngine::Draw2D(display);
    DrawList(ticks_, display, false);
    DrawList(points_, display, false);
    DrawList(objects_, display, false);
    DrawList(markers_, display, false);
}

void cf_eng_CartXYZ::Draw3D(bf_Display& display)
{
    cf_ChartEngine::Draw3D(display);
    DrawList(ticks_, display, true);
    DrawList(points_, display, true);
    // The solids of the bar and column charts stand in rows one behind the
    // other, drawn from the back: the front rows hide many facets whole.
    if (solidsInRows_)
        display.BeginFacetBatch();
    DrawList(objects_, display, true);
    // Closed before the markers, so the batch holds the solids alone.
    if (solidsInRows_)
        display.EndFacetBatch();
    DrawList(markers_, display, true);
}

// Kind 2 puts four points at 0 to 3, kind 1 at 1 to 4. FirstX and LastX must count the same way,
// or an area's closing edges would slant instead of dropping straight down.
double cf_eng_CartXYZ::IndexPosition(int kind, int i, const cf_DataPoint& point)
{
    return kind == 3 ? point.x : kind == 2 ? i - 1 : i;
}

double cf_eng_CartXYZ::SetDepth(int kind, int n, const cf_DataSet& set)
{
    return kind == 3 ? set.zMin : n - 1;
}

double cf_eng_CartXYZ::FirstX(int kind, const cf_DataSet& set)
{
    return kind == 3 ? set.xMin : kind == 2 ? 0 : 1;
}

double cf_eng_CartXYZ::LastX(int kind, const cf_DataSet& set)
{
    return kind == 3 ? set.xMax : kind == 2 ? set.GetCount() - 1 : set.GetCount();
}

// Kind 1 gets one free category at both ends: a domain of 1 to 4 becomes 0 to 5. In depth, a z
// maximum of 3 gives 0 to 6 for kind 1 and 0 to 5 for kind 2; a third ribbon, centred at 2 * 3 -
// 1.5 = 4.5, lies inside both.
void cf_eng_CartXYZ::RibbonDataRanges(cf_ChartData& data)
{
    const int kind = data.GetDataKind();
    const double g = data.GetMinSpacing();
    const double dmin = data.GetDomainMin(), dmax = data.GetDomainMax();
    if (kind == 1)
        SetRange(0, dmin - 1, dmax + 1);
    else
        SetRange(0, dmin, dmax);
    SetRange(1, data.GetValueMin(), data.GetValueMax());
    const double zmax = data.GetZMax();
    if (kind == 1)
        SetRange(2, 0, 2 * zmax);
    else if (kind == 3)
        SetRange(2, data.GetZMin() - g / 2, zmax + g / 2);
    else
        SetRange(2, 0, 2 * zmax - 1);
}

void cf_eng_CartXYZ::BlockZRange(cf_ChartData& data, bool widen)
{
    if (widen && data.GetDataKind() == 3) {
        const double g = data.GetMinSpacing();
        SetRange(2, data.GetZMin() - g / 2, data.GetZMax() + g / 2);
    } else {
        SetRange(2, 0, 2 * data.GetZMax() - 1);
    }
}

void cf_eng_CartXYZ::BlockDomainRange(cf_ChartData& data, int axis)
{
    if (data.GetDataKind() == 3) {
        const double g = data.GetMinSpacing();
        SetRange(axis, data.GetDomainMin() - g / 2, data.GetDomainMax() + g / 2);
    } else {
        SetRange(axis, 0, data.GetDomainMax() + 1);
    }
}

void cf_eng_CartXYZ::BuildLines(cf_ChartData& data, bool markersOnly)
{
    BeginBuild(data);
    const int kind = data.GetDataKind();
    for (int n = data.GetFirstSet(); n >= 1 && n <= data.GetLastSet(); ++n) {
        cf_DataSet* set = data.FindDataSet(n);
        if (!set || set->GetCount() == 0)
            continue;
        // The polyline is held through a point series pointer, so lines and lone markers share one
        // loop.
        std::unique_ptr<cf_3DPointSeries> line;
        if (markersOnly)
            line = std::make_unique<cf_3DPointSeries>();
        else
            line = std::make_unique<cf_3DPolyLine>();
        line->SetAttributes(set->GetAttributes());
        const double z = SetDepth(kind, n, *set);
        for (int i = 1; i <= set->GetCount(); ++i) {
            const cf_DataPoint& p = *set->GetPoint(i);
            line->AddPoint(IndexPosition(kind, i, p), p.y, z);
        }
        AddObject(std::move(line));
    }
    EndBuild(data);
}

void cf_eng_CartXYZ::BuildFlatBlocks(cf_ChartData& data, bool bar)
{
    BeginBuild(data);
    const int kind = data.GetDataKind();
    const int first = data.GetFirstSet(), last = data.GetLastSet();
    if (first >= 1) {
        // Kind 2 splits the spacing evenly among the sets; kind 1 adds one slot, which leaves a
        // gap between categories; kind 3 keeps the whole spacing because its x comes from the
        // point. u is half a block's width, so a block spans t - u to t + u.
        const int slots = kind == 2 ? last - first + 1 : kind == 3 ? 1 : last - first + 2;
        const double s = data.GetMinSpacing() / slots;
        const double u = s * 0.5 * barWidth_;
        int h = 0;
        for (int q = first; q <= last; ++q)
            if (cf_DataSet* set = data.FindDataSet(q))
                h = std::max(h, set->GetCount());
        for (int p = 1; p <= h; ++p) {
            for (int q = first; q <= last; ++q) {
                cf_DataSet* set = data.FindDataSet(q);
                const cf_DataPoint& point = *set->GetPoint(p);
                const double y = point.y;
                // With spacing 1 and sets 1 to 3, kind 1 has s = 0.25 and centres the blocks of
                // category 1 at 0.75, 1 and 1.25. With sets 1 and 2 and barWidth_ 1, kind 2 has s
                // = 0.5 and u = 0.25, so the centres are 0.25 and 0.75.
                const double t = kind == 2 ? (q - 1) * s + (p - 1) + u : kind == 3 ? point.x : q * s + (p - 0.5);
                auto poly = std::make_unique<cf_3DPolygon>();
                poly->SetAttributes(set->GetAttributes());
                if (bar) {
                    poly->AddPoint(0, t - u, 0);
                    poly->AddPoint(y, t - u, 0);
                    poly->AddPoint(y, t + u, 0);
                    poly->AddPoint(0, t + u, 0);
                } else {
                    poly->AddPoint(t - u, 0, 0);
                    poly->AddPoint(t - u, y, 0);
                    poly->AddPoint(t + u, y, 0);
                    poly->AddPoint(t + u, 0, 0);
                }
                AddObject(std::move(poly));
            }
        }
    }
    EndBuild(data);
}

void cf_eng_CartXYZ::BuildSolidBlocks(cf_ChartData& data, bool bar)
{
    BeginBuild(data);
    const int kind = data.GetDataKind();
    const double e = barWidth_ * data.GetMinSpacing() * 0.5;
    for (int n = data.GetFirstSet(); n >= 1 && n <= data.GetLastSet(); ++n) {
        cf_DataSet* set = data.FindDataSet(n);
        if (!set || set->GetCount() == 0)
            continue;
        auto series = std::make_unique<cf_3DPhedraSeries>(set->GetAttributes());
        series->SetFacetOption1(1);
        series->SetFacetOption2(1);
        series->SetBackFaceCulling(1);
        for (int i = 1; i <= set->GetCount(); ++i) {
            const cf_DataPoint& p = *set->GetPoint(i);
            // Ordered bounds for either sign: y = -3 gives a block from -3 to 0.
            const double lo = std::min(p.y, 0.0), hi = std::max(p.y, 0.0);
            const double o = kind == 3 ? p.x : kind == 2 ? i - 0.5 : i;
            // Rows are centred 2 apart, at 0.5, 2.5 and 4.5, while kind 3 keeps each point's own
            // z.
            const double t = kind == 3 ? p.z : 2.0 * n - 1.5;
            if (bar)
                series->AddBar(lo, hi, o - e, o + e, t - e, t + e);
            else
                series->AddColumn(o - e, o + e, lo, hi, t - e, t + e);
        }
        AddObject(std::move(series));
    }
    EndBuild(data);
}

void cf_eng_CartXYZ::BuildStacks(cf_ChartData& data, bool solid)
{
    BeginBuild(data);
    const int kind = data.GetDataKind();
    const int first = data.GetFirstSet(), last = data.GetLastSet();
    const double w = barWidth_ * data.GetMinSpacing() * 0.5;
    cf_DataSet* longest = nullptr;
    for (int q = first; q >= 1 && q <= last; ++q) {
        cf_DataSet* set = data.FindDataSet(q);
        // The strict comparison keeps the first of equally long sets, and that set supplies the x
        // positions for kind 3.
        if (set && (!longest || set->GetCount() > longest->GetCount()))
            longest = set;
    }
    const int f = longest ? longest->GetCount() : 0;
    for (int p = 1; p <= f; ++p) {
        const double x = (kind == 3 ? longest->GetPoint(p)->x : p) - (kind == 2 ? 0.5 : 0);
        // Positive and negative values stack separately, away from zero: 3, -2 and 4 give segments
        // 0 to 3, -2 to 0 and 3 to 7. Both totals restart for each category.
        double pos = 0, neg = 0;
        std::unique_ptr<cf_3DPhedraSeries> stack;
        if (solid)
            stack = std::make_unique<cf_3DPhedraSeries>(nullptr);
        for (int q = first; q <= last; ++q) {
            cf_DataSet* set = data.FindDataSet(q);
            const double v = set->GetPoint(p)->y;
            double low, high;
            if (v >= 0) {
                low = pos;
                high = pos + v;
                pos += v;
            } else {
                low = neg + v;
                high = neg;
                neg += v;
            }
            if (solid) {
                stack->SetAttributes(set->GetAttributes());
                cf_3DPolyHedra* block = stack->AddStack(x - w, x + w, low, high, 0.5 - w, 0.5 + w);
                // The series draws with the last set's tools: each block
                // selects its own set's, so the segments keep their colours.
                block->SetNoPen(0);
                block->SetNoBrush(0);
            } else {
                auto poly = std::make_unique<cf_3DPolygon>();
                poly->SetAttributes(set->GetAttributes());
                poly->AddPoint(x - w, low, 0);
                poly->AddPoint(x - w, high, 0);
                poly->AddPoint(x + w, high, 0);
                poly->AddPoint(x + w, low, 0);
                AddObject(std::move(poly));
            }
        }
        if (solid)
            AddObject(std::move(stack));
    }
    // The invisible point at f + 1 still counts in ComputeWorldExtents, which leaves room after
    // the last stack: five categories reach to 6.
    if (kind == 1) {
        auto hidden = std::make_unique<cf_3DPoint>(f + 1, 0, 0);
        hidden->SetVisible(0);
        AddPointObject(std::move(hidden));
    }
    EndBuild(data);
}
