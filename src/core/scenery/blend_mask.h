#pragma once

#include <QImage>

#include "core/geo/area_polygon.h"

namespace ts {

// The blend mask of one block of a polygon run: an 8-bit grey picture of edge x edge pixels over
// the block's ground `ground` (pixels of the shape's zoom). White inside the area, black more
// than `feather` pixels outside it, and between them 255 (1 - smoothstep(distance / feather));
// holes are outside. Each mask pixel takes the value at its centre.
QImage blendMask(const AreaShape& shape, int feather, const PixelRect& ground, int edge);

// Whether every pixel of the mask is white: the block lies wholly inside and needs no mask.
bool wholeWhite(const QImage& mask);
// Whether every pixel is black: nothing of the block shows, and it is not built.
bool wholeBlack(const QImage& mask);

// The edge of the masks a build writes: one pixel for each pixel of zoom 15.
inline constexpr int blendMaskEdge = 2048;

}  // namespace ts
