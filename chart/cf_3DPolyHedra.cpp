#include "chart/cf_3DPolyHedra.h"

#include "chart/bf_Display.h"

#include <cmath>


cf_3DPolyHedra::cf_3DPolyHedra(cf_DrawAttrRef attributes) : cf_Virt3DObj(std::move(attributes))
{
    facets_.reserve(25);
    facetOption1_ = 0;
    facetOption2_ = 1;
    culling_ = 1;
}

cf_3DPolyHedra::~cf_3DPolyHedra() = default;

cf_3DFacet* cf_AdoptFacet(const cf_Virt3DObj& owner, cf_CompositeState& state,
                          std::vector<std::unique_ptr<cf_3DFacet>>& facets, std::unique_ptr<cf_3DFacet> facet)
{
    if (owner.HasAttributes()) {
        facet->SetAttributes(owner.GetAttributesRef());
    } else {
        facet->SetNoPen(1);
        facet->SetNoBrush(1);
    }
    facet->SetFacetOption1(owner.GetFacetOption1());
    facet->SetFacetOption2(owner.GetFacetOption2());
    facet->SetBackFaceCulling(owner.GetBackFaceCulling());
    facet->Scale(state.scale[0], state.scale[1], state.scale[2]);
    facet->Translate(state.anchor[0], state.anchor[1], state.anchor[2]);
    state.TakeExtents(*facet, facets.empty());
    facets.push_back(std::move(facet));
    return facets.back().get();
}

cf_3DFacet* cf_3DPolyHedra::AddFacet(std::unique_ptr<cf_3DFacet> facet)
{
    return cf_AdoptFacet(*this, state_, facets_, std::move(facet));
}

std::unique_ptr<cf_3DFacet> cf_MakeQuad(const double c[4][3])
{
    auto facet = std::make_unique<cf_3DFacet>();
    for (int i = 0; i < 4; ++i)
        facet->AddPoint(c[i][0], c[i][1], c[i][2]);
    return facet;
}

cf_3DFacet* cf_3DPolyHedra::AddQuad(const double c[4][3])
{
    return AddFacet(cf_MakeQuad(c));
}

void cf_3DPolyHedra::AddBoxFacets(double x0, double x1, double y0, double y1, double z0, double z1)
{
    cf_AddBoxQuads(*this, x0, x1, y0, y1, z0, z1);
}

void cf_3DPolyHedra::Clear()
{
    facets_.clear();
    state_.Reset();
}

cf_3DFacet* cf_3DPolyHedra::GetFacet(int index) const
{
    return cf_At(facets_, index);
}

void cf_3DPolyHedra::SetFacetOption1(int value)
{
    facetOption1_ = value;
    cf_SetOnAll(facets_, &cf_Virt3DObj::SetFacetOption1, value);
}

void cf_3DPolyHedra::SetFacetOption2(int value)
{
    facetOption2_ = value;
    cf_SetOnAll(facets_, &cf_Virt3DObj::SetFacetOption2, value);
}

void cf_3DPolyHedra::SetBackFaceCulling(int value)
{
    culling_ = value;
    cf_SetOnAll(facets_, &cf_Virt3DObj::SetBackFaceCulling, value);
}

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
    cf_ForAll(facets_, &cf_Virt3DObj::Project, geometry);
    reference_.Project(geometry);
    distanceKey_ = DistanceKey();
    state_.ProjectedFrom(facets_);
    if (facetOption2_)
        cf_BubbleSort(facets_, [](const auto& a, const auto& b) { return a->GetDepthMin() > b->GetDepthMin(); });
}

void cf_3DPolyHedra::Map(const cf_ViewGeometry& geometry)
{
    cf_ForAll(facets_, &cf_Virt3DObj::Map, geometry);
    reference_.Map(geometry);
    cf_Virt3DObj::Map(geometry);
}

void cf_3DPolyHedra::Scale(double sx, double sy, double sz)
{
    const double ax = state_.anchor[0], ay = state_.anchor[1], az = state_.anchor[2];
    reference_.Translate(-ax, -ay, -az);
    reference_.Scale(sx, sy, sz);
    reference_.Translate(ax, ay, az);
    cf_ScaleParts(state_, facets_, sx, sy, sz);
}

void cf_3DPolyHedra::Translate(double dx, double dy, double dz)
{
    for (auto& f : facets_)
        f->Translate(dx, dy, dz);
    reference_.Translate(dx, dy, dz);
    state_.Translated(dx, dy, dz);
}

void cf_3DPolyHedra::DrawFacets(bf_Display& display)
{
    SelectPen(display);
    SelectBrush(display);
    for (auto& f : facets_)
        f->Draw3D(display);
    RestoreBrush(display);
    RestorePen(display);
}

cf_3DBarHedra::cf_3DBarHedra(double x0, double x1, double y0, double y1, double z0, double z1, cf_DrawAttrRef a)
    : cf_3DPolyHedra(std::move(a))
{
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
