/*
 * Sets a data point's label and records whether the point owns the text.
 */
#include "chart/cf_DataPoint.h"

void cf_DataPoint::SetLabelNumber(double value, const std::string& format)
{
    std::string text = cf_FormatNumber(value, format);
    // Cuts characters without rounding: "1234567.891" becomes "1234567.8".
    if (text.size() > 9)
        text.resize(9);
    label_ = cf_MakeText(text);
    ownsLabel_ = 1;
    hasLabel_ = 1;
}

void cf_DataPoint::SetLabel(const char* text)
{
    // Null keeps the earlier text but still marks a label as present.
    if (text) {
        label_ = cf_MakeText(text);
        ownsLabel_ = 1;
    }
    hasLabel_ = 1;
}

void cf_DataPoint::ShareLabel(const cf_TextRef& label)
{
    label_ = label;
    ownsLabel_ = 0;
    hasLabel_ = 1;
}
