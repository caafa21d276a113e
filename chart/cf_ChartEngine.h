/*
 * Holds the state a chart scene passes through on its way to the display: data ranges, world
 * extents, a scale and offset per axis, and the lists that own the scene objects. The steps are
 * virtual, so an engine class can replace one and keep the rest. Three need flags record whether
 * layout, projection and mapping are still due, and they start at 1. cf_ChartView drives the
 * engine: it sets the geometry's viewport before it calls MapScene and LayoutScene, and attaches
 * the engine to the chart data as listener.
 */
#pragma once
// Base of the chart engines. An engine owns the view geometry, the three
// walls of the box, the seven grid-and-tick series, the title, legend and
// annotation managers and four scene lists (ticks, single points, data
// objects, markers). It turns chart data into scene objects, scales them
// into the box, keeps projection and pixel mapping current and draws
// everything in a fixed order.

#include "chart/cf_3DPolygon.h"
#include "chart/cf_DrawAttr.h"
#include "chart/cf_ViewGeometry.h"

#include <memory>
#include <vector>

class bf_Display;
class cf_3DGridTickSeries;
class cf_3DPoint;
class cf_AnnotationMarkerMgr;
class cf_ChartData;
class cf_LegendMarkerMgr;
class cf_TitleMarkerMgr;
class cf_Virt3DObj;

class cf_ChartEngine {
public:
    using ObjectList = std::vector<std::unique_ptr<cf_Virt3DObj>>;
    // Tick series by axis id.
    enum Axis { kBackFaceX = 1, kBottomFaceX = 2, kBackFaceY = 3, kLeftFaceY = 4,
                kBottomFaceZ = 5, kLeftFaceZ = 6, kPolarFloor = 7 };

    cf_ChartEngine(int chartType, int displayMode);
    // Virtual because cf_ChartView keeps its engine as a unique_ptr to this base and destroys it
    // through that pointer.
    virtual ~cf_ChartEngine();
    // Declaring these also keeps the compiler from adding moves, so an engine stays at one
    // address. The chart data is given that address for its listener.
    cf_ChartEngine(const cf_ChartEngine&) = delete;
    cf_ChartEngine& operator=(const cf_ChartEngine&) = delete;

    virtual void BuildScene(cf_ChartData& data);
    virtual void LayoutScene();
    virtual void ProjectScene();
    virtual int MapScene();
    virtual void RescaleScene();
    virtual void Draw(bf_Display& display);
    virtual void Draw2D(bf_Display& display);
    virtual void Draw3D(bf_Display& display);
    virtual int SetDimensionMode(int mode);
    virtual void ClearDataObjects();
    virtual void ScaleDataObjects();
    virtual void TranslateDataObjects();
    virtual void ComputeScale();
    virtual void ComputeOffset();
    virtual void ResizeWalls();
    virtual void BuildWalls();
    virtual void InitWalls();
    virtual void SetupTickSeries();
    virtual void InitSceneLists();
    virtual void ResetMarkerManagers();
    virtual void ComputeDataRanges(cf_ChartData& data);
    virtual void ComputeWorldExtents();
    virtual void UpdateOrigin();
    virtual void LabelTickSeries(cf_ChartData& data);
    virtual void AddRangeMarkers();

    // These four methods take the unique_ptr by value, so the caller gives up ownership with the
    // call; the plain pointer that comes back carries none.
    cf_Virt3DObj* AddTickSeries(std::unique_ptr<cf_Virt3DObj> object);
    cf_Virt3DObj* AddPointObject(std::unique_ptr<cf_Virt3DObj> object);
    cf_Virt3DObj* AddObject(std::unique_ptr<cf_Virt3DObj> object);
    cf_Virt3DObj* AddMarkerSeries(std::unique_ptr<cf_Virt3DObj> object);
    cf_TitleMarkerMgr* GetTitleManager();
    cf_AnnotationMarkerMgr* GetAnnotationManager();
    cf_LegendMarkerMgr* GetLegendManager();

    int SetViewAngles(double x, double y);
    int SetPerspective(double p);
    int SetPerspectiveFull();
    int SetPerspectiveHalf();
    int SetPerspectiveNone();
    int SetProportions(double hw, double dw);
    int SetDisplayMode(int mode);
    int GetDisplayMode() const { return displayMode_; }
    void SetTextBackground(bf_Color color);
    bf_Color GetTextBackground() const { return textBackground_; }
    // The wall colours go straight into the draw attributes and raise no need flag, since a fill
    // colour moves no geometry. The attributes must be set before these are called, as there is no
    // null check.
    void SetBackWallColor(bf_Color c) { backAttr_->SetFillColor(c); }
    void SetLeftWallColor(bf_Color c) { leftAttr_->SetFillColor(c); }
    void SetFloorColor(bf_Color c) { floorAttr_->SetFillColor(c); }
    bf_Color GetBackWallColor() const { return backAttr_->GetFillColor(); }
    bf_Color GetLeftWallColor() const { return leftAttr_->GetFillColor(); }
    bf_Color GetFloorColor() const { return floorAttr_->GetFillColor(); }
    void ShowBackWall(int v) { showBack_ = v; }
    void ShowLeftWall(int v) { showLeft_ = v; }
    void ShowFloor(int v) { showFloor_ = v; }
    int PlacePoint(cf_3DPoint* point, double px, double py, double pz, int shift);

