#pragma once

#include <QImage>
#include <QString>

#include "core/geo/area_polygon.h"
#include "core/scenery/block_names.h"

namespace ts {

// The land/water mask of one block: an 8-bit grey picture of edge x edge pixels over the block's
// ground `ground` (pixels of the water's zoom, the main zoom). 0 where a pixel's centre lies in
// water, 255 on land `feather` pixels or more from it, and the blend mask's smoothstep between:
// the shore fades on the land side, so everything the polygons call water is drawn as water.
// Islands (holes) are land. It is the blend mask of the water turned over, one rasteriser for both.
QImage waterMask(const AreaShape& water, int feather, const PixelRect& ground, int edge);

// Whether water comes near enough to the ground to give it a mask that is not all land.
bool waterReaches(const AreaShape& water, int feather, const PixelRect& ground);

// The block's ground in pixels of the main zoom `mainZoom`.
PixelRect blockGround(const BuildBlock& block, int mainZoom);

// The file name of a block's land/water mask, beside its bitmap in temp.
inline QString waterMaskName(const BuildBlock& block) { return block.stem() + QStringLiteral("_water.tif"); }

}  // namespace ts
