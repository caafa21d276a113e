#pragma once
// A piece of text anchored in the scene: an anchor point, a second point
// (the far end of a grid line) and a label point, with the optional grid
// line, tick mark, markers and the text itself.

#include "chart/cf_3DPoint.h"
#include "chart/cf_CompositeState.h"
#include "chart/cf_Kernel.h"

#include <memory>
#include <string>

class cf_3DTextMarker : public cf_Virt3DObj {
public:
    cf_3DTextMarker();
    cf_3DTextMarker(std::unique_ptr<cf_3DPoint> anchor, std::unique_ptr<cf_3DPoint> second,
                    std::unique_ptr<cf_3DPoint> label);
    ~cf_3DTextMarker() override;

    void SetNumber(double value, const std::string& format);
    void SetText(const cf_TextRef& text);
    void SetText(const std::string& text) { SetText(cf_MakeText(text)); }
    const cf_TextRef& GetText() const { return text_; }
    bool HasText() const { return hasText_ != 0; }
    bool IsTextShown() const { return textShown_ != 0; }
    void ShowText(int flag);
    void SetGridLine(int flag) { gridLine_ = flag; }
    void SetTickMark(int flag) { tickMark_ = flag; }
    void SetTextAtSecondPoint(int flag) { textAtSecond_ = flag; }
    void SetMarkerAtAnchor(int flag) { markerAtAnchor_ = flag; }
    void SetMarkerAtSecond(int flag) { markerAtSecond_ = flag; }
    int GetGridLine() const { return gridLine_; }
    int GetTickMark() const { return tickMark_; }
    int GetTextAtSecondPoint() const { return textAtSecond_; }
    void SetUseContainerFont(int flag) { useContainerFont_ = flag; }
    int GetUseContainerFont() const { return useContainerFont_; }
    cf_3DPoint& Anchor() { return *anchor_; }
    cf_3DPoint& Second() { return *second_; }
    cf_3DPoint& Label() { return *label_; }
    // Where the text was last written (for the tests and the layout).
    bf_Point LastTextPosition() const { return lastText_; }

    void Project(const cf_ViewGeometry& geometry) override;
    void Map(const cf_ViewGeometry& geometry) override;
    void Scale(double sx, double sy, double sz) override;
    void Translate(double dx, double dy, double dz) override;
    cf_DrawAttr* CreateOwnAttributes() override;
    void SetAttributes(cf_DrawAttrRef attributes) override;
    void Draw2D(bf_Display& display) override { Draw(display); }
    void Draw3D(bf_Display& display) override { Draw(display); }
    CF_COMPOSITE_RANGES(state_)

    // The offset of a text of w x h pixels for the style's rotation and
    // anchors.
    static bf_Point AnchorOffset(const cf_TextStyle& style, int w, int h);

private:
    void Draw(bf_Display& display);
    void TakeAnchorExtents();

    std::unique_ptr<cf_3DPoint> anchor_, second_, label_;
    int gridLine_ = 0, tickMark_ = 0, textAtSecond_ = 0, markerAtAnchor_ = 0, markerAtSecond_ = 0;
    cf_CompositeState state_;
    cf_TextRef text_;
    int ownsText_ = 0;
    int hasText_ = 0;
    int textShown_ = 0;
    bf_Point lastText_;
};
