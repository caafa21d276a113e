#pragma once
// A solid made of facets that are depth-sorted before drawing, with a
// reference point whose projection gives the solid's distance key.

#include "chart/cf_3DFacet.h"
#include "chart/cf_3DPoint.h"
#include "chart/cf_CompositeState.h"

#include <memory>
#include <vector>

// Appends a facet to a solid's or surface's list: it shares the owner's
// attributes (or draws with the owner's tools), takes its facet options and
// lands in world coordinates through the owner's scale and anchor.
cf_3DFacet* cf_AdoptFacet(const cf_Virt3DObj& owner, cf_CompositeState& state,
                          std::vector<std::unique_ptr<cf_3DFacet>>& facets, std::unique_ptr<cf_3DFacet> facet);

// A facet through four corners (x, y, z each).
std::unique_ptr<cf_3DFacet> cf_MakeQuad(const double c[4][3]);

class cf_3DPolyHedra : public cf_Virt3DObj {
public:
    explicit cf_3DPolyHedra(cf_DrawAttrRef attributes = nullptr);
    ~cf_3DPolyHedra() override;

    cf_3DFacet* AddFacet(std::unique_ptr<cf_3DFacet> facet);
    // A facet through the four corners given (x, y, z each).
    cf_3DFacet* AddQuad(const double c[4][3]);
    void Clear();
    int GetCount() const { return static_cast<int>(facets_.size()); }
    cf_3DFacet* GetFacet(int index) const;   // from 1
    cf_3DPoint& Reference() { return reference_; }
    double GetDistanceKey() const { return distanceKey_; }

    void SetFacetOption1(int value) override;
    void SetFacetOption2(int value) override;
    void SetBackFaceCulling(int value) override;
    void Project(const cf_ViewGeometry& geometry) override;
    void Map(const cf_ViewGeometry& geometry) override;
    void Scale(double sx, double sy, double sz) override;
    void Translate(double dx, double dy, double dz) override;
    void Draw2D(bf_Display& display) override { DrawFacets(display); }
    void Draw3D(bf_Display& display) override { DrawFacets(display); }
    CF_COMPOSITE_RANGES(state_)

protected:
    virtual double DistanceKey() const;
    void DrawFacets(bf_Display& display);
    void AddBoxFacets(double x0, double x1, double y0, double y1, double z0, double z1);

    cf_CompositeState state_;
    cf_3DPoint reference_;
    double distanceKey_ = 0;
    std::vector<std::unique_ptr<cf_3DFacet>> facets_;
};

// The six facets of a box, in the order bottom, back, left, right, front,
// top, appended to a facet container through its AddQuad.
template <typename Container>
void cf_AddBoxQuads(Container& c, double x0, double x1, double y0, double y1, double z0, double z1)
{
    const double q[6][4][3] = {
        {{x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}},
        {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}},
        {{x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}},
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},
        {{x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}},
        {{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}}};
    for (const auto& quad : q)
        c.AddQuad(quad);
}

class cf_3DBarHedra : public cf_3DPolyHedra {
public:
    cf_3DBarHedra(double x0, double x1, double y0, double y1, double z0, double z1, cf_DrawAttrRef a = nullptr);
protected:
    double DistanceKey() const override;
};

class cf_3DColumnHedra : public cf_3DPolyHedra {
public:
    cf_3DColumnHedra(double x0, double x1, double y0, double y1, double z0, double z1, cf_DrawAttrRef a = nullptr);
protected:
    double DistanceKey() const override;
};

class cf_3DStackHedra : public cf_3DPolyHedra {
public:
    cf_3DStackHedra(double x0, double x1, double y0, double y1, double z0, double z1, cf_DrawAttrRef a = nullptr);
protected:
    double DistanceKey() const override;
};
