/*
 * Collects boxes and sloping panels in a facet set and draws them with their own line colour or
 * with lines in the fill colour.
 */
#include "chart/cf_3DSurface.h"

cf_3DSurface::cf_3DSurface(cf_DrawAttrRef attributes) : cf_3DFacetSet(std::move(attributes), 1, 0, 0) {}

cf_3DSurface::~cf_3DSurface() = default;

void cf_3DSurface::AddBox(double x0, double x1, double y0, double y1, double z0, double z1)
{
    AddBoxFacets(x0, x1, y0, y1, z0, z1);
}

cf_3DFacet* cf_3DSurface::AddPanel(double x0, double x1, double y0, double y1, double z0, double z1)
{
    // x and y change together while z spans the width, so the panel is a ribbon piece rising or
    // falling from (x0, y0) to (x1, y1).
    const double q[4][3] = {{x0, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y0, z0}};
    return AddQuad(q);
}

void cf_3DSurface::Draw2D(bf_Display& display)
{
    // Without attributes there is no colour to exchange, so the facets are drawn as they are.
    if (surface_ == 1 || !attr_) {
        Draw3D(display);
        return;
    }
    const bf_Color line = attr_->GetLineColor();
    attr_->SetLineColor(attr_->GetFillColor());
    Draw3D(display);
    attr_->SetLineColor(line);
}
