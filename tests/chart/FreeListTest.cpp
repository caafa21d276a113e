// The storage kept for the next scene: points and facets dropped go onto
// their list (last in, first out), the next ones made take it from there,
// and the list holds at most its bound; a scene built again after its
// predecessor was dropped makes no new storage for them.
#include "chart/cf_3DFacet.h"
#include "chart/cf_3DPoint.h"
#include "chart/cf_FreeList.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

TEST(FreeList, DroppedPointsAreTakenAgainLastFirst)
{
    auto a = std::make_unique<cf_3DPoint>(1, 2, 3);
    auto b = std::make_unique<cf_3DPoint>(4, 5, 6);
    const std::size_t before = cf_FreeList<cf_3DPoint>::Kept();
    const void* pa = a.get();
    const void* pb = b.get();
    a.reset();
    b.reset();
    EXPECT_EQ(cf_FreeList<cf_3DPoint>::Kept(), before + 2);
    auto c = std::make_unique<cf_3DPoint>(7, 8, 9);
    auto d = std::make_unique<cf_3DPoint>();
    EXPECT_EQ(static_cast<const void*>(c.get()), pb);
    EXPECT_EQ(static_cast<const void*>(d.get()), pa);
    EXPECT_EQ(cf_FreeList<cf_3DPoint>::Kept(), before);
    // A point taken from the list is made whole.
    EXPECT_EQ(c->mx, 7);
    EXPECT_EQ(c->wy, 8);
    EXPECT_EQ(c->depth, 9);
    EXPECT_EQ(d->GetRadius(), 5);
}

TEST(FreeList, ASceneBuiltAgainTakesItsStorageFromTheList)
{
    // Facets of four points each, dropped and built again.
    auto build = [] {
        std::vector<std::unique_ptr<cf_3DFacet>> facets;
        for (int i = 0; i < 300; ++i) {
            auto f = std::make_unique<cf_3DFacet>();
            for (int k = 0; k < 4; ++k)
                f->AddPoint(i, k, 0);
            facets.push_back(std::move(f));
        }
        return facets;
    };
    auto first = build();
    std::set<const void*> storage;
    for (const auto& f : first) {
        storage.insert(f.get());
        for (int k = 1; k <= 4; ++k)
            storage.insert(f->GetPoint(k));
    }
    first.clear();
    EXPECT_GE(cf_FreeList<cf_3DFacet>::Kept(), 300u);
    EXPECT_GE(cf_FreeList<cf_3DPoint>::Kept(), 1200u);
    const auto second = build();
    int reused = 0;
    for (const auto& f : second) {
        reused += storage.count(f.get()) ? 1 : 0;
        for (int k = 1; k <= 4; ++k)
            reused += storage.count(f->GetPoint(k)) ? 1 : 0;
        EXPECT_EQ(f->GetPoint(4)->my, 3);
    }
    EXPECT_EQ(reused, 1500);
}

TEST(FreeList, KeepsNoMoreThanItsBound)
{
    std::vector<std::unique_ptr<cf_3DPoint>> many;
    for (int i = 0; i < (1 << 16) + 100; ++i)
        many.push_back(std::make_unique<cf_3DPoint>());
    many.clear();
    EXPECT_EQ(cf_FreeList<cf_3DPoint>::Kept(), std::size_t{1} << 16);
}

} // namespace
