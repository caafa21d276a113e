#pragma once
// Base of every object of a chart scene. It holds the drawing attributes
// and text style (owned, or shared with the chart data or a container; both
// through reference-counted handles, so a shared one outlives a clear of
// its source while an object still refers to it), the drawing flags, and
// the operations through which the engines lay out, project, map, scale,
// translate and draw every object.

#include "chart/cf_DrawAttr.h"
#include "chart/cf_TextStyle.h"

class bf_Display;
class cf_ViewGeometry;

class cf_Virt3DObj {
public:
    cf_Virt3DObj() = default;
    explicit cf_Virt3DObj(cf_DrawAttrRef attributes);
    virtual ~cf_Virt3DObj();
    cf_Virt3DObj(const cf_Virt3DObj&) = delete;
    cf_Virt3DObj& operator=(const cf_Virt3DObj&) = delete;

    virtual void CreateOwnTextStyle();
    virtual void SetTextStyle(cf_TextStyleRef style);
    virtual void Layout(const cf_ViewGeometry& geometry);
    virtual void Project(const cf_ViewGeometry& geometry) {}
    virtual void Map(const cf_ViewGeometry& geometry);
    virtual void Scale(double sx, double sy, double sz) {}
    virtual void Translate(double dx, double dy, double dz) {}
    virtual cf_DrawAttr* CreateOwnAttributes();
    virtual void SetAttributes(cf_DrawAttrRef attributes);
    virtual void SetFacetOption1(int value) { facetOption1_ = value; }
    virtual void SetFacetOption2(int value) { facetOption2_ = value; }
    virtual void SetBackFaceCulling(int value) { culling_ = value; }
    virtual void SetVisible(int value) { visible_ = value; }
    virtual void SetUseCurrentTools(int value) { useCurrentTools_ = value; }
    virtual void Draw2D(bf_Display& display) {}
    virtual void Draw3D(bf_Display& display) {}

    virtual double GetModelXMin() const { return 0; }
    virtual double GetModelXMax() const { return 0; }
    virtual double GetModelYMin() const { return 0; }
    virtual double GetModelYMax() const { return 0; }
    virtual double GetModelZMin() const { return 0; }
    virtual double GetModelZMax() const { return 0; }
    virtual double GetWorldXMin() const { return 0; }
    virtual double GetWorldXMax() const { return 0; }
    virtual double GetWorldYMin() const { return 0; }
    virtual double GetWorldYMax() const { return 0; }
    virtual double GetWorldZMin() const { return 0; }
    virtual double GetWorldZMax() const { return 0; }
    virtual double GetProjXMin() const { return 0; }
    virtual double GetProjXMax() const { return 0; }
    virtual double GetProjYMin() const { return 0; }
    virtual double GetProjYMax() const { return 0; }
    virtual double GetDepthMin() const { return 0; }
    virtual double GetDepthMax() const { return 0; }

    void SelectPen(bf_Display& display) const;
    void RestorePen(bf_Display& display) const;
    void SelectBrush(bf_Display& display) const;
    void RestoreBrush(bf_Display& display) const;
    // Draws with this object's pen and brush selected, restoring both after.
    template <typename DrawParts>
    void DrawWithPenAndBrush(bf_Display& display, DrawParts&& draw) const
    {
        SelectPen(display);
        SelectBrush(display);
        draw();
        RestoreBrush(display);
        RestorePen(display);
    }
    cf_TextStyle* GetTextStyle();
    cf_DrawAttr* GetAttributes();
    const cf_DrawAttrRef& GetAttributesRef() const { return attr_; }
    const cf_TextStyleRef& GetTextStyleRef() const { return style_; }
    bool HasAttributes() const { return attr_ != nullptr; }
    bool HasTextStyle() const { return style_ != nullptr; }
    bool OwnsAttributes() const { return ownsAttr_ != 0; }
    bool OwnsTextStyle() const { return ownsStyle_ != 0; }
    void CopyFrom(const cf_Virt3DObj& other);

    void SetNoBrush(int v) { noBrush_ = v; }
    void SetNoPen(int v) { noPen_ = v; }
    int GetNoBrush() const { return noBrush_; }
    int GetNoPen() const { return noPen_; }
    int GetFacetOption1() const { return facetOption1_; }
    int GetFacetOption2() const { return facetOption2_; }
    int GetBackFaceCulling() const { return culling_; }
    int IsVisible() const { return visible_; }
    int GetUseCurrentTools() const { return useCurrentTools_; }
    int IsLaidOut() const { return laidOut_; }

protected:
    cf_DrawAttrRef attr_;
    int ownsAttr_ = 0;
    cf_TextStyleRef style_;
    int ownsStyle_ = 0;
    int noBrush_ = 0;
    // For text markers: use the font and colours the display holds.
    int useContainerFont_ = 0;
    int noPen_ = 0;
    int facetOption1_ = 0;
    int facetOption2_ = 0;
    int culling_ = 0;
    int useCurrentTools_ = 0;
    int laidOut_ = 0;
    int visible_ = 1;
};
