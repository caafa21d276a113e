/*
 * Gives scene objects their drawing attributes, text style and pen and brush selection. Attributes
 * and style are either created by the object or shared through a handle; the owns flags record
 * which, so that CopyFrom can choose between copying the values and sharing the handle. Map calls
 * Layout unless laidOut_ is already set. Select and restore calls test the same flags, so these
 * must not change between the two.
 */
#include "chart/cf_Virt3DObj.h"

#include "chart/bf_Display.h"

cf_Virt3DObj::cf_Virt3DObj(cf_DrawAttrRef attributes) : attr_(std::move(attributes)) {}

cf_Virt3DObj::~cf_Virt3DObj() = default;

void cf_Virt3DObj::CreateOwnTextStyle()
{
    style_ = std::make_shared<cf_TextStyle>();
    ownsStyle_ = 1;
}

void cf_Virt3DObj::SetTextStyle(cf_TextStyleRef style)
{
    style_ = std::move(style);
    ownsStyle_ = 0;
}

void cf_Virt3DObj::Layout(const cf_ViewGeometry&) { laidOut_ = 1; }

void cf_Virt3DObj::Map(const cf_ViewGeometry& geometry)
{
    if (!laidOut_)
        Layout(geometry);
}

cf_DrawAttr* cf_Virt3DObj::CreateOwnAttributes()
{
    attr_ = std::make_shared<cf_DrawAttr>();
    ownsAttr_ = 1;
    return attr_.get();
}

void cf_Virt3DObj::SetAttributes(cf_DrawAttrRef attributes)
{
    attr_ = std::move(attributes);
    ownsAttr_ = 0;
}

void cf_Virt3DObj::SelectPen(bf_Display& display) const
{
    if (useCurrentTools_ || noPen_)
        return;
    if (attr_)
        attr_->SelectPen(display);
    else
        display.SelectPenColor(BF_RGB(0, 0, 0));
}

void cf_Virt3DObj::RestorePen(bf_Display& display) const
{
    if (useCurrentTools_ || noPen_)
        return;
    display.RestorePen();
}

void cf_Virt3DObj::SelectBrush(bf_Display& display) const
{
    if (useCurrentTools_ || noBrush_)
        return;
    display.SelectBrushColor(attr_ ? attr_->GetFillColor() : BF_RGB(255, 255, 255));
}

void cf_Virt3DObj::RestoreBrush(bf_Display& display) const
{
    if (useCurrentTools_ || noBrush_)
        return;
    display.RestoreBrush();
}

// Creates a style when there is none, so the result is not null. If the style is shared, changes
// through the pointer reach its other holders.
cf_TextStyle* cf_Virt3DObj::GetTextStyle()
{
    if (!style_)
        CreateOwnTextStyle();
    return style_.get();
}

cf_DrawAttr* cf_Virt3DObj::GetAttributes()
{
    if (!attr_)
        CreateOwnAttributes();
    return attr_.get();
}

void cf_Virt3DObj::CopyFrom(const cf_Virt3DObj& other)
{
    if (!other.attr_) {
        attr_.reset();
        ownsAttr_ = 0;
    } else if (other.ownsAttr_) {
        // A shared or absent handle is replaced first; copying into a shared one would change the
        // attributes of its other holders.
        if (!ownsAttr_ || !attr_)
            CreateOwnAttributes();
        attr_->Copy(*other.attr_);
    } else {
        SetAttributes(other.attr_);
    }
    if (!other.style_) {
        style_.reset();
        ownsStyle_ = 0;
    } else if (other.ownsStyle_) {
        if (!ownsStyle_ || !style_)
            CreateOwnTextStyle();
        style_->Copy(*other.style_);
    } else {
        SetTextStyle(other.style_);
    }
    noBrush_ = other.noBrush_;
    useContainerFont_ = other.useContainerFont_;
    noPen_ = other.noPen_;
    facetOption1_ = other.facetOption1_;
    facetOption2_ = other.facetOption2_;
    culling_ = other.culling_;
    useCurrentTools_ = other.useCurrentTools_;
    // A copy of a laid-out object counts as laid out, so Map will not call Layout for it.
    laidOut_ = other.laidOut_;
    visible_ = other.visible_;
}
