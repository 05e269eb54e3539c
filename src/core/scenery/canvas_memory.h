#pragma once

#include <QImage>

namespace ts {

// A BGR888 picture of edge x edge pixels, left uninitialised, whose memory comes straight from the
// system with huge pages requested where it offers them: the first touch of fresh 4 KiB pages
// costs more than painting a block. Elsewhere an ordinary QImage. A null image when it cannot be
// allocated.
QImage hugePageImage(int edge);

}  // namespace ts
