/*
 * Replaces the meter's number with a status message when the value is below 0.1.
 */
#include "panes/meters/ui/C3DVoltMeterCtrl.h"

#include <cstdio>

std::string C3DVoltMeterCtrl::ValueText() const {
    if (GetValue() >= 0.1) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", GetValueDecimals(), GetValue());
        return text;
    }
    return Connected() ? "No Power" : "Not Connected";
}
