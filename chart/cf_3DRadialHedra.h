#pragma once
// One slice of an exploded 3-D pie: four facets (start side, two rim faces,
// end side), the construction points of its bottom and top sectors and
// seven edge lines. The sectors are drawn as pies in the bounding
// rectangles of the bottom and top ellipses.

#include "chart/cf_3DPolyHedra.h"
#include "chart/cf_3DPolyLine.h"
#include "chart/cf_ViewGeometry.h"

class cf_3DRadialHedra : public cf_3DPolyHedra {
public:
    cf_3DRadialHedra(const cf_3DPoint& floorCentre, const cf_3DPoint& topCentre, double r, double a0, double a1,
                     double heightPercent, double explodePercent, int slice, cf_DrawAttrRef attributes = nullptr);

    void Project(const cf_ViewGeometry& geometry) override;
    void Map(const cf_ViewGeometry& geometry) override;
    void Scale(double sx, double sy, double sz) override;
    void Translate(double dx, double dy, double dz) override;
    void Draw2D(bf_Display& display) override { DrawSlice(display); }
    void Draw3D(bf_Display& display) override { DrawSlice(display); }

    int GetSlice() const { return slice_; }
    double GetRadius() const { return radius_; }
    cf_3DPoint& ApexBottom() { return apexB_; }
    cf_3DPoint& ApexTop() { return apexT_; }
    cf_3DPoint& RimBottom(int i) { return rimB_[i]; }
    cf_3DPoint& RimTop(int i) { return rimT_[i]; }
    const bf_Rect& BottomEllipse() const { return ellipseB_; }
    const bf_Rect& TopEllipse() const { return ellipseT_; }
    cf_3DFacet* StartSide() const { return start_; }
    cf_3DFacet* FirstRim() const { return rim1_; }
    cf_3DFacet* SecondRim() const { return rim2_; }
    cf_3DFacet* EndSide() const { return end_; }

protected:
    double DistanceKey() const override;

private:
    template <typename F> void ForEachPoint(F f);
    void DrawSlice(bf_Display& display);
    void Line(bf_Display& display, const cf_3DPoint& a, const cf_3DPoint& b);

    cf_3DPoint apexB_, apexBCopy_, squareB_[2], rimB_[3];
    cf_3DPoint apexT_, apexTCopy_, squareT_[2], rimT_[3];
    cf_3DPolyLine edges_[7];
    int slice_;
    double radius_;
    cf_3DFacet* start_ = nullptr;
    cf_3DFacet* rim1_ = nullptr;
    cf_3DFacet* rim2_ = nullptr;
    cf_3DFacet* end_ = nullptr;
    cf_ViewGeometry flat_;
    bf_Rect ellipseB_, ellipseT_;
};
