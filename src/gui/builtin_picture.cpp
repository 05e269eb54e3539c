/*
 * Paints a 256-pixel square picture in code: a shaded globe with land, grid lines and a caption.
 */
#include "gui/builtin_picture.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace ts {

QImage builtinPicture() {
    QImage picture(256, 256, QImage::Format_RGB32);
    picture.fill(QColor(16, 24, 48));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    const QPointF centre(128, 128);
    const double radius = 100;
    // The gradient's focus sits up-left of centre, so the globe looks lit from there; points
    // beyond 140 pixels take the darkest blue.
    QRadialGradient sea(centre - QPointF(35, 35), 1.4 * radius);
    sea.setColorAt(0, QColor(110, 170, 230));
    sea.setColorAt(1, QColor(20, 60, 130));
    painter.setPen(Qt::NoPen);
    painter.setBrush(sea);
    painter.drawEllipse(centre, radius, radius);

    // A few land masses, clipped to the globe.
    QPainterPath globe;
    globe.addEllipse(centre, radius, radius);
    // Keeps the land and the grid inside the disc.
    painter.setClipPath(globe);
    painter.setBrush(QColor(96, 150, 72));
    painter.drawEllipse(QPointF(100, 92), 42, 30);
    painter.drawEllipse(QPointF(150, 150), 30, 52);
    painter.drawEllipse(QPointF(72, 170), 26, 18);

    // Meridians and parallels.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(230, 240, 255, 150), 1.2));
    for (double half : {0.0, 0.38, 0.71, 0.92}) painter.drawEllipse(centre, radius * half, radius);
    for (double y : {-0.7, -0.38, 0.0, 0.38, 0.7}) {
        // A parallel spans the circle's chord: at y = 0.38 its half-width is 100·√(1−0.1444) ≈
        // 92.5 pixels.
        const double halfWidth = radius * std::sqrt(1 - y * y);
        painter.drawLine(QPointF(128 - halfWidth, 128 + y * radius), QPointF(128 + halfWidth, 128 + y * radius));
    }
    // The rim is stroked unclipped, so the outer half of its pen is not cut away.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(200, 220, 255), 1.5));
    painter.drawEllipse(centre, radius, radius);

    QFont font = painter.font();
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(235, 240, 250));
    // The caption sits in the bottom strip, below the globe, which ends at 228.
    painter.drawText(QRectF(0, 230, 256, 24), Qt::AlignCenter, QStringLiteral("TileScenery"));
    return picture;
}

}  // namespace ts
