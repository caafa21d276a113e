/*
 * Keeps a chart's scene, made of three walls and four object lists for ticks, points, other
 * objects and markers, and takes it from data to display. BuildScene drops the old data objects,
 * reads the ranges from the chart data and refills the title, annotation and legend managers.
 * RescaleScene then fits walls and data objects to the view box, and Draw projects, maps and lays
 * out again when flags or the geometry call for it. The lists own their objects; tick_, title_,
 * legend_ and annotation_ are plain pointers into them, so they have to be reset together with the
 * lists.
 */
#include "chart/cf_ChartEngine.h"

#include "chart/bf_Display.h"
#include "chart/cf_3DGTS_AutoMark.h"
#include "chart/cf_3DPoint.h"
#include "chart/cf_3DTextMarkerSeries.h"
#include "chart/cf_ChartData.h"
#include "chart/cf_Kernel.h"

#include <algorithm>
#include <cmath>

cf_ChartEngine::cf_ChartEngine(int chartType, int displayMode)
    : geometry_(std::make_unique<cf_ViewGeometry>(100, 100, 100)), chartType_(chartType), displayMode_(displayMode)
{
    backAttr_ = std::make_shared<cf_DrawAttr>();
    leftAttr_ = std::make_shared<cf_DrawAttr>();
    floorAttr_ = std::make_shared<cf_DrawAttr>();
    // Reading the origin first makes the shift computed by UpdateOrigin zero on this first call.
    geometry_->GetOrigin(origin_[0], origin_[1], origin_[2]);
    cf_ChartEngine::UpdateOrigin();
    // Has to come before SetupTickSeries, because it empties the tick list and would throw away
    // the series made there. The class-qualified calls run these versions and not an override.
    cf_ChartEngine::InitSceneLists();
    cf_ChartEngine::BuildWalls();
    cf_ChartEngine::InitWalls();
    cf_ChartEngine::SetupTickSeries();
    cf_ChartEngine::ResetMarkerManagers();
}

cf_ChartEngine::~cf_ChartEngine()
{
    // Lists first: markers and ticks may refer to the engine while going.
    markers_.clear();
    objects_.clear();
    points_.clear();
    ticks_.clear();
    // When the geometry belongs to someone else, the smart pointer must let go of it here, or its
    // destructor would delete it.
    if (!ownsGeometry_)
        geometry_.release();
}

void cf_ChartEngine::InitSceneLists()
{
    ticks_.clear();
    points_.clear();
    objects_.clear();
    markers_.clear();
    // These pointers refer to objects just destroyed with the lists, so they are nulled in the
    // same step.
    std::fill(std::begin(tick_), std::end(tick_), nullptr);
    title_ = nullptr;
    legend_ = nullptr;
    annotation_ = nullptr;
}

// Forgets the managers without removing them from markers_. If the list still holds one, the next
// getter adds a second, so empty the list first.
void cf_ChartEngine::ResetMarkerManagers()
{
    // The managers are made on first use and kept in the marker list.
    title_ = nullptr;
    legend_ = nullptr;
    annotation_ = nullptr;
}

// Takes ownership and moves the object to the current origin; UpdateOrigin then adds just the
// later shifts. The returned pointer is valid until the list is cleared.
cf_Virt3DObj* cf_ChartEngine::AddTickSeries(std::unique_ptr<cf_Virt3DObj> object)
{
    object->Translate(origin_[0], origin_[1], origin_[2]);
    ticks_.push_back(std::move(object));
    SetNeedFlags();
    return ticks_.back().get();
}

// Points and objects form the data part of the scene: RescaleScene scales and moves them, and
// ClearDataObjects destroys them.
cf_Virt3DObj* cf_ChartEngine::AddPointObject(std::unique_ptr<cf_Virt3DObj> object)
{
    object->Translate(origin_[0], origin_[1], origin_[2]);
    points_.push_back(std::move(object));
    SetNeedFlags();
    return points_.back().get();
}

cf_Virt3DObj* cf_ChartEngine::AddObject(std::unique_ptr<cf_Virt3DObj> object)
{
    object->Translate(origin_[0], origin_[1], origin_[2]);
    objects_.push_back(std::move(object));
    SetNeedFlags();
    return objects_.back().get();
}

// Markers are placed at the origin current now; UpdateOrigin does not shift this list afterwards.
cf_Virt3DObj* cf_ChartEngine::AddMarkerSeries(std::unique_ptr<cf_Virt3DObj> object)
{
    object->Translate(origin_[0], origin_[1], origin_[2]);
    markers_.push_back(std::move(object));
    SetNeedFlags();
    return markers_.back().get();
}

