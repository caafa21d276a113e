/*
 * Holds the settings from which CreateScaledFont builds a font for a display. In scaling mode 1
 * the font's height and width come from the drawing area and the size percentage; in other modes
 * the stored description is used as it is, apart from rotation. Alignment and anchoring are groups
 * of flags, and choosing one position clears the competing ones.
 */
#pragma once
// Text style of a text item or scene object: font description, rotation,
// size relative to the window, colours, anchoring and number format.

#include "chart/bf_Tools.h"
#include "chart/bf_Types.h"

#include <memory>
#include <string>

class bf_Display;

class cf_TextStyle {
public:
    cf_TextStyle();
    cf_TextStyle(const cf_TextStyle&) = default;
    cf_TextStyle& operator=(const cf_TextStyle&) = default;

    void SetFontDescription(const bf_FontDesc& desc) { font_ = desc; }
    const bf_FontDesc& GetFontDescription() const { return font_; }
    // Kept in tenths of a degree, the unit handed to the font's escapement and orientation: 45 is
    // stored as 450.
    void SetRotation(int degrees) { rotation_ = degrees * 10; rotationCopy_ = rotation_; }
    int GetRotation() const { return rotation_ / 10; }
    double GetRotationRadians() const;
    int GetRotationTenths() const { return rotation_; }
    void SetRelativeSize(double percent) { scalingMode_ = 1; SetSizePercent(percent); }
    // Zero and negative percentages fall back to 5. The scaling mode stays as it is, unlike with
    // SetRelativeSize.
    void SetSizePercent(double percent) { sizePercent_ = percent <= 0 ? 5.0 : percent; }
    double GetSizePercent() const { return sizePercent_; }
    void SetScalingMode(int mode) { scalingMode_ = mode; }
    int GetScalingMode() const { return scalingMode_; }
    bf_Color GetTextColor() const { return textColor_; }
    void SetTextColor(bf_Color c) { textColor_ = c; }
    bf_Color GetBackgroundColor() const { return bkColor_; }
    void SetBackgroundColor(bf_Color c) { bkColor_ = c; }

    void AlignCentre() { right_ = 0; left_ = 0; centre_ = 1; }
    void AlignRight() { right_ = 1; left_ = 0; centre_ = 0; }
    void AlignLeft() { right_ = 0; left_ = 1; centre_ = 0; }
    void AnchorMiddle() { bottom_ = 0; top_ = 0; middle_ = 1; anchorRef_ = 0; altAnchor_ = 0; }
    void AnchorTop() { bottom_ = 0; top_ = 1; middle_ = 0; anchorRef_ = 0; altAnchor_ = 0; }
    void AnchorBottom() { bottom_ = 1; top_ = 0; middle_ = 0; anchorRef_ = 0; altAnchor_ = 0; }
    // Leaves the top, middle and bottom flags alone. Call it after the Anchor methods, since they
    // clear altAnchor_.
    void SetAlternativeAnchor() { anchorRef_ = 0; altAnchor_ = 1; }
    bool IsRightAnchored() const { return right_ != 0; }
    bool IsLeftAnchored() const { return left_ != 0; }
    bool IsBottomAnchored() const { return bottom_ != 0; }
    bool IsTopAnchored() const { return top_ != 0; }
    bool HasAlternativeAnchor() const { return altAnchor_ != 0; }

    std::string GetNumberFormat() const { return numberFormat_; }
    void SetNumberFormat(const std::string& format) { numberFormat_ = format; }
    // Font, rotation, size and scaling mode keep their values.
    void ResetDefaults();
    void Copy(const cf_TextStyle& other) { *this = other; }

    // The font this style asks for on the display (see the .cpp).
    std::unique_ptr<bf_Font> CreateScaledFont(bf_Display& display);
    // Filled by CreateScaledFont in scaling mode 1, in thousandths of an inch; other modes leave
    // the previous rectangle.
    const bf_Rect& GetReferenceRect() const { return referenceRect_; }

    static constexpr double kAspect = 1.33333333;

private:
    bf_FontDesc font_;
    int rotation_ = 0;
    int rotationCopy_ = 0;
    int scalingMode_ = 1;
    bf_Rect referenceRect_;
    double sizePercent_ = 5.0;
    double widthPercent_ = 45.0;
    double aspect_ = kAspect;
    // With the defaults, a wide area 4000 thousandths of an inch high gives height 4000 *
    // 1.33333333 * 5 / 500, cut to 53, and width 53 * 45 / 100, cut to 23.
    double referenceSize_ = 500.0;
    bf_Color textColor_ = BF_RGB(0, 0, 0);
    bf_Color bkColor_ = BF_RGB(255, 255, 255);
    int right_ = 0, left_ = 0, centre_ = 1;
    int bottom_ = 0, top_ = 0, middle_ = 1, anchorRef_ = 0, altAnchor_ = 0;
    std::string numberFormat_ = "%g";
};

using cf_TextStyleRef = std::shared_ptr<cf_TextStyle>;
