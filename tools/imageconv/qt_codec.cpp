/*
 * Decodes a picture held in memory in any format Qt's readers recognise, converts it to blue,
 * green, red bytes and copies it into rows the caller's `rows` callback supplies. Encodes caller
 * rows as JPEG or TIFF into a memory buffer, then hands it to `write` in one call. Failures come
 * back as text through `fault`.
 */
#include "qt_codec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <cstring>
#include <string>

namespace {

// The text is thread-local, so threads decoding at once keep their own. Each call overwrites the
// last, so a returned text lasts only until the next failure on that thread.
const char* fault(const QString& text) {
    thread_local std::string kept;
    kept = text.toStdString();
    return kept.c_str();
}

}  // namespace

extern "C" const char* imageconv_decode(const unsigned char* data, std::size_t size, ImageconvRows rows,
                                        void* context) {
    if (size == 0) return fault(QStringLiteral("the file is empty"));
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    const QImage picture = reader.read();
    if (picture.isNull()) return fault(reader.errorString());
    // QImage rows are padded to four bytes, so only width × 3 bytes of each are copied, placed at
    // the caller's stride.
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    std::ptrdiff_t stride = 0;
    unsigned char* top = rows(context, bgr.width(), bgr.height(), &stride);
    if (!top) return fault(QStringLiteral("not enough memory"));
    for (int y = 0; y < bgr.height(); ++y)
        std::memcpy(top + y * stride, bgr.constScanLine(y), std::size_t(bgr.width()) * 3);
    return nullptr;
}

extern "C" const char* imageconv_encode(const unsigned char* top, std::ptrdiff_t stride, int width, int height,
                                        int jpeg, int quality, ImageconvWrite write, void* context) {
    QImage picture(width, height, QImage::Format_BGR888);
    if (picture.isNull()) return fault(QStringLiteral("not enough memory"));
    for (int y = 0; y < height; ++y) std::memcpy(picture.scanLine(y), top + y * stride, std::size_t(width) * 3);
    QByteArray encoded;
    QBuffer device(&encoded);
    device.open(QIODevice::WriteOnly);
    QImageWriter writer(&device, jpeg ? "jpeg" : "tiff");
    if (jpeg) writer.setQuality(quality);
    if (!writer.write(picture)) return fault(writer.errorString());
    // Nothing reaches `write` unless the whole picture encoded.
    if (!write(context, encoded.constData(), std::size_t(encoded.size()))) return fault(QStringLiteral("write error"));
    return nullptr;
}
