#include "core/tiles/picture_answer.h"

#include <QPainter>

namespace ts {

QImage pictureOnWhite(const QByteArray& content) {
    const QImage picture = QImage::fromData(content);
    if (picture.isNull()) return picture;
    if (!picture.hasAlphaChannel()) return picture.convertToFormat(QImage::Format_RGB32);
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    painter.end();
    return flat;
}

}  // namespace ts
