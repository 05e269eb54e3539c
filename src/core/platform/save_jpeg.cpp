/*
 * Encodes a picture as JPEG in memory, then passes the bytes to replaceFile, so the file on disk
 * changes only through a whole write. Every failure is error number 5, with a status in the style
 * of GDI+.
 */
#include "core/platform/save_jpeg.h"

#include <QBuffer>
#include <QImageWriter>

#include "core/platform/file_write.h"

namespace ts {

namespace {

constexpr int genericError = 1;
constexpr int invalidParameter = 2;
constexpr int fileError = 7;

JpegSaveError failure(int status) {
    return {5, QStringLiteral("Speicherung des Bildes fehlgeschlagen. GDI+ Error:%1").arg(status), {}};
}

}  // namespace

std::optional<JpegSaveError> savejpeg(const QImage& picture, const QString& path, int quality,
                                      const QString& scratchDir) {
    // These inputs are rejected before any encoding and get status 2.
    if (picture.isNull() || quality < 0 || quality > 100) return failure(invalidParameter);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // JPEG has no alpha channel; the picture is written as the opaque pixels it shows.
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32))) return failure(genericError);
    // A failed write gets status 7 and keeps replaceFile's text as the cause.
    if (const auto problem = replaceFile(path, encoded, FileAccess::everyone, scratchDir)) {
        JpegSaveError error = failure(fileError);
        error.cause = *problem;
        return error;
    }
    return std::nullopt;
}

}  // namespace ts
