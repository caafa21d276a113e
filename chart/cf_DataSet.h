#pragma once
// A data set (or label list, or text item): its name, drawing attributes,
// text style, points and per-axis statistics.

#include "chart/cf_DataPoint.h"
#include "chart/cf_DrawAttr.h"
#include "chart/cf_Kernel.h"
#include "chart/cf_TextStyle.h"

#include <memory>
#include <string>
#include <vector>

class cf_DataSet {
public:
    cf_DataSet();
    explicit cf_DataSet(const std::string& name);

    cf_DataPoint* AddPoint(double x, double y, double z);
    // Index from 1, clamped; an empty set first gets a (0, 0, 0) point.
    cf_DataPoint* GetPoint(int index);
    int GetCount() const { return static_cast<int>(points_.size()); }
    void Clear();
    double SumAbs() const;
    double MinGap() const;

    bool IsAssigned() const { return assigned_ != 0; }
    void SetAssigned(int flag) { assigned_ = flag; }
    const cf_TextRef& GetNameRef() const { return name_; }
    const std::string& GetName() const { return name_->text; }
    void SetName(const std::string& name) { name_->text = name; }
    const cf_DrawAttrRef& GetAttributes() const { return attr_; }
    const cf_TextStyleRef& GetTextStyle() const { return style_; }

    double xMax = 0, xMin = 0, xSum = 0;
    double yMax = 0, yMin = 0, ySum = 0;
    double zMax = 0, zMin = 0, zSum = 0;

private:
    int assigned_ = 0;
    cf_TextRef name_;
    cf_DrawAttrRef attr_;
    cf_TextStyleRef style_;
    std::vector<std::unique_ptr<cf_DataPoint>> points_;
};
