/*
 * Passes chart calls on to the data object and to the current engine, which is replaced whole when
 * the chart type or display mode changes. The engine is registered as the data's listener, so it
 * has to be detached before it is destroyed. ready_ is set only by Refresh and Paint; many setters
 * clear it, and callers see it through IsReady. Draw neither reads nor changes it and goes by the
 * data's dirty state.
 */
#include "chart/cf_ChartView.h"

#include "chart/cf_3DGridTickSeries.h"
#include "chart/cf_ViewGeometry.h"
#include "chart/cf_eng_Area3D.h"
#include "chart/cf_eng_Bar2D.h"
#include "chart/cf_eng_Bar3D.h"
#include "chart/cf_eng_Col2D.h"
#include "chart/cf_eng_Col3D.h"
#include "chart/cf_eng_Line3D.h"
#include "chart/cf_eng_PointSer3D.h"
#include "chart/cf_eng_Ribbon2D.h"
#include "chart/cf_eng_Stack2D.h"
#include "chart/cf_eng_Stack3D.h"
#include "chart/cf_eng_XPie2D3D.h"

cf_ChartView::cf_ChartView(int chartType, int displayMode, int dataKind)
    : data_(std::make_unique<cf_ChartData>(this, dataKind))
{
    SetChartType(chartType, displayMode, 0);
}

cf_ChartView::~cf_ChartView()
{
    // engine_ is declared after data_ and so dies first; without this the data would keep a
    // pointer to a destroyed engine while it is itself torn down.
    data_->SetListener(nullptr);
}

// The mode chooses between the two classes of a type: type 3 gives cf_eng_Col3D in mode 2 and
// cf_eng_Col2D in mode 1. Type 9 has one class for both. A mode such as 3 skips the switch and
// ends at the point series.
std::unique_ptr<cf_ChartEngine> cf_ChartView::CreateEngine(int chartType, int displayMode)
{
    const bool threeD = displayMode == 2;
    if (displayMode == 1 || displayMode == 2) {
        switch (chartType) {
        case 1: if (threeD) return std::make_unique<cf_eng_Area3D>(); return std::make_unique<cf_eng_Area2D>();
        case 2: if (threeD) return std::make_unique<cf_eng_Bar3D>(); return std::make_unique<cf_eng_Bar2D>();
        case 3: if (threeD) return std::make_unique<cf_eng_Col3D>(); return std::make_unique<cf_eng_Col2D>();
        case 4: if (threeD) return std::make_unique<cf_eng_Line3D>(); return std::make_unique<cf_eng_Line2D>();
        case 5: if (threeD) return std::make_unique<cf_eng_Pie3D>(); return std::make_unique<cf_eng_Pie2D>();
        case 6: if (threeD) return std::make_unique<cf_eng_PointSer3D>(); return std::make_unique<cf_eng_PointSer2D>();
        case 7: if (threeD) return std::make_unique<cf_eng_Ribbon3D>(); return std::make_unique<cf_eng_Ribbon2D>();
        case 8: if (threeD) return std::make_unique<cf_eng_Stack3D>(); return std::make_unique<cf_eng_Stack2D>();
        case 9: return std::make_unique<cf_eng_XPie2D3D>();
        default: break;
        }
    }
    return std::make_unique<cf_eng_PointSer2D>();
}

int cf_ChartView::SetChartType(int chartType, int displayMode, int deleteOld)
{
    // The old engine goes either way: the view is its only owner.
    (void)deleteOld;
    // Detaching comes before the reset, so the data is not left pointing at a destroyed engine.
    // Nothing is copied from the old engine: its geometry goes with it, and a pointer got from
    // GetEngine becomes invalid.
    data_->SetListener(nullptr);
    engine_.reset();
    engine_ = CreateEngine(chartType, displayMode);
    data_->SetListener(engine_.get());
    ready_ = 0;
    return 1;
}

int cf_ChartView::ChangeChartType(int chartType)
{
    return SetChartType(chartType, engine_->GetDisplayMode(), 1);
}

int cf_ChartView::SetDisplayMode(int mode)
{
    return SetChartType(engine_->GetChartType(), mode, 1);
}

void cf_ChartView::SetViewport(bf_Display& display)
{
    engine_->Geometry().SetViewport(display);
    engine_->MapScene();
    engine_->LayoutScene();
}

