#pragma once
// The 3-D box of a chart, its view angles, perspective and page margins,
// and the two stages from world coordinates to window pixels: the geometry
// matrix (rotation plus perspective, applied to the row vector
// (x, y, z, 1)) and the viewport transform into the plot rectangle.

#include "chart/bf_Types.h"

#include <array>

class bf_Display;

class cf_ViewGeometry {
public:
    cf_ViewGeometry(double w = 100, double h = 100, double d = 100);
    cf_ViewGeometry(const cf_ViewGeometry&) = default;
    cf_ViewGeometry& operator=(const cf_ViewGeometry&) = default;

    void SetBox(double w, double h, double d);
    void SetViewAngles(double x, double y);
    void SetPerspective(double p);
    void SetMarginTop(double v) { marginTop_ = v; projCurrent_ = 0; }
    void SetMarginBottom(double v) { marginBottom_ = v; projCurrent_ = 0; }
    void SetMarginLeft(double v) { marginLeft_ = v; projCurrent_ = 0; }
    void SetMarginRight(double v) { marginRight_ = v; projCurrent_ = 0; }
    void SetStretch(int flag) { stretch_ = flag; projCurrent_ = 0; }

    void PrepareGeometry();
    void ComputeGeometryMatrix();
    void SetViewport(const bf_Display& display);
    // The viewport for a given client rectangle (what SetViewport does
    // with the display's drawing area).
    void SetViewportRect(const bf_Rect& client);
    void FitViewport();

    // Both note a debug check when their matrix is not current. Inline:
    // every point of a scene asks for them while projected and mapped.
    const std::array<double, 16>& GetGeometryMatrix() const
    {
        if (geomCurrent_ == 0)
            ReportStale(kGeometryMatrix);
        return m_;
    }
    const std::array<double, 8>& GetViewportTransform() const
    {
        if (projCurrent_ == 0)
            ReportStale(kViewportTransform);
        return vp_;
    }

    // Box corners and ProjectPoints divide by |w|; single points by w.
    void ProjectPoint(double x, double y, double z, double& px, double& py, double& depth, bool absW) const;
    void ProjectPoints(const double* x, const double* y, const double* z, double* px, double* py,
                       double* depth, int n) const;
    bf_Point MapPoint(double px, double py) const
    {
        return {ToPixel(px * vp_[0] + vp_[6]), ToPixel(py * vp_[3] + vp_[7])};
    }
    void MapPoints(const double* x, const double* y, bf_Point* points, int n) const;
    bf_Rect MeasureWall(const int corners[4]) const;

    void GetBackWallCorners(double x[4], double y[4], double z[4]) const { Corners(kBackWall, x, y, z); }
    void GetFloorCorners(double x[4], double y[4], double z[4]) const { Corners(kFloor, x, y, z); }
    void GetLeftWallCorners(double x[4], double y[4], double z[4]) const { Corners(kLeftWall, x, y, z); }

    double GetWidth() const { return xMax_ - xMin_; }
    double GetHeight() const { return yMax_ - yMin_; }
    double GetDepth() const { return zMax_ - zMin_; }
    double GetXMin() const { return xMin_; }
    double GetXMax() const { return xMax_; }
    double GetYMin() const { return yMin_; }
    double GetYMax() const { return yMax_; }
    double GetZMin() const { return zMin_; }
    double GetZMax() const { return zMax_; }
    void GetOrigin(double& x, double& y, double& z) const { x = origin_[0]; y = origin_[1]; z = origin_[2]; }
    double GetAngleX() const { return angleX_; }
    double GetAngleY() const { return angleY_; }
    double GetAngleZ() const { return angleZ_; }
    double GetPerspective() const { return perspective_; }
    double GetR() const { return r_; }
    double GetDMax() const { return dmax_; }
    const bf_Rect& GetPlotRect() const { return plot_; }
    const bf_Rect& GetClientRect() const { return client_; }
    const bf_Rect& GetBackWallSize() const { return backWallSize_; }
    const bf_Rect& GetLeftWallSize() const { return leftWallSize_; }
    const bf_Rect& GetFloorSize() const { return floorSize_; }
    double CornerX(int i) const { return cx_[i]; }
    double CornerY(int i) const { return cy_[i]; }
    double CornerZ(int i) const { return cz_[i]; }
    double ProjectedCornerX(int i) const { return px_[i]; }
    double ProjectedCornerY(int i) const { return py_[i]; }
    double CornerDepth(int i) const { return pd_[i]; }

    bool IsChanged() const { return changed_ != 0; }
    bool IsGeomMatrixCurrent() const { return geomCurrent_ != 0; }
    bool IsProjMatrixCurrent() const { return projCurrent_ != 0; }

    static constexpr int kBackWall[4] = {3, 2, 6, 7};
    static constexpr int kFloor[4] = {0, 1, 2, 3};
    static constexpr int kLeftWall[4] = {0, 3, 7, 4};

private:
    enum Matrix { kGeometryMatrix, kViewportTransform };
    static void ReportStale(Matrix matrix);
    // Pixels far outside any window are held at the int range before the
    // conversion (a plain conversion of such a double is undefined).
    static int ToPixel(double v)
    {
        if (!(v == v))
            return 0;
        constexpr double lo = static_cast<double>(-(1 << 30)), hi = static_cast<double>((1 << 30) - 1);
        return static_cast<int>(v < lo ? lo : (hi < v ? hi : v));
    }
    void Corners(const int idx[4], double x[4], double y[4], double z[4]) const;

    int changed_ = 0;
    int geomCurrent_ = 0;
    int projCurrent_ = 0;
    double angleX_ = 20, angleY_ = -45, angleZ_ = 0;
    double perspective_ = 0;
    double marginLeft_ = 10, marginRight_ = 10, marginTop_ = 15, marginBottom_ = 10;
    int stretch_ = 0;
    bf_Rect client_, plot_;
    bf_Rect leftWallSize_, backWallSize_, floorSize_;
    std::array<double, 16> m_{};
    std::array<double, 8> vp_{};
    double cx_[8]{}, cy_[8]{}, cz_[8]{};
    double px_[8]{}, py_[8]{}, pd_[8]{};
    double origin_[3]{};
    double xMin_ = 0, xMax_ = 0, yMin_ = 0, yMax_ = 0, zMin_ = 0, zMax_ = 0;
    double r_ = 0, dmax_ = 0;
};
