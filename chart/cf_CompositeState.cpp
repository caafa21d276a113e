/*
 * Keeps a composite's anchor, scale and extents in step when its parts are moved or scaled.
 */
#include "chart/cf_CompositeState.h"

void cf_CompositeState::Translated(double dx, double dy, double dz)
{
    const double d[3] = {dx, dy, dz};
    for (int i = 0; i < 3; ++i) {
        anchor[i] += d[i];
        world[i].min += d[i];
        world[i].max += d[i];
    }
}

void cf_CompositeState::ScaledModel(double sx, double sy, double sz)
{
    const double f[3] = {sx, sy, sz};
    for (int i = 0; i < 3; ++i) {
        scale[i] *= f[i];
        // A negative factor swaps the ends: -1 to 3 times -2 gives 2 and -6, stored as -6 to 2.
        double a = model[i].min * f[i], b = model[i].max * f[i];
        model[i].min = a < b ? a : b;
        model[i].max = a < b ? b : a;
    }
}