    int GetChartType() const { return chartType_; }
    // The numbers are the chart types of cf_ChartView::CreateEngine: 2, 3 and 8 give the Bar, Col
    // and Stack engines, 5 and 9 the Pie and XPie engines.
    bool IsBlockChart() const { return chartType_ == 2 || chartType_ == 3 || chartType_ == 8; }
    bool IsPieChart() const { return chartType_ == 5 || chartType_ == 9; }
    cf_3DGridTickSeries* GetTickSeries(int axis) const;
    // geometry_ starts null and is dereferenced unchecked, so construction has to fill it before
    // either overload is used.
    cf_ViewGeometry& Geometry() { return *geometry_; }
    const cf_ViewGeometry& Geometry() const { return *geometry_; }

    double GetDataXMin() const { return dataMin_[0]; }
    double GetDataYMin() const { return dataMin_[1]; }
    double GetDataZMin() const { return dataMin_[2]; }
    double GetDataXMax() const { return dataMax_[0]; }
    double GetDataYMax() const { return dataMax_[1]; }
    double GetDataZMax() const { return dataMax_[2]; }
    double GetOriginX() const { return origin_[0]; }
    double GetOriginY() const { return origin_[1]; }
    double GetOriginZ() const { return origin_[2]; }
    // Here axis is an array index, 0 for x, 1 for y and 2 for z, not an Axis id, and it is not
    // range checked. The same holds for GetWorldMax, GetScale and GetOffset.
    double GetWorldMin(int axis) const { return worldMin_[axis]; }
    double GetWorldMax(int axis) const { return worldMax_[axis]; }
    double GetScale(int axis) const { return scale_[axis]; }
    double GetOffset(int axis) const { return offset_[axis]; }
    double GetBarWidthFactor() const { return barWidth_; }
    double GetHeightRatio() const { return heightRatio_; }
    double GetDepthRatio() const { return depthRatio_; }
    // Scene builds since construction.
    int GetBuildCount() const { return builds_; }
    void SetBarWidthFactor(double f) { barWidth_ = f; }

    // The vector cannot be changed through these references, but the objects can: const does not
    // pass through a unique_ptr.
    const ObjectList& TickList() const { return ticks_; }
    const ObjectList& PointList() const { return points_; }
    const ObjectList& ObjectsList() const { return objects_; }
    const ObjectList& MarkerList() const { return markers_; }
    cf_3DPolygon& BackWall() { return backWall_; }
    cf_3DPolygon& LeftWall() { return leftWall_; }
    cf_3DPolygon& Floor() { return floor_; }
    bool NeedsLayout() const { return needLayout_ != 0; }
    bool NeedsProjection() const { return needProjection_ != 0; }
    bool NeedsMapping() const { return needMapping_ != 0; }
    bool WasDrawnOnce() const { return drawnOnce_ != 0; }

protected:
    // Mode 1 (flat: the view turned to flatAngleX, 0 without perspective,
    // the 3-D angles kept) or 2 (those angles back); 0 for another mode.
    int ApplyDimensionMode(int mode, double flatAngleX);
    // Draws one list in order with each object's 2-D or 3-D operation.
    void DrawList(const ObjectList& list, bf_Display& display, bool threeD);
    void DrawWall(cf_3DPolygon& wall, int shown, bf_Display& display);
    void SetNeedFlags() { needLayout_ = needProjection_ = needMapping_ = 1; }

    std::unique_ptr<cf_ViewGeometry> geometry_;
    int ownsGeometry_ = 1;
    int chartType_;
    int displayMode_;
    // The walls are members, not list entries, so emptying a scene list leaves them in place.
    cf_3DPolygon backWall_, leftWall_, floor_;
    cf_DrawAttrRef backAttr_, leftAttr_, floorAttr_;
    bf_Color textBackground_ = 0;
    int showBack_ = 1, showLeft_ = 1, showFloor_ = 1;
    // Eight slots let Axis ids 1 to 7 serve as indexes without an offset. The pointers own
    // nothing, so a series must live as long as its slot is used.
    cf_3DGridTickSeries* tick_[8] = {};
    cf_TitleMarkerMgr* title_ = nullptr;
    cf_LegendMarkerMgr* legend_ = nullptr;
    cf_AnnotationMarkerMgr* annotation_ = nullptr;
    double box_[3] = {0, 0, 0};
    double origin_[3] = {0, 0, 0};
    ObjectList ticks_, points_, objects_, markers_;
    double dataMin_[3] = {0, 0, 0}, dataMax_[3] = {0, 0, 0};
    double worldMin_[3] = {0, 0, 0}, worldMax_[3] = {0, 0, 0};
    // Fractions, not percent: cf_ChartView multiplies by 100, so 0.5 here reads as 50 there.
    double heightRatio_ = 1, depthRatio_ = 1;
    // Scale 1 and offset 0 leave coordinates as they are until other values are computed.
    double scale_[3] = {1, 1, 1}, offset_[3] = {0, 0, 0};
    double barWidth_ = 1.0;
    int drawnOnce_ = 0;
    int builds_ = 0;
    int needLayout_ = 1, needProjection_ = 1, needMapping_ = 1;
    double savedAngleX_ = 0, savedAngleY_ = 0, savedAngleZ_ = 0, savedPerspective_ = 0;
};
