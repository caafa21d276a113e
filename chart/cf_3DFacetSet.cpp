/*
 * Keeps a group of facets that act as one object and carry one scale, anchor and set of options.
 * AddFacet brings each new facet in line with the owner, and the setters, Project, Map, Scale and
 * Translate then pass changes on to the facets held. Project may reorder them, and DrawFacets
 * paints them in the order it finds.
 */
#include "chart/cf_3DFacetSet.h"

#include "chart/bf_Display.h"

std::unique_ptr<cf_3DFacet> cf_MakeQuad(const double c[4][3])
{
    auto facet = std::make_unique<cf_3DFacet>();
    facet->Reserve(4);
    for (int i = 0; i < 4; ++i)
        facet->AddPoint(c[i][0], c[i][1], c[i][2]);
    return facet;
}

cf_3DFacetSet::cf_3DFacetSet(cf_DrawAttrRef attributes, int facetOption1, int facetOption2, int culling)
    : cf_Virt3DObj(std::move(attributes))
{
    facetOption1_ = facetOption1;
    facetOption2_ = facetOption2;
    culling_ = culling;
}

cf_3DFacetSet::~cf_3DFacetSet() = default;

cf_3DFacet* cf_3DFacetSet::AddFacet(std::unique_ptr<cf_3DFacet> facet)
{
    if (HasAttributes()) {
        facet->SetAttributes(GetAttributesRef());
    } else {
        // With no attributes to share, the facet selects no tools of its own and draws with the
        // pen and brush DrawFacets has put in effect.
        facet->SetNoPen(1);
        facet->SetNoBrush(1);
    }
    facet->SetFacetOption1(GetFacetOption1());
    facet->SetFacetOption2(GetFacetOption2());
    facet->SetBackFaceCulling(GetBackFaceCulling());
    // Corners arrive in the owner's local coordinates. Scaling comes before moving, so that the
    // anchor itself is not scaled.
    if (!state_.Untouched()) {
        facet->Scale(state_.scale[0], state_.scale[1], state_.scale[2]);
        facet->Translate(state_.anchor[0], state_.anchor[1], state_.anchor[2]);
    }
    // This must come before the push_back below, since an empty list marks the first facet.
    state_.TakeExtents(*facet, facets_.empty());
    if (facets_.capacity() == 0)
        facets_.reserve(25);
    facets_.push_back(std::move(facet));
    // The pointer survives growth and sorting of the vector, which move only the owning pointers,
    // but it dies with Clear.
    return facets_.back().get();
}

cf_3DFacet* cf_3DFacetSet::AddQuad(const double c[4][3])
{
    return AddFacet(cf_MakeQuad(c));
}

void cf_3DFacetSet::AddBoxFacets(double x0, double x1, double y0, double y1, double z0, double z1)
{
    const double q[6][4][3] = {
        {{x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}},
        {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}},
        {{x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}},
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},
        {{x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}},
        {{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}}};
    facets_.reserve(facets_.size() + 6);
    for (const auto& quad : q)
        AddQuad(quad);
}

void cf_3DFacetSet::Clear()
{
    facets_.clear();
    state_.Reset();
}

cf_3DFacet* cf_3DFacetSet::GetFacet(int index) const
{
    return cf_At(facets_, index);
}

void cf_3DFacetSet::SetFacetOption1(int value)
{
    facetOption1_ = value;
    cf_SetOnAll(facets_, &cf_Virt3DObj::SetFacetOption1, value);
}

void cf_3DFacetSet::SetFacetOption2(int value)
{
    facetOption2_ = value;
    cf_SetOnAll(facets_, &cf_Virt3DObj::SetFacetOption2, value);
}

void cf_3DFacetSet::SetBackFaceCulling(int value)
{
    culling_ = value;
    cf_SetOnAll(facets_, &cf_Virt3DObj::SetBackFaceCulling, value);
}

void cf_3DFacetSet::Project(const cf_ViewGeometry& geometry)
{
    cf_ForAll(facets_, &cf_Virt3DObj::Project, geometry);
    state_.ProjectedFrom(facets_);
    // The greatest least depth goes first, so nearer facets paint over farther ones: depths 2, 7,
    // 5 become 7, 5, 2. The new order stays in facets_, so an index given to GetFacet may mean
    // another facet afterwards.
    if (facetOption2_)
        cf_BubbleSort(facets_, [](const auto& a, const auto& b) { return a->GetDepthMin() > b->GetDepthMin(); });
}

void cf_3DFacetSet::Map(const cf_ViewGeometry& geometry)
{
    cf_ForAll(facets_, &cf_Virt3DObj::Map, geometry);
    cf_Virt3DObj::Map(geometry);
}

void cf_3DFacetSet::Scale(double sx, double sy, double sz)
{
    cf_ScaleParts(state_, facets_, sx, sy, sz);
}

void cf_3DFacetSet::Translate(double dx, double dy, double dz)
{
    cf_TranslateParts(state_, facets_, dx, dy, dz);
}

void cf_3DFacetSet::DrawFacets(bf_Display& display)
{
    DrawWithPenAndBrush(display, [&] {
        for (auto& f : facets_)
            f->Draw3D(display);
    });
}
