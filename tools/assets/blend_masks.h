#pragma once

#include <QImage>
#include <QString>

namespace ts::assets {

// The general blend-mask template: 4096 x 4096, 8-bit grey, all white (the whole block is kept).
QImage generalMask();

// A side mask of the edge ring, 512 x 512, 8-bit grey: white where the imagery is kept, fading
// smoothly to black towards the outer side or sides its letters name (L west, R east, O north,
// U south), so that the photo scenery blends into the simulator's own ground at its outer edge.
// `sides` is one of L, R, O, U, LO, LU, RO, RU.
QImage sideMask(const QString& sides);

// The mask's value at the distance t (0 at the outer edge, 1 at the inner edge): a smoothstep
// from black to white, so that neither edge shows a seam.
double fade(double t);

}  // namespace ts::assets
