/*
 * Keeps one point in several coordinate sets side by side: the position as set, the world position
 * that scaling and moving change, the projected position with depth, and the pixel. Later stages
 * are not refreshed when an earlier one changes, so a moved point has to be projected and mapped
 * again. The minimum and maximum getters return the same coordinate, since a point has no extent,
 * which lets series treat it like any larger object.
 */
#pragma once
// A point of the scene with a circular marker.

#include "chart/bf_Types.h"
#include "chart/cf_FreeList.h"
#include "chart/cf_Virt3DObj.h"

class cf_3DPoint final : public cf_Virt3DObj {
public:
    // Delegates so that the coordinates, which have no initialisers of their own, are filled in.
    cf_3DPoint() : cf_3DPoint(0, 0, 0) {}
    cf_3DPoint(double x, double y, double z);
    // Every build makes and drops thousands of points: their storage is
    // kept for the next build.
    static void* operator new(std::size_t size) { return cf_FreeList<cf_3DPoint>::Take(size); }
    // Storage goes back to the list that operator new takes from. The class is final, so no
    // derived type of another size can end up there.
    static void operator delete(void* p, std::size_t size) noexcept { cf_FreeList<cf_3DPoint>::Give(p, size); }

    void SetPosition(double x, double y, double z);
    void SetRelativeSize(int flag);
    // The radius of a marker of relative size: sizePercent of the back
    // wall's shorter side, as a diameter.
    static int RelativeRadius(const cf_ViewGeometry& geometry, double sizePercent);
    int GetRelativeSize() const { return relativeSize_; }
    void SetMarkerSizePercent(double p) { sizePercent_ = p; }
    // Lasts only until the next Layout if relative size is 1, as that computes the radius anew.
    void SetRadius(int r) { radius_ = r; }
    int GetRadius() const { return radius_; }
    int GetMarkerStyle() const { return markerStyle_; }
    void SetMarkerStyle(int s) { markerStyle_ = s; }
    void SetNoProjection(int flag) { noProjection_ = flag; }
    void Copy(const cf_3DPoint& other);

    void Layout(const cf_ViewGeometry& geometry) override;
    void Project(const cf_ViewGeometry& geometry) override;
    void Map(const cf_ViewGeometry& geometry) override;
    // Works in place, so calls add up, and touches only the world position: wx of 3 scaled by 2
    // and moved by 5 becomes 11, while mx stays 3.
    void Scale(double sx, double sy, double sz) override
    {
        wx *= sx;
        wy *= sy;
        wz *= sz;
    }
    void Translate(double dx, double dy, double dz) override
    {
        wx += dx;
        wy += dy;
        wz += dz;
    }
    void Draw2D(bf_Display& display) override { DrawMarker(display, radius_); }
    void Draw3D(bf_Display& display) override { DrawMarker(display, radius_); }
    // The radius is a parameter so that a series can draw its points at one common size without
    // changing theirs.
    void DrawMarker(bf_Display& display, int radius);

    double GetModelXMin() const override { return mx; }
    double GetModelXMax() const override { return mx; }
    double GetModelYMin() const override { return my; }
    double GetModelYMax() const override { return my; }
    double GetModelZMin() const override { return mz; }
    double GetModelZMax() const override { return mz; }
    double GetWorldXMin() const override { return wx; }
    double GetWorldXMax() const override { return wx; }
    double GetWorldYMin() const override { return wy; }
    double GetWorldYMax() const override { return wy; }
    double GetWorldZMin() const override { return wz; }
    double GetWorldZMax() const override { return wz; }
    double GetProjXMin() const override { return px; }
    double GetProjXMax() const override { return px; }
    double GetProjYMin() const override { return py; }
    double GetProjYMax() const override { return py; }
    double GetDepthMin() const override { return depth; }
    double GetDepthMax() const override { return depth; }

    double mx, my, mz;
    double wx, wy, wz;
    double px, py, depth;
    // Holds a usable position only once Map has run.
    bf_Point pixel;

private:
    int noProjection_ = 0;
    int markerStyle_ = 2;
    int radius_ = 5;
    double sizePercent_ = 5.0;
    int relativeSize_ = 0;
};
