#pragma once
// The bookkeeping every composite scene object keeps: model and world
// extents, the anchor (sum of translations received), accumulated scale
// factors and projected extents with centres.

#include "chart/cf_Virt3DObj.h"

#include <utility>
#include <vector>

struct cf_Range {
    double min = 0;
    double max = 0;
    double Centre() const { return min + (max - min) * 0.5; }
    void Widen(double lo, double hi, bool first)
    {
        if (first) { min = lo; max = hi; }
        else {
            if (lo < min) min = lo;
            if (hi > max) max = hi;
        }
    }
};

struct cf_CompositeState {
    cf_Range model[3];
    cf_Range world[3];
    double anchor[3] = {0, 0, 0};
    double scale[3] = {1, 1, 1};
    cf_Range proj[3];   // projected x, projected y, depth

    void Reset()
    {
        *this = cf_CompositeState();
    }
    // Whether scaling and moving a new part as this composite was scaled
    // and moved would leave it as it is: no scale but 1 and no translation
    // yet (the part's coordinates would only be multiplied by 1 and moved
    // by 0).
    bool Untouched() const
    {
        return scale[0] == 1 && scale[1] == 1 && scale[2] == 1 && anchor[0] == 0 && anchor[1] == 0 &&
               anchor[2] == 0;
    }
    // Widens the model and world extents by a part (first: set them); a
    // part of a final class is asked without a virtual call.
    template <typename Part>
    void TakeExtents(const Part& p, bool first)
    {
        model[0].Widen(p.GetModelXMin(), p.GetModelXMax(), first);
        model[1].Widen(p.GetModelYMin(), p.GetModelYMax(), first);
        model[2].Widen(p.GetModelZMin(), p.GetModelZMax(), first);
        world[0].Widen(p.GetWorldXMin(), p.GetWorldXMax(), first);
        world[1].Widen(p.GetWorldYMin(), p.GetWorldYMax(), first);
        world[2].Widen(p.GetWorldZMin(), p.GetWorldZMax(), first);
    }
    // Recomputes the world extents from the parts.
    template <typename Parts>
    void WorldFrom(const Parts& parts)
    {
        bool first = true;
        for (const auto& p : parts) {
            world[0].Widen(p->GetWorldXMin(), p->GetWorldXMax(), first);
            world[1].Widen(p->GetWorldYMin(), p->GetWorldYMax(), first);
            world[2].Widen(p->GetWorldZMin(), p->GetWorldZMax(), first);
            first = false;
        }
    }
    template <typename Parts>
    void ProjectedFrom(const Parts& parts)
    {
        bool first = true;
        for (const auto& p : parts) {
            proj[0].Widen(p->GetProjXMin(), p->GetProjXMax(), first);
            proj[1].Widen(p->GetProjYMin(), p->GetProjYMax(), first);
            proj[2].Widen(p->GetDepthMin(), p->GetDepthMax(), first);
            first = false;
        }
    }
    void Translated(double dx, double dy, double dz);
    void ScaledModel(double sx, double sy, double sz);
};

// The composite scaling rule: about the anchor, every part, then back.
template <typename Parts>
void cf_ScaleParts(cf_CompositeState& s, Parts& parts, double sx, double sy, double sz)
{
    const double ax = s.anchor[0], ay = s.anchor[1], az = s.anchor[2];
    for (auto& p : parts) {
        p->Translate(-ax, -ay, -az);
        p->Scale(sx, sy, sz);
        p->Translate(ax, ay, az);
    }
    s.ScaledModel(sx, sy, sz);
    s.WorldFrom(parts);
}

// The composite translation: every part, then the composite's own box.
template <typename Parts>
void cf_TranslateParts(cf_CompositeState& s, Parts& parts, double dx, double dy, double dz)
{
    for (auto& p : parts)
        p->Translate(dx, dy, dz);
    s.Translated(dx, dy, dz);
}

// The part at a 1-based index, or null.
template <typename Parts>
auto cf_At(const Parts& parts, int index) -> decltype(parts.front().get())
{
    if (index < 1 || index > static_cast<int>(parts.size()))
        return nullptr;
    return parts[static_cast<std::size_t>(index - 1)].get();
}

// Passes one facet option (or the culling word) on to every part.
template <typename Parts>
void cf_SetOnAll(Parts& parts, void (cf_Virt3DObj::*set)(int), int value)
{
    for (auto& p : parts)
        ((*p).*set)(value);
}

// Lays out, projects or maps every part with the geometry.
template <typename Parts>
void cf_ForAll(Parts& parts, void (cf_Virt3DObj::*step)(const cf_ViewGeometry&), const cf_ViewGeometry& g)
{
    for (auto& p : parts)
        ((*p).*step)(g);
}

// Neighbour-swapping bubble sort, repeated until a pass swaps nothing, so
// items of equal key keep their order.
template <typename T, typename Greater>
void cf_BubbleSort(std::vector<T>& items, Greater greater)
{
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (std::size_t i = 1; i < items.size(); ++i) {
            if (greater(items[i - 1], items[i])) {
                std::swap(items[i - 1], items[i]);
                swapped = true;
            }
        }
    }
}

// Generates the eighteen range queries from a cf_CompositeState member.
#define CF_COMPOSITE_RANGES(state)                                                  \
    double GetModelXMin() const override { return state.model[0].min; }             \
    double GetModelXMax() const override { return state.model[0].max; }             \
    double GetModelYMin() const override { return state.model[1].min; }             \
    double GetModelYMax() const override { return state.model[1].max; }             \
    double GetModelZMin() const override { return state.model[2].min; }             \
    double GetModelZMax() const override { return state.model[2].max; }             \
    double GetWorldXMin() const override { return state.world[0].min; }             \
    double GetWorldXMax() const override { return state.world[0].max; }             \
    double GetWorldYMin() const override { return state.world[1].min; }             \
    double GetWorldYMax() const override { return state.world[1].max; }             \
    double GetWorldZMin() const override { return state.world[2].min; }             \
    double GetWorldZMax() const override { return state.world[2].max; }             \
    double GetProjXMin() const override { return state.proj[0].min; }              \
    double GetProjXMax() const override { return state.proj[0].max; }              \
    double GetProjYMin() const override { return state.proj[1].min; }              \
    double GetProjYMax() const override { return state.proj[1].max; }              \
    double GetDepthMin() const override { return state.proj[2].min; }              \
    double GetDepthMax() const override { return state.proj[2].max; }
