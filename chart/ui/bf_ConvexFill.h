#pragma once
// A convex polygon of at most four integer corners filled straight into a
// 32-bit image, pixel for pixel as the raster painter fills it without
// antialiasing: a pixel is filled when its centre lies inside, an edge
// from its upper end a to its lower end b crossing the rows a.y .. b.y - 1
// at a.x + 1/2 + slope * (row + 1/2 - a.y) in 16.16 fixed point (the slope
// cut towards zero to 16.16, the half row's part rounded down), and a row
// filled from the first crossing's column up to, not including, the
// second's (odd-even, as the painter fills a convex polygon).

#include "chart/bf_Types.h"

#include <climits>
#include <cstddef>
#include <cstdint>

// Whether a polygon of at most four corners turns the same way at every
// corner (collinear corners allowed); a crossed quad turns both ways. Such
// a polygon fills the same under every fill rule.
bool bf_IsConvex(const bf_Point* corners, int count);

// Whether the corners all lie on pixels of a width x height image (where
// the painter clips nothing).
bool bf_ConvexFillFits(const bf_Point* corners, int count, int width, int height);

// Fills the polygon's rows firstRow .. lastRow with colour, in the columns
// left .. right - 1 alone; corners must fit the image (bf_ConvexFillFits)
// and count be 3 or 4.
void bf_ConvexFill(std::uint8_t* bits, std::ptrdiff_t stride, const bf_Point* corners, int count,
                   std::uint32_t colour, int firstRow, int lastRow, int left = 0, int right = INT_MAX);
