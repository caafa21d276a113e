/*
 * Keeps a reference point in step with a facet solid and reduces its projection to one number, the
 * distance key. Each transform handles the reference first and then hands the facets to the base
 * class. Bar, column and stack solids are all boxes of facets that differ in where the reference
 * sits and which projected coordinate makes the key.
 */
#include "chart/cf_3DPolyHedra.h"

#include <cmath>

cf_3DPolyHedra::cf_3DPolyHedra(cf_DrawAttrRef attributes) : cf_3DFacetSet(std::move(attributes), 0, 1, 1) {}

cf_3DPolyHedra::~cf_3DPolyHedra() = default;

// With my at zero the key is the size of px, with mx at zero that of py, otherwise the length of
// both: px 3 and py 4 give 5. If both are zero the first test wins and px decides.
double cf_3DPolyHedra::DistanceKey() const
{
    if (reference_.my == 0)
        return std::fabs(reference_.px);
    if (reference_.mx == 0)
        return std::fabs(reference_.py);
    return std::sqrt(reference_.px * reference_.px + reference_.py * reference_.py);
}

void cf_3DPolyHedra::Project(const cf_ViewGeometry& geometry)
{
    reference_.Project(geometry);
    // Has to follow the projection of the reference, because the key is computed from its
    // projected values. The call is virtual, so a derived solid's own rule applies here.
    distanceKey_ = DistanceKey();
    cf_3DFacetSet::Project(geometry);
}

void cf_3DPolyHedra::Map(const cf_ViewGeometry& geometry)
{
    reference_.Map(geometry);
    cf_3DFacetSet::Map(geometry);
}

void cf_3DPolyHedra::Scale(double sx, double sy, double sz)
{
    // Scaling happens about the anchor: it is shifted to the origin and back again, so a reference
    // lying on the anchor stays where it is.
    const double ax = state_.anchor[0], ay = state_.anchor[1], az = state_.anchor[2];
    reference_.Translate(-ax, -ay, -az);
    reference_.Scale(sx, sy, sz);
    reference_.Translate(ax, ay, az);
    cf_3DFacetSet::Scale(sx, sy, sz);
}

void cf_3DPolyHedra::Translate(double dx, double dy, double dz)
{
    reference_.Translate(dx, dy, dz);
    cf_3DFacetSet::Translate(dx, dy, dz);
}

cf_3DBarHedra::cf_3DBarHedra(double x0, double x1, double y0, double y1, double z0, double z1, cf_DrawAttrRef a)
    : cf_3DPolyHedra(std::move(a))
{
    // The reference sits at x = 0 and in the middle of the box in y and z; y from 2 to 6 gives 4.
    reference_.SetPosition(0, (y0 + y1) / 2, (z0 + z1) / 2);
    AddBoxFacets(x0, x1, y0, y1, z0, z1);
}

double cf_3DBarHedra::DistanceKey() const { return std::fabs(reference_.py); }

cf_3DColumnHedra::cf_3DColumnHedra(double x0, double x1, double y0, double y1, double z0, double z1,
                                   cf_DrawAttrRef a)
    : cf_3DPolyHedra(std::move(a))
{
    reference_.SetPosition((x0 + x1) / 2, 0, (z0 + z1) / 2);
    AddBoxFacets(x0, x1, y0, y1, z0, z1);
}

double cf_3DColumnHedra::DistanceKey() const { return std::fabs(reference_.px); }

cf_3DStackHedra::cf_3DStackHedra(double x0, double x1, double y0, double y1, double z0, double z1,
                                 cf_DrawAttrRef a)
    : cf_3DPolyHedra(std::move(a))
{
    reference_.SetPosition((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
    AddBoxFacets(x0, x1, y0, y1, z0, z1);
}

double cf_3DStackHedra::DistanceKey() const { return std::fabs(reference_.py); }
