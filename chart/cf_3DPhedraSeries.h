/*
 * Owns its solids and returns raw pointers to them from the Add methods. Bars, columns and stacks
 * share AddBlock, while wedges and ready-made solids reach AddSolid directly. Both drawing modes
 * share DrawSolids, whose flag picks the call made on each solid.
 */
#pragma once
// The solids of one data set (or one stack), sorted by depth and drawn in
// that order.

#include "chart/cf_3DPolyHedra.h"
#include "chart/cf_3DRadialHedra.h"

#include <memory>
#include <vector>

class cf_3DPhedraSeries : public cf_Virt3DObj {
public:
    cf_3DPhedraSeries();
    explicit cf_3DPhedraSeries(cf_DrawAttrRef attributes);
    ~cf_3DPhedraSeries() override;

    cf_3DPolyHedra* AddSolid(std::unique_ptr<cf_3DPolyHedra> solid);
    cf_3DPolyHedra* AddBar(double x0, double x1, double y0, double y1, double z0, double z1);
    cf_3DPolyHedra* AddColumn(double x0, double x1, double y0, double y1, double z0, double z1);
    cf_3DPolyHedra* AddStack(double x0, double x1, double y0, double y1, double z0, double z1);
    cf_3DRadialHedra* AddWedge(const cf_3DPoint& floorCentre, const cf_3DPoint& topCentre, double r, double a0,
                               double a1, double h, double e, int slice, cf_DrawAttrRef attributes);
    void Clear();
    int GetCount() const { return static_cast<int>(solids_.size()); }
    // The index is a place in the current order, which Project can change; keep the pointer, not
    // the index, to refer to one solid.
    cf_3DPolyHedra* GetSolid(int index) const;   // from 1

    // The option setters reach the solids held at the time of the call as well as the series
    // itself.
    void SetFacetOption1(int value) override;
    void SetFacetOption2(int value) override;
    void SetBackFaceCulling(int value) override;
    void Layout(const cf_ViewGeometry& geometry) override;
    void Project(const cf_ViewGeometry& geometry) override;
    void Map(const cf_ViewGeometry& geometry) override;
    void Scale(double sx, double sy, double sz) override;
    void Translate(double dx, double dy, double dz) override;
    void Draw2D(bf_Display& display) override { DrawSolids(display, false); }
    void Draw3D(bf_Display& display) override { DrawSolids(display, true); }
    CF_COMPOSITE_RANGES(state_)

private:
    cf_3DPolyHedra* AddBlock(std::unique_ptr<cf_3DPolyHedra> block);
    void DrawSolids(bf_Display& display, bool threeD);

    cf_CompositeState state_;
    // Sorting moves the owning pointers and not the solids, so addresses handed out earlier stay
    // valid.
    std::vector<std::unique_ptr<cf_3DPolyHedra>> solids_;
};