// Makes the manager on first call. markers_ owns it and title_ remembers it, so later calls return
// the same object.
cf_TitleMarkerMgr* cf_ChartEngine::GetTitleManager()
{
    if (!title_)
        title_ = static_cast<cf_TitleMarkerMgr*>(AddMarkerSeries(std::make_unique<cf_TitleMarkerMgr>(this)));
    return title_;
}

cf_AnnotationMarkerMgr* cf_ChartEngine::GetAnnotationManager()
{
    if (!annotation_)
        annotation_ = static_cast<cf_AnnotationMarkerMgr*>(
            AddMarkerSeries(std::make_unique<cf_AnnotationMarkerMgr>(this)));
    return annotation_;
}

cf_LegendMarkerMgr* cf_ChartEngine::GetLegendManager()
{
    if (!legend_)
        legend_ = static_cast<cf_LegendMarkerMgr*>(AddMarkerSeries(std::make_unique<cf_LegendMarkerMgr>(this)));
    return legend_;
}

void cf_ChartEngine::BuildWalls()
{
    // The corner getter is passed as a member pointer, so one routine serves all three walls.
    // Clearing first keeps a wall at four points when it is built again.
    auto build = [this](cf_3DPolygon& wall, void (cf_ViewGeometry::*corners)(double*, double*, double*) const) {
        double x[4], y[4], z[4];
        (geometry_.get()->*corners)(x, y, z);
        wall.Clear();
        for (int i = 0; i < 4; ++i)
            wall.AddPoint(x[i], y[i], z[i]);
        wall.Project(*geometry_);
    };
    build(leftWall_, &cf_ViewGeometry::GetLeftWallCorners);
    build(backWall_, &cf_ViewGeometry::GetBackWallCorners);
    build(floor_, &cf_ViewGeometry::GetFloorCorners);
    // Remembers the size the walls were built for; ResizeWalls measures later changes against it.
    box_[0] = geometry_->GetWidth();
    box_[1] = geometry_->GetHeight();
    box_[2] = geometry_->GetDepth();
    // Gives ApplyDimensionMode a view to restore even if the flat mode was never entered.
    savedAngleX_ = geometry_->GetAngleX();
    savedAngleY_ = geometry_->GetAngleY();
    savedAngleZ_ = geometry_->GetAngleZ();
    savedPerspective_ = geometry_->GetPerspective();
}

void cf_ChartEngine::InitWalls()
{
    showBack_ = showLeft_ = showFloor_ = 1;
    backAttr_->SetFillColor(BF_RGB(192, 192, 192));
    leftAttr_->SetFillColor(BF_RGB(192, 192, 192));
    floorAttr_->SetFillColor(BF_RGB(128, 128, 128));
    for (auto* a : {backAttr_.get(), leftAttr_.get(), floorAttr_.get()}) {
        a->SetLineColor(BF_RGB(0, 0, 0));
        a->SetLineWidth(1);
    }
    backWall_.SetAttributes(backAttr_);
    leftWall_.SetAttributes(leftAttr_);
    floor_.SetAttributes(floorAttr_);
}

// Creates the seven tick series, all disabled, files them under their axis id and sets label modes
// by chart type.
void cf_ChartEngine::SetupTickSeries()
{
    std::unique_ptr<cf_3DGridTickSeries> made[7] = {
        std::make_unique<cf_3DGTS_AutoMarkBackFaceX>(this), std::make_unique<cf_3DGTS_AutoMarkBottomFaceX>(this),
        std::make_unique<cf_3DGTS_AutoMarkLeftFaceY>(this), std::make_unique<cf_3DGTS_AutoMarkBackFaceY>(this),
        std::make_unique<cf_3DGTS_AutoMarkLeftFaceZ>(this), std::make_unique<cf_3DGTS_AutoMarkBottomFaceZ>(this),
        std::make_unique<cf_3DGTS_AutoMarkPolarFloor>(this)};
    for (auto& series : made) {
        // The plain pointer is taken before the move, since series is empty once AddTickSeries
        // owns the object.
        cf_3DGridTickSeries* raw = series.get();
        raw->Disable();
        tick_[raw->GetAxisId()] = raw;
        AddTickSeries(std::move(series));
    }
    // Type 2 swaps the x and y modes because ComputeDataRanges puts its values along x and its
    // domain along y. Types 5 and 9 label the polar floor alone.
    int x = 5, y = 6, z = 4, polar = 0;
    switch (chartType_) {
    case 2: x = 6; y = 5; break;
    case 8: x = 5; y = 7; break;
    case 5: case 9: x = y = z = 0; polar = 4; break;
    default: break;
    }
    tick_[kBackFaceX]->SetLabelMode(x);
    tick_[kBottomFaceX]->SetLabelMode(x);
    tick_[kLeftFaceY]->SetLabelMode(y);
    tick_[kBackFaceY]->SetLabelMode(y);
    tick_[kLeftFaceZ]->SetLabelMode(z);
    tick_[kBottomFaceZ]->SetLabelMode(z);
    tick_[kPolarFloor]->SetLabelMode(polar);
}

