/*
 * Places equal squares in a client area and supplies the arithmetic for needles. The layout tries
 * a single row or column first, then a grid, using integer division throughout.
 */
#include "panes/meters/MeterLayout.h"

namespace meters {

MeterRect GetMeterRect(int i, int n, const MeterRect& client) {
    const int L = client.left, T = client.top, W = client.Width(), H = client.Height();
    if (n < 1) return {L, T, L, T};
    // h is half the count rounded up: five meters give h = 3 and q = 2, a grid of three by two.
    const int m = n + 1, h = m / 2, q = m / h;
    int s = 0, left = L, top = T;
    if (n * H <= W) {
        s = H;
        // Five meters in 600 by 100 leave 100 pixels for six gaps, 16 each.
        const int g = (W - n * H) / m;
        left = L + i * H + g * (i + 1);
    } else if (n * W <= H) {
        s = W;
        const int g = (H - n * W) / m;
        top = T + i * W + g * (i + 1);
    } else if (h * H <= W) {
        s = W / n;
        left = L + i * s;
        top = T + (H - s) / q;
    } else if (h * W <= H) {
        s = H / n;
        left = L + (W - s) / q;
        top = T + i * s;
    } else if (W >= h * H / q) {
        s = H / q;
        const int c = i % h, r = i / h;
        left = L + ((W - h * s) / (h + 1)) * (c + 1) + c * s;
        top = T + r * s;
    } else if (H >= h * W / q) {
        s = W / q;
        const int c = i % q, r = i / q;
        left = L + c * s;
        top = T + ((H - h * s) / (h + 1)) * (r + 1) + r * s;
    } else if (H <= W) {
        s = W / h;
        const int c = i % h, r = i / h;
        left = L + c * s;
        top = T + ((H - q * s) / (q + 1)) * (r + 1) + r * s;
    } else {
        s = H / h;
        const int c = i % q, r = i / q;
        left = L + ((W - q * s) / (q + 1)) * (c + 1) + c * s;
        top = T + r * s;
    }
    return {left, top, left + s, top + s};
}

double NeedleAngleDegrees(double value, double minimum, double maximum) {
    // Written as a negation so that a NaN bound also takes this exit.
    if (!(maximum > minimum)) return 120.0;
    double a = (value - minimum) * (60.0 - 120.0) / (maximum - minimum) + 120.0;
    if (!(a > 60.0)) a = 60.0;
    if (!(a < 120.0)) a = 120.0;
    return a;
}

int RoundCoordinate(double value) {
    // The cast truncates toward zero, so negatives need the offset reversed: -2.5 becomes -3.0.
    double v = value + 0.5;
    if (value < 0) v -= 1.0;
    return static_cast<int>(v);
}

} // namespace meters
