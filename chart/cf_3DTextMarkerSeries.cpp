/*
 * Owns a list of text markers, places them through the chart engine and passes layout, projection,
 * mapping and drawing on to them. Build empties the list and refills it from the chart data; the
 * legend and annotation kinds use one source each. The title kind lists two captions and also
 * keeps pointers to axis title markers that it gets from the engine's tick series and does not
 * own.
 */
#include "chart/cf_3DTextMarkerSeries.h"

#include "chart/cf_3DGridTickSeries.h"
#include "chart/cf_ChartData.h"
#include "chart/cf_ChartEngine.h"

cf_3DTextMarkerSeries::cf_3DTextMarkerSeries(cf_ChartEngine* engine) : engine_(engine)
{
    // A starting capacity, not a limit. Growth moves only the owning pointers, so markers already
    // handed out stay valid until Clear.
    markers_.reserve(25);
}

cf_3DTextMarkerSeries::~cf_3DTextMarkerSeries() = default;

cf_3DTextMarker* cf_3DTextMarkerSeries::AddMarker(double x, double y, double z)
{
    auto marker = std::make_unique<cf_3DTextMarker>();
    marker->SetTextStyle(style_);
    // Only the label point is placed. Without an engine the marker is still added, with its label
    // left where it was created.
    if (engine_)
        engine_->PlacePoint(&marker->Label(), x, y, z, 0);
    last_ = marker.get();
    markers_.push_back(std::move(marker));
    return last_;
}

cf_3DTextMarker* cf_3DTextMarkerSeries::AddItemMarker(cf_DataSet& item)
{
    // Points count from 1, and the item must have at least one.
    cf_DataPoint* at = item.GetPoint(1);
    cf_3DTextMarker* m = AddMarker(at->x, at->y, at->z);
    m->SetText(item.GetNameRef());
    m->SetAttributes(item.GetAttributes());
    // Replaces the series style that AddMarker has just set.
    m->SetTextStyle(item.GetTextStyle());
    return m;
}

void cf_3DTextMarkerSeries::Build(cf_ChartData& data)
{
    Clear();
    for (int i = 1; i <= data.GetLegendCount(); ++i)
        AddItemMarker(*data.GetLegendEntry(i));
    for (int i = 1; i <= data.GetAnnotationCount(); ++i)
        AddItemMarker(*data.GetAnnotation(i));
}

void cf_3DTextMarkerSeries::SetTextBackground(bf_Color color)
{
    // Writes into the style object itself, which item markers share with their data item, so the
    // colour changes there too. Each marker needs a style by then.
    for (auto& m : markers_)
        m->GetTextStyle()->SetBackgroundColor(color);
}

void cf_3DTextMarkerSeries::Clear()
{
    markers_.clear();
    // The marker it pointed to has just been destroyed with the list.
    last_ = nullptr;
}

cf_3DTextMarker* cf_3DTextMarkerSeries::GetMarker(int index) const
{
    return cf_At(markers_, index);
}

void cf_3DTextMarkerSeries::Layout(const cf_ViewGeometry& geometry)
{
    cf_ForAll(markers_, &cf_Virt3DObj::Layout, geometry);
    cf_Virt3DObj::Layout(geometry);
}

void cf_3DTextMarkerSeries::Project(const cf_ViewGeometry& geometry)
{
    cf_ForAll(markers_, &cf_Virt3DObj::Project, geometry);
    // The markers go first, because the series' own ranges are gathered from their projected
    // results.
    state_.ProjectedFrom(markers_);
}

void cf_3DTextMarkerSeries::Map(const cf_ViewGeometry& geometry)
{
    cf_ForAll(markers_, &cf_Virt3DObj::Map, geometry);
    cf_Virt3DObj::Map(geometry);
}

void cf_3DTextMarkerSeries::Scale(double sx, double sy, double sz)
{
    cf_ScaleParts(state_, markers_, sx, sy, sz);
}

void cf_3DTextMarkerSeries::Translate(double dx, double dy, double dz)
{
    cf_TranslateParts(state_, markers_, dx, dy, dz);
}

void cf_3DTextMarkerSeries::Draw2D(bf_Display& display)
{
    // The flag holds back drawing only; hidden markers are still laid out, projected and mapped.
    if (shown_)
        for (auto& m : markers_)
            m->Draw2D(display);
}

void cf_3DTextMarkerSeries::Draw3D(bf_Display& display)
{
    if (shown_)
        for (auto& m : markers_)
            m->Draw3D(display);
}

void cf_LegendMarkerMgr::Build(cf_ChartData& data)
{
    Clear();
    for (int i = 1; i <= data.GetLegendCount(); ++i)
        AddItemMarker(*data.GetLegendEntry(i));
}

void cf_AnnotationMarkerMgr::Build(cf_ChartData& data)
{
    Clear();
    for (int i = 1; i <= data.GetAnnotationCount(); ++i)
        AddItemMarker(*data.GetAnnotation(i));
}

void cf_TitleMarkerMgr::Clear()
{
    // The first two slots point to markers destroyed here, so the slots have to be emptied along
    // with the list.
    cf_3DTextMarkerSeries::Clear();
    for (auto*& t : titles_)
        t = nullptr;
}

void cf_TitleMarkerMgr::Build(cf_ChartData& data)
{
    Clear();
    // Both captions must exist. Their markers belong to the list, and without an engine they are
    // the only slots filled.
    titles_[0] = AddItemMarker(*data.GetCaption(1));
    titles_[1] = AddItemMarker(*data.GetCaption(2));
    if (!engine_)
        return;
    // Axis title place -> the tick series that shows it, and its slot here.
    struct Pair { int place; int axis; int slot; };
    // Slots do not follow the place numbers: place 1 fills slot 3 and place 2 fills slot 2.
    static const Pair kPairs[] = {
        {1, cf_ChartEngine::kBackFaceX, 3}, {2, cf_ChartEngine::kBottomFaceX, 2},
        {3, cf_ChartEngine::kBackFaceY, 5}, {4, cf_ChartEngine::kLeftFaceY, 4},
        {5, cf_ChartEngine::kBottomFaceZ, 7}, {6, cf_ChartEngine::kLeftFaceZ, 6},
        {7, cf_ChartEngine::kPolarFloor, 8}};
    for (const Pair& p : kPairs) {
        cf_DataSet* title = data.FindAxisTitle(p.place);
        cf_3DGridTickSeries* series = engine_->GetTickSeries(p.axis);
        // A missing title or tick series leaves its slot null, so callers of GetTitle have to
        // expect that.
        if (!title || !series)
            continue;
        cf_3DTextMarker* marker = series->GetTitleMarker();
        marker->SetText(title->GetNameRef());
        marker->SetAttributes(title->GetAttributes());
        marker->SetTextStyle(title->GetTextStyle());
        cf_DataPoint* at = title->GetPoint(1);
        // The marker is not in this list, so this class neither draws nor transforms it; its
        // position is set through the tick series that supplied it.
        series->SetTitlePosition(at->x, at->y, at->z);
        titles_[p.slot] = marker;
    }
}