// Axis ids start at 1, so slot 0 does not count as an axis and gives null, like any id above 7.
cf_3DGridTickSeries* cf_ChartEngine::GetTickSeries(int axis) const
{
    return axis >= 1 && axis <= 7 ? tick_[axis] : nullptr;
}

// Builds labels for the enabled series that suit the chart: the polar floor alone for pies,
// otherwise the x and y faces, plus the z faces when the display mode is 2.
void cf_ChartEngine::LabelTickSeries(cf_ChartData& data)
{
    auto label = [&](int axis) {
        if (cf_3DGridTickSeries* s = tick_[axis])
            if (s->IsEnabled())
                s->BuildLabels(data);
    };
    if (IsPieChart()) {
        label(kPolarFloor);
        return;
    }
    label(kBottomFaceX);
    label(kBackFaceX);
    label(kLeftFaceY);
    label(kBackFaceY);
    if (displayMode_ == 2) {
        label(kLeftFaceZ);
        label(kBottomFaceZ);
    }
}

// Ticks and markers stay, so the tick_ and manager pointers remain valid. Pointers returned by
// AddPointObject and AddObject do not.
void cf_ChartEngine::ClearDataObjects()
{
    points_.clear();
    objects_.clear();
    SetNeedFlags();
}

void cf_ChartEngine::BuildScene(cf_ChartData& data)
{
    ClearDataObjects();
    // Makes the next Draw run projection, mapping and layout in full, whatever the flags say.
    drawnOnce_ = 0;
    ++builds_;
    // The ranges are computed before the managers build, so the members already describe the new
    // data when Build runs.
    ComputeDataRanges(data);
    ComputeWorldExtents();
    GetTitleManager()->Build(data);
    GetAnnotationManager()->Build(data);
    GetLegendManager()->Build(data);
    SetNeedFlags();
}

// Chooses the data range of each axis from chart type and data kind. Starting from the domain
// limits, it widens or swaps them where the type needs it.
void cf_ChartEngine::ComputeDataRanges(cf_ChartData& data)
{
    const int kind = data.GetDataKind();
    const double dmin = data.GetDomainMin(), dmax = data.GetDomainMax();
    double xlo = dmin, xhi = dmax;
    switch (chartType_) {
    case 1: case 4: case 6:
        // Leaves one free unit at both ends: five values occupy 1 to 5 on an axis from 0 to 6.
        if (kind == 1) { xlo = 0; xhi = dmax + 1; }
        break;
    case 2:
        // Type 2 lies on its side: values run along x, and the domain is moved to y further down.
        xlo = data.GetValueMin(); xhi = data.GetValueMax();
        break;
    case 3: case 8:
        // Kind 2 positions start at 0, so five values end at 4 and the axis covers 0 to 5. Kind 3
        // adds half the smallest gap at both ends: 2 to 8 with spacing 1 becomes 1.5 to 8.5.
        if (kind == 1 || kind == 2) { xlo = 0; xhi = dmax + 1; }
        else { const double half = data.GetMinSpacing() / 2; xlo = dmin - half; xhi = dmax + half; }
        break;
    default: break;
    }
    double ylo = data.GetValueMin(), yhi = data.GetValueMax();
    if (chartType_ == 2) {
        ylo = dmin; yhi = dmax;
        if (kind == 2) { ylo = 0; yhi = dmax + 1; }
    } else if (chartType_ == 8) {
        // Type 8 piles sets on top of each other, so the limits come from the summed values and
        // not from single ones.
        ylo = data.GetStackMin(); yhi = data.GetStackMax();
    }
    double zlo = data.GetZMin(), zhi = data.GetZMax();
    // Makes depth for n sets and the n - 1 spaces between them: three sets give 5, one set gives
    // 1. Type 8 needs a single unit of depth.
    if (chartType_ == 2 || chartType_ == 3 || chartType_ == 7)
        zhi = 2 * zhi - 1;
    else if (chartType_ == 8) { zlo = 0; zhi = 1; }
    dataMin_[0] = xlo; dataMax_[0] = xhi;
    dataMin_[1] = ylo; dataMax_[1] = yhi;
    dataMin_[2] = zlo; dataMax_[2] = zhi;
}

