#pragma once

#include <QImage>

namespace ts::assets {

// The white tile painted where a tile file is missing: 256 x 256, pure white.
QImage whiteTile();

// The preview shown when a service answers with a picture instead of a tile: 256 x 256, a
// crossed-out picture frame over the words "NO IMAGE".
QImage noImage();

// The preview shown when a run ends: 256 x 256, a globe with its graticule.
QImage globe();

}  // namespace ts::assets
