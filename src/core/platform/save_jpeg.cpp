#include "core/platform/save_jpeg.h"

#include <QImageWriter>
#include <QSaveFile>

namespace ts {

namespace {

constexpr int genericError = 1;
constexpr int invalidParameter = 2;
constexpr int fileError = 7;

JpegSaveError failure(int status) {
    return {5, status, QStringLiteral("Speicherung des Bildes fehlgeschlagen. GDI+ Error:%1").arg(status)};
}

}  // namespace

std::optional<JpegSaveError> savejpeg(const QImage& picture, const QString& path, int quality) {
    if (picture.isNull() || quality < 0 || quality > 100) return failure(invalidParameter);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return failure(fileError);
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(quality);
    // JPEG has no alpha channel; the picture is written as the opaque pixels it shows.
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32))) {
        file.cancelWriting();
        return failure(writer.error() == QImageWriter::DeviceError ? fileError : genericError);
    }
    if (!file.commit()) return failure(fileError);
    return std::nullopt;
}

}  // namespace ts
