#pragma once
// The layout of equal square meters in a bar's client area, and the needle
// angle of a meter's scale (60 degrees at the maximum, 120 at the minimum).

namespace meters {

struct MeterRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const MeterRect&) const = default;
};

// The rectangle of meter index (from 0) of count meters in client; a count
// below 1 gives an empty rectangle at the client's top-left corner.
MeterRect GetMeterRect(int index, int count, const MeterRect& client);

// The needle angle in degrees for value on the scale [minimum, maximum],
// held within 60..120; an empty range puts the needle at the minimum.
double NeedleAngleDegrees(double value, double minimum, double maximum);

// Rounds half away from zero.
int RoundCoordinate(double value);

} // namespace meters