void cf_ChartView::Refresh(bf_Display& display)
{
    SetViewport(display);
    data_->Notify(1, 1, 1, 1, 1);
    ready_ = 1;
}

int cf_ChartView::Draw(bf_Display& display)
{
    if (data_->IsDirty())
        data_->Notify(0, 0, 0, 0, 0);
    engine_->Draw(display);
    return 1;
}

void cf_ChartView::Paint(bf_Display& display, bf_Color textBackground)
{
    // The scene is made again from the data for the display's area; the
    // draw then projects, maps and lays it out once (a new scene has not
    // been drawn).
    engine_->Geometry().SetViewport(display);
    data_->Rebuild();
    ready_ = 1;
    SetTextBackground(textBackground);
    Draw(display);
}

int cf_ChartView::SetDataKind(int kind)
{
    data_->SetDataKind(kind, 1);
    return data_->GetListener() ? 1 : 0;
}

cf_DataPoint* cf_ChartView::AddValue(int n, double y)
{
    // The result is dropped: the call is made to select set n, which the next lines reach through
    // GetCurrentSet.
    if (n != data_->GetCurrentSet())
        data_->GetDataSet(n);
    data_->AddValue(y);
    cf_DataSet* set = data_->GetDataSet(data_->GetCurrentSet());
    // Points count from 1, so the count is also the index of the newest one: 3 after a third
    // value.
    return set->GetPoint(set->GetCount());
}

void cf_ChartView::ClearData(int update)
{
    data_->ClearData();
    if (update == 1)
        data_->Notify(0, 0, 0, 0, 0);
}

void cf_ChartView::ClearAnnotations(int update)
{
    data_->ClearAnnotations();
    if (update == 1)
        data_->Notify(0, 0, 0, 0, 0);
}

void cf_ChartView::AddAnnotation(const char* text, double x, double y, double z)
{
    data_->AddAnnotation(text, x, y, z);
    ready_ = 0;
}

cf_DataPoint* cf_ChartView::AddAxisLabel(const char* text, int axis, double position)
{
    cf_DataSet* list = nullptr;
    // These numbers pair up four apart and differ from the engine's Axis ids, where 1 and 2 are
    // both X faces: here 2 adds a range label. Axis 3 or 7 adds nothing and leaves ready_ alone.
    switch (axis) {
    case 1: case 5: data_->AddDomainLabel(position, text); list = data_->GetDomain(); break;
    case 2: case 6: data_->AddRangeLabel(position, text); list = data_->GetRange(); break;
    case 4: case 8: data_->AddGroupLabel(position, text); list = data_->GetGroups(); break;
    default: return nullptr;
    }
    ready_ = 0;
    return list->GetPoint(list->GetCount());
}

void cf_ChartView::TitlePlace(int place, double& x, double& y, double& z)
{
    static const double kPlaces[7][3] = {{100, 120, -120}, {-100, -125, 125}, {125, 100, -125}, {-125, -100, 125},
                                         {110, -110, 0},   {-110, 110, 0},    {0, -120, 120}};
    if (place < 1 || place > 7)
        place = 2;
    const double* p = kPlaces[place - 1];
    x = p[0];
    y = p[1];
    z = p[2];
}

void cf_ChartView::AddTitle(const char* text, int place)
{
    // TitlePlace corrects only its own copy, so place is corrected here too before it goes on to
    // the data: place 9 is passed as 2, with -100, -125, 125.
    if (place < 1 || place > 7)
        place = 2;
    double x, y, z;
    TitlePlace(place, x, y, z);
    AddTitleAt(text, place, x, y, z);
}

void cf_ChartView::AddTitleAt(const char* text, int place, double x, double y, double z)
{
    data_->SetAxisTitle(text, place, x, y, z);
    ready_ = 0;
}

// These pointers are borrowed and must not be deleted. The lookups are not checked for null, so n
// has to name an item the data can return.
cf_DrawAttr* cf_ChartView::GetDataSetAttributes(int n) { return data_->GetDataSet(n)->GetAttributes().get(); }
cf_TextStyle* cf_ChartView::GetDataSetStyle(int n) { return data_->GetDataSet(n)->GetTextStyle().get(); }
cf_DrawAttr* cf_ChartView::GetAxisLabelAttributes(int n) { return data_->GetAxisLabelStyle(n)->GetAttributes().get(); }
cf_TextStyle* cf_ChartView::GetAxisLabelTextStyle(int n) { return data_->GetAxisLabelStyle(n)->GetTextStyle().get(); }
cf_TextStyle* cf_ChartView::GetAxisTitleStyle(int n) { return data_->GetAxisTitle(n)->GetTextStyle().get(); }
cf_TextStyle* cf_ChartView::GetCaptionStyle(int n) { return data_->GetCaption(n)->GetTextStyle().get(); }
cf_TextStyle* cf_ChartView::GetAnnotationStyle(int n) { return data_->GetAnnotation(n)->GetTextStyle().get(); }

