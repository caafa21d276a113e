#pragma once
// Base of the pie engines: a flat, square box whose floor carries the pie,
// reference points on the floor circle (with copies projected without the
// rotation about the vertical axis, which give the ellipse's rectangle),
// and the floor ellipse.

#include "chart/cf_3DPoint.h"
#include "chart/cf_ChartEngine.h"

class cf_eng_Polar : public cf_ChartEngine {
public:
    cf_eng_Polar(int chartType, int displayMode);

    void UpdateOrigin() override;
    void ResizeWalls() override;
    void ProjectScene() override;
    int MapScene() override;
    int SetDimensionMode(int mode) override;
    void ComputeWorldExtents() override;
    void Draw2D(bf_Display& display) override { DrawFloor(display); }
    void Draw3D(bf_Display& display) override { DrawFloor(display); }

    // Reference points: right, left, front, back of the floor circle.
    enum Ref { kRight, kLeft, kFront, kBack };
    const cf_3DPoint& FloorPoint(int ref) const { return floor_[ref]; }
    const cf_3DPoint& FloorCopy(int ref) const { return floorCopy_[ref]; }
    const cf_3DPoint& Centre() const { return centre_; }
    // The rectangle of the floor ellipse on the screen.
    bf_Rect FloorRect() const { return EllipseRect(floor_, floorCopy_); }

protected:
    // Walls, the floor ellipse with the display's tools, the tick list.
    void DrawFloor(bf_Display& display);
    // Places four reference points and their copies on a circle at y.
    void PlaceCircle(cf_3DPoint points[4], cf_3DPoint copies[4], double y) const;
    // Projects four points with the view, their copies without the
    // rotation about the vertical axis.
    void ProjectCircle(cf_3DPoint points[4], cf_3DPoint copies[4]) const;
    static void MapCircle(cf_3DPoint points[4], cf_3DPoint copies[4], const cf_ViewGeometry& g);
    // Minimum over the copies; maximum over the copies and the rotated
    // right and front points.
    static bf_Rect EllipseRect(const cf_3DPoint points[4], const cf_3DPoint copies[4]);

    cf_3DPoint floor_[4], floorCopy_[4], centre_;
};