// These extents come from the view geometry, not from dataMin_ and dataMax_; ComputeScale and
// ComputeOffset work from them.
void cf_ChartEngine::ComputeWorldExtents()
{
    worldMin_[0] = geometry_->GetXMin(); worldMax_[0] = geometry_->GetXMax();
    worldMin_[1] = geometry_->GetYMin(); worldMax_[1] = geometry_->GetYMax();
    worldMin_[2] = geometry_->GetZMin(); worldMax_[2] = geometry_->GetZMax();
}

// Adds two invisible points at opposite corners of the data range. As members of points_ they are
// scaled and moved with the data and go away with the next ClearDataObjects.
void cf_ChartEngine::AddRangeMarkers()
{
    auto lo = std::make_unique<cf_3DPoint>(dataMin_[0], dataMin_[1], dataMin_[2]);
    auto hi = std::make_unique<cf_3DPoint>(dataMax_[0], dataMax_[1], dataMax_[2]);
    lo->SetVisible(0);
    hi->SetVisible(0);
    AddPointObject(std::move(lo));
    AddPointObject(std::move(hi));
}

void cf_ChartEngine::UpdateOrigin()
{
    double o[3];
    geometry_->GetOrigin(o[0], o[1], o[2]);
    // Objects already stand at the old origin, so they are moved by the difference: from 10 to 15
    // shifts them by 5. A second call without a change moves nothing.
    const double d[3] = {o[0] - origin_[0], o[1] - origin_[1], o[2] - origin_[2]};
    if (d[0] != 0 || d[1] != 0 || d[2] != 0) {
        for (ObjectList* list : {&ticks_, &points_, &objects_})
            for (auto& obj : *list)
                obj->Translate(d[0], d[1], d[2]);
    }
    // Must follow the shift, which needs the old origin.
    std::copy(o, o + 3, origin_);
}

// Scales the walls by the ratio of new to old box size; a width going from 100 to 150 gives 1.5.
void cf_ChartEngine::ResizeWalls()
{
    const double now[3] = {geometry_->GetWidth(), geometry_->GetHeight(), geometry_->GetDepth()};
    double r[3] = {1, 1, 1};
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        if (now[i] != box_[i]) {
            changed = true;
            // A side that was practically zero keeps ratio 1, which avoids a division by zero.
            if (std::fabs(box_[i]) >= CF_NUM_ZERO_IF_LT)
                r[i] = now[i] / box_[i];
        }
    }
    if (changed) {
        leftWall_.Scale(r[0], r[1], r[2]);
        backWall_.Scale(r[0], r[1], r[2]);
        floor_.Scale(r[0], r[1], r[2]);
    }
    // The walls now have this size, so the next ratio has to start from it; otherwise the same
    // change would be applied twice.
    std::copy(now, now + 3, box_);
}

void cf_ChartEngine::ComputeScale()
{
    const double size[3] = {geometry_->GetWidth(), geometry_->GetHeight(), geometry_->GetDepth()};
    for (int i = 0; i < 3; ++i) {
        const double extent = worldMax_[i] - worldMin_[i];
        // World units to box units: a box side of 100 over an extent of 50 gives 2. An extent near
        // zero gives 1 instead of a division by zero.
        scale_[i] = std::fabs(extent) < CF_NUM_ZERO_IF_LT ? 1 : size[i] / extent;
    }
}

// Distance from the world minimum to the origin in scaled units, so scale_ must be current. Origin
// 0, minimum -50 and scale 2 give 100.
void cf_ChartEngine::ComputeOffset()
{
    for (int i = 0; i < 3; ++i)
        offset_[i] = (origin_[i] - worldMin_[i]) * scale_[i];
}

void cf_ChartEngine::ScaleDataObjects()
{
    for (ObjectList* list : {&points_, &objects_})
        for (auto& obj : *list)
            obj->Scale(scale_[0], scale_[1], scale_[2]);
}

void cf_ChartEngine::TranslateDataObjects()
{
    for (ObjectList* list : {&points_, &objects_})
        for (auto& obj : *list)
            obj->Translate(offset_[0], offset_[1], offset_[2]);
}

