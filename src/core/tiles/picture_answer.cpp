#include "core/tiles/picture_answer.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace ts {

namespace {

QImage onWhite(const QImage& picture) {
    if (picture.isNull()) return picture;
    if (!picture.hasAlphaChannel()) return picture.convertToFormat(QImage::Format_RGB32);
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    painter.end();
    return flat;
}

// Whether a PNG's chunks run whole from its signature to its end chunk. One cut off is refused
// here rather than by the decoder, whose library writes its complaint straight to the terminal.
bool wholePngChunks(const QByteArray& content) {
    qsizetype at = 8;  // the signature
    while (at + 12 <= content.size()) {
        const auto* data = reinterpret_cast<const uchar*>(content.constData()) + at;
        const quint32 length = (quint32(data[0]) << 24) | (quint32(data[1]) << 16) | (quint32(data[2]) << 8) | data[3];
        if (length > quint32(content.size())) return false;
        if (QByteArray::fromRawData(content.constData() + at + 4, 4) == "IEND") return true;
        at += 12 + qsizetype(length);
    }
    return false;
}

}  // namespace

QImage pictureOnWhite(const QByteArray& content) { return onWhite(QImage::fromData(content)); }

PictureTile pictureTile(const QByteArray& content) {
    PictureTile tile;
    QBuffer buffer;
    buffer.setData(content);
    if (content.startsWith("\x89PNG\r\n\x1A\n") && !wholePngChunks(content)) return tile;  // broken: cut off
    QImageReader reader(&buffer);
    if (!reader.canRead()) {
        // A format no reader knows: no picture at all, unless its magic says it should be one.
        tile.check.kind = content.startsWith("\x89PNG") ? PictureCheck::Kind::broken : PictureCheck::Kind::none;
        return tile;
    }
    tile.check.size = reader.size();
    const QSize wanted(tilePixels, tilePixels);
    if (tile.check.size.isValid() && tile.check.size != wanted) {
        tile.check.kind = PictureCheck::Kind::wrongSize;
        return tile;
    }
    const QImage picture = reader.read();
    if (picture.isNull()) return tile;  // broken: cut off, or no picture at all
    tile.check.size = picture.size();
    if (picture.size() != wanted) {
        tile.check.kind = PictureCheck::Kind::wrongSize;
        return tile;
    }
    tile.check.kind = PictureCheck::Kind::tile;
    tile.picture = onWhite(picture);
    return tile;
}

}  // namespace ts
