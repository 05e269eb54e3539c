/*
 * Draws the program's shipped 256 x 256 pictures with QPainter: a plain white tile, a crossed-out
 * "no image" picture and a globe with its graticule. Each one starts from blank, an RGB32 picture
 * filled with one colour, and the painted ones draw over it with antialiasing. noImage also draws
 * text, so it needs a font, which main gets by starting a GUI application.
 */
#include "shipped_pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace ts::assets {

namespace {

constexpr int tileEdge = 256;
// Degrees to radians: 30 degrees times this is pi / 6.
constexpr double degree = 3.14159265358979323846 / 180;

QImage blank(QColor colour) {
    QImage picture(tileEdge, tileEdge, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

}  // namespace

QImage whiteTile() { return blank(Qt::white); }

QImage noImage() {
    // A light grey ground, so that the white frame stands out from it.
    QImage picture = blank(QColor(232, 232, 232));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    // A picture frame with a mountain and a sun, crossed out: readable even without fonts.
    const QRectF frame(64, 36, 128, 96);
    // The frame spans x 64..192 and y 36..132, centred across the tile; the mountain's foot at y
    // 124 lies inside its lower edge.
    painter.setPen(QPen(QColor(90, 90, 90), 6));
    painter.setBrush(Qt::white);
    painter.drawRect(frame);
    QPainterPath mountain;
    mountain.moveTo(72, 124);
    mountain.lineTo(112, 76);
    mountain.lineTo(136, 104);
    mountain.lineTo(152, 88);
    mountain.lineTo(184, 124);
    mountain.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(150, 150, 150));
    painter.drawPath(mountain);
    // The sun at (162, 60) with radius 10 uses the mountain's grey brush and no outline, inside
    // the frame's upper right.
    painter.drawEllipse(QPointF(162, 60), 10, 10);
    painter.setPen(QPen(QColor(200, 30, 30), 10, Qt::SolidLine, Qt::RoundCap));
    // The stroke runs 12 pixels beyond each frame corner, (64, 36) and (192, 132), so it crosses
    // the whole frame; round caps soften its ends.
    painter.drawLine(QPointF(52, 24), QPointF(204, 144));

    // The style hint lets Qt fall back to another sans-serif font; the text is centred in the band
    // y 160..216 below the frame.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(34);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(60, 60, 60));
    painter.drawText(QRect(0, 160, tileEdge, 56), Qt::AlignCenter, QStringLiteral("NO IMAGE"));
    return picture;
}

QImage globe() {
    QImage picture = blank(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    const QPointF centre(128, 128);
    const double radius = 112;
    // The gradient's centre sits up and to the left of the globe's, so the light side is upper
    // left, darkening to its far edge.
    QRadialGradient ocean(QPointF(96, 88), 160);
    ocean.setColorAt(0, QColor(120, 190, 255));
    ocean.setColorAt(1, QColor(10, 60, 140));
    painter.setPen(QPen(QColor(10, 40, 90), 3));
    painter.setBrush(ocean);
    painter.drawEllipse(centre, radius, radius);

    // Meridians as ellipses of shrinking width, parallels as chords at the sine of their latitude.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(230, 240, 255, 200), 1.5));
    // Ellipses with half-widths 112 cos 15° ≈ 108, cos 45° ≈ 79 and cos 75° ≈ 29, each giving a
    // pair of curves, with the straight central line added after.
    for (int meridian = 15; meridian < 90; meridian += 30) {
        const double half = radius * std::cos(meridian * degree);
        painter.drawEllipse(centre, half, radius);
    }
    painter.drawLine(QPointF(centre.x(), centre.y() - radius), QPointF(centre.x(), centre.y() + radius));
    // Parallels at -60..60 degrees in steps of 30; for 30 degrees y = 128 - 112 × 0.5 = 72 and the
    // chord reaches 97 either side of centre.
    for (int parallel = -60; parallel <= 60; parallel += 30) {
        const double y = centre.y() - radius * std::sin(parallel * degree);
        const double half = radius * std::cos(parallel * degree);
        painter.drawLine(QPointF(centre.x() - half, y), QPointF(centre.x() + half, y));
    }
    return picture;
}

}  // namespace ts::assets
