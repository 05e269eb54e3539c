#include "image_file.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cctype>
#include <cstring>

#include "bmp_file.h"
#include "convert_error.h"
#include "file_io.h"

namespace imageconv {

namespace {

constexpr int jpegQuality = 90;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

Image fromQImage(const QImage& picture) {
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    Image image = makeBitmapImage(bgr.width(), bgr.height());
    for (int y = 0; y < bgr.height(); ++y) std::memcpy(image.row(y), bgr.constScanLine(y), image.rowBytes());
    return image;
}

void writeThroughQt(const Image& image, std::FILE* file, const std::filesystem::path& path, FileFormat format) {
    QImage picture(image.width, image.height, QImage::Format_BGR888);
    if (picture.isNull()) throw ConvertError("cannot write " + utf8FromPath(path) + ": out of memory");
    for (int y = 0; y < image.height; ++y) std::memcpy(picture.scanLine(y), image.row(y), image.rowBytes());
    QByteArray encoded;
    QBuffer device(&encoded);
    device.open(QIODevice::WriteOnly);
    QImageWriter writer(&device, format == FileFormat::jpeg ? "jpeg" : "tiff");
    if (format == FileFormat::jpeg) writer.setQuality(jpegQuality);
    if (!writer.write(picture))
        throw ConvertError("cannot write " + utf8FromPath(path) + ": " + writer.errorString().toStdString());
    writeAll(file, encoded.constData(), std::size_t(encoded.size()), path);
}

}  // namespace

std::optional<FileFormat> formatForPath(const std::filesystem::path& path) {
    const std::string extension = lower(utf8FromPath(path.extension()));
    if (extension == ".bmp") return FileFormat::bmp;
    if (extension == ".jpg" || extension == ".jpeg") return FileFormat::jpeg;
    if (extension == ".tif" || extension == ".tiff") return FileFormat::tiff;
    return std::nullopt;
}

Image loadImage(const std::filesystem::path& path) {
    PixelBuffer file = readWholeFile(path);
    return decodeImage(file, path);
}

Image decodeImage(PixelBuffer& file, const std::filesystem::path& path) {
    if (auto bitmap = bitmapFromFile(file, path)) return std::move(*bitmap);

    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    const QImage picture = reader.read();
    if (picture.isNull())
        throw ConvertError("cannot read " + utf8FromPath(path) + ": " +
                           (file.size() == 0 ? std::string("the file is empty") : reader.errorString().toStdString()));
    return fromQImage(picture);
}

void saveImage(Image& image, const std::filesystem::path& path, FileFormat format) {
    replaceFile(path, [&](std::FILE* file, const std::filesystem::path&) {
        if (format == FileFormat::bmp) {
            writeBitmap(image, file, path);
        } else {
            writeThroughQt(image, file, path, format);
        }
    });
}

}  // namespace imageconv
