#pragma once
// One point of a data set or label list, with an optional label that it
// owns or shares with another point.

#include "chart/cf_Kernel.h"

#include <string>

class cf_DataPoint {
public:
    cf_DataPoint(double x = 0, double y = 0, double z = 0) : x(x), y(y), z(z) {}

    void SetLabelNumber(double value, const std::string& format);
    void SetLabel(const char* text);
    void ShareLabel(const cf_TextRef& label);
    const cf_TextRef& GetLabel() const { return label_; }
    bool HasLabel() const { return hasLabel_ != 0; }
    bool OwnsLabel() const { return ownsLabel_ != 0; }

    double x, y, z;

private:
    cf_TextRef label_;
    int ownsLabel_ = 0;
    int hasLabel_ = 0;
};
