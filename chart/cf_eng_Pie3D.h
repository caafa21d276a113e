#pragma once
// Pie chart in 3-D: a disk with a rim. The object list holds a second ring
// of boundary points at the top of the disk.

#include "chart/cf_eng_Pie2D.h"

class cf_eng_Pie3D : public cf_eng_Pie2D {
public:
    cf_eng_Pie3D();

    void BuildScene(cf_ChartData& data) override;
    void ResizeWalls() override;
    void ProjectScene() override;
    int MapScene() override;
    void Draw2D(bf_Display& display) override { DrawDisk(display, false); }
    void Draw3D(bf_Display& display) override { DrawDisk(display, true); }
    void DrawWedge(const bf_Rect& rect, int from, int to, bf_Display& display) override;

    double GetThickness() const { return thickness_; }
    const cf_3DPoint& TopPoint(int ref) const { return top_[ref]; }
    const cf_3DPoint& TopCopy(int ref) const { return topCopy_[ref]; }
    bf_Rect TopRect() const { return EllipseRect(top_, topCopy_); }
    cf_3DPoint* TopBoundary(int k) const;   // from 1

protected:
    // Builds the floor ring and, with top set, the top ring.
    void BuildRings(cf_ChartData& data, bool top);
    // Thickness, top reference points and the top ring after a resize.
    void ResizeTop();
    void DrawDisk(bf_Display& display, bool threeD);
    // One rim polygon with its two vertical edges.
    void DrawRim(const bf_Point corners[4], bf_Display& display);

    double thicknessRatio_ = 1.0;
    double thickness_ = 0;
    cf_3DPoint top_[4], topCopy_[4];
};
