#pragma once
// A polygon that knows whether it faces the viewer; with back-face culling
// on, a facet turned away is not drawn.

#include "chart/cf_3DPolygon.h"

class cf_3DFacet : public cf_3DPolygon {
public:
    void Project(const cf_ViewGeometry& geometry) override;
    void Draw2D(bf_Display& display) override;
    void Draw3D(bf_Display& display) override;
    int IsFrontFacing() const { return frontFacing_; }
    // (y3 - y2)(x2 - x1) - (x3 - x2)(y2 - y1) of the first three projected points.
    double Orientation() const;

private:
    int frontFacing_ = 1;
};
