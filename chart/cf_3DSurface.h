#pragma once
// A facet collection for area and ribbon charts: boxes, panels and single
// facets.

#include "chart/cf_3DFacetSet.h"

class cf_3DSurface : public cf_3DFacetSet {
public:
    explicit cf_3DSurface(cf_DrawAttrRef attributes = nullptr);
    ~cf_3DSurface() override;

    void AddBox(double x0, double x1, double y0, double y1, double z0, double z1);
    cf_3DFacet* AddPanel(double x0, double x1, double y0, double y1, double z0, double z1);
    void SetSurfaceFlag(int flag) { surface_ = flag; }

    // Without the surface flag the lines take the fill colour.
    void Draw2D(bf_Display& display) override;

private:
    int surface_ = 1;
};
