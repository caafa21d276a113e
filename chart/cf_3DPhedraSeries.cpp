/*
 * Collects solids and runs them through layout, projection, mapping and drawing as one object. The
 * block and wedge helpers set up a solid and pass it to AddSolid, which brings it in line with the
 * scaling and moving already applied and widens the shared extents. Project refreshes the ranges
 * and may reorder the solids by depth, and drawing follows the order left in the vector, so it has
 * to come after Project for the current view.
 */
#include "chart/cf_3DPhedraSeries.h"

// With no attributes passed in, the series makes its own, which AddBlock then hands to the blocks.
cf_3DPhedraSeries::cf_3DPhedraSeries()
{
    solids_.reserve(25);
    facetOption1_ = 0;
    facetOption2_ = 1;
    culling_ = 1;
    CreateOwnAttributes();
}

// Takes the attributes it is given instead of creating its own; the other settings match the
// default constructor.
cf_3DPhedraSeries::cf_3DPhedraSeries(cf_DrawAttrRef attributes) : cf_Virt3DObj(std::move(attributes))
{
    solids_.reserve(25);
    facetOption1_ = 0;
    facetOption2_ = 1;
    culling_ = 1;
}

cf_3DPhedraSeries::~cf_3DPhedraSeries() = default;

// Takes ownership and returns a pointer that stays good until Clear or the end of the series. The
// solid must not be null, as it is dereferenced here.
cf_3DPolyHedra* cf_3DPhedraSeries::AddSolid(std::unique_ptr<cf_3DPolyHedra> solid)
{
    if (!state_.Untouched()) {
        // Scale comes before the move, because the anchor is applied unscaled. With scale 2 and
        // anchor 5, a corner at 3 lands on 3 * 2 + 5 = 11; the other order would give 16.
        solid->Scale(state_.scale[0], state_.scale[1], state_.scale[2]);
        solid->Translate(state_.anchor[0], state_.anchor[1], state_.anchor[2]);
    }
    // Must run before the push: the move would leave solid null, and empty() would no longer tell
    // the first solid from later ones.
    state_.TakeExtents(*solid, solids_.empty());
    solids_.push_back(std::move(solid));
    return solids_.back().get();
}

cf_3DPolyHedra* cf_3DPhedraSeries::AddBlock(std::unique_ptr<cf_3DPolyHedra> block)
{
    // The block is made without attributes; it takes the series' own ones
    // (its facets then draw with them) and leaves pen and brush to them.
    if (ownsAttr_ || attr_) {
        block->SetAttributes(attr_);
        for (int i = 1; i <= block->GetCount(); ++i)
            block->GetFacet(i)->SetAttributes(attr_);
    }
    block->SetNoPen(1);
    block->SetNoBrush(1);
    // Fixed values, not the series' current settings. A setter called on the series after the
    // block is added overwrites them.
    block->SetFacetOption1(0);
    block->SetFacetOption2(1);
    block->SetBackFaceCulling(1);
    return AddSolid(std::move(block));
}

cf_3DPolyHedra* cf_3DPhedraSeries::AddBar(double x0, double x1, double y0, double y1, double z0, double z1)
{
    return AddBlock(std::make_unique<cf_3DBarHedra>(x0, x1, y0, y1, z0, z1));
}

cf_3DPolyHedra* cf_3DPhedraSeries::AddColumn(double x0, double x1, double y0, double y1, double z0, double z1)
{
    return AddBlock(std::make_unique<cf_3DColumnHedra>(x0, x1, y0, y1, z0, z1));
}

cf_3DPolyHedra* cf_3DPhedraSeries::AddStack(double x0, double x1, double y0, double y1, double z0, double z1)
{
    return AddBlock(std::make_unique<cf_3DStackHedra>(x0, x1, y0, y1, z0, z1));
}

// A wedge carries its own attributes and skips AddBlock, so the series' attributes and the pen and
// brush flags are not put on it. The cast back holds because AddSolid returns the very object made
// here.
cf_3DRadialHedra* cf_3DPhedraSeries::AddWedge(const cf_3DPoint& floorCentre, const cf_3DPoint& topCentre, double r,
                                              double a0, double a1, double h, double e, int slice,
                                              cf_DrawAttrRef attributes)
{
    auto wedge = std::make_unique<cf_3DRadialHedra>(floorCentre, topCentre, r, a0, a1, h, e, slice,
                                                    std::move(attributes));
    wedge->SetFacetOption1(1);
    wedge->SetFacetOption2(0);
    wedge->SetBackFaceCulling(1);
    return static_cast<cf_3DRadialHedra*>(AddSolid(std::move(wedge)));
}

// Ends the life of every solid, so pointers from the Add methods go stale. The state is reset too,
// or the next solid would be fitted to the old extents and transform.
void cf_3DPhedraSeries::Clear()
{
    solids_.clear();
    state_.Reset();
}

cf_3DPolyHedra* cf_3DPhedraSeries::GetSolid(int index) const
{
    return cf_At(solids_, index);
}

void cf_3DPhedraSeries::SetFacetOption1(int value)
{
    facetOption1_ = value;
    cf_SetOnAll(solids_, &cf_Virt3DObj::SetFacetOption1, value);
}

void cf_3DPhedraSeries::SetFacetOption2(int value)
{
    facetOption2_ = value;
    cf_SetOnAll(solids_, &cf_Virt3DObj::SetFacetOption2, value);
}

void cf_3DPhedraSeries::SetBackFaceCulling(int value)
{
    culling_ = value;
    cf_SetOnAll(solids_, &cf_Virt3DObj::SetBackFaceCulling, value);
}

void cf_3DPhedraSeries::Layout(const cf_ViewGeometry& geometry)
{
    cf_ForAll(solids_, &cf_Virt3DObj::Layout, geometry);
    cf_Virt3DObj::Layout(geometry);
}

void cf_3DPhedraSeries::Project(const cf_ViewGeometry& geometry)
{
    cf_ForAll(solids_, &cf_Virt3DObj::Project, geometry);
    // Reads the solids' projected ranges, so it has to follow their Project calls.
    state_.ProjectedFrom(solids_);
    if (facetOption2_)
        cf_BubbleSort(solids_, [](const auto& a, const auto& b) {
            // Depth decides first and the distance key only breaks ties. For depths 9 and 4 the
            // test holds for the pair (9, 4) and not for (4, 9); for 9 and 9 with keys 2 and 7 it
            // holds for the solid with key 2.
            const double da = a->Reference().depth, db = b->Reference().depth;
            return da > db || (da == db && a->GetDistanceKey() < b->GetDistanceKey());
        });
}

void cf_3DPhedraSeries::Map(const cf_ViewGeometry& geometry)
{
    cf_ForAll(solids_, &cf_Virt3DObj::Map, geometry);
    cf_Virt3DObj::Map(geometry);
}

void cf_3DPhedraSeries::Scale(double sx, double sy, double sz)
{
    // The state goes along with the solids because AddSolid later reads the scale and anchor from
    // it.
    cf_ScaleParts(state_, solids_, sx, sy, sz);
}

void cf_3DPhedraSeries::Translate(double dx, double dy, double dz)
{
    cf_TranslateParts(state_, solids_, dx, dy, dz);
}

void cf_3DPhedraSeries::DrawSolids(bf_Display& display, bool threeD)
{
    // The series' pen and brush cover the whole loop, which is what blocks flagged to use neither
    // of their own rely on.
    DrawWithPenAndBrush(display, [&] {
        for (auto& s : solids_) {
            if (threeD)
                s->Draw3D(display);
            else
                s->Draw2D(display);
        }
    });
}
