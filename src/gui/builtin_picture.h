#pragma once

#include <QImage>

namespace ts {

// The picture the preview shows after start-up: a globe of one tile's size, drawn in code.
QImage builtinPicture();

}  // namespace ts
