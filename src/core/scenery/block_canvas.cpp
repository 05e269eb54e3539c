#include "core/scenery/block_canvas.h"

#include <algorithm>

#include "core/scenery/bitmap_file.h"
#include "core/scenery/build_failure.h"

namespace ts {

void BlockCanvas::reset(int edge) {
    if (canvas_.width() != edge || canvas_.height() != edge) {
        canvas_ = QImage();  // release the old canvas before allocating the new one
        canvas_ = QImage(edge, edge, QImage::Format_BGR888);
        if (canvas_.isNull()) {
            throw BuildFailure{QStringLiteral("Cannot allocate the canvas of %1 x %1 pixels").arg(edge)};
        }
    }
    canvas_.fill(Qt::white);
}

const QImage& BlockCanvas::paint(const QString& file, int x, int y) {
    reader_.setFileName(file);
    if (!reader_.read(&tile_)) {
        throw BuildFailure{QStringLiteral("Cannot load the picture %1: %2").arg(file, reader_.errorString())};
    }
    if (tile_.format() != QImage::Format_RGB32 && tile_.format() != QImage::Format_ARGB32) {
        tile_.convertTo(QImage::Format_RGB32);
    }

    // The part of the picture that falls onto the canvas.
    const int left = std::max(0, -x), top = std::max(0, -y);
    const int right = std::min(tile_.width(), canvas_.width() - x);
    const int bottom = std::min(tile_.height(), canvas_.height() - y);
    for (int row = top; row < bottom; ++row) {
        const auto* source = reinterpret_cast<const QRgb*>(tile_.constScanLine(row));
        uchar* target = canvas_.scanLine(y + row) + 3 * (x + left);
        for (int column = left; column < right; ++column) {
            const QRgb pixel = source[column];
            *target++ = static_cast<uchar>(qBlue(pixel));
            *target++ = static_cast<uchar>(qGreen(pixel));
            *target++ = static_cast<uchar>(qRed(pixel));
        }
    }
    return tile_;
}

void BlockCanvas::save(const QString& path) const { saveBitmap(canvas_, path); }

}  // namespace ts
