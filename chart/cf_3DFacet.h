#pragma once
// A polygon that knows whether it faces the viewer; with back-face culling
// on, a facet turned away is not drawn.

#include "chart/cf_3DPolygon.h"
#include "chart/cf_FreeList.h"

class cf_3DFacet final : public cf_3DPolygon {
public:
    // Made and dropped by the thousand with every build of the solids:
    // their storage is kept for the next build.
    static void* operator new(std::size_t size) { return cf_FreeList<cf_3DFacet>::Take(size); }
    static void operator delete(void* p, std::size_t size) noexcept { cf_FreeList<cf_3DFacet>::Give(p, size); }
    void Project(const cf_ViewGeometry& geometry) override;
    void Draw2D(bf_Display& display) override;
    void Draw3D(bf_Display& display) override;
    int IsFrontFacing() const { return frontFacing_; }
    // (y3 - y2)(x2 - x1) - (x3 - x2)(y2 - y1) of the first three projected points.
    double Orientation() const;

private:
    int frontFacing_ = 1;
};
