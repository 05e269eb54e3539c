#include "core/scenery/bitmap_file.h"

#include <QFile>
#include <QtEndian>
#include <array>

#include "core/scenery/build_failure.h"

namespace ts {

namespace {

template <typename T>
void put(std::array<char, 54>& header, int offset, T value) {
    qToLittleEndian(value, header.data() + offset);
}

// BITMAPFILEHEADER followed by BITMAPINFOHEADER for a 24-bit, uncompressed, bottom-up bitmap.
std::array<char, 54> bitmapHeader(int width, int height, qint64 rowBytes) {
    std::array<char, 54> header{};
    const auto pixelBytes = static_cast<quint32>(rowBytes * height);
    header[0] = 'B';
    header[1] = 'M';
    put<quint32>(header, 2, 54 + pixelBytes);  // file size
    put<quint32>(header, 10, 54);              // offset of the pixels
    put<quint32>(header, 14, 40);              // size of the info header
    put<qint32>(header, 18, width);
    put<qint32>(header, 22, height);
    put<quint16>(header, 26, 1);   // planes
    put<quint16>(header, 28, 24);  // bits per pixel
    put<quint32>(header, 34, pixelBytes);
    put<qint32>(header, 38, 2835);  // 72 dpi
    put<qint32>(header, 42, 2835);
    return header;
}

}  // namespace

void saveBitmap(const QImage& canvas, const QString& path) {
    Q_ASSERT(canvas.format() == QImage::Format_BGR888);
    QFile file(path);
    const auto fail = [&] {
        throw BuildFailure{QStringLiteral("Cannot save the bitmap %1: %2").arg(path, file.errorString())};
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail();

    const int width = canvas.width(), height = canvas.height();
    const qint64 pixelRow = qint64{width} * 3;
    const qint64 rowBytes = (pixelRow + 3) / 4 * 4;
    const std::array<char, 54> header = bitmapHeader(width, height, rowBytes);
    if (file.write(header.data(), header.size()) != qint64(header.size())) fail();

    // BGR888 keeps blue, green, red in memory order, as the bitmap stores them.
    const char padding[3] = {};
    for (int y = height - 1; y >= 0; --y) {
        if (file.write(reinterpret_cast<const char*>(canvas.constScanLine(y)), pixelRow) != pixelRow) fail();
        if (rowBytes > pixelRow && file.write(padding, rowBytes - pixelRow) != rowBytes - pixelRow) fail();
    }
    if (!file.flush()) fail();
    file.close();
}

}  // namespace ts