// The order matters: the origin and extents feed the scale, the scale feeds the offset, and the
// data is scaled before it is moved because the offset is already in scaled units.
void cf_ChartEngine::RescaleScene()
{
    UpdateOrigin();
    ResizeWalls();
    ComputeWorldExtents();
    ComputeScale();
    ComputeOffset();
    ScaleDataObjects();
    TranslateDataObjects();
}

void cf_ChartEngine::LayoutScene()
{
    const cf_ViewGeometry& g = *geometry_;
    leftWall_.Layout(g);
    backWall_.Layout(g);
    floor_.Layout(g);
    for (ObjectList* list : {&ticks_, &points_, &objects_, &markers_})
        for (auto& obj : *list)
            obj->Layout(g);
    needLayout_ = 0;
}

// Prepares the geometry first, so that walls and objects are all projected with the current view.
// This covers all four lists, markers included.
void cf_ChartEngine::ProjectScene()
{
    geometry_->PrepareGeometry();
    const cf_ViewGeometry& g = *geometry_;
    leftWall_.Project(g);
    backWall_.Project(g);
    floor_.Project(g);
    for (ObjectList* list : {&ticks_, &points_, &objects_, &markers_})
        for (auto& obj : *list)
            obj->Project(g);
    needProjection_ = 0;
}

// Returns 0 and leaves needMapping_ as it was when the projection matrix is not current, so the
// mapping stays pending for a later Draw.
int cf_ChartEngine::MapScene()
{
    if (!geometry_->IsProjMatrixCurrent())
        return 0;
    const cf_ViewGeometry& g = *geometry_;
    leftWall_.Map(g);
    backWall_.Map(g);
    floor_.Map(g);
    for (ObjectList* list : {&ticks_, &points_, &objects_, &markers_})
        for (auto& obj : *list)
            obj->Map(g);
    needMapping_ = 0;
    return 1;
}

void cf_ChartEngine::Draw(bf_Display& display)
{
    // The first draw after a build runs every stage without looking at the flags, since the
    // objects may never have been projected.
    if (!drawnOnce_) {
        geometry_->PrepareGeometry();
        ProjectScene();
        geometry_->SetViewport(display);
        MapScene();
        LayoutScene();
        drawnOnce_ = 1;
    }
    if (needProjection_ || geometry_->IsChanged()) {
        geometry_->PrepareGeometry();
        ProjectScene();
        // Mapped positions derive from projected ones, so a new projection forces the mapping
        // below.
        needMapping_ = 1;
    }
    // A changed drawing area also needs new mapping, even when the view itself is unchanged. The
    // viewport is set before MapScene, which works from it, and layout follows the mapping.
    if (needMapping_ || !geometry_->IsProjMatrixCurrent() || geometry_->GetClientRect() != display.GetDrawingArea()) {
        geometry_->SetViewport(display);
        MapScene();
        LayoutScene();
    }
    if (displayMode_ == 2)
        Draw3D(display);
    else
        Draw2D(display);
}

// Hiding a wall affects drawing alone; it is still projected, mapped and scaled, so it can be
// shown again without a rebuild.
void cf_ChartEngine::DrawWall(cf_3DPolygon& wall, int shown, bf_Display& display)
{
    if (shown)
        wall.Draw3D(display);
}

// The walls use their Draw3D in flat mode too. Ticks, data and markers are not drawn here;
// DrawList draws such a list in either mode.
void cf_ChartEngine::Draw2D(bf_Display& display)
{
    DrawWall(backWall_, showBack_, display);
    DrawWall(leftWall_, showLeft_, display);
    DrawWall(floor_, showFloor_, display);
}

void cf_ChartEngine::Draw3D(bf_Display& display)
{
    DrawWall(backWall_, showBack_, display);
    DrawWall(leftWall_, showLeft_, display);
    DrawWall(floor_, showFloor_, display);
}

void cf_ChartEngine::DrawList(const ObjectList& list, bf_Display& display, bool threeD)
{
    for (const auto& obj : list) {
        if (threeD)
            obj->Draw3D(display);
        else
            obj->Draw2D(display);
    }
}

