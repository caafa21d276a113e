/*
 * Ties a text, a grid line and a tick mark to three points that are transformed together. The grid
 * line runs from anchor to second point, the tick mark from second point to label, and the text
 * stands at the label or the second point. The ranges kept in state_ are taken from the anchor
 * alone. Draw works on pixels, so Project and then Map must have run before it.
 */
#include "chart/cf_3DTextMarker.h"

#include "chart/bf_Display.h"

#include <algorithm>
#include <array>
#include <cmath>

cf_3DTextMarker::cf_3DTextMarker()
    : cf_3DTextMarker(std::make_unique<cf_3DPoint>(), std::make_unique<cf_3DPoint>(), std::make_unique<cf_3DPoint>())
{
}

// Takes over the three points; none may be null, since the anchor is read at once and the others
// in every transform.
cf_3DTextMarker::cf_3DTextMarker(std::unique_ptr<cf_3DPoint> anchor, std::unique_ptr<cf_3DPoint> second,
                                 std::unique_ptr<cf_3DPoint> label)
    : anchor_(std::move(anchor)), second_(std::move(second)), label_(std::move(label))
{
    TakeAnchorExtents();
}

cf_3DTextMarker::~cf_3DTextMarker() = default;

void cf_3DTextMarker::TakeAnchorExtents()
{
    state_.TakeExtents(*anchor_, true);
}

void cf_3DTextMarker::SetNumber(double value, const std::string& format)
{
    // A text received through SetText may be shared with its giver, so the number is not written
    // into it; a private text is made first. Further numbers reuse that private text.
    if (!ownsText_ || !text_) {
        text_ = cf_MakeText(std::string());
        ownsText_ = 1;
    }
    text_->text = cf_FormatNumber(value, format);
    hasText_ = 1;
    textShown_ = 1;
}

void cf_3DTextMarker::SetText(const cf_TextRef& text)
{
    // A null reference leaves the present text and its flags untouched.
    if (!text)
        return;
    text_ = text;
    ownsText_ = 0;
    hasText_ = 1;
    textShown_ = 1;
}

void cf_3DTextMarker::ShowText(int flag)
{
    // The flag has no effect until a text or number has been set, and setting one shows it.
    if (hasText_)
        textShown_ = flag;
}

void cf_3DTextMarker::Project(const cf_ViewGeometry& geometry)
{
    anchor_->Project(geometry);
    second_->Project(geometry);
    label_->Project(geometry);
    // Both ends of each range are the anchor, so a long grid line or a distant label does not
    // widen them.
    state_.proj[0] = {anchor_->px, anchor_->px};
    state_.proj[1] = {anchor_->py, anchor_->py};
    state_.proj[2] = {anchor_->depth, anchor_->depth};
}

void cf_3DTextMarker::Map(const cf_ViewGeometry& geometry)
{
    anchor_->Map(geometry);
    second_->Map(geometry);
    label_->Map(geometry);
    cf_Virt3DObj::Map(geometry);
}

void cf_3DTextMarker::Scale(double sx, double sy, double sz)
{
    std::array<cf_3DPoint*, 3> parts = {anchor_.get(), second_.get(), label_.get()};
    const double ax = state_.anchor[0], ay = state_.anchor[1], az = state_.anchor[2];
    for (auto* p : parts) {
        p->Translate(-ax, -ay, -az);
        p->Scale(sx, sy, sz);
        p->Translate(ax, ay, az);
    }
    state_.ScaledModel(sx, sy, sz);
    // The range is read back from the scaled anchor, which keeps it a single point.
    state_.world[0] = {anchor_->wx, anchor_->wx};
    state_.world[1] = {anchor_->wy, anchor_->wy};
    state_.world[2] = {anchor_->wz, anchor_->wz};
}

void cf_3DTextMarker::Translate(double dx, double dy, double dz)
{
    anchor_->Translate(dx, dy, dz);
    second_->Translate(dx, dy, dz);
    label_->Translate(dx, dy, dz);
    state_.Translated(dx, dy, dz);
}

cf_DrawAttr* cf_3DTextMarker::CreateOwnAttributes()
{
    cf_DrawAttr* a = cf_Virt3DObj::CreateOwnAttributes();
    anchor_->SetAttributes(attr_);
    second_->SetAttributes(attr_);
    label_->SetAttributes(attr_);
    return a;
}

