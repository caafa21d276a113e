#pragma once
// An ordered set of points drawn as markers; base of polylines and polygons.

#include "chart/cf_3DPoint.h"
#include "chart/cf_CompositeState.h"

#include <memory>
#include <vector>

class cf_3DPointSeries : public cf_Virt3DObj {
public:
    cf_3DPointSeries();
    ~cf_3DPointSeries() override;

    cf_3DPoint* AddPoint(const cf_3DPoint& point);
    // A new point at x, y, z (the same as adding a copy of cf_3DPoint(x, y, z)).
    cf_3DPoint* AddPoint(double x, double y, double z) { return AddPointRef(std::make_unique<cf_3DPoint>(x, y, z)); }
    cf_3DPoint* AddPointRef(std::unique_ptr<cf_3DPoint> point);
    void Clear();
    // Room for n points (a series holds room for 25 from its first point
    // unless told).
    void Reserve(std::size_t n) { points_.reserve(n); }
    int GetCount() const { return static_cast<int>(points_.size()); }
    cf_3DPoint* GetPoint(int index) const;   // from 1
    const cf_CompositeState& State() const { return state_; }
    double PixelXMin() const { return pixMin_[0]; }
    double PixelXMax() const { return pixMax_[0]; }
    double PixelYMin() const { return pixMin_[1]; }
    double PixelYMax() const { return pixMax_[1]; }

    void Layout(const cf_ViewGeometry& geometry) override;
    void Project(const cf_ViewGeometry& geometry) override;
    void Map(const cf_ViewGeometry& geometry) override;
    void Scale(double sx, double sy, double sz) override;
    void Translate(double dx, double dy, double dz) override;
    void Draw2D(bf_Display& display) override { DrawMarkers(display); }
    void Draw3D(bf_Display& display) override { DrawMarkers(display); }
    CF_COMPOSITE_RANGES(state_)

protected:
    void DrawMarkers(bf_Display& display);
    std::vector<bf_Point> Pixels(bool closed) const;
    // Calls draw(points, count) with the pixels (the first again at the end
    // when closed); those of a short series (every facet) stay on the stack.
    template <typename Draw>
    void WithPixels(bool closed, Draw&& draw) const
    {
        constexpr std::size_t kSmall = 16;
        const std::size_t n = points_.size() + (closed && !points_.empty() ? 1 : 0);
        bf_Point small[kSmall];
        std::vector<bf_Point> big;
        bf_Point* out = small;
        if (n > kSmall) {
            big.resize(n);
            out = big.data();
        }
        for (std::size_t i = 0; i < points_.size(); ++i)
            out[i] = points_[i]->pixel;
        if (n > points_.size())
            out[n - 1] = out[0];
        draw(n ? out : nullptr, static_cast<int>(n));
    }

    // The template point the series' points take their marker style and
    // radius from: relative size on, so laying out sizes its marker from the
    // back wall. Only what they take and its size are kept (a facet has a
    // template, and the solids make thousands of facets with every build).
    struct Template {
        int markerStyle = 2;
        int radius = 5;
        double sizePercent = 5.0;
    } template_;
    std::vector<std::unique_ptr<cf_3DPoint>> points_;
    cf_CompositeState state_;
    double pixMin_[2] = {0, 0};
    double pixMax_[2] = {0, 0};
};
