/*
 * Declares the facet solid and three box-shaped kinds of it, each with its own DistanceKey.
 * Project stores the key and GetDistanceKey merely returns it, so solids have to be projected with
 * the same view before their keys can be compared. Before the first projection the key is 0.
 */
#pragma once
// A solid made of facets that are depth-sorted before drawing, with a
// reference point whose projection gives the solid's distance key.

#include "chart/cf_3DFacetSet.h"
#include "chart/cf_3DPoint.h"

class cf_3DPolyHedra : public cf_3DFacetSet {
public:
    explicit cf_3DPolyHedra(cf_DrawAttrRef attributes = nullptr);
    ~cf_3DPolyHedra() override;

    // Gives out the point itself; a position changed through it reaches the key at the next
    // Project.
    cf_3DPoint& Reference() { return reference_; }
    // Scale and Translate move the reference without recomputing this value, so it stays that of
    // the last projection.
    double GetDistanceKey() const { return distanceKey_; }

    void Project(const cf_ViewGeometry& geometry) override;
    void Map(const cf_ViewGeometry& geometry) override;
    void Scale(double sx, double sy, double sz) override;
    void Translate(double dx, double dy, double dz) override;
    void Draw2D(bf_Display& display) override { DrawFacets(display); }

protected:
    // Project calls this as soon as the reference is projected, so an override can rely on the
    // reference's projected values but not yet on those of the facets.
    virtual double DistanceKey() const;

    cf_3DPoint reference_;
    double distanceKey_ = 0;
};

class cf_3DBarHedra : public cf_3DPolyHedra {
public:
    cf_3DBarHedra(double x0, double x1, double y0, double y1, double z0, double z1, cf_DrawAttrRef a = nullptr);
protected:
    double DistanceKey() const override;
};

class cf_3DColumnHedra : public cf_3DPolyHedra {
public:
    cf_3DColumnHedra(double x0, double x1, double y0, double y1, double z0, double z1, cf_DrawAttrRef a = nullptr);
protected:
    double DistanceKey() const override;
};

class cf_3DStackHedra : public cf_3DPolyHedra {
public:
    cf_3DStackHedra(double x0, double x1, double y0, double y1, double z0, double z1, cf_DrawAttrRef a = nullptr);
protected:
    double DistanceKey() const override;
};
