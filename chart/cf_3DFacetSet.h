#pragma once
// A container of facets drawn as one object: the solids and the area and
// ribbon surfaces. Facets added take the owner's attributes (or draw with
// the owner's tools) and facet options and land in world coordinates
// through the owner's scale and anchor; projecting may depth-sort them.

#include "chart/cf_3DFacet.h"
#include "chart/cf_CompositeState.h"

#include <memory>
#include <vector>

// A facet through four corners (x, y, z each).
std::unique_ptr<cf_3DFacet> cf_MakeQuad(const double c[4][3]);

class cf_3DFacetSet : public cf_Virt3DObj {
public:
    ~cf_3DFacetSet() override;

    cf_3DFacet* AddFacet(std::unique_ptr<cf_3DFacet> facet);
    // A facet through the four corners given (x, y, z each).
    cf_3DFacet* AddQuad(const double c[4][3]);
    void Clear();
    int GetCount() const { return static_cast<int>(facets_.size()); }
    cf_3DFacet* GetFacet(int index) const;   // from 1

    void SetFacetOption1(int value) override;
    void SetFacetOption2(int value) override;
    void SetBackFaceCulling(int value) override;
    // Projects the facets and, with facet option 2, sorts them far to near.
    void Project(const cf_ViewGeometry& geometry) override;
    void Map(const cf_ViewGeometry& geometry) override;
    void Scale(double sx, double sy, double sz) override;
    void Translate(double dx, double dy, double dz) override;
    void Draw3D(bf_Display& display) override { DrawFacets(display); }
    CF_COMPOSITE_RANGES(state_)

protected:
    cf_3DFacetSet(cf_DrawAttrRef attributes, int facetOption1, int facetOption2, int culling);
    // The six facets of a box, in the order bottom, back, left, right,
    // front, top.
    void AddBoxFacets(double x0, double x1, double y0, double y1, double z0, double z1);
    // The facets with the owner's pen and brush.
    void DrawFacets(bf_Display& display);

    cf_CompositeState state_;
    std::vector<std::unique_ptr<cf_3DFacet>> facets_;
};
