/*
 * Collects points in insertion order while keeping running extremes and sums per axis. Editing a
 * point later leaves those statistics unchanged. Points sit on the heap, so returned pointers
 * survive later additions but not Clear.
 */
#include "chart/cf_DataSet.h"

#include <algorithm>
#include <cmath>

cf_DataSet::cf_DataSet() : cf_DataSet(std::string()) {}

cf_DataSet::cf_DataSet(const std::string& name)
    : name_(cf_MakeText(name)),
      attr_(std::make_shared<cf_DrawAttr>()),
      style_(std::make_shared<cf_TextStyle>())
{
}

cf_DataPoint* cf_DataSet::AddPoint(double x, double y, double z)
{
    // The first point replaces the initial zeros; otherwise values from 5 to 9 would report a
    // minimum of 0.
    if (points_.empty()) {
        xMax = xMin = x;
        yMax = yMin = y;
        zMax = zMin = z;
    } else {
        xMax = std::max(xMax, x); xMin = std::min(xMin, x);
        yMax = std::max(yMax, y); yMin = std::min(yMin, y);
        zMax = std::max(zMax, z); zMin = std::min(zMin, z);
    }
    xSum += x;
    ySum += y;
    zSum += z;
    points_.push_back(std::make_unique<cf_DataPoint>(x, y, z));
    return points_.back().get();
}

cf_DataPoint* cf_DataSet::GetPoint(int index)
{
    if (points_.empty())
        return AddPoint(0, 0, 0);
    index = std::clamp(index, 1, GetCount());
    return points_[static_cast<std::size_t>(index - 1)].get();
}

void cf_DataSet::Clear()
{
    points_.clear();
    xMax = xMin = xSum = yMax = yMin = ySum = zMax = zMin = zSum = 0;
    name_->text.clear();
    assigned_ = 1;
}

double cf_DataSet::SumAbs() const
{
    double sum = 0;
    for (const auto& p : points_)
        sum += std::fabs(p->y);
    return sum;
}

// Neighbours are compared in insertion order: x values 0, 3, 4 start from the range 4 and end at
// 1. Fewer than two points give 0.
double cf_DataSet::MinGap() const
{
    double gap = xMax - xMin;
    for (std::size_t i = 1; i < points_.size(); ++i)
        gap = std::min(gap, std::fabs(points_[i]->x - points_[i - 1]->x));
    return gap;
}