// Limits x to 0 to 90 and y to -90 to 0. Out-of-range angles are applied at the limit and reported
// by 0: x = 100 sets 90 and returns 0.
int cf_ChartEngine::SetViewAngles(double x, double y)
{
    const double cx = std::clamp(x, 0.0, 90.0), cy = std::clamp(y, -90.0, 0.0);
    geometry_->SetViewAngles(cx, cy);
    // Keeps the saved view in step, so switching to mode 2 later restores these angles.
    savedAngleX_ = geometry_->GetAngleX();
    savedAngleY_ = geometry_->GetAngleY();
    needProjection_ = 1;
    return cx == x && cy == y ? 1 : 0;
}

// Follows the same convention as SetViewAngles: the limited value takes effect, and 0 tells the
// caller it was changed.
int cf_ChartEngine::SetPerspective(double p)
{
    const double c = std::clamp(p, 0.0, 100.0);
    geometry_->SetPerspective(c);
    needProjection_ = 1;
    return c == p ? 1 : 0;
}

int cf_ChartEngine::SetPerspectiveFull() { geometry_->SetPerspective(1.0); needProjection_ = 1; return 1; }
int cf_ChartEngine::SetPerspectiveHalf() { geometry_->SetPerspective(0.5); needProjection_ = 1; return 1; }
int cf_ChartEngine::SetPerspectiveNone() { geometry_->SetPerspective(0); needProjection_ = 1; return 1; }

// Height and depth are percentages of the width, which stays: width 200 with 50 and 25 gives a box
// of 200 by 100 by 50.
int cf_ChartEngine::SetProportions(double hw, double dw)
{
    heightRatio_ = hw / 100;
    depthRatio_ = dw / 100;
    const double w = geometry_->GetWidth();
    geometry_->SetBox(w, w * hw / 100, w * dw / 100);
    // Runs after SetBox, so walls and data objects are fitted to the new sides.
    RescaleScene();
    needProjection_ = 1;
    return 1;
}

// An unknown mode is stored but leaves the view alone and returns 0; Draw treats any mode other
// than 2 as flat.
int cf_ChartEngine::SetDisplayMode(int mode)
{
    if (mode != 1 && mode != 2) {
        displayMode_ = mode;
        return 0;
    }
    // Must run before displayMode_ changes, because ApplyDimensionMode compares the old mode with
    // the new one to decide on saving the view and projecting again.
    SetDimensionMode(mode);
    displayMode_ = mode;
    return 1;
}

int cf_ChartEngine::SetDimensionMode(int mode) { return ApplyDimensionMode(mode, 0); }

int cf_ChartEngine::ApplyDimensionMode(int mode, double flatAngleX)
{
    if (mode == 1) {
        // Saves the view only when coming from another mode. Repeating mode 1 would otherwise
        // overwrite the saved angles with the flat ones.
        if (displayMode_ != 1) {
            savedAngleX_ = geometry_->GetAngleX();
            savedAngleY_ = geometry_->GetAngleY();
            savedAngleZ_ = geometry_->GetAngleZ();
            savedPerspective_ = geometry_->GetPerspective();
        }
        geometry_->SetViewAngles(flatAngleX, 0);
        geometry_->SetPerspective(0);
    } else if (mode == 2) {
        // Brings back the angles and perspective held when the flat mode was entered, or set
        // since.
        geometry_->SetViewAngles(savedAngleX_, savedAngleY_);
        geometry_->SetPerspective(savedPerspective_);
    } else {
        return 0;
    }
    if (displayMode_ != mode)
        needProjection_ = 1;
    return 1;
}

// Stores the colour and passes it to the tick series and to those managers that exist already; it
// does not create missing ones.
void cf_ChartEngine::SetTextBackground(bf_Color color)
{
    textBackground_ = color;
    for (auto* s : tick_)
        if (s)
            s->SetTextBackground(color);
    if (title_) title_->SetTextBackground(color);
    if (legend_) legend_->SetTextBackground(color);
    if (annotation_) annotation_->SetTextBackground(color);
}

// Places a point by percentages of the geometry's maxima: px = 50 with an x maximum of 100 gives
// 50. A null point returns 0.
int cf_ChartEngine::PlacePoint(cf_3DPoint* point, double px, double py, double pz, int shift)
{
    if (!point)
        return 0;
    point->SetPosition(geometry_->GetXMax() * px / 100, geometry_->GetYMax() * py / 100,
                       geometry_->GetZMax() * pz / 100);
    // Takes the origin back out of the position for callers that ask for it with shift 1.
    if (shift == 1)
        point->Translate(-origin_[0], -origin_[1], -origin_[2]);
    // Only this point is projected, so it is up to date without a pass over the whole scene.
    point->Project(*geometry_);
    return 1;
}
