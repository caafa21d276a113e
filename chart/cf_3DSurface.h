#pragma once
// A facet collection for area and ribbon charts: boxes, panels and single
// facets.

#include "chart/cf_3DFacet.h"
#include "chart/cf_CompositeState.h"

#include <memory>
#include <vector>

class cf_3DSurface : public cf_Virt3DObj {
public:
    explicit cf_3DSurface(cf_DrawAttrRef attributes = nullptr);
    ~cf_3DSurface() override;

    cf_3DFacet* AddFacet(std::unique_ptr<cf_3DFacet> facet);
    cf_3DFacet* AddQuad(const double c[4][3]);
    void AddBox(double x0, double x1, double y0, double y1, double z0, double z1);
    cf_3DFacet* AddPanel(double x0, double x1, double y0, double y1, double z0, double z1);
    void Clear();
    int GetCount() const { return static_cast<int>(facets_.size()); }
    cf_3DFacet* GetFacet(int index) const;   // from 1
    void SetSurfaceFlag(int flag) { surface_ = flag; }

    void SetFacetOption1(int value) override;
    void SetFacetOption2(int value) override;
    void SetBackFaceCulling(int value) override;
    void Project(const cf_ViewGeometry& geometry) override;
    void Map(const cf_ViewGeometry& geometry) override;
    void Scale(double sx, double sy, double sz) override;
    void Translate(double dx, double dy, double dz) override;
    void Draw2D(bf_Display& display) override;
    void Draw3D(bf_Display& display) override;
    CF_COMPOSITE_RANGES(state_)

private:
    int surface_ = 1;
    cf_CompositeState state_;
    std::vector<std::unique_ptr<cf_3DFacet>> facets_;
};