void cf_3DTextMarker::SetAttributes(cf_DrawAttrRef attributes)
{
    // The argument is moved away here, so the points are given attr_ instead. Without this they
    // would go on drawing with their former attributes.
    cf_Virt3DObj::SetAttributes(std::move(attributes));
    anchor_->SetAttributes(attr_);
    second_->SetAttributes(attr_);
    label_->SetAttributes(attr_);
}

// Works from the box around the turned text, hr high and wr wide. An unturned text of 40 by 10
// pixels gets (-40, -10) for right and bottom anchors and (-20, -5) when centred both ways.
// Rotation 0 takes the first branch of both tests.
bf_Point cf_3DTextMarker::AnchorOffset(const cf_TextStyle& style, int w, int h)
{
    const int d = style.GetRotation();
    const double t = style.GetRotationRadians();
    const int hr = static_cast<int>(std::cos(t) * h + std::sin(t) * w);
    const int wr = static_cast<int>(std::sin(t) * h + std::cos(t) * w);
    bf_Point off;
    if (d >= 0) {
        if (style.IsRightAnchored())
            off.x = -wr;
        else if (!style.IsLeftAnchored())
            off.x = -wr / 2;
    } else {
        // For a negative rotation left and right trade places: the right anchor needs no shift and
        // the left one the full width.
        if (style.IsRightAnchored())
            off.x = 0;
        else if (style.IsLeftAnchored())
            off.x = -wr;
        else
            off.x = -wr / 2;
    }
    if (d <= 0) {
        if (style.IsBottomAnchored())
            off.y = -hr;
        else if (!style.IsTopAnchored())
            off.y = -hr / 2;
    } else {
        // For a positive rotation the shift goes down instead of up: none for bottom, half of hr
        // for centred, all of it for top.
        if (style.IsBottomAnchored())
            off.y = 0;
        else if (style.IsTopAnchored())
            off.y = hr;
        else
            off.y = hr / 2;
    }
    return off;
}

void cf_3DTextMarker::Draw(bf_Display& display)
{
    const bf_Point a = anchor_->pixel, s = second_->pixel, l = label_->pixel;
    SelectPen(display);
    if (gridLine_) {
        const bf_Point pts[2] = {a, s};
        display.Polyline(pts, 2);
    }
    if (tickMark_) {
        const bf_Point pts[2] = {s, l};
        display.Polyline(pts, 2);
    }
    RestorePen(display);
    if (markerAtAnchor_)
        anchor_->Draw3D(display);
    if (markerAtSecond_)
        second_->Draw3D(display);

    // Lines and markers are already drawn at this point, so a marker without text can still serve
    // as a grid line or tick mark.
    if (!hasText_ || !textShown_ || !text_ || text_->text.empty())
        return;
    // With the container font the display keeps its current font and colours. Otherwise the
    // style's are set and the former ones put back after the output.
    const bool applyStyle = !useContainerFont_ && style_;
    bf_Color oldText = 0, oldBk = 0;
    if (applyStyle) {
        oldText = display.SetTextColor(style_->GetTextColor());
        oldBk = display.SetBkColor(style_->GetBackgroundColor());
        display.SelectOwnedFont(style_->CreateScaledFont(display));
    }
    bf_Point p = textAtSecond_ ? s : l;
    // Measured only after the font is selected, because the extent depends on it.
    const bf_Rect extent = display.GetTextExtent(text_->text);
    static const cf_TextStyle kDefaultStyle;
    const bf_Point off = AnchorOffset(style_ ? *style_ : kDefaultStyle, extent.Width(), extent.Height());
    p.x += off.x;
    p.y += off.y;
    // A level text that would run over the left or right edge of the drawing
    // area is moved in as far as it fits: a title left of the chart or a tick
    // label at the side of a small window is read whole.
    if (!style_ || style_->GetRotation() == 0) {
        const bf_Rect area = display.GetDrawingArea();
        // With an area from 0 to 300 and a text 80 wide, x = 250 becomes 220. A text wider than
        // the area starts at its left edge, since the left limit is applied last.
        if (!area.IsEmpty())
            p.x = std::max(area.left, std::min(p.x, area.right - extent.Width()));
    }
    lastText_ = p;
    display.TextOut(p.x, p.y, text_->text);
    if (applyStyle) {
        display.SetTextColor(oldText);
        display.SetBkColor(oldBk);
        display.RestoreFont();
    }
}