int cf_ChartView::SetDomainLimits(double min, double max)
{
    data_->SetDomainMin(min);
    data_->SetDomainMax(max);
    ready_ = 0;
    return max >= data_->GetDomainMax() || min <= data_->GetDomainMin() ? 1 : 0;
}

int cf_ChartView::SetZeroBaseRatio(double r)
{
    const double lo = data_->GetValueMin(), hi = data_->GetValueMax();
    // Zero inside the limits gives 0, outside 1: limits 5 and 20 give 1, -5 and 20 give 0. They
    // are read before the ratio is set, and the ratio is set in either case.
    const int outside = lo <= 0 && 0 <= hi ? 0 : 1;
    data_->SetZeroBaseRatio(r);
    ready_ = 0;
    return outside;
}

int cf_ChartView::SetValueLimits(double min, double max)
{
    // The ratio goes to 0 first, so an earlier SetZeroBaseRatio is no longer in force when the
    // limits are stored.
    data_->SetZeroBaseRatio(0);
    data_->SetValueMin(min);
    data_->SetValueMax(max);
    ready_ = 0;
    return max >= data_->GetValueMax() || min <= data_->GetValueMin() ? 1 : 0;
}

cf_3DGridTickSeries* cf_ChartView::GetTickSeries(int axis) const
{
    return engine_->GetTickSeries(AxisId(axis));
}

void cf_ChartView::SetTickLabelMode(int axis, int mode)
{
    // Without a series for the axis only ready_ changes. With one, changing a setting also enables
    // it.
    if (cf_3DGridTickSeries* s = GetTickSeries(axis)) {
        s->Enable();
        s->SetLabelMode(mode);
    }
    ready_ = 0;
}

void cf_ChartView::SetGridInterval(int axis, int n, int flags)
{
    if (cf_3DGridTickSeries* s = GetTickSeries(axis)) {
        s->Enable();
        s->SetGridInterval(n);
        s->SetTickMarksHidden(flags & 1);
    }
    ready_ = 0;
}

void cf_ChartView::SetLabelInterval(int axis, int n, int flags)
{
    if (cf_3DGridTickSeries* s = GetTickSeries(axis)) {
        s->Enable();
        s->SetLabelInterval(n);
        s->SetTickMarksHidden(flags & 1);
        // flags is a bit set: 5 hides the tick marks (value 1) and picks the alternative anchor
        // (value 4). AxisId keeps the style on the same axis as the series, so axis 0 means 2 for
        // both.
        if (flags & 4)
            data_->GetAxisLabelStyle(AxisId(axis))->GetTextStyle()->SetAlternativeAnchor();
    }
    ready_ = 0;
}

int cf_ChartView::SetViewAngles(double x, double y)
{
    ready_ = 0;
    return engine_->SetViewAngles(x, y);
}

int cf_ChartView::SetPerspective(double p) { return engine_->SetPerspective(p); }

int cf_ChartView::SetProportions(double hw, double dw)
{
    ready_ = 0;
    return engine_->SetProportions(hw, dw);
}

double cf_ChartView::GetViewAngleX() const { return engine_->Geometry().GetAngleX(); }
double cf_ChartView::GetViewAngleY() const { return engine_->Geometry().GetAngleY(); }

int cf_ChartView::SetMargins(double top, double bottom, double left, double right)
{
    cf_ViewGeometry& g = engine_->Geometry();
    // The margins belong to the current engine's geometry, so they have to be set again after a
    // change of type or mode.
    g.SetMarginTop(top);
    g.SetMarginBottom(bottom);
    g.SetMarginLeft(left);
    g.SetMarginRight(right);
    return 1;
}

void cf_ChartView::SetStretch(int flag) { engine_->Geometry().SetStretch(flag); }

void cf_ChartView::SetTextBackground(bf_Color color) { engine_->SetTextBackground(color); }
