#include "chart/cf_TextStyle.h"

#include "chart/bf_Display.h"
#include "chart/cf_Kernel.h"

#include <cmath>
#include <cstdlib>

cf_TextStyle::cf_TextStyle()
{
    font_.faceName = "SystemVariable";
    font_.height = 10;
    font_.width = 5;
    font_.weight = 500;
    font_.pitchAndFamily = BF_VARIABLE_PITCH;
}

double cf_TextStyle::GetRotationRadians() const
{
    return GetRotation() * CF_DEG_TO_RAD;
}

void cf_TextStyle::ResetDefaults()
{
    AlignCentre();
    AnchorMiddle();
    textColor_ = BF_RGB(0, 0, 0);
    bkColor_ = BF_RGB(255, 255, 255);
    numberFormat_ = "%g";
}

// In scaling mode the size follows the drawing area, measured in
// thousandths of an inch: on a wide area the height is a share of the area
// height (times the aspect), on a narrow one the width is a share of the
// area width and the height follows from the width percentage. Rotation
// and the style bits are carried into the font.
std::unique_ptr<bf_Font> cf_TextStyle::CreateScaledFont(bf_Display& display)
{
    bf_FontDesc desc = font_;
    desc.escapement = rotation_;
    desc.orientation = rotation_;
    if (scalingMode_ == 1) {
        referenceRect_ = display.DeviceToLogical(display.GetDrawingArea(), 1000);
        const double h = std::abs(referenceRect_.Height());
        const double w = std::abs(referenceRect_.Width());
        int height = 0;
        int width = 0;
        if (w < h) {
            width = static_cast<int>(w * sizePercent_ / (referenceSize_ * aspect_));
            height = static_cast<int>(width * 100 / widthPercent_);
        } else {
            height = static_cast<int>(h * aspect_ * std::trunc(sizePercent_) / referenceSize_);
            width = static_cast<int>(height * widthPercent_ / 100);
        }
        desc.height = display.LogicalToDeviceY(height, 1000);
        desc.width = display.LogicalToDeviceX(width, 1000);
        // Weight and pitch as the display realises the style's own font.
        bf_Font probe(font_);
        display.SelectFont(probe);
        bf_TextMetrics tm = display.GetTextMetrics();
        display.RestoreFont();
        desc.weight = tm.weight;
        desc.pitchAndFamily = (desc.pitchAndFamily & 0xF0) | (tm.pitchAndFamily & 1 ? BF_VARIABLE_PITCH : BF_FIXED_PITCH);
    }
    return std::make_unique<bf_Font>(desc);
}
