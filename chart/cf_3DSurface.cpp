#include "chart/cf_3DSurface.h"

#include "chart/cf_3DPolyHedra.h"

cf_3DSurface::cf_3DSurface(cf_DrawAttrRef attributes) : cf_Virt3DObj(std::move(attributes))
{
    facets_.reserve(25);
    facetOption1_ = 1;
    facetOption2_ = 0;
    culling_ = 0;
}

cf_3DSurface::~cf_3DSurface() = default;

cf_3DFacet* cf_3DSurface::AddFacet(std::unique_ptr<cf_3DFacet> facet)
{
    return cf_AdoptFacet(*this, state_, facets_, std::move(facet));
}

cf_3DFacet* cf_3DSurface::AddQuad(const double c[4][3])
{
    auto facet = std::make_unique<cf_3DFacet>();
    for (int i = 0; i < 4; ++i)
        facet->AddPoint(c[i][0], c[i][1], c[i][2]);
    return AddFacet(std::move(facet));
}

void cf_3DSurface::AddBox(double x0, double x1, double y0, double y1, double z0, double z1)
{
    cf_AddBoxQuads(*this, x0, x1, y0, y1, z0, z1);
}

cf_3DFacet* cf_3DSurface::AddPanel(double x0, double x1, double y0, double y1, double z0, double z1)
{
    const double q[4][3] = {{x0, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y0, z0}};
    return AddQuad(q);
}

void cf_3DSurface::Clear()
{
    facets_.clear();
    state_.Reset();
}

cf_3DFacet* cf_3DSurface::GetFacet(int index) const
{
    if (index < 1 || index > GetCount())
        return nullptr;
    return facets_[static_cast<std::size_t>(index - 1)].get();
}

void cf_3DSurface::SetFacetOption1(int value)
{
    facetOption1_ = value;
    for (auto& f : facets_)
        f->SetFacetOption1(value);
}

void cf_3DSurface::SetFacetOption2(int value)
{
    facetOption2_ = value;
    for (auto& f : facets_)
        f->SetFacetOption2(value);
}

void cf_3DSurface::SetBackFaceCulling(int value)
{
    culling_ = value;
    for (auto& f : facets_)
        f->SetBackFaceCulling(value);
}

void cf_3DSurface::Project(const cf_ViewGeometry& geometry)
{
    for (auto& f : facets_)
        f->Project(geometry);
    state_.ProjectedFrom(facets_);
    if (facetOption2_)
        cf_BubbleSort(facets_, [](const auto& a, const auto& b) { return a->GetDepthMin() > b->GetDepthMin(); });
}

void cf_3DSurface::Map(const cf_ViewGeometry& geometry)
{
    for (auto& f : facets_)
        f->Map(geometry);
    cf_Virt3DObj::Map(geometry);
}

void cf_3DSurface::Scale(double sx, double sy, double sz)
{
    cf_ScaleParts(state_, facets_, sx, sy, sz);
}

void cf_3DSurface::Translate(double dx, double dy, double dz)
{
    for (auto& f : facets_)
        f->Translate(dx, dy, dz);
    state_.Translated(dx, dy, dz);
}

void cf_3DSurface::Draw3D(bf_Display& display)
{
    SelectPen(display);
    SelectBrush(display);
    for (auto& f : facets_)
        f->Draw3D(display);
    RestoreBrush(display);
    RestorePen(display);
}

void cf_3DSurface::Draw2D(bf_Display& display)
{
    if (surface_ == 1 || !attr_) {
        Draw3D(display);
        return;
    }
    const bf_Color line = attr_->GetLineColor();
    attr_->SetLineColor(attr_->GetFillColor());
    Draw3D(display);
    attr_->SetLineColor(line);
}
