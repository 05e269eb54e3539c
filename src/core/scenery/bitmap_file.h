#pragma once

#include <QImage>
#include <QString>

namespace ts {

// Saves a canvas of format BGR888 as a 24-bit Windows bitmap (rows bottom-up, each padded to four
// bytes). A file that cannot be written is thrown as a BuildFailure with the system's reason.
void saveBitmap(const QImage& canvas, const QString& path);

}  // namespace ts
